/*
 * Drives one CLAP plug-in through its C interface as a host does and records what it sends back.
 * load has to succeed first, then activate, then process; the destructor undoes these steps in
 * reverse. The plug-in reaches back through host_, whose host_data points at this object. Its
 * requests and timer ids are merely noted in members, and the test acts on them later with
 * flushParams, serviceCallbacks and fireTimers. Input events are read straight from the caller's
 * vector, while parameter events coming out pile up in output_ across calls.
 */
#include "ClapTestHost.h"

#include <algorithm>
#include <cstring>

namespace {

// Borrows the caller's vector for the length of one process or flush call; nothing is copied, so
// the vector has to stay unchanged until the plug-in returns.
struct EventList {
    const std::vector<ClapTestHost::Event>* events;
    static uint32_t size(const clap_input_events_t* list) {
        return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->events->size());
    }
    static const clap_event_header_t* get(const clap_input_events_t* list, uint32_t index) {
        const auto& events = *static_cast<const EventList*>(list->ctx)->events;
        // An index past the end gives null instead of reading outside the vector.
        return index < events.size() ? &events[index].header : nullptr;
    }
};

// Keeps parameter values and gesture begins and ends. Anything else is dropped but still answered
// with true, so the plug-in sees it as accepted.
bool keepOutput(const clap_output_events_t* list, const clap_event_header_t* e) {
    auto& out = *static_cast<std::vector<ClapTestHost::OutputEvent>*>(list->ctx);
    if (e->space_id != CLAP_CORE_EVENT_SPACE_ID) return true;
    if (e->type == CLAP_EVENT_PARAM_VALUE) {
        // The cast relies on the header being the first member of each CLAP event struct; space
        // and type have to be checked before it.
        const auto& v = *reinterpret_cast<const clap_event_param_value_t*>(e);
        out.push_back({e->type, v.param_id, v.value});
    } else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
               e->type == CLAP_EVENT_PARAM_GESTURE_END) {
        const auto& g = *reinterpret_cast<const clap_event_param_gesture_t*>(e);
        // A gesture carries no value, so 0.0 fills the field and keeps OutputEvent comparisons
        // exact.
        out.push_back({e->type, g.param_id, 0.0});
    }
    return true;
}

ClapTestHost* hostOf(const clap_host_t* h) {
    return static_cast<ClapTestHost*>(h->host_data);
}

clap_event_header_t header(uint32_t frame, uint16_t type, uint32_t size) {
    clap_event_header_t h{};
    h.size = size;
    h.time = frame;
    h.space_id = CLAP_CORE_EVENT_SPACE_ID;
    h.type = type;
    return h;
}

struct Bytes {
    std::string text;
    std::size_t read = 0;
};

} // namespace

ClapTestHost::Event ClapTestHost::noteOn(uint32_t frame, int key, double velocity) {
    Event e;
    e.note.header = header(frame, CLAP_EVENT_NOTE_ON, sizeof(clap_event_note_t));
    // In CLAP, -1 means that no note id is given, so a note-off has to find its note by port,
    // channel and key.
    e.note.note_id = -1;
    e.note.port_index = 0;
    e.note.channel = 0;
    e.note.key = static_cast<int16_t>(key);
    e.note.velocity = velocity;
    return e;
}

ClapTestHost::Event ClapTestHost::noteOff(uint32_t frame, int key) {
    // Note-on and note-off share one struct, so changing the type is enough; port, channel and key
    // then match those of noteOn.
    Event e = noteOn(frame, key, 0.0);
    e.note.header.type = CLAP_EVENT_NOTE_OFF;
    return e;
}

ClapTestHost::Event ClapTestHost::midi(uint32_t frame, uint8_t status, uint8_t data1,
                                       uint8_t data2) {
    Event e;
    e.midi.header = header(frame, CLAP_EVENT_MIDI, sizeof(clap_event_midi_t));
    e.midi.port_index = 0;
    e.midi.data[0] = status;
    e.midi.data[1] = data1;
    e.midi.data[2] = data2;
    return e;
}

ClapTestHost::Event ClapTestHost::paramValue(uint32_t frame, clap_id id, double value) {
    Event e;
    e.param.header = header(frame, CLAP_EVENT_PARAM_VALUE, sizeof(clap_event_param_value_t));
    e.param.param_id = id;
    // The four -1 wildcards address the parameter as a whole rather than one note, channel or key.
    e.param.note_id = -1;
    e.param.port_index = -1;
    e.param.channel = -1;
    e.param.key = -1;
    e.param.value = value;
    return e;
}

const clap_host_timer_support_t ClapTestHost::kTimerSupport = {
    [](const clap_host_t* h, uint32_t, clap_id* id) {
        ClapTestHost* self = hostOf(h);
        *id = self->nextTimer_++;
        self->timers_.push_back(*id);
        return true;
    },
    [](const clap_host_t* h, clap_id id) {
        auto& timers = hostOf(h)->timers_;
        const auto at = std::find(timers.begin(), timers.end(), id);
        if (at == timers.end()) return false;
        timers.erase(at);
        return true;
    },
};

const clap_host_params_t ClapTestHost::kParams = {
    [](const clap_host_t*, clap_param_rescan_flags) {},
    [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
    [](const clap_host_t* h) { hostOf(h)->flushRequested_ = true; },
};

// Merges two lists that are each in time order, since CLAP wants input events sorted by time. With
// call.start 512, a change and a note both at frame 600 get time 88, the change first because of
// the <= below. Frames before call.start would wrap around in the unsigned time.
std::vector<ClapTestHost::Event> ClapTestHost::eventsOf(const Call& call) {
    std::vector<Event> events;
    std::size_t n = 0, c = 0;
    while (n < call.notes.size() || c < call.changes.size()) {
        if (c < call.changes.size() &&
            (n == call.notes.size() || call.changes[c].frame <= call.notes[n].frame)) {
            const ParamChange& change = call.changes[c++];
            events.push_back(paramValue(static_cast<uint32_t>(change.frame - call.start),
                                        static_cast<clap_id>(change.index), change.value));
            continue;
        }
        const Note& note = call.notes[n++];
        const auto at = static_cast<uint32_t>(note.frame - call.start);
        // MIDI keeps the velocity as 0 to 127, while a CLAP note takes 0 to 1: 127 becomes 1.0 and
        // 64 about 0.504.
        if (note.midiDialect)
            events.push_back(midi(at, note.velocity > 0 ? 0x90 : 0x80,
                                  static_cast<uint8_t>(note.key),
                                  static_cast<uint8_t>(note.velocity)));
        else if (note.velocity > 0)
            events.push_back(noteOn(at, note.key, note.velocity / 127.0));
        else
            events.push_back(noteOff(at, note.key));
    }
    return events;
}

// CLAP requires this order: stop processing, deactivate, destroy, and deinit the entry last. The
// flags and null checks let it also clean up after a load or activate that stopped halfway.
ClapTestHost::~ClapTestHost() {
    if (plugin_ != nullptr) {
        if (processing_) plugin_->stop_processing(plugin_);
        if (active_) plugin_->deactivate(plugin_);
        plugin_->destroy(plugin_);
    }
    if (entry_ != nullptr) entry_->deinit();
}

bool ClapTestHost::load(const std::string& path, std::string& error) {
    if (!module_.open(path, error)) return false;
    entry_ = module_.symbol<const clap_plugin_entry_t*>("clap_entry");
    if (entry_ == nullptr || !entry_->init(path.c_str())) {
        error = "no clap_entry, or its init failed";
        // Cleared so that the destructor does not call deinit on an entry whose init failed.
        entry_ = nullptr;
        return false;
    }
    const auto* factory =
        static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr || factory->get_plugin_count(factory) != 1) {
        error = "no factory with one plug-in";
        return false;
    }
    host_.clap_version = CLAP_VERSION;
    // The plug-in keeps the address of host_ and gets back to this object through it, so neither
    // may move while the plug-in lives.
    host_.host_data = this;
    host_.name = "corvane-test-host";
    host_.vendor = "";
    host_.url = "";
    host_.version = "1";
    host_.get_extension = [](const clap_host_t*, const char* id) -> const void* {
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimerSupport;
        if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
        return nullptr;
    };
    host_.request_restart = [](const clap_host_t*) {};
    host_.request_process = [](const clap_host_t*) {};
    host_.request_callback = [](const clap_host_t* h) {
        static_cast<ClapTestHost*>(h->host_data)->callbackRequested_ = true;
    };
    const clap_plugin_descriptor_t* desc = factory->get_plugin_descriptor(factory, 0);
    plugin_ = factory->create_plugin(factory, &host_, desc->id);
    // If init fails, plugin_ stays set and the destructor still destroys the instance.
    if (plugin_ == nullptr || !plugin_->init(plugin_)) {
        error = "create_plugin or init failed";
        return false;
    }
    // Extensions may be queried only once the plug-in's init has succeeded. The gui and timer ones
    // are optional and may stay null; params and state are required below.
    params_ =
        static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    state_ =
        static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    gui_ = static_cast<const clap_plugin_gui_t*>(plugin_->get_extension(plugin_, CLAP_EXT_GUI));
    timerSupport_ = static_cast<const clap_plugin_timer_support_t*>(
        plugin_->get_extension(plugin_, CLAP_EXT_TIMER_SUPPORT));
    if (params_ == nullptr || state_ == nullptr) {
        error = "params or state extension missing";
        return false;
    }
    return true;
}

bool ClapTestHost::activate(double rate) {
    // Announces blocks of 1 to 4096 frames, so process must be given a frame count in that range.
    // processing_ becomes true only if both steps succeed.
    active_ = plugin_->activate(plugin_, rate, 1, 4096);
    processing_ = active_ && plugin_->start_processing(plugin_);
    return processing_;
}

// Appends to both channels, so successive calls build one continuous signal. left and right must
// have equal lengths on entry, as the write position is taken from left alone. Returns true only
// for CLAP_PROCESS_CONTINUE; sleep, tail and error statuses all give false.
bool ClapTestHost::process(uint32_t frames, const std::vector<Event>& events,
                           const clap_event_transport_t* transport, std::vector<float>& left,
                           std::vector<float>& right) {
    const std::size_t at = left.size();
    left.resize(at + frames);
    right.resize(at + frames);
    // Taken after the resizes, which may move the samples.
    float* channels[2] = {left.data() + at, right.data() + at};
    clap_audio_buffer_t output{};
    output.data32 = channels;
    output.channel_count = 2;
    EventList list{&events};
    const clap_input_events_t in{&list, &EventList::size, &EventList::get};
    const clap_output_events_t out{&output_, &keepOutput};
    clap_process_t process{};
    // -1 tells the plug-in that no steady sample clock is available.
    process.steady_time = -1;
    process.frames_count = frames;
    process.transport = transport;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = &in;
    process.out_events = &out;
    return plugin_->process(plugin_, &process) == CLAP_PROCESS_CONTINUE;
}

void ClapTestHost::flushParams(const std::vector<Event>& events) {
    // Cleared before the call, so a request made during the flush is still seen afterwards.
    flushRequested_ = false;
    EventList list{&events};
    const clap_input_events_t in{&list, &EventList::size, &EventList::get};
    const clap_output_events_t out{&output_, &keepOutput};
    params_->flush(plugin_, &in, &out);
}

bool ClapTestHost::saveState(std::string& bytes) {
    bytes.clear();
    // The plug-in has to keep writing until all is taken: 2500 bytes need three calls, of 1000,
    // 1000 and 500.
    const clap_ostream_t stream{
        &bytes, [](const clap_ostream_t* s, const void* data, uint64_t size) {
            // Takes at most 1000 bytes a call, as a host may.
            const auto n = std::min<uint64_t>(size, 1000);
            static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(data), n);
            return static_cast<int64_t>(n);
        }};
    return state_->save(plugin_, &stream);
}

bool ClapTestHost::loadState(const std::string& bytes) {
    Bytes source{bytes, 0};
    const clap_istream_t stream{
        &source, [](const clap_istream_t* s, void* data, uint64_t size) {
            auto& b = *static_cast<Bytes*>(s->ctx);
            // Hands out at most 777 bytes a call, so a state of 2000 bytes arrives as 777, 777 and
            // 446. The next read returns 0, which is how CLAP marks the end of a stream.
            const auto n = std::min<uint64_t>({size, 777, b.text.size() - b.read});
            std::memcpy(data, b.text.data() + b.read, n);
            b.read += n;
            return static_cast<int64_t>(n);
        }};
    return state_->load(plugin_, &stream);
}

void ClapTestHost::fireTimers() {
    if (timerSupport_ == nullptr) return;
    // Iterates over a copy, because on_timer may register or unregister timers and so change
    // timers_ during the loop.
    const std::vector<clap_id> timers = timers_;
    for (const clap_id id : timers)
        timerSupport_->on_timer(plugin_, id);
}

void ClapTestHost::serviceCallbacks() {
    if (!callbackRequested_) return;
    // Cleared first, so a callback requested from within on_main_thread stays pending for the next
    // call.
    callbackRequested_ = false;
    plugin_->on_main_thread(plugin_);
}
