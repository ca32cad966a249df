// corvane.clap: the CLAP entry point and the plug-in object. Every call is
// turned into a call of the shared CorvaneProcessor; the instrument itself
// lives there.

#include "ClapApi.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ClapEditor.h"
#include "ClapEvents.h"
#include "CorvaneProcessor.h"
#include "HostCallFeeder.h"
#include "ParameterIds.h"
#include "PluginIdentity.h"

namespace {

// A state larger than this is not one the instrument wrote.
constexpr std::size_t kLargestState = 16u << 20;

// CLAP hosts read this list until they meet the null pointer, so nullptr must stay the last entry.
const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                           CLAP_PLUGIN_FEATURE_STEREO, nullptr};

// Both the factory and each plug-in object hand out the address of this one constant, so it has to
// live as long as the library is loaded. Its id is the string the factory compares a create
// request with.
const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT,
    identity::kClapId,
    identity::kName,
    identity::kVendor,
    "", // url
    "", // manual url
    "", // support url
    identity::kVersion,
    identity::kDescription,
    kFeatures,
};

// Copies text into one of CLAP's fixed character arrays and cuts it to fit: with size 8, a text of
// 10 bytes gives its first 7 bytes and the terminating null. The size must be at least 1, because
// size - 1 would wrap around at 0.
void copyText(char* target, std::size_t size, const std::string& text) {
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// One instance of the plug-in as the host sees it. The host calls function pointers in plugin_,
// which find their way back to this object through plugin_data. A process call passes through the
// feeder, which cuts the block at transport events and hands the pieces to the processor; the
// editor's edits and the instrument's own changes then go out as output events. Because the host
// holds the address of plugin_, which is a member, the object must not be copied or moved once it
// is handed out.
class ClapCorvane {
public:
    // Fills the C function table with lambdas that capture nothing, since only those convert to
    // plain function pointers; each gets its object back from its argument. The members are ready
    // before this body runs, so init has nothing left to do.
    explicit ClapCorvane(const clap_host_t* host) : host_(host) {
        plugin_.desc = &kDescriptor;
        plugin_.plugin_data = this;
        plugin_.init = [](const clap_plugin_t*) { return true; };
        // The host owns the object from the factory's create call on and ends it here; plugin_
        // goes with it, so the pointer is dead afterwards.
        plugin_.destroy = [](const clap_plugin_t* p) { delete self(p); };
        plugin_.activate = [](const clap_plugin_t* p, double rate, uint32_t, uint32_t) {
            return self(p)->activate(rate);
        };
        plugin_.deactivate = [](const clap_plugin_t* p) { self(p)->active_ = false; };
        plugin_.start_processing = [](const clap_plugin_t*) { return true; };
        plugin_.stop_processing = [](const clap_plugin_t*) {};
        // CLAP calls reset on the audio thread: every note ends and MIDI
        // still waiting is dropped there. The wave tables are rebuilt only
        // with the host's next activation (a job for the main thread).
        plugin_.reset = [](const clap_plugin_t* p) { self(p)->processor_.resetFromHost(); };
        plugin_.process = [](const clap_plugin_t* p, const clap_process_t* process) {
            return self(p)->process(*process);
        };
        plugin_.get_extension = [](const clap_plugin_t*, const char* id) { return extension(id); };
        // The answer to the request_callback made at the end of process: parameter changes the
        // audio thread had to put off are applied here.
        plugin_.on_main_thread = [](const clap_plugin_t* p) {
            self(p)->processor_.serviceMainThread();
        };
        // Turns the list of host parameters into a table by index, so that the check made for each
        // parameter event is one lookup and not a search.
        for (const int index : processor_.hostParameters())
            exposed_[static_cast<std::size_t>(index)] = true;
        gui_.setHostParameters(processor_.hostParameters());
    }

    const clap_plugin_t* clapPlugin() const { return &plugin_; }

    static ClapCorvane* self(const clap_plugin_t* p) {
        return static_cast<ClapCorvane*>(p->plugin_data);
    }
    // Static, because the extension tables hold functions and no data of an instance. It is
    // defined below the tables, whose addresses it returns.
    static const void* extension(const char* id);

    // --- lifecycle and audio ---
    bool activate(double rate) {
        // Written as a negated range so that NaN is refused too: every comparison with NaN is
        // false, which makes the negation true.
        if (!(rate >= 1000.0 && rate <= 1.0e6)) return false;
        rate_ = rate;
        processor_.activate(rate);
        // Set after the processor is prepared, because from here on flush sends changes through
        // the feeder and no longer applies them directly.
        active_ = true;
        return true;
    }

    // Renders one block: checks the output, feeds events and audio through the feeder, then
    // reports to the host what changed on this side. The audio thread runs this, so work that
    // belongs to the main thread is just requested at the end.
    clap_process_status process(const clap_process_t& process) {
        // The instrument writes 32-bit stereo. The count is tested first, because audio_outputs[0]
        // may be read only when there is at least one output.
        if (process.audio_outputs_count < 1 || process.audio_outputs[0].channel_count < 2 ||
            process.audio_outputs[0].data32 == nullptr)
            return CLAP_PROCESS_ERROR;
        HostTimeInfo time;
        const bool hasTime = convertClapTransport(process.transport, rate_, time);
        float* const* out = process.audio_outputs[0].data32;
        // begin stores the buffers and the starting time; audio is rendered when a transport
        // event, a full event buffer or end closes a piece. The feeder therefore has to see begin,
        // the events and end in this order, and without end the rest of the block would stay
        // unrendered.
        feeder_.begin(out[0], out[1], static_cast<int>(process.frames_count),
                      hasTime ? &time : nullptr);
        feedEvents(process.in_events);
        feeder_.end();
        // The feeder was given two channels, so further ones are silenced here and do not keep
        // whatever the host's buffer held.
        for (uint32_t c = 2; c < process.audio_outputs[0].channel_count; ++c)
            std::fill_n(out[c], process.frames_count, 0.0f);
        gui_.drainTo(process.out_events);
        // Comes after feeder_.end, so changes the instrument made while rendering this block are
        // reported with the same block.
        tellHostOfOwnChanges(process.out_events, static_cast<int>(process.frames_count));
        // Asks the host for an on_main_thread call, where the deferred work is done; the audio
        // thread does not wait for it.
        if (processor_.mainThreadWorkWaiting()) host_->request_callback(host_);
        return CLAP_PROCESS_CONTINUE;
    }

    // What the instrument changed by itself reaches the host at the call's
    // last frame: the sync switches it turned off (the radio group) as value
    // events, a learnt controller's run of moves as a gesture (begin, values,
    // end) the host records as automation, with the editor open or closed.
    void tellHostOfOwnChanges(const clap_output_events_t* out, int frames) {
        processor_.tellHostOfOwnChanges(
            [&](int index, CorvaneProcessor::HostTell kind, double value) {
                // The cast makes a negative index a very large id, which the lookup refuses.
                // Parameters the host was not shown must not turn up in its event list.
                if (out == nullptr || !isHostParameter(static_cast<clap_id>(index))) return;
                clap_event_header_t header{};
                // Output events must be in time order, and the last frame is the latest time a
                // block has. A block of 512 frames gives 511; a flush passes 0 frames and gives 0,
                // where frames - 1 would wrap to a huge unsigned time.
                header.time = static_cast<uint32_t>(frames > 0 ? frames - 1 : 0);
                header.space_id = CLAP_CORE_EVENT_SPACE_ID;
                if (kind == CorvaneProcessor::HostTell::Value) {
                    clap_event_param_value_t event{};
                    event.header = header;
                    // The shared header has no size or type yet, as they depend on the event's
                    // struct. The host uses size to copy the event, so it must cover the whole
                    // struct and not just the header.
                    event.header.size = sizeof event;
                    event.header.type = CLAP_EVENT_PARAM_VALUE;
                    event.param_id = static_cast<clap_id>(index);
                    // In CLAP -1 is the wildcard: the value is meant for the parameter as a whole
                    // and not for a single note, port, channel or key.
                    event.note_id = -1;
                    event.port_index = -1;
                    event.channel = -1;
                    event.key = -1;
                    event.value = value;
                    out->try_push(out, &event.header);
                    return;
                }
                // Begin and End carry no value, so they share the gesture struct and differ in
                // type alone.
                clap_event_param_gesture_t event{};
                event.header = header;
                event.header.size = sizeof event;
                event.header.type = kind == CorvaneProcessor::HostTell::Begin
                                        ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                        : CLAP_EVENT_PARAM_GESTURE_END;
                event.param_id = static_cast<clap_id>(index);
                out->try_push(out, &event.header);
            });
    }

    // The host's events the instrument takes, in the call's order, into the
    // feeder: notes, MIDI, changes of the parameters it shows, and transport
    // events inside the call.
    void feedEvents(const clap_input_events_t* in) {
        if (in == nullptr) return;
        const uint32_t size = in->size(in);
        for (uint32_t i = 0; i < size; ++i) {
            const clap_event_header_t* header = in->get(in, i);
            if (header == nullptr) continue;
            // Type numbers have a meaning only within their event space, so the space is checked
            // along with the type before the header is cast to a transport event.
            if (header->space_id == CLAP_CORE_EVENT_SPACE_ID &&
                header->type == CLAP_EVENT_TRANSPORT) {
                HostTimeInfo time;
                // Splits the block at the event's frame. With an event at frame 100 of 512, frames
                // 0 to 99 are rendered with the old time and the rest with the new one. A
                // transport event that cannot be converted is skipped and the old time runs on.
                if (convertClapTransport(reinterpret_cast<const clap_event_transport_t*>(header),
                                         rate_, time))
                    feeder_.transport(static_cast<int>(header->time), time);
                continue;
            }
            TimedHostEvent event;
            if (!convertClapEvent(*header, event)) continue;
            // A host could send the id of a parameter it was never shown; such a change is dropped
            // here and does not reach the instrument.
            if (event.kind == TimedHostEvent::Kind::Parameter &&
                !isHostParameter(event.parameterIndex))
                continue;
            feeder_.event(event);
        }
    }

    // The range is tested before the table is read, so any id a host sends may be passed in,
    // CLAP_INVALID_ID included.
    bool isHostParameter(clap_id id) const { return id < exposed_.size() && exposed_[id]; }

    // --- params ---
    bool paramInfo(uint32_t at, clap_param_info_t* info) const {
        const auto& list = processor_.hostParameters();
        if (at >= list.size()) return false;
        const int index = list[at];
        const IParam& p = *processor_.plugin().param(index);
        // Clears the whole struct, so fields not set below, such as the cookie, reach the host as
        // null.
        std::memset(info, 0, sizeof *info);
        info->id = static_cast<clap_id>(index);
        info->flags = CLAP_PARAM_IS_AUTOMATABLE;
        // Whatever is not continuous moves in whole steps, and the host is told so.
        if (p.kind() != IParam::Kind::Continuous) info->flags |= CLAP_PARAM_IS_STEPPED;
        copyText(info->name, sizeof info->name, p.displayName());
        copyText(info->module, sizeof info->module, "");
        info->min_value = p.min();
        info->max_value = p.max();
        info->default_value = p.defaultValue();
        return true;
    }

    // Exchanges parameter changes outside a process call. Outgoing changes go first in both cases;
    // incoming ones are applied at once while inactive and take the feeder's way while active.
    void flush(const clap_input_events_t* in, const clap_output_events_t* out) {
        gui_.drainTo(out);
        tellHostOfOwnChanges(out, 0);
        if (!active_) {
            // No audio runs: the main thread applies the changes itself.
            if (in == nullptr) return;
            const uint32_t size = in->size(in);
            for (uint32_t i = 0; i < size; ++i) {
                const clap_event_header_t* header = in->get(in, i);
                TimedHostEvent event;
                // Notes and MIDI may convert too, but without a running stream there is nothing to
                // play them, so the test below lets parameters alone pass.
                if (header == nullptr || !convertClapEvent(*header, event)) continue;
                if (event.kind == TimedHostEvent::Kind::Parameter &&
                    isHostParameter(event.parameterIndex))
                    processor_.setParameter(event.parameterIndex, event.value);
            }
            return;
        }
        // Active: the changes take the audio path and land before the next block.
        feeder_.begin(nullptr, nullptr, 0, nullptr);
        feedEvents(in);
        feeder_.end();
    }

    // --- state ---
    bool saveState(const clap_ostream_t* stream) const {
        const std::string text = processor_.saveState();
        std::size_t done = 0;
        while (done < text.size()) {
            const int64_t n = stream->write(stream, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Collects the whole stream before the processor sees any of it, so a read error or an
    // oversized state leaves the instrument as it was.
    bool loadState(const clap_istream_t* stream) {
        std::string text;
        char buffer[4096];
        for (;;) {
            const int64_t n = stream->read(stream, buffer, sizeof buffer);
            if (n < 0) return false;
            // Zero marks the end of the stream, a negative number an error.
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            // Checked after each chunk, so an endless stream is stopped at most one buffer, 4096
            // bytes, above the limit.
            if (text.size() > kLargestState) return false;
        }
        std::string reason;
        if (!processor_.loadState(text, reason)) return false;
        // The parameters' values changed: the host reads them again.
        const auto* params =
            static_cast<const clap_host_params_t*>(host_->get_extension(host_, CLAP_EXT_PARAMS));
        // The params extension is optional for a host. Ranges and names stay the same after a
        // load, so a rescan of the values is enough.
        if (params != nullptr && params->rescan != nullptr)
            params->rescan(host_, CLAP_PARAM_RESCAN_VALUES);
        return true;
    }

    CorvaneProcessor& processor() { return processor_; }
    ClapEditor& gui() { return gui_; }
    double rate() const { return rate_; }

private:
    clap_plugin_t plugin_{};
    const clap_host_t* host_;
    CorvaneProcessor processor_;
    std::atomic<bool> active_{false};
    // Built from the three members above it, so it must stay declared below them. Members are
    // destroyed in reverse order, which means the editor and the feeder are gone before the
    // processor they use.
    ClapEditor gui_{host_, processor_, active_};
    HostCallFeeder feeder_{processor_};
    std::array<bool, param::kCount> exposed_{};
    // Gives convertClapTransport a usable rate until the first activation replaces it.
    double rate_ = 44100.0;
};

// --- extensions ---

const clap_plugin_params_t kParams = {
    [](const clap_plugin_t* p) {
        return static_cast<uint32_t>(ClapCorvane::self(p)->processor().hostParameters().size());
    },
    [](const clap_plugin_t* p, uint32_t at, clap_param_info_t* info) {
        return ClapCorvane::self(p)->paramInfo(at, info);
    },
    [](const clap_plugin_t* p, clap_id id, double* value) {
        ClapCorvane* s = ClapCorvane::self(p);
        // The id is checked first, because it is then used as an index into the instrument's
        // parameters.
        if (!s->isHostParameter(id)) return false;
        *value = s->processor().plugin().param(static_cast<int>(id))->value();
        return true;
    },
    [](const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t size) {
        ClapCorvane* s = ClapCorvane::self(p);
        // copyText needs room for at least the terminating null, so a size of 0 is refused here.
        if (!s->isHostParameter(id) || size == 0) return false;
        const IParam& param = *s->processor().plugin().param(static_cast<int>(id));
        // Formats the value passed in and not the current one, since a host also asks for values
        // it has not set.
        std::string shown = param.displayText(value);
        if (!param.label().empty()) shown += " " + param.label();
        copyText(text, size, shown);
        return true;
    },
    [](const clap_plugin_t* p, clap_id id, const char* text, double* value) {
        // Reads back what a user types for a parameter: the exact words "on" and "off" become 1
        // and 0, anything else has to start with a number.
        ClapCorvane* s = ClapCorvane::self(p);
        if (!s->isHostParameter(id) || text == nullptr) return false;
        if (std::strcmp(text, "on") == 0) return *value = 1.0, true;
        if (std::strcmp(text, "off") == 0) return *value = 0.0, true;
        char* end = nullptr;
        // strtod stops at the first character that does not belong to the number, so a unit after
        // it is ignored: "3.5 dB" gives 3.5. If no number was read, end still equals text and the
        // call fails.
        const double v = std::strtod(text, &end);
        if (end == text) return false;
        *value = v;
        return true;
    },
    [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
        ClapCorvane::self(p)->flush(in, out);
    },
};

const clap_plugin_state_t kState = {
    [](const clap_plugin_t* p, const clap_ostream_t* stream) {
        return ClapCorvane::self(p)->saveState(stream);
    },
    [](const clap_plugin_t* p, const clap_istream_t* stream) {
        return ClapCorvane::self(p)->loadState(stream);
    },
};

const clap_plugin_note_ports_t kNotePorts = {
    [](const clap_plugin_t*, bool isInput) { return isInput ? 1u : 0u; },
    [](const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info) {
        // There is a single input port and no output, so any other question is answered with false
        // and info stays untouched.
        if (!isInput || index != 0) return false;
        info->id = 0;
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
        copyText(info->name, sizeof info->name, "Notes");
        return true;
    },
};

const clap_plugin_audio_ports_t kAudioPorts = {
    [](const clap_plugin_t*, bool isInput) { return isInput ? 0u : 1u; },
    [](const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        if (isInput || index != 0) return false;
        info->id = 0;
        copyText(info->name, sizeof info->name, "Output");
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        // There is no audio input, so no port exists that this output could share its buffer with.
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    },
};

// A compile-time constant in frames, so the answer is the same before and after activation and at
// each sample rate.
const clap_plugin_latency_t kLatency = {
    [](const clap_plugin_t*) { return static_cast<uint32_t>(CorvaneProcessor::kLatencyFrames); },
};

// The null test comes before strcmp, which must not be given a null pointer. Floating windows are
// refused even with the right window system.
bool isSupportedWindow(const char* api, bool floating) {
    return api != nullptr && std::strcmp(api, ClapEditor::windowApi()) == 0 && !floating;
}

// Embedded in the host's window only (X11, or Win32 on Windows), at one fixed size.
const clap_plugin_gui_t kGui = {
    [](const clap_plugin_t*, const char* api, bool floating) {
        return isSupportedWindow(api, floating);
    },
    [](const clap_plugin_t*, const char** api, bool* floating) {
        *api = ClapEditor::windowApi();
        *floating = false;
        return true;
    },
    [](const clap_plugin_t* p, const char* api, bool floating) {
        return ClapCorvane::self(p)->gui().create(api, floating);
    },
    [](const clap_plugin_t* p) { ClapCorvane::self(p)->gui().destroy(); },
    [](const clap_plugin_t*, double) { return false; },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
        return ClapCorvane::self(p)->gui().size(width, height);
    },
    [](const clap_plugin_t*) { return false; },
    [](const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; },
    [](const clap_plugin_t*, uint32_t*, uint32_t*) { return false; },
    [](const clap_plugin_t* p, uint32_t width, uint32_t height) {
        // The window has one size, so a request succeeds just when it asks for the size the editor
        // already reports.
        uint32_t w = 0, h = 0;
        return ClapCorvane::self(p)->gui().size(&w, &h) && w == width && h == height;
    },
    [](const clap_plugin_t* p, const clap_window_t* window) {
        return ClapCorvane::self(p)->gui().setParent(window);
    },
    [](const clap_plugin_t*, const clap_window_t*) { return false; },
    [](const clap_plugin_t*, const char*) {},
    [](const clap_plugin_t* p) { return ClapCorvane::self(p)->gui().show(); },
    [](const clap_plugin_t* p) { return ClapCorvane::self(p)->gui().hide(); },
};

const clap_plugin_timer_support_t kTimerSupport = {
    [](const clap_plugin_t* p, clap_id timer) { ClapCorvane::self(p)->gui().onTimer(timer); },
};

// Ids are compared by content, as the host passes its own string. Null tells the host that the
// extension is not supported. A new extension needs its table above and a line here.
const void* ClapCorvane::extension(const char* id) {
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &kGui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimerSupport;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kState;
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return &kNotePorts;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kLatency;
    return nullptr;
}

// --- factory and entry ---

const clap_plugin_factory_t kFactory = {
    [](const clap_plugin_factory_t*) { return 1u; },
    [](const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t* {
        return index == 0 ? &kDescriptor : nullptr;
    },
    [](const clap_plugin_factory_t*, const clap_host_t* host,
       const char* id) -> const clap_plugin_t* {
        // The host pointer is tested before its version is read, and the object is created last,
        // so a refused request leaves nothing to free.
        if (host == nullptr || id == nullptr || std::strcmp(id, identity::kClapId) != 0)
            return nullptr;
        if (!clap_version_is_compatible(host->clap_version)) return nullptr;
        // Ownership passes to the host with the returned pointer; its destroy call deletes the
        // object.
        auto* plugin = new ClapCorvane(host);
        return plugin->clapPlugin();
    },
};

} // namespace

// The symbol a CLAP host looks up in the library, hence the C linkage, the export and the fixed
// name. The module path is stored at init, before a plug-in can be created; deinit has nothing to
// release.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {
    CLAP_VERSION_INIT,
    [](const char* path) {
        ClapEditor::setModulePath(path);
        return true;
    },
    []() {},
    [](const char* factoryId) -> const void* {
        return std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
    },
};
