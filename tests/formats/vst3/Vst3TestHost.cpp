/*
 * Plays the host's side of VST3 for the tests. Small reference-counted objects stand behind the
 * interfaces a plug-in calls: a byte stream, parameter queues, an event list, and one object that
 * is handler, frame and run loop together. Vst3TestHost::load makes and connects the component and
 * controller, activate readies the processor, and process then turns plain vectors into one call's
 * data and collects what comes back. Edits and output points gather in the host until a test reads
 * them. The other methods need a successful load first, and the destructor undoes the steps in
 * reverse dependency order.
 */
#include "Vst3TestHost.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Vst3Object.h"

using namespace vst3;

// IBStream's table (the headers have no C++ variant of it).
struct v3_bstream_cpp : v3_funknown {
    // Must come straight after the inherited v3_funknown entries, because the plug-in finds the
    // stream's methods by their position in the table.
    v3_bstream stream;
};

namespace {

// A byte stream over a string, reading and writing at most `chunk` bytes a
// call, as a host's stream may.
class Stream : public Object {
public:
    // The face pairs the method table with this object. A plug-in receives the address of the
    // face, calls through the table at its start, and the table's functions get back to the object
    // with vst3::self.
    explicit Stream(std::string text = {}) : text_(std::move(text)), face_{&kTable, this} {}
    v3_result queryInterface(const v3_tuid iid, void** face) override {
        return handOut(*this, iid, face_, face, v3_bstream_iid, v3_funknown_iid)
                   ? vst3::kOk
                   : vst3::kNoInterface;
    }
    // Lends the interface without adding a reference. The streams here are locals, so the pointer
    // is good only for the length of the call it is passed to.
    v3_bstream** stream() { return reinterpret_cast<v3_bstream**>(&face_); }
    const std::string& text() const { return text_; }

private:
    // Small enough that a larger state needs several calls, which exposes a plug-in that takes one
    // read or write to be the whole transfer.
    static constexpr int32_t kChunk = 777;
    static const v3_bstream_cpp kTable;
    std::string text_;
    std::size_t at_ = 0;
    Face face_;
};

const v3_bstream_cpp Stream::kTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self, void* buffer, int32_t size, int32_t* got) -> v3_result {
            Stream& s = vst3::self<Stream>(self);
            // The smallest of the request, the chunk limit and what is left. A negative size is
            // raised to 0 before the cast, which would otherwise make it huge. A 2000-byte state
            // read with a 4096-byte buffer comes as 777, 777 and 446 bytes, then 0; the end still
            // returns V3_OK, so only the count shows it.
            const auto n = static_cast<int32_t>(
                std::min<std::size_t>({static_cast<std::size_t>(std::max(size, 0)),
                                       static_cast<std::size_t>(kChunk), s.text_.size() - s.at_}));
            std::memcpy(buffer, s.text_.data() + s.at_, static_cast<std::size_t>(n));
            s.at_ += static_cast<std::size_t>(n);
            if (got != nullptr) *got = n;
            return V3_OK;
        },
        [](void* self, void* buffer, int32_t size, int32_t* written) -> v3_result {
            Stream& s = vst3::self<Stream>(self);
            // Appends at the end whatever the read position is. A 1000-byte write takes 777 bytes
            // and still reports V3_OK, so the writer must look at the count and send the other 223
            // again.
            const int32_t n = std::min(std::max(size, 0), kChunk);
            s.text_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(n));
            if (written != nullptr) *written = n;
            return V3_OK;
        },
        [](void*, int64_t, int32_t, int64_t*) -> v3_result { return vst3::kNotImplemented; },
        [](void* self, int64_t* at) -> v3_result {
            *at = static_cast<int64_t>(vst3::self<Stream>(self).at_);
            return V3_OK;
        },
    },
};

// One parameter's points in a process call.
class Queue : public Object {
public:
    // The id is fixed at construction; the points are filled either directly by Changes::add or by
    // the plug-in through the table.
    Queue(v3_param_id id) : id_(id), face_{&kTable, this} {}
    v3_result queryInterface(const v3_tuid iid, void** face) override {
        return handOut(*this, iid, face_, face, v3_param_value_queue_iid, v3_funknown_iid)
                   ? vst3::kOk
                   : vst3::kNoInterface;
    }
    v3_param_value_queue** queue() { return reinterpret_cast<v3_param_value_queue**>(&face_); }
    std::vector<std::pair<int32_t, double>> points;

private:
    static const v3_param_value_queue_cpp kTable;
    v3_param_id id_;
    Face face_;
};

// Points keep the order they were added in, since nothing here sorts them by offset. Whoever fills
// a queue is responsible for ascending offsets.
const v3_param_value_queue_cpp Queue::kTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self) { return vst3::self<Queue>(self).id_; },
        [](void* self) { return static_cast<int32_t>(vst3::self<Queue>(self).points.size()); },
        [](void* self, int32_t at, int32_t* offset, double* value) -> v3_result {
            auto& points = vst3::self<Queue>(self).points;
            if (at < 0 || static_cast<std::size_t>(at) >= points.size()) return vst3::kInvalidArg;
            *offset = points[static_cast<std::size_t>(at)].first;
            *value = points[static_cast<std::size_t>(at)].second;
            return V3_OK;
        },
        [](void* self, int32_t offset, double value, int32_t* at) -> v3_result {
            auto& points = vst3::self<Queue>(self).points;
            // Read before the append, so it is the index the new point is about to get: 0 for the
            // first one.
            if (at != nullptr) *at = static_cast<int32_t>(points.size());
            points.emplace_back(offset, value);
            return V3_OK;
        },
    },
};

// The set of queues for one process call, at most one for each parameter id. It serves both
// directions: the host fills one for input, and the plug-in fills an initially empty one for
// output. It owns its queues and releases each once when destroyed, matching the new in queueOf.
class Changes : public Object {
public:
    Changes() : face_{&kTable, this} {}
    ~Changes() override {
        for (Queue* q : queues_)
            q->release();
    }
    v3_result queryInterface(const v3_tuid iid, void** face) override {
        return handOut(*this, iid, face_, face, v3_param_changes_iid, v3_funknown_iid)
                   ? vst3::kOk
                   : vst3::kNoInterface;
    }
    v3_param_changes** changes() { return reinterpret_cast<v3_param_changes**>(&face_); }
    // Finds the parameter's queue or makes it on first use. Points for ids 7, 9 and 7 end up in
    // two queues, the first holding two points.
    Queue* queueOf(v3_param_id id) {
        auto at =
            std::find_if(queues_.begin(), queues_.end(), [&](Queue* q) { return ids_[q] == id; });
        if (at != queues_.end()) return *at;
        Queue* q = new Queue(id);
        ids_[q] = id;
        queues_.push_back(q);
        return q;
    }
    void add(v3_param_id id, int32_t frame, double value) {
        queueOf(id)->points.emplace_back(frame, value);
    }
    // Every point of every queue, queue by queue.
    template <class Take> void forEachPoint(Take&& take) {
        // The order is by queue and then by insertion, so frames can step backwards between one
        // parameter and the next.
        for (Queue* q : queues_)
            for (const auto& [frame, value] : q->points)
                take(ids_[q], frame, value);
    }

private:
    static const v3_param_changes_cpp kTable;
    // In order of creation; an index the plug-in was given stays valid because queues are only
    // ever appended.
    std::vector<Queue*> queues_;
    std::map<Queue*, v3_param_id> ids_;
    Face face_;
};

const v3_param_changes_cpp Changes::kTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self) { return static_cast<int32_t>(vst3::self<Changes>(self).queues_.size()); },
        [](void* self, int32_t at) -> v3_param_value_queue** {
            auto& queues = vst3::self<Changes>(self).queues_;
            if (at < 0 || static_cast<std::size_t>(at) >= queues.size()) return nullptr;
            return queues[static_cast<std::size_t>(at)]->queue();
        },
        [](void* self, v3_param_id* id, int32_t* at) -> v3_param_value_queue** {
            if (id == nullptr) return nullptr;
            auto& changes = vst3::self<Changes>(self);
            // Asking for a parameter that already has a queue returns that same queue, so the
            // index is searched for afterwards instead of being taken as the last one.
            Queue* q = changes.queueOf(*id);
            if (at != nullptr)
                *at = static_cast<int32_t>(
                    std::find(changes.queues_.begin(), changes.queues_.end(), q) -
                    changes.queues_.begin());
            return q->queue();
        },
    },
};

// The notes of one process call. The host writes the vector directly, while the plug-in can only
// count and read through the table; adding an event is answered with kNotImplemented.
class Events : public Object {
public:
    Events() : face_{&kTable, this} {}
    v3_result queryInterface(const v3_tuid iid, void** face) override {
        return handOut(*this, iid, face_, face, v3_event_list_iid, v3_funknown_iid)
                   ? vst3::kOk
                   : vst3::kNoInterface;
    }
    v3_event_list** list() { return reinterpret_cast<v3_event_list**>(&face_); }
    std::vector<v3_event> events;

private:
    static const v3_event_list_cpp kTable;
    Face face_;
};

const v3_event_list_cpp Events::kTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self) { return static_cast<uint32_t>(vst3::self<Events>(self).events.size()); },
        [](void* self, int32_t at, v3_event* out) -> v3_result {
            auto& events = vst3::self<Events>(self).events;
            // The count is unsigned but the index is signed, so a negative index is turned away
            // before the cast.
            if (at < 0 || static_cast<std::size_t>(at) >= events.size()) return vst3::kInvalidArg;
            *out = events[static_cast<std::size_t>(at)];
            return V3_OK;
        },
        [](void*, v3_event*) -> v3_result { return vst3::kNotImplemented; },
    },
};

} // namespace

// The host's long-lived objects: the component handler, the editor's frame
// with its run loop.
struct Vst3TestHost::Impl : public Object {
    // Three interfaces share one object and so one reference count. Each has its own face, since
    // each needs its own method table at the address handed out.
    explicit Impl(Vst3TestHost& host)
        : host_(host), handler_{&kHandler, this}, frame_{&kFrame, this}, loop_{&kLoop, this} {}
    v3_result queryInterface(const v3_tuid iid, void** face) override {
        if (handOut(*this, iid, handler_, face, v3_component_handler_iid)) return V3_OK;
        // The base interface is answered with the frame's face whichever face was asked, so a
        // plug-in comparing identities sees one pointer. The run loop is found the same way, by
        // querying the frame.
        if (handOut(*this, iid, frame_, face, v3_plugin_frame_iid, v3_funknown_iid)) return V3_OK;
        if (handOut(*this, iid, loop_, face, v3_run_loop_iid)) return V3_OK;
        return vst3::kNoInterface;
    }
    v3_component_handler** handler() { return reinterpret_cast<v3_component_handler**>(&handler_); }
    v3_plugin_frame** frame() { return reinterpret_cast<v3_plugin_frame**>(&frame_); }

    static void record(void* self, char kind, v3_param_id id, double value) {
        // The table functions receive a face's address, not the Impl; ownerOf leads from any of
        // the three faces back to the object.
        static_cast<Impl&>(*ownerOf(self)).host_.edits_.push_back({kind, id, value});
    }
    static const vst3::Table<v3_component_handler> kHandler;
    static const v3_plugin_frame_cpp kFrame;
    static const v3_run_loop_cpp kLoop;

    Vst3TestHost& host_;
    Face handler_;
    Face frame_;
    Face loop_;
    // Every entry holds a reference taken at registration and given up at unregistration. The same
    // goes for handlers.
    std::vector<v3_timer_handler**> timers;
    std::vector<std::pair<v3_event_handler**, int>> handlers;
};

// Each call becomes one Edit in the host, in the order made: turning a knob to 0.25 reads as 'b'
// with 0.0, 'p' with 0.25, 'e' with 0.0. The begin and end calls carry no value, hence the 0.0. A
// restart request is accepted and has no effect.
const vst3::Table<v3_component_handler> Vst3TestHost::Impl::kHandler = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self, v3_param_id id) -> v3_result { return record(self, 'b', id, 0.0), V3_OK; },
        [](void* self, v3_param_id id, double v) -> v3_result {
            return record(self, 'p', id, v), V3_OK;
        },
        [](void* self, v3_param_id id) -> v3_result { return record(self, 'e', id, 0.0), V3_OK; },
        [](void*, int32_t) -> v3_result { return V3_OK; },
    },
};

// Every resize request from a view is declined, so an editor under test keeps its size.
const v3_plugin_frame_cpp Vst3TestHost::Impl::kFrame = {
    VST3_UNKNOWN_METHODS,
    {[](void*, v3_plugin_view**, v3_view_rect*) -> v3_result { return V3_FALSE; }},
};

const v3_run_loop_cpp Vst3TestHost::Impl::kLoop = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self, v3_event_handler** handler, int fd) -> v3_result {
            // The reference keeps the handler alive for as long as the list names it.
            unknown(handler).ref(handler);
            static_cast<Impl&>(*ownerOf(self)).handlers.emplace_back(handler, fd);
            return V3_OK;
        },
        [](void* self, v3_event_handler** handler) -> v3_result {
            auto& list = static_cast<Impl&>(*ownerOf(self)).handlers;
            // Matches on the handler alone, without the descriptor, so one call removes just the
            // first entry of a handler registered for several.
            const auto at = std::find_if(list.begin(), list.end(),
                                         [&](const auto& h) { return h.first == handler; });
            if (at == list.end()) return vst3::kInvalidArg;
            list.erase(at);
            // Released only after the entry is gone, so the list does not name a handler that this
            // release may have destroyed.
            vst3::release(handler);
            return V3_OK;
        },
        [](void* self, v3_timer_handler** handler, uint64_t) -> v3_result {
            // The interval is ignored: a timer fires once for each runLoopOnce, which keeps the
            // tests independent of the clock.
            unknown(handler).ref(handler);
            static_cast<Impl&>(*ownerOf(self)).timers.push_back(handler);
            return V3_OK;
        },
        [](void* self, v3_timer_handler** handler) -> v3_result {
            auto& list = static_cast<Impl&>(*ownerOf(self)).timers;
            const auto at = std::find(list.begin(), list.end(), handler);
            if (at == list.end()) return vst3::kInvalidArg;
            list.erase(at);
            vst3::release(handler);
            return V3_OK;
        },
    },
};

// Copes with a load that stopped halfway by testing the pointers before calling through them. The
// order matters: stop processing, deactivate, disconnect, terminate, release, and only then let
// the module exit.
Vst3TestHost::~Vst3TestHost() {
    if (processor_ != nullptr) {
        if (active_) {
            methods(processor_).set_processing(processor_, 0);
            reinterpret_cast<const v3_component_cpp*>(*component_)->comp.set_active(component_, 0);
        }
    }
    // Both ends are disconnected while both objects are still alive and initialised, as each call
    // passes the other object's pointer.
    if (componentPoint_ != nullptr && controllerPoint_ != nullptr) {
        methods(componentPoint_).disconnect(componentPoint_, controllerPoint_);
        methods(controllerPoint_).disconnect(controllerPoint_, componentPoint_);
    }
    release(componentPoint_);
    release(controllerPoint_);
    if (controller_ != nullptr) {
        reinterpret_cast<const v3_edit_controller_cpp*>(*controller_)->base.terminate(controller_);
        release(controller_);
    }
    release(processor_);
    if (component_ != nullptr) {
        reinterpret_cast<const v3_component_cpp*>(*component_)->base.terminate(component_);
        release(component_);
    }
    release(factory_);
    // Goes after the plug-in's objects, which were given its frame as context and its component
    // handler.
    if (impl_ != nullptr) impl_->release();
#ifndef _WIN32
    // Runs when nothing made by the module is left, yet with the module still open: module_ is
    // closed after this body, when the members are destroyed.
    if (auto exit = module_.symbol<bool (*)()>("ModuleExit")) exit();
#endif
}

// On failure it returns at the first step that did not work, with the reason in error. Whatever
// was made by then stays in the members for the destructor to clean up, so a failed host should be
// discarded, not loaded again.
bool Vst3TestHost::load(const std::string& bundle, std::string& error) {
#ifdef _WIN32
    const std::string path = bundle + "/Contents/x86_64-win/corvane.vst3";
#else
    const std::string path = bundle + "/Contents/x86_64-linux/corvane.so";
#endif
    if (!module_.open(path, error)) return false;
#ifndef _WIN32
    auto entry = module_.symbol<bool (*)(void*)>("ModuleEntry");
    // Has to succeed before the factory is asked for; it receives the handle of the opened module.
    if (entry == nullptr || !entry(module_.handle())) {
        error = "no ModuleEntry, or it failed";
        return false;
    }
#endif
    auto get = module_.symbol<void*(V3_API*)()>("GetPluginFactory");
    if (get == nullptr) {
        error = "no GetPluginFactory";
        return false;
    }
    factory_ = static_cast<v3_plugin_factory**>(get());
    if (factory_ == nullptr) {
        error = "no factory";
        return false;
    }
    const v3_plugin_factory& f = methods(factory_);
    v3_tuid processorClass{}, controllerClass{};
    bool found = false;
    for (int32_t i = 0; i < f.num_classes(factory_); ++i) {
        v3_class_info info{};
        if (f.get_class_info(factory_, i, &info) != V3_OK) continue;
        if (std::strcmp(info.category, "Audio Module Class") == 0) {
            std::memcpy(processorClass, info.class_id, sizeof processorClass);
            found = true;
        }
    }
    if (!found) {
        error = "no audio module class";
        return false;
    }
    void* object = nullptr;
    if (f.create_instance(factory_, processorClass, v3_component_iid, &object) != V3_OK) {
        error = "the component was not made";
        return false;
    }
    component_ = static_cast<v3_component**>(object);
    // Made before either object is initialised, because its frame face is the context both are
    // given. The cast below holds since every table begins with the base interface's methods.
    impl_ = new Impl(*this);
    auto* context = reinterpret_cast<v3_funknown**>(impl_->frame());
    const auto* componentTable = reinterpret_cast<const v3_component_cpp*>(*component_);
    if (componentTable->base.initialize(component_, context) != V3_OK) {
        error = "the component did not initialise";
        return false;
    }
    // A second interface of the component object, with a reference of its own that the destructor
    // releases separately.
    processor_ = query<v3_audio_processor>(component_, v3_audio_processor_iid);
    if (processor_ == nullptr ||
        componentTable->comp.get_controller_class_id(component_, controllerClass) != V3_OK) {
        error = "no audio processor or controller class";
        return false;
    }
    object = nullptr;
    if (f.create_instance(factory_, controllerClass, v3_edit_controller_iid, &object) != V3_OK) {
        error = "the controller was not made";
        return false;
    }
    controller_ = static_cast<v3_edit_controller**>(object);
    const auto* controllerTable = reinterpret_cast<const v3_edit_controller_cpp*>(*controller_);
    if (controllerTable->base.initialize(controller_, context) != V3_OK) {
        error = "the controller did not initialise";
        return false;
    }
    controllerTable->ctrl.set_component_handler(controller_, impl_->handler());
    componentPoint_ = query<v3_connection_point>(component_, v3_connection_point_iid);
    controllerPoint_ = query<v3_connection_point>(controller_, v3_connection_point_iid);
    if (componentPoint_ == nullptr || controllerPoint_ == nullptr) {
        error = "no connection points";
        return false;
    }
    // The link is made in both directions, so that each side can send messages to the other.
    methods(componentPoint_).connect(componentPoint_, controllerPoint_);
    methods(controllerPoint_).connect(controllerPoint_, componentPoint_);
    // A host starts the controller from the component's state.
    std::string state;
    if (!saveState(state)) {
        error = "the component gave no state";
        return false;
    }
    // A new stream is needed for reading: it starts at position 0 with the bytes the component
    // just wrote.
    Stream stream(state);
    if (controllerTable->ctrl.set_component_state(controller_, stream.stream()) != V3_OK) {
        error = "the controller refused the component's state";
        return false;
    }
    return true;
}

// Follows the order VST3 prescribes: buses, sample size and setup while inactive, then active,
// then processing. The first refusal ends it with false.
bool Vst3TestHost::activate(double rate, bool doublePrecision, int32_t maxBlock) {
    rate_ = rate;
    doublePrecision_ = doublePrecision;
    // One stereo output and no input bus, which is why process below passes no inputs.
    v3_speaker_arrangement stereo = V3_SPEAKER_L | V3_SPEAKER_R;
    if (methods(processor_).set_bus_arrangements(processor_, nullptr, 0, &stereo, 1) != V3_OK)
        return false;
    const int32_t size = doublePrecision ? V3_SAMPLE_64 : V3_SAMPLE_32;
    if (methods(processor_).can_process_sample_size(processor_, size) != V3_OK) return false;
    // maxBlock is a promise to the plug-in: later process calls must not ask for more frames than
    // this.
    v3_process_setup setup{V3_REALTIME, size, maxBlock, rate};
    if (methods(processor_).setup_processing(processor_, &setup) != V3_OK) return false;
    const auto* table = reinterpret_cast<const v3_component_cpp*>(*component_);
    if (table->comp.set_active(component_, 1) != V3_OK) return false;
    // The destructor stops and deactivates the processor only when this is true.
    active_ = methods(processor_).set_processing(processor_, 1) == V3_OK;
    return active_;
}

// left and right must have equal lengths on entry, because the write position is taken from left
// alone. Needs a successful activate, whose choice of precision decides which buffers are used.
bool Vst3TestHost::process(int32_t frames, const std::vector<Note>& notes,
                           const std::vector<Point>& points, const v3_process_context* context,
                           std::vector<float>& left, std::vector<float>& right) {
    Events events;
    for (const Note& n : notes) {
        v3_event e{};
        e.sample_offset = n.frame;
        // Velocity 0 makes a note-off. The id -1 tells the plug-in that the host assigns none, so
        // a note-off is matched by its pitch.
        if (n.velocity > 0.0f) {
            e.type = V3_EVENT_NOTE_ON;
            e.note_on.pitch = static_cast<int16_t>(n.key);
            e.note_on.velocity = n.velocity;
            e.note_on.note_id = -1;
        } else {
            e.type = V3_EVENT_NOTE_OFF;
            e.note_off.pitch = static_cast<int16_t>(n.key);
            e.note_off.note_id = -1;
        }
        events.events.push_back(e);
    }
    Changes changes;
    for (const Point& p : points)
        changes.add(p.id, p.frame, p.normalized);

    // With 512 frames already in left and 256 asked for, at is 512, both vectors grow to 768 and
    // the plug-in writes from index 512 on. The resizing comes before the data pointers are taken,
    // as it may move the storage.
    const std::size_t at = left.size();
    left.resize(at + static_cast<std::size_t>(frames));
    right.resize(at + static_cast<std::size_t>(frames));
    std::vector<double> l64(static_cast<std::size_t>(frames)),
        r64(static_cast<std::size_t>(frames));
    float* channels32[2] = {left.data() + at, right.data() + at};
    double* channels64[2] = {l64.data(), r64.data()};
    v3_audio_bus_buffers output{};
    output.num_channels = 2;
    // Only the pointer matching the announced sample size is set; activate has already checked
    // that the plug-in supports it.
    if (doublePrecision_)
        output.channel_buffers_64 = channels64;
    else
        output.channel_buffers_32 = channels32;
    v3_process_data data{};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = doublePrecision_ ? V3_SAMPLE_64 : V3_SAMPLE_32;
    data.nframes = frames;
    data.num_output_buses = 1;
    data.outputs = &output;
    data.input_params = changes.changes();
    Changes outputChanges;
    data.output_params = outputChanges.changes();
    data.input_events = events.list();
    // The struct wants a non-const pointer. A null context is passed on as it is, so a test can
    // run without host time.
    data.ctx = const_cast<v3_process_context*>(context);
    const bool ok = methods(processor_).process(processor_, &data) == V3_OK;
    // Collected whatever the call returned, and added to the points of earlier calls.
    outputChanges.forEachPoint([this](v3_param_id id, int32_t frame, double value) {
        outputPoints_.push_back({frame, id, value});
    });
    // The plug-in wrote to the double buffers, so the new part of left and right is still zero
    // until it is narrowed to float here.
    if (doublePrecision_)
        for (int32_t i = 0; i < frames; ++i) {
            left[at + static_cast<std::size_t>(i)] =
                static_cast<float>(l64[static_cast<std::size_t>(i)]);
            right[at + static_cast<std::size_t>(i)] =
                static_cast<float>(r64[static_cast<std::size_t>(i)]);
        }
    return ok;
}

// bytes is replaced only on success; after a refusal it keeps what it held.
bool Vst3TestHost::saveState(std::string& bytes) {
    Stream stream;
    const auto* table = reinterpret_cast<const v3_component_cpp*>(*component_);
    if (table->comp.get_state(component_, stream.stream()) != V3_OK) return false;
    bytes = stream.text();
    return true;
}

bool Vst3TestHost::loadState(const std::string& bytes) {
    Stream stream(bytes);
    const auto* table = reinterpret_cast<const v3_component_cpp*>(*component_);
    if (table->comp.set_state(component_, stream.stream()) != V3_OK) return false;
    // The component has read the first stream onwards from its start, so the controller gets a
    // fresh one. If the component refuses, the controller is not asked and keeps its old state.
    Stream again(bytes);
    const auto* controller = reinterpret_cast<const v3_edit_controller_cpp*>(*controller_);
    return controller->ctrl.set_component_state(controller_, again.stream()) == V3_OK;
}

// The caller owns the returned view and gives it up through removeView.
v3_plugin_view** Vst3TestHost::createView() {
    const auto* controller = reinterpret_cast<const v3_edit_controller_cpp*>(*controller_);
    return controller->ctrl.create_view(controller_, "editor");
}

bool Vst3TestHost::attachView(v3_plugin_view** view, void* parent) {
    const v3_plugin_view& v = methods(view);
    // The frame comes before attaching, so the view can already query it for the run loop and
    // register its timers while it is being attached.
    if (v.set_frame(view, impl_->frame()) != V3_OK) return false;
    return v.attached(view, parent, V3_VIEW_PLATFORM_TYPE_NATIVE) == V3_OK;
}

// The view is detached while it still has its frame, which lets it unregister from the run loop;
// then the frame is taken away and the reference dropped.
void Vst3TestHost::removeView(v3_plugin_view** view) {
    methods(view).removed(view);
    methods(view).set_frame(view, nullptr);
    release(view);
}

void Vst3TestHost::runLoopOnce(bool readable) {
    if (readable) {
        // Walks a copy, because a callback may register or unregister handlers and so change the
        // list during the loop.
        const auto handlers = impl_->handlers;
        for (const auto& [handler, fd] : handlers)
            methods(handler).on_fd_is_set(handler, fd);
    }
    // Copied after the descriptor handlers ran, so a timer they added fires in this same turn, and
    // one they removed does not.
    const auto timers = impl_->timers;
    for (v3_timer_handler** timer : timers)
        methods(timer).on_timer(timer);
}

// Counts registrations not yet taken back. Like handlerCount, it needs the Impl that load creates.
std::size_t Vst3TestHost::timerCount() const {
    return impl_->timers.size();
}

std::size_t Vst3TestHost::handlerCount() const {
    return impl_->handlers.size();
}
