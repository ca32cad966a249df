/*
 * Presents one Controller to the host through three C method tables, whose entries find the object
 * again from the face they are called on and forward to it. Values the host sets or loads go into
 * the controller's own parameter table and do not touch the instrument from here. The instrument
 * arrives by message: connect sends a hello, notify stores the instrument it is told about, and
 * createView gives no editor before that. Edits travel the other way, from the instrument into the
 * table and on to the host's handler as begin, perform and end calls.
 */
#include "Vst3Controller.h"

#include <algorithm>
#include <cstring>

#include "ParameterExport.h"
#include "Vst3Conversions.h"
#include "Vst3Message.h"
#include "Vst3Processor.h"
#include "Vst3Protocol.h"
#include "Vst3View.h"

namespace vst3 {

namespace {

enum EditKind { kBegin, kPerform, kEnd };

// The entries are matched to the interface by position alone, so their order must follow the
// travesty struct. Lambdas without captures are used because they convert to the plain function
// pointers a C table holds.
const v3_edit_controller_cpp kControllerTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self, v3_funknown** context) {
            return vst3::self<Controller>(self).initialize(context);
        },
        [](void* self) { return vst3::self<Controller>(self).terminate(); },
    },
    {
        [](void* self, v3_bstream** stream) {
            return vst3::self<Controller>(self).setComponentState(stream);
        },
        // The controller keeps nothing of its own: the component's state is the whole state.
        [](void*, v3_bstream**) -> v3_result { return V3_OK; },
        [](void*, v3_bstream**) -> v3_result { return V3_OK; },
        [](void* self) { return vst3::self<Controller>(self).parameterCount(); },
        [](void* self, int32_t at, v3_param_info* info) {
            return vst3::self<Controller>(self).parameterInfo(at, info);
        },
        [](void* self, v3_param_id id, double normalized, v3_str_128 text) {
            return vst3::self<Controller>(self).stringForValue(id, normalized, text);
        },
        [](void* self, v3_param_id id, int16_t* text, double* normalized) {
            return vst3::self<Controller>(self).valueForString(id, text, normalized);
        },
        [](void* self, v3_param_id id, double normalized) {
            return vst3::self<Controller>(self).toPlain(id, normalized);
        },
        [](void* self, v3_param_id id, double plain) {
            return vst3::self<Controller>(self).toNormalized(id, plain);
        },
        [](void* self, v3_param_id id) { return vst3::self<Controller>(self).normalized(id); },
        [](void* self, v3_param_id id, double normalized) {
            return vst3::self<Controller>(self).setNormalized(id, normalized);
        },
        [](void* self, v3_component_handler** handler) {
            return vst3::self<Controller>(self).setHandler(handler);
        },
        [](void* self, const char* name) { return vst3::self<Controller>(self).createView(name); },
    },
};

// The channel argument is dropped, so a controller leads to the same parameter on all MIDI
// channels.
const v3_midi_mapping_cpp kMidiMappingTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self, int32_t bus, int16_t, int16_t controller, v3_param_id* id) {
            return vst3::self<Controller>(self).midiAssignment(bus, controller, id);
        },
    },
};

const v3_connection_point_cpp kConnectionTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self, v3_connection_point** other) {
            return vst3::self<Controller>(self).connect(other);
        },
        [](void* self, v3_connection_point** other) {
            return vst3::self<Controller>(self).disconnect(other);
        },
        [](void* self, v3_message** message) {
            return vst3::self<Controller>(self).notify(message);
        },
    },
};

} // namespace

// Builds the list that gives the host its order of parameters, and beside it one flag per table
// entry so that an id can be checked without a search. With five parameters of which 0, 2 and 3
// are automatable, the flags are true, false, true, true, false.
Controller::Controller()
    : controller_{&kControllerTable, this}, midiMapping_{&kMidiMappingTable, this},
      connection_{&kConnectionTable, this} {
    table_.parameterReset();
    hostParameters_ = automatableParameters(table_);
    isHostParameter_.assign(static_cast<std::size_t>(table_.paramCount()), false);
    for (const int index : hostParameters_)
        isHostParameter_[static_cast<std::size_t>(index)] = true;
}

// Gives back the reference to the handler in case the host destroys the controller without calling
// terminate.
Controller::~Controller() {
    setHandler(nullptr);
}

// The edit controller interface extends the plug-in base, so one face answers for both. That face
// also answers for FUnknown, so that asking by that id leads to the same pointer whichever face
// was asked, which is how COM-style hosts compare objects.
v3_result Controller::queryInterface(const v3_tuid iid, void** face) {
    if (handOut(*this, iid, controller_, face, v3_edit_controller_iid, v3_plugin_base_iid,
                v3_funknown_iid))
        return V3_OK;
    if (handOut(*this, iid, midiMapping_, face, v3_midi_mapping_iid)) return V3_OK;
    if (handOut(*this, iid, connection_, face, v3_connection_point_iid)) return V3_OK;
    return kNoInterface;
}

v3_result Controller::initialize(v3_funknown**) {
    return V3_OK;
}

// Lets go of the handler and of this object's share in the instrument, which lives on while
// another owner holds it. After this createView returns null until notify brings an instrument
// again.
v3_result Controller::terminate() {
    setHandler(nullptr);
    instrument_.reset();
    return V3_OK;
}

// Brings the controller's table in line with the processor's saved state. The read is bounded by
// kLargestState, and both a failed read and a refused text return false; the reason for a refusal
// is not passed on.
v3_result Controller::setComponentState(v3_bstream** stream) {
    std::string text;
    if (!readStream(stream, kLargestState, text)) return V3_FALSE;
    std::string reason;
    return table_.loadState(text, reason) ? kOk : kFalse;
}

// An id is the parameter's index in the table. Ids outside the table and parameters that are not
// automatable both give null, which callers must check. The id is unsigned, so the one upper bound
// is enough.
const IParam* Controller::hostParam(v3_param_id id) const {
    if (id >= isHostParameter_.size() || !isHostParameter_[id]) return nullptr;
    return table_.param(static_cast<int>(id));
}

int32_t Controller::parameterCount() const {
    return static_cast<int32_t>(hostParameters_.size() + kMappedControllers);
}

// Takes a position, not an id. Table parameters come first, then the mapped controllers: with host
// parameters 0, 2 and 3, position 1 describes id 2 and position 3 describes the first controller.
v3_result Controller::parameterInfo(int32_t at, v3_param_info* info) const {
    if (info == nullptr || at < 0 || at >= parameterCount()) return kInvalidArg;
    // Clearing first means that fields not set below, such as a controller's default value and
    // unit, read as zero.
    std::memset(info, 0, sizeof *info);
    const auto k = static_cast<std::size_t>(at);
    // VST3 delivers MIDI controllers to a plug-in as parameter changes, so each mapped one needs a
    // parameter. It is hidden to keep it out of the host's lists.
    if (k >= hostParameters_.size()) {
        const v3_param_id id = controllerParamAt(static_cast<int>(k - hostParameters_.size()));
        info->param_id = id;
        const std::string cc = std::to_string(controllerOfParam(id));
        copyUtf16(info->title, 128,
                  id == kAllSoundOffParam   ? "All sound off"
                  : id == kAllNotesOffParam ? "All notes off"
                                            : "MIDI CC " + cc);
        copyUtf16(info->short_title, 128,
                  id == kAllSoundOffParam   ? "Sound off"
                  : id == kAllNotesOffParam ? "Notes off"
                                            : "CC " + cc);
        // Counts the steps between values, so 127 stands for the 128 values 0 to 127.
        info->step_count = 127;
        info->flags = V3_PARAM_IS_HIDDEN;
        return V3_OK;
    }
    const int index = hostParameters_[k];
    const IParam& p = *table_.param(index);
    info->param_id = static_cast<v3_param_id>(index);
    copyUtf16(info->title, 128, p.displayName());
    copyUtf16(info->short_title, 128, p.displayName());
    copyUtf16(info->units, 128, p.label());
    info->step_count = stepCount(p);
    // As the instrument holds it (a default may lie between steps).
    info->default_normalised_value = p.toNormalized(p.defaultValue());
    info->unit_id = 0;
    info->flags = V3_PARAM_CAN_AUTOMATE;
    return V3_OK;
}

v3_result Controller::stringForValue(v3_param_id id, double normalized, int16_t* text) const {
    if (text == nullptr) return kInvalidArg;
    // Controllers are shown as MIDI numbers, rounded to the nearest: 0.5 gives 63.5 and so the
    // text 64.
    if (controllerSlot(id) >= 0) {
        copyUtf16(text, 128, std::to_string(std::lround(normalized * 127.0)));
        return V3_OK;
    }
    const IParam* p = hostParam(id);
    if (p == nullptr) return kInvalidArg;
    copyUtf16(text, 128, displayString(*p, plainFromNormalized(*p, normalized)));
    return V3_OK;
}

// Typed text is accepted for table parameters only. When it cannot be parsed the result is false
// and the caller's value is left untouched.
v3_result Controller::valueForString(v3_param_id id, const int16_t* text,
                                     double* normalized) const {
    const IParam* p = hostParam(id);
    if (p == nullptr || text == nullptr || normalized == nullptr) return kInvalidArg;
    double plain = 0.0;
    if (!parseDisplayString(*p, fromUtf16(text, 128), plain)) return V3_FALSE;
    *normalized = normalizedFromPlain(*p, plain);
    return V3_OK;
}

// Ids without a table parameter pass through unchanged here and in toNormalized, so for those the
// plain value is the normalized one.
double Controller::toPlain(v3_param_id id, double normalized) const {
    const IParam* p = hostParam(id);
    return p != nullptr ? plainFromNormalized(*p, normalized) : normalized;
}

double Controller::toNormalized(v3_param_id id, double plain) const {
    const IParam* p = hostParam(id);
    return p != nullptr ? normalizedFromPlain(*p, plain) : plain;
}

double Controller::normalized(v3_param_id id) const {
    if (const int slot = controllerSlot(id); slot >= 0)
        return controllerValues_[static_cast<std::size_t>(slot)];
    const IParam* p = hostParam(id);
    return p != nullptr ? p->toNormalized(p->value()) : 0.0;
}

// Changes only what the controller remembers. It does not call the handler, since the host is the
// one making the change and reporting it back would echo it.
v3_result Controller::setNormalized(v3_param_id id, double normalized) {
    if (const int slot = controllerSlot(id); slot >= 0) {
        controllerValues_[static_cast<std::size_t>(slot)] = std::clamp(normalized, 0.0, 1.0);
        return V3_OK;
    }
    const IParam* p = hostParam(id);
    if (p == nullptr) return kInvalidArg;
    // Looked up again because hostParam gives only read access.
    table_.param(static_cast<int>(id))->set(plainFromNormalized(*p, normalized));
    return V3_OK;
}

// Holds one reference to the current handler; passing null just drops it. The early return keeps a
// repeated call from adding a reference, and the new handler is referenced before the old one is
// released.
v3_result Controller::setHandler(v3_component_handler** handler) {
    if (handler == handler_) return V3_OK;
    if (handler != nullptr) unknown(handler).ref(handler);
    if (handler_ != nullptr) vst3::release(handler_);
    handler_ = handler;
    return V3_OK;
}

v3_plugin_view** Controller::createView(const char* name) {
    // One editor at a time, and only once the processor has said where its instrument is.
    if (name == nullptr || std::strcmp(name, "editor") != 0 || instrument_ == nullptr || viewOpen_)
        return nullptr;
    auto* view = new View(*this, instrument_);
    // Stays set until viewClosed is called; until then further requests for an editor get null.
    viewOpen_ = true;
    return view->pluginView();
}

// Only the first event bus is mapped. The negative check must come before the conversion to an
// unsigned id, where -1 would turn into a huge number. Controller 120 becomes kControllerParamBase
// + 120; a controller without a parameter returns false and leaves the caller's id alone.
v3_result Controller::midiAssignment(int32_t bus, int16_t controller, v3_param_id* id) const {
    if (id == nullptr || bus != 0 || controller < 0) return V3_FALSE;
    const v3_param_id mapped = kControllerParamBase + static_cast<v3_param_id>(controller);
    if (controllerOfParam(mapped) < 0) return V3_FALSE;
    *id = mapped;
    return V3_OK;
}

// The other side is kept without taking a reference, so the pointer counts only until disconnect
// clears it. The hello asks the processor for its instrument and is skipped when one is already
// held, for instance after a reconnection.
v3_result Controller::connect(v3_connection_point** other) {
    if (other == nullptr) return kInvalidArg;
    processor_ = other;
    if (instrument_ == nullptr) send(processor_, kHelloMessage);
    return V3_OK;
}

v3_result Controller::disconnect(v3_connection_point**) {
    processor_ = nullptr;
    return V3_OK;
}

v3_result Controller::notify(v3_message** message) {
    std::string bytes;
    if (messageId(message) != kInstrumentMessage || !messageBinary(message, kInstrumentKey, bytes))
        return V3_FALSE;
    // If the bytes lead to no instrument, the one already held stays and the message still counts
    // as handled.
    if (auto instrument = instrumentAt(bytes)) instrument_ = std::move(instrument);
    return V3_OK;
}

// Reports a change made in the editor. The value is read from the instrument and copied into the
// table before the handler is called, so a host that asks for the value during the call gets the
// new one. Parameters the host does not know are ignored.
void Controller::edited(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= isHostParameter_.size() ||
        !isHostParameter_[static_cast<std::size_t>(index)] || instrument_ == nullptr)
        return;
    const double value = instrument_->processor().plugin().param(index)->value();
    IParam& p = *table_.param(index);
    p.set(value);
    const auto id = static_cast<v3_param_id>(index);
    const double n = normalizedFromPlain(p, value);
    // A change outside a gesture, such as a single click, is sent as a complete edit of its own.
    if (!gestureOpen_) {
        report(kBegin, id);
        report(kPerform, id, n);
        report(kEnd, id);
        return;
    }
    // Within a gesture each parameter is begun once, at its first change. Three changes to
    // parameter 5 give one begin and three performs; the end follows when the gesture closes.
    if (std::find(inGesture_.begin(), inGesture_.end(), index) == inGesture_.end()) {
        inGesture_.push_back(index);
        report(kBegin, id);
    }
    report(kPerform, id, n);
}

// Opening a gesture reports nothing, as it is not yet known which parameters will move. Closing it
// ends exactly those that edited has begun, keeping begin and end calls in pairs.
void Controller::gesture(bool begins) {
    if (begins) {
        gestureOpen_ = true;
        return;
    }
    for (const int index : inGesture_)
        report(kEnd, static_cast<v3_param_id>(index));
    inGesture_.clear();
    gestureOpen_ = false;
}

// Without a handler the report is dropped, though the table already has the new value. The
// normalized value matters only for kPerform, hence its default for the other two.
void Controller::report(int kind, v3_param_id id, double normalized) {
    if (handler_ == nullptr) return;
    const v3_component_handler& h = methods(handler_);
    if (kind == kBegin)
        h.begin_edit(handler_, id);
    else if (kind == kPerform)
        h.perform_edit(handler_, id, normalized);
    else
        h.end_edit(handler_, id);
}

} // namespace vst3
