/*
 * Turns the host's VST3 calls into work on the shared instrument. The method tables recover the
 * Processor from the face a host holds and forward to its methods. For each block, render gathers
 * parameter points and notes into events_ through takeEvents, converts the transport and plays the
 * instrument, directly for 32-bit samples or through scratch buffers for 64-bit ones; tellHost
 * then reports the instrument's own changes. setupProcessing must come before activation and
 * 64-bit rendering, as it sets the rate and sizes the scratch buffers. State and activation calls
 * hold the instrument's main-thread lock, while the process path doesn't take it.
 */
#include "Vst3Processor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ParameterIds.h"
#include "Vst3Conversions.h"
#include "Vst3Message.h"
#include "Vst3Protocol.h"

namespace vst3 {

namespace {

constexpr v3_speaker_arrangement kStereo = V3_SPEAKER_L | V3_SPEAKER_R;
// The instrument plays its pattern by itself: it never falls silent for good.
constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;

// The blocks follow the inheritance order of the interface: unknown methods, plug-in base,
// component. That is why component_ can also answer for the base interface in queryInterface.
const v3_component_cpp kComponentTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void*, v3_funknown**) -> v3_result { return V3_OK; },
        [](void*) -> v3_result { return V3_OK; },
    },
    {
        [](void*, v3_tuid classId) -> v3_result {
            // The host passes this id back to the factory to make the matching controller.
            std::memcpy(classId, kControllerClassId, sizeof(v3_tuid));
            return V3_OK;
        },
        [](void*, int32_t) -> v3_result { return V3_OK; },
        [](void* self, int32_t type, int32_t direction) {
            // The parameter named self hides the template of that name, so the call needs the
            // vst3:: qualifier.
            return vst3::self<Processor>(self).busCount(type, direction);
        },
        [](void* self, int32_t type, int32_t direction, int32_t index, v3_bus_info* info) {
            return vst3::self<Processor>(self).busInfo(type, direction, index, info);
        },
        [](void*, v3_routing_info*, v3_routing_info*) -> v3_result { return V3_FALSE; },
        [](void* self, int32_t type, int32_t direction, int32_t index, v3_bool) -> v3_result {
            // Only checks that the bus exists; the requested on or off state isn't stored. For an
            // unknown type or direction busCount is 0, so no index passes.
            return index >= 0 && index < vst3::self<Processor>(self).busCount(type, direction)
                       ? kOk
                       : kInvalidArg;
        },
        [](void* self, v3_bool state) { return vst3::self<Processor>(self).setActive(state != 0); },
        [](void* self, v3_bstream** stream) {
            return vst3::self<Processor>(self).setState(stream);
        },
        [](void* self, v3_bstream** stream) {
            return vst3::self<Processor>(self).getState(stream);
        },
    },
};

const v3_audio_processor_cpp kAudioTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self, v3_speaker_arrangement* inputs, int32_t inputCount,
           v3_speaker_arrangement* outputs, int32_t outputCount) {
            return vst3::self<Processor>(self).setBusArrangements(inputs, inputCount, outputs,
                                                                  outputCount);
        },
        [](void* self, int32_t direction, int32_t index, v3_speaker_arrangement* out) {
            return vst3::self<Processor>(self).busArrangement(direction, index, out);
        },
        [](void*, int32_t size) -> v3_result {
            return size == V3_SAMPLE_32 || size == V3_SAMPLE_64 ? kOk : kFalse;
        },
        [](void*) { return static_cast<uint32_t>(CorvaneProcessor::kLatencyFrames); },
        [](void* self, v3_process_setup* setup) {
            return vst3::self<Processor>(self).setupProcessing(setup);
        },
        [](void*, v3_bool) -> v3_result { return V3_OK; },
        [](void* self, v3_process_data* data) { return vst3::self<Processor>(self).process(data); },
        [](void*) { return kInfiniteTail; },
    },
};

const v3_connection_point_cpp kConnectionTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self, v3_connection_point** other) {
            return vst3::self<Processor>(self).connect(other);
        },
        [](void* self, v3_connection_point** other) {
            return vst3::self<Processor>(self).disconnect(other);
        },
        [](void* self, v3_message** message) {
            return vst3::self<Processor>(self).notify(message);
        },
    },
};

} // namespace

// The feeder is built from the instrument's processor, so instrument_ must stay declared before
// feeder_ in the class: members are initialised in declaration order.
Processor::Processor()
    : component_{&kComponentTable, this}, audio_{&kAudioTable, this}, connection_{&kConnectionTable,
                                                                                  this},
      instrument_(std::make_shared<Instrument>()), feeder_(instrument_->processor()) {
    CorvaneProcessor& p = instrument_->processor();
    // One flag per plug-in parameter, set for those the host may see. It lets takeEvents and
    // tellHost test an id by index instead of searching the list during a process call.
    hostParameter_.assign(static_cast<std::size_t>(p.plugin().paramCount()), false);
    for (const int index : p.hostParameters())
        hostParameter_[static_cast<std::size_t>(index)] = true;
}

Processor::~Processor() = default;

// The base unknown interface is answered from component_ whichever face was asked, so a host
// comparing those pointers sees one object.
v3_result Processor::queryInterface(const v3_tuid iid, void** face) {
    if (handOut(*this, iid, component_, face, v3_component_iid, v3_plugin_base_iid,
                v3_funknown_iid))
        return V3_OK;
    if (handOut(*this, iid, audio_, face, v3_audio_processor_iid)) return V3_OK;
    if (handOut(*this, iid, connection_, face, v3_connection_point_iid)) return V3_OK;
    return kNoInterface;
}

// Also serves as the validity test for busInfo and bus activation: any pair other than audio
// output or event input gives 0.
int32_t Processor::busCount(int32_t type, int32_t direction) const {
    if (type == V3_AUDIO && direction == V3_OUTPUT) return 1;
    if (type == V3_EVENT && direction == V3_INPUT) return 1;
    return 0;
}

v3_result Processor::busInfo(int32_t type, int32_t direction, int32_t index,
                             v3_bus_info* info) const {
    if (info == nullptr || index != 0 || busCount(type, direction) == 0) return kInvalidArg;
    std::memset(info, 0, sizeof *info);
    info->media_type = type;
    info->direction = direction;
    info->bus_type = V3_MAIN;
    info->flags = V3_DEFAULT_ACTIVE;
    if (type == V3_AUDIO) {
        info->channel_count = 2;
        copyUtf16(info->bus_name, 128, "Output");
    } else {
        info->channel_count = 16; // MIDI channels
        copyUtf16(info->bus_name, 128, "Notes");
    }
    return V3_OK;
}

// A refusal changes nothing, and the host can then ask busArrangement for the layout in use. The
// comparison is exact, so mono or a wider set of speakers is refused.
v3_result Processor::setBusArrangements(v3_speaker_arrangement*, int32_t inputCount,
                                        v3_speaker_arrangement* outputs, int32_t outputCount) {
    // Only the arrangement it has: no audio input, one stereo output.
    return inputCount == 0 && outputCount == 1 && outputs != nullptr && outputs[0] == kStereo
               ? kOk
               : kFalse;
}

v3_result Processor::busArrangement(int32_t direction, int32_t index, v3_speaker_arrangement* out) {
    if (out == nullptr || direction != V3_OUTPUT || index != 0) return kInvalidArg;
    *out = kStereo;
    return V3_OK;
}

v3_result Processor::setupProcessing(const v3_process_setup* setup) {
    // Written as a negated range so that a NaN rate is refused too: both comparisons are false for
    // it.
    if (setup == nullptr || !(setup->sample_rate >= 1000.0 && setup->sample_rate <= 1.0e6))
        return kInvalidArg;
    if (setup->symbolic_sample_size != V3_SAMPLE_32 && setup->symbolic_sample_size != V3_SAMPLE_64)
        return kInvalidArg;
    rate_ = setup->sample_rate;
    // The scratch buffers hold 64 to 65536 frames whatever the host announces: a size of 0 gives
    // 64. A longer block still works, because render goes through it in pieces. Allocating here
    // keeps that out of the process call.
    const auto frames = static_cast<std::size_t>(std::clamp(setup->max_block_size, 64, 1 << 16));
    scratchLeft_.assign(frames, 0.0f);
    scratchRight_.assign(frames, 0.0f);
    return V3_OK;
}

// The instrument is activated only on the change from inactive to active, with the rate set up
// last; a repeated activation does nothing. Deactivating just clears the flag, so the next
// activation runs again.
v3_result Processor::setActive(bool active) {
    if (active && !active_) {
        // The service thread may be working on the instrument at this moment; the lock makes the
        // two take turns.
        const auto lock = instrument_->lockMainThread();
        instrument_->processor().activate(rate_);
    }
    active_ = active;
    return V3_OK;
}

// Fills events_ from the parameter queues and then the event list, sorts it by frame and returns
// how many entries are valid. The buffer is fixed, so nothing is allocated here for events.
int Processor::takeEvents(const v3_process_data& data) {
    int count = 0;
    const int capacity = static_cast<int>(events_.size());
    uint64_t lost = 0; // beyond the buffer: counted, reported by the processor
    CorvaneProcessor& processor = instrument_->processor();
    if (data.input_params != nullptr) {
        v3_param_changes** changes = data.input_params;
        const int32_t queues = methods(changes).get_param_count(changes);
        for (int32_t q = 0; q < queues; ++q) {
            v3_param_value_queue** queue = methods(changes).get_param_data(changes, q);
            if (queue == nullptr) continue;
            const v3_param_id id = methods(queue).get_param_id(queue);
            const int32_t points = methods(queue).get_point_count(queue);
            for (int32_t k = 0; k < points; ++k) {
                if (count == capacity) {
                    // Goes on through the remaining points instead of stopping, so the count
                    // covers them all: 4100 usable points and no notes leave 4096 stored and 4
                    // lost.
                    ++lost;
                    continue;
                }
                int32_t offset = 0;
                double value = 0.0;
                if (methods(queue).get_point(queue, k, &offset, &value) != V3_OK) continue;
                // The size test must come first, as mapped controller ids start at 1000 and may
                // lie beyond the flags. An id that is neither a host parameter nor a mapped
                // controller is dropped.
                if (id < hostParameter_.size() && hostParameter_[id]) {
                    const IParam& param = *processor.plugin().param(static_cast<int>(id));
                    events_[static_cast<std::size_t>(count++)] = TimedHostEvent::parameter(
                        offset, static_cast<int32_t>(id), plainFromNormalized(param, value));
                } else if (controllerOfParam(id) >= 0) {
                    // Undoes the mapping of kControllerParamBase: id 1074 is controller 74. A
                    // value of 0.5 gives 63.5, which rounds to 64; the clamp keeps values outside
                    // 0..1 within seven bits. The id holds no channel, so the message goes out on
                    // the first one.
                    const auto controller = static_cast<uint8_t>(id - kControllerParamBase);
                    const auto v =
                        static_cast<uint8_t>(std::clamp(std::lround(value * 127.0), 0L, 127L));
                    events_[static_cast<std::size_t>(count++)] =
                        TimedHostEvent::midiMessage(offset, 0xB0, controller, v);
                }
            }
        }
    }
    if (data.input_events != nullptr) {
        v3_event_list** list = data.input_events;
        const auto size = static_cast<int32_t>(methods(list).get_event_count(list));
        for (int32_t i = 0; i < size; ++i) {
            if (count == capacity) {
                ++lost;
                continue;
            }
            v3_event event{};
            if (methods(list).get_event(list, i, &event) != V3_OK) continue;
            TimedHostEvent converted;
            // Kinds of event with no MIDI form here are skipped without counting as lost.
            if (convertEvent(event, converted))
                events_[static_cast<std::size_t>(count++)] = converted;
        }
    }
    if (lost > 0) processor.countLostEvents(lost);
    // Time order, parameter changes before notes at a shared frame (as the
    // offline renderer applies them). The queues come one parameter after
    // another: an insertion sort, without allocating, on nearly sorted input.
    const auto before = [](const TimedHostEvent& a, const TimedHostEvent& b) {
        // Strictly before: two events of the same kind at the same frame are not before each
        // other, so the sort leaves them in the order they arrived.
        if (a.frame != b.frame) return a.frame < b.frame;
        return a.kind == TimedHostEvent::Kind::Parameter && b.kind == TimedHostEvent::Kind::Midi;
    };
    // Each event moves left past those it precedes. With parameter points at frames 0, 64 and 0,
    // the third passes the one at 64 and stops at its equal, giving 0, 0, 64 with the first
    // queue's point still first.
    for (int i = 1; i < count; ++i) {
        const TimedHostEvent e = events_[static_cast<std::size_t>(i)];
        int j = i;
        for (; j > 0 && before(e, events_[static_cast<std::size_t>(j - 1)]); --j)
            events_[static_cast<std::size_t>(j)] = events_[static_cast<std::size_t>(j - 1)];
        events_[static_cast<std::size_t>(j)] = e;
    }
    return count;
}

// Zero frames is a valid call, used to deliver parameters. The instrument's own changes are
// reported only after a successful render.
v3_result Processor::process(v3_process_data* data) {
    if (data == nullptr || data->nframes < 0) return kInvalidArg;
    const v3_result result = render(*data);
    if (result == V3_OK) tellHost(*data);
    return result;
}

void Processor::tellHost(v3_process_data& data) {
    // The sync switches the instrument turned off and a learnt controller's
    // moves, at the call's last frame. The queues carry values only; the
    // host records them as automation as it does the editor's edits.
    v3_param_changes** changes = data.output_params;
    // A block of 512 frames reports at offset 511; a call without frames reports at 0.
    const int32_t last = data.nframes > 0 ? data.nframes - 1 : 0;
    CorvaneProcessor& processor = instrument_->processor();
    // Runs even when the host gave no output queues; the callback then drops what it is told.
    // Parameters the host doesn't know are dropped as well.
    processor.tellHostOfOwnChanges([&](int index, CorvaneProcessor::HostTell kind, double value) {
        if (changes == nullptr || kind != CorvaneProcessor::HostTell::Value) return;
        auto id = static_cast<v3_param_id>(index);
        if (id >= hostParameter_.size() || !hostParameter_[id]) return;
        int32_t at = 0;
        v3_param_value_queue** queue = methods(changes).add_param_data(changes, &id, &at);
        if (queue == nullptr) return;
        // The inverse of the conversion in takeEvents: the host's queues hold values from 0 to 1,
        // the instrument its own units.
        const double normalized = normalizedFromPlain(*processor.plugin().param(index), value);
        methods(queue).add_point(queue, last, normalized, &at);
    });
}

v3_result Processor::render(v3_process_data& frame) {
    v3_process_data* data = &frame;
    // Taken before looking at the buffers, so that a call without frames still delivers its
    // parameter changes.
    const int eventCount = takeEvents(*data);
    HostTimeInfo time;
    const bool hasTime = convertContext(data->ctx, rate_, time);
    CorvaneProcessor& processor = instrument_->processor();
    const int frames = data->nframes;
    if (frames == 0 || data->num_output_buses < 1 || data->outputs == nullptr) {
        // A call with parameter changes only: they land before the next block.
        if (frames == 0)
            processor.process(events_.data(), eventCount, nullptr, nullptr, nullptr, 0);
        return frames == 0 ? kOk : kInvalidArg;
    }
    v3_audio_bus_buffers& out = data->outputs[0];
    if (out.num_channels < 2) return kInvalidArg;
    // Marks no channel as silent, so the host must read the samples, even of the extra channels
    // that are filled with zeros.
    out.channel_silence_bitset = 0;
    if (data->symbolic_sample_size == V3_SAMPLE_64) {
        double** channels = out.channel_buffers_64;
        // Empty scratch buffers mean that setupProcessing hasn't run. Going on would give a chunk
        // of 0, and the loop below would never advance.
        if (channels == nullptr || scratchLeft_.empty()) return kInvalidArg;
        // In pieces of the scratch buffers, each with the events of its frames.
        const int chunk = static_cast<int>(scratchLeft_.size());
        int next = 0;
        for (int done = 0; done < frames;) {
            const int n = std::min(chunk, frames - done);
            const int first = next;
            // Takes the events of this piece and makes their frames relative to its start. With
            // 1000 frames and a chunk of 512 the pieces are 512 and 488, and an event at frame 700
            // goes to the second as frame 188. The last piece takes whatever remains, so an event
            // at or past the block's end isn't left behind.
            while (next < eventCount &&
                   (events_[static_cast<std::size_t>(next)].frame < done + n || done + n == frames))
                events_[static_cast<std::size_t>(next++)].frame -= done;
            processor.process(events_.data() + first, next - first, hasTime ? &time : nullptr,
                              scratchLeft_.data(), scratchRight_.data(), n);
            for (int j = 0; j < n; ++j) {
                channels[0][done + j] = scratchLeft_[static_cast<std::size_t>(j)];
                channels[1][done + j] = scratchRight_[static_cast<std::size_t>(j)];
            }
            for (int c = 2; c < out.num_channels; ++c)
                std::fill_n(channels[c] + done, n, 0.0);
            // Each piece needs the transport at its own start; without this, every piece would
            // repeat the position of the first.
            if (hasTime) time = time.advancedBy(static_cast<double>(n), rate_);
            done += n;
        }
        return V3_OK;
    }
    // 32-bit samples need no copy here, since the feeder is given the host's own buffers. Event
    // frames stay relative to the whole call, and each event goes in between begin and end, in the
    // sorted order.
    float** channels = out.channel_buffers_32;
    if (channels == nullptr) return kInvalidArg;
    // Through the feeder, which splits the call where its own buffer fills.
    feeder_.begin(channels[0], channels[1], frames, hasTime ? &time : nullptr);
    for (int i = 0; i < eventCount; ++i)
        feeder_.event(events_[static_cast<std::size_t>(i)]);
    feeder_.end();
    for (int c = 2; c < out.num_channels; ++c)
        std::fill_n(channels[c], frames, 0.0f);
    return V3_OK;
}

// A read may return less than asked, so only a successful read of 0 bytes counts as the end. A
// stream of exactly limit bytes is accepted. After a failure the text may hold what was read so
// far.
bool readStream(v3_bstream** stream, std::size_t limit, std::string& text) {
    if (stream == nullptr) return false;
    text.clear();
    char buffer[4096];
    for (;;) {
        int32_t got = 0;
        const v3_result r =
            methods(stream).read(stream, buffer, static_cast<int32_t>(sizeof buffer), &got);
        if (r != V3_OK || got < 0) return false;
        if (got == 0) return true;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > limit) return false;
    }
}

// Goes on after a partial write from where it stopped. A write that reports success but no bytes
// counts as a failure, as the loop would otherwise never end. Empty text succeeds without a write.
bool writeStream(v3_bstream** stream, const std::string& text) {
    if (stream == nullptr) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        // At most 1 MiB at a time, which also keeps the size within int32_t: 2.5 MiB takes three
        // writes if each is complete.
        const auto n = static_cast<int32_t>(std::min<std::size_t>(text.size() - done, 1 << 20));
        int32_t written = 0;
        if (methods(stream).write(stream, const_cast<char*>(text.data() + done), n, &written) !=
                V3_OK ||
            written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

v3_result Processor::setState(v3_bstream** stream) {
    std::string text;
    // The stream is read before taking the lock, so a slow host stream doesn't hold up the service
    // thread or the editor.
    if (!readStream(stream, kLargestState, text)) return V3_FALSE;
    const auto lock = instrument_->lockMainThread();
    std::string reason;
    return instrument_->processor().loadState(text, reason) ? kOk : kFalse;
}

v3_result Processor::getState(v3_bstream** stream) {
    std::string text;
    {
        // The lock covers only the making of the text and is released before the host's stream is
        // written.
        const auto lock = instrument_->lockMainThread();
        text = instrument_->processor().saveState();
    }
    return writeStream(stream, text) ? kOk : kFalse;
}

void Processor::tellController() {
    send(controller_, kInstrumentMessage, kInstrumentKey, instrumentAddress(instrument_));
}

// Keeps the peer without counting a reference, so the pointer is good only until disconnect clears
// it. The instrument is announced at once.
v3_result Processor::connect(v3_connection_point** other) {
    if (other == nullptr) return kInvalidArg;
    controller_ = other;
    tellController();
    return V3_OK;
}

v3_result Processor::disconnect(v3_connection_point**) {
    // From here on a hello is ignored, since there is no peer to answer.
    controller_ = nullptr;
    return V3_OK;
}

v3_result Processor::notify(v3_message** message) {
    // The controller asks again when it connected after this side did.
    if (messageId(message) == kHelloMessage && controller_ != nullptr) tellController();
    return V3_OK;
}

} // namespace vst3
