// corvane.lv2: the LV2 plug-in. Every call is turned into a call of the
// shared CorvaneProcessor; the instrument itself lives there.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CorvaneProcessor.h"
#include "EditorRecordQueue.h"
#include "HostCallFeeder.h"
#include "Lv2Messages.h"
#include "Lv2Ports.h"
#include "Lv2Position.h"
#include "ParameterIds.h"

namespace {

// What the worker is asked to do: the first byte of a work request.
enum WorkKind : uint8_t { kService = 0, kCommand = 1, kUiOpen = 2 };
// Longest data of one editor command in bytes. With the kind byte and the 4-byte tag, a request
// takes at most 1 + 4 + 256 = 261 bytes.
constexpr std::size_t kLargestCommand = 256;
// Room one record, or the parameter values, take on the notify port at most.
constexpr uint32_t kRecordRoom = EditorRecordQueue::kLargestRecord + 128;
// The event time, object header, key and vector header take 48 bytes together, so the 128 added
// here cover them.
constexpr uint32_t kValuesRoom = param::kCount * sizeof(double) + 128;

// URIDs for the event and state types, mapped once at construction so that run() compares integers
// and does not call the host's map function.
struct Uris {
    explicit Uris(LV2_URID_Map* map)
        : midiEvent(map->map(map->handle, LV2_MIDI__MidiEvent)),
          atomObject(map->map(map->handle, LV2_ATOM__Object)),
          atomBlank(map->map(map->handle, LV2_ATOM__Blank)),
          atomString(map->map(map->handle, LV2_ATOM__String)),
          atomLong(map->map(map->handle, LV2_ATOM__Long)),
          atomInt(map->map(map->handle, LV2_ATOM__Int)),
          atomFloat(map->map(map->handle, LV2_ATOM__Float)),
          atomDouble(map->map(map->handle, LV2_ATOM__Double)),
          stateKey(map->map(map->handle, CORVANE_LV2_STATE_KEY)) {}
    LV2_URID midiEvent, atomObject, atomBlank, atomString, atomLong, atomInt, atomFloat, atomDouble,
        stateKey;
};

class Lv2Corvane {
public:
    Lv2Corvane(double rate, LV2_URID_Map* map, LV2_Worker_Schedule* schedule)
        : rate_(rate), uris_(map), timeUris_(map), messages_(map), schedule_(schedule) {
        lv2_atom_forge_init(&forge_, map);
        // The instrument's records to its editor go out on the notify port.
        processor_.plugin().attachEditor(&records_);
        const auto& list = processor_.hostParameters();
        parameterPorts_.assign(list.size(), nullptr);
        // A port value that differs from what the instrument holds is the
        // host's edit; equal values change nothing, so a restored state stands
        // until the host moves a port.
        for (const int index : list)
            lastSeen_.push_back(static_cast<float>(processor_.plugin().param(index)->value()));
    }

    // Only stores the pointers; the data behind them is read or written in activate() and run(). A
    // port left unconnected stays null, which is why its users test for that.
    void connect(uint32_t port, void* data) {
        switch (port) {
        case lv2port::kEvents:
            events_ = static_cast<const LV2_Atom_Sequence*>(data);
            return;
        case lv2port::kOutLeft:
            left_ = static_cast<float*>(data);
            return;
        case lv2port::kOutRight:
            right_ = static_cast<float*>(data);
            return;
        case lv2port::kLatency:
            latency_ = static_cast<float*>(data);
            return;
        default:
            // The notify port's number depends on how many parameter ports there are, so it can't
            // be a case label. It is tested before the parameter range.
            if (port == lv2port::notifyPort(parameterPorts_.size())) {
                notify_ = static_cast<LV2_Atom_Sequence*>(data);
                return;
            }
            // The lower bound is tested first because the subtraction is unsigned and would wrap
            // to a huge number for a smaller port.
            if (port >= lv2port::kFirstParameter &&
                port - lv2port::kFirstParameter < parameterPorts_.size())
                parameterPorts_[port - lv2port::kFirstParameter] = static_cast<const float*>(data);
        }
    }

    // Main thread, no audio running: port values the host set beforehand
    // (a session being restored) are applied here, so the first block plays
    // with them, "Drive" included, as the offline renderer's settings.
    void activate() {
        // Must come before processor_.activate(), which applies the drive parameter again after
        // the instrument's stream reset and so needs the host's value in place. The ports are also
        // marked as seen here, so the first run() does not send them again.
        forEachChangedPort([this](int index, double v) { processor_.setParameter(index, v); });
        processor_.activate(rate_);
        transport_.reset();
    }

    void run(uint32_t frames) {
        // Opens the call; port changes follow as events at frame 0, ahead of the sequence's
        // events, which keeps the frame order the feeder asks for.
        feeder_.begin(left_, right_, static_cast<int>(frames), transport_.atCallStart());
        forEachChangedPort(
            [this](int index, double v) { feeder_.event(TimedHostEvent::parameter(0, index, v)); });
        if (events_ != nullptr) {
            LV2_ATOM_SEQUENCE_FOREACH(events_, ev) {
                const auto frame = static_cast<int32_t>(ev->time.frames);
                if (ev->body.type == uris_.midiEvent) {
                    const auto* bytes = static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body));
                    // The size test comes first, so both bytes read after it exist. Data without a
                    // status byte and system messages (0xF0 and up) are skipped. Two-byte messages
                    // such as program change get 0 as their third byte below.
                    if (ev->body.size < 2 || bytes[0] < 0x80 || bytes[0] >= 0xF0) continue;
                    feeder_.event(TimedHostEvent::midiMessage(
                        frame, bytes[0], bytes[1] & 0x7F,
                        ev->body.size > 2 ? static_cast<uint8_t>(bytes[2] & 0x7F) : 0));
                } else if (ev->body.type == uris_.atomObject || ev->body.type == uris_.atomBlank) {
                    // An LV2 object begins with its atom header, which is the event's body here,
                    // so the cast views the same bytes with the object's fields added.
                    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
                    if (object->body.otype == timeUris_.position) {
                        transport_.take(*object, timeUris_, frame, feeder_);
                    } else {
                        takeUiMessage(*object, frame);
                    }
                }
            }
        }
        feeder_.end();
        // Comes after end(), because only then has the feeder moved its time on to the last frame
        // of the call.
        transport_.endCall(feeder_);
        if (latency_ != nullptr) *latency_ = static_cast<float>(CorvaneProcessor::kLatencyFrames);
        // At most one service request is under way: exchange() returns true while an earlier one
        // has not started. The flag is set before the call, since a host may run work() inside
        // schedule_work() when it renders offline. If the host refuses, it is cleared and the next
        // run() tries again.
        if (processor_.mainThreadWorkWaiting() && !workScheduled_.exchange(true)) {
            const uint8_t request = kService;
            if (schedule_->schedule_work(schedule_->handle, sizeof request, &request) !=
                LV2_WORKER_SUCCESS)
                workScheduled_ = false;
        }
        writeNotify();
    }

    // The worker thread runs the instrument's editing-thread jobs: the
    // deferred changes and idle call, the editor's commands, and the
    // parameter values a newly opened user interface asks for.
    void work(uint32_t size, const uint8_t* data) {
        if (size < 1) return;
        switch (data[0]) {
        case kService:
            workScheduled_ = false;
            processor_.serviceMainThread();
            return;
        case kCommand: {
            if (size < 1 + sizeof(int32_t)) return;
            int32_t tag = 0;
            std::memcpy(&tag, data + 1, sizeof tag);
            processor_.plugin().editorMessageCallback(tag, static_cast<int>(size - 1 - sizeof tag),
                                                      data + 1 + sizeof tag);
            return;
        }
        case kUiOpen: {
            Corvane& plugin = processor_.plugin();
            plugin.editorOpenCallback();
            Values values{};
            for (int i = 0; i < param::kCount; ++i)
                values[static_cast<std::size_t>(i)] = plugin.param(i)->value();
            values_.push(values);
            // The values hold the grid cells as last edited; the record
            // that follows them shows the current pattern's grid.
            plugin.postGridFromEditorThread();
            return;
        }
        default:
            return;
        }
    }

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle) {
        const std::string text = processor_.saveState();
        // An LV2 string atom counts its terminating null, hence size() + 1.
        return store(handle, uris_.stateKey, text.c_str(), text.size() + 1, uris_.atomString,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    }

    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
        std::size_t size = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        const void* value = retrieve(handle, uris_.stateKey, &size, &type, &flags);
        // With nothing stored under the key, or a value of another type, the instrument keeps the
        // state it has.
        if (value == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
        if (type != uris_.atomString) return LV2_STATE_ERR_BAD_TYPE;
        const auto* text = static_cast<const char*>(value);
        std::string reason;
        // strnlen() stops at the null or at the stored size, whichever comes first, so text
        // without a terminator is not read past its end.
        return processor_.loadState(std::string(text, strnlen(text, size)), reason)
                   ? LV2_STATE_SUCCESS
                   : LV2_STATE_ERR_UNKNOWN;
    }

private:
    // Calls take(parameter index, value) for each control port whose value
    // changed since it was last seen (NaN is passed over), and remembers it.
    template <class Take> void forEachChangedPort(Take&& take) {
        const auto& list = processor_.hostParameters();
        // Port k belongs to parameter list[k]; parameterPorts_ and lastSeen_ have one entry for
        // each item of the list, in its order.
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (parameterPorts_[k] == nullptr) continue;
            const float v = *parameterPorts_[k];
            // NaN equals nothing, itself included, so once remembered it would count as a change
            // in every call.
            if (v == lastSeen_[k] || std::isnan(v)) continue;
            lastSeen_[k] = v;
            take(list[k], static_cast<double>(v));
        }
    }

    // A message of the user interface: an edit of a parameter that has no
    // port (grid cells, pattern keys, octave switches) goes the way of a
    // host's parameter change (the step lamps are only shown and take none);
    // commands and the request for the values go to the worker.
    void takeUiMessage(const LV2_Atom_Object& object, int32_t frame) {
        if (object.body.otype == messages_.edit) {
            const LV2_Atom* index = nullptr;
            const LV2_Atom* value = nullptr;
            // A key the object lacks leaves its pointer null, so both are tested before use. The
            // final 0 ends the list of keys.
            lv2_atom_object_get(&object, messages_.index, &index, messages_.value, &value, 0);
            double i = 0.0, v = 0.0;
            if (index == nullptr || value == nullptr || !number(*index, i) || !number(*value, v))
                return;
            // An index the instrument has not (a stray message) is dropped.
            if (!(i >= 0.0 && i < static_cast<double>(param::kCount))) return;
            // The check above also makes the cast defined: NaN and numbers beyond the range fail
            // it. A fraction is cut off, so 3.7 means index 3.
            feeder_.event(TimedHostEvent::parameter(frame, static_cast<int>(i), v));
        } else if (object.body.otype == messages_.command) {
            const LV2_Atom* tag = nullptr;
            const LV2_Atom* data = nullptr;
            lv2_atom_object_get(&object, messages_.tag, &tag, messages_.data, &data, 0);
            double t = 0.0;
            // The size limit is what keeps the copy below inside the request array.
            if (tag == nullptr || data == nullptr || !number(*tag, t) ||
                data->type != messages_.atomChunk || data->size > kLargestCommand)
                return;
            std::array<uint8_t, 1 + sizeof(int32_t) + kLargestCommand> request{};
            request[0] = kCommand;
            const auto tagValue = static_cast<int32_t>(t);
            std::memcpy(request.data() + 1, &tagValue, sizeof tagValue);
            std::memcpy(request.data() + 1 + sizeof tagValue, LV2_ATOM_BODY_CONST(data),
                        data->size);
            // Sends only the bytes in use: 10 bytes of data make a request of 15. The array can
            // live on the stack because the host copies a request it queues.
            schedule_->schedule_work(schedule_->handle,
                                     static_cast<uint32_t>(1 + sizeof tagValue + data->size),
                                     request.data());
        } else if (object.body.otype == messages_.uiOpen) {
            const uint8_t request = kUiOpen;
            schedule_->schedule_work(schedule_->handle, sizeof request, &request);
        }
    }

    // Writes the waiting records and parameter values into the notify port,
    // as many as fit; the rest wait for the next call.
    void writeNotify() {
        if (notify_ == nullptr) return;
        // Before run(), an LV2 host puts the capacity of an output sequence in its atom size. It
        // is read here because the sequence head overwrites it.
        const uint32_t capacity = notify_->atom.size;
        lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(notify_), capacity);
        LV2_Atom_Forge_Frame sequence;
        // Starts an empty sequence, so the host sees a valid one even when nothing is waiting; 0
        // means that not even the header fits.
        if (lv2_atom_forge_sequence_head(&forge_, &sequence, 0) == 0) return;
        const auto room = [this] { return forge_.size - forge_.offset; };
        // Room is tested before anything is popped, so an entry leaves the ring only when it can
        // be written. Values go ahead of records, and all events carry frame 0, which keeps the
        // sequence in time order.
        while (room() >= kValuesRoom && !values_.empty()) {
            Values values;
            values_.pop(values);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time(&forge_, 0);
            lv2_atom_forge_object(&forge_, &object, 0, messages_.values);
            lv2_atom_forge_key(&forge_, messages_.data);
            lv2_atom_forge_vector(&forge_, sizeof(double), messages_.atomDouble,
                                  static_cast<uint32_t>(values.size()), values.data());
            lv2_atom_forge_pop(&forge_, &object);
        }
        EditorRecordQueue::Record record;
        while (room() >= kRecordRoom && records_.take(record)) {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time(&forge_, 0);
            lv2_atom_forge_object(&forge_, &object, 0, messages_.record);
            lv2_atom_forge_key(&forge_, messages_.tag);
            lv2_atom_forge_int(&forge_, record.tag);
            lv2_atom_forge_key(&forge_, messages_.kind);
            lv2_atom_forge_int(&forge_, record.kind);
            lv2_atom_forge_key(&forge_, messages_.data);
            // Writes just the atom's header with the size of the data; the write after it adds the
            // bytes and pads them to the 8-byte boundary that LV2 atoms need.
            lv2_atom_forge_atom(&forge_, static_cast<uint32_t>(record.size), messages_.atomChunk);
            lv2_atom_forge_write(&forge_, record.bytes.data(), static_cast<uint32_t>(record.size));
            lv2_atom_forge_pop(&forge_, &object);
        }
        // The forge keeps a pointer to each open frame, and these are local variables, so every
        // frame must be popped before it goes out of scope.
        lv2_atom_forge_pop(&forge_, &sequence);
    }

    bool number(const LV2_Atom& atom, double& out) const {
        return readLv2Number(atom, timeUris_, out);
    }

    using Values = std::array<double, param::kCount>;

    double rate_;
    Uris uris_;
    Lv2TimeUris timeUris_;
    Lv2MessageUris messages_;
    LV2_Atom_Forge forge_{};
    LV2_Worker_Schedule* schedule_;
    // Records from the worker (the instrument's idle call) and the values a
    // user interface asked for, to the audio thread that writes them out.
    EditorRecordQueue records_;
    SpscRing<Values, 2> values_;
    LV2_Atom_Sequence* notify_ = nullptr;
    // Declared after records_, so it is destroyed first: the instrument holds a pointer to that
    // queue from the constructor on. feeder_ in turn refers to the processor and follows it.
    CorvaneProcessor processor_;
    const LV2_Atom_Sequence* events_ = nullptr;
    float* left_ = nullptr;
    float* right_ = nullptr;
    float* latency_ = nullptr;
    std::vector<const float*> parameterPorts_;
    // The last value taken from each parameter port, kept as float like the port itself, so that a
    // comparison does not trip over double precision.
    std::vector<float> lastSeen_;
    HostCallFeeder feeder_{processor_};
    Lv2Transport transport_;
    // True from the moment run() asks for a service until the worker starts on it.
    std::atomic<bool> workScheduled_{false};
};

Lv2Corvane* self(LV2_Handle handle) {
    return static_cast<Lv2Corvane*>(handle);
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
    LV2_URID_Map* map = nullptr;
    LV2_Worker_Schedule* schedule = nullptr;
    // The host's feature list ends with a null pointer.
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = static_cast<LV2_URID_Map*>(features[i]->data);
        else if (std::strcmp(features[i]->URI, LV2_WORKER__schedule) == 0)
            schedule = static_cast<LV2_Worker_Schedule*>(features[i]->data);
    }
    // Both features are required: the map for every URID, the worker for the deferred jobs. The
    // rate test is written as a negation so that NaN is refused too.
    if (map == nullptr || schedule == nullptr || !(rate >= 1000.0 && rate <= 1.0e6)) return nullptr;
    return new Lv2Corvane(rate, map, schedule);
}

LV2_Worker_Status work(LV2_Handle instance, LV2_Worker_Respond_Function, LV2_Worker_Respond_Handle,
                       uint32_t size, const void* data) {
    self(instance)->work(size, static_cast<const uint8_t*>(data));
    return LV2_WORKER_SUCCESS;
}

// Does nothing, because work() never uses the respond function; its results reach run() through
// records_ and values_.
LV2_Worker_Status workResponse(LV2_Handle, uint32_t, const void*) {
    return LV2_WORKER_SUCCESS;
}

LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                      uint32_t, const LV2_Feature* const*) {
    return self(instance)->save(store, handle);
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
    return self(instance)->restore(retrieve, handle);
}

const LV2_Worker_Interface kWorker = {work, workResponse, nullptr};
const LV2_State_Interface kState = {save, restore};

// The host looks up optional interfaces by URI. The structures are static, so the pointers outlive
// every instance.
const void* extensionData(const char* uri) {
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &kState;
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &kWorker;
    return nullptr;
}

// The entries must follow the field order of LV2_Descriptor. Deactivate is empty since activate()
// resets the stream and the transport before the next start; cleanup deletes what instantiate()
// allocated.
const LV2_Descriptor kDescriptor = {
    CORVANE_LV2_URI,
    instantiate,
    [](LV2_Handle h, uint32_t port, void* data) { self(h)->connect(port, data); },
    [](LV2_Handle h) { self(h)->activate(); },
    [](LV2_Handle h, uint32_t frames) { self(h)->run(frames); },
    [](LV2_Handle) {},
    [](LV2_Handle h) { delete self(h); },
    extensionData,
};

} // namespace

// A host counts up from 0 until it gets null, so this library offers one plug-in.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
