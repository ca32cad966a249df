// The LV2 user interface of corvane.lv2: the instrument's editor in an X11
// window inside the host's, a separate instance that reaches the instrument
// only through the plug-in's ports. Its parameters live in a stand-in
// (RemotePlugAPP): an edit of a parameter with a port is written to that
// port, any other edit (grid cells, pattern keys, octave switches) and every
// command go as atom messages on the events port. The instrument's records
// and, when the window opens, all its parameter values come back on the
// notify port; they are only shown, so nothing of them is sent back.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "Lv2Messages.h"
#include "Lv2Ports.h"
#include "ParameterExport.h"
#include "ParameterTable.h"
#include "RemotePlugAPP.h"
#include "ResourceError.h"
#include "X11EditorView.h"

namespace {

// Threads: every call on the host's user-interface thread (instantiate,
// port_event, idle, cleanup), as LV2 hosts make them.
class Lv2CorvaneUi {
public:
    Lv2CorvaneUi(LV2UI_Write_Function write, LV2UI_Controller controller, LV2_URID_Map* map,
                 const char* bundlePath)
        : write_(write), controller_(controller), messages_(map),
          remote_(corvaneConfig(), [](IPlugAPP& p) { declareParameters(p); }) {
        lv2_atom_forge_init(&forge_, map);
        // Needs remote_ with its parameters already declared, which the initialiser list has done.
        // The position in this list sets the port number, so it must match the order of the
        // plug-in's hostParameters(): connect() there turns port minus kFirstParameter back into a
        // place in that list.
        const std::vector<int> ports = automatableParameters(remote_);
        portOf_.assign(static_cast<std::size_t>(remote_.paramCount()), -1);
        // With three listed parameters, they get ports 4, 5 and 6, and the notify port is 7.
        // Parameters not in the list keep -1, which sends their edits down the atom path in
        // sendEdit().
        for (std::size_t k = 0; k < ports.size(); ++k)
            portOf_[static_cast<std::size_t>(ports[k])] =
                static_cast<int>(lv2port::kFirstParameter + k);
        notifyPort_ = lv2port::notifyPort(ports.size());
        // Both sinks capture this, so the object must stay at one address; instantiate() keeps it
        // on the heap for its whole life.
        remote_.setEditSink([this](int index, double value) { sendEdit(index, value); });
        remote_.setCommandSink(
            [this](int tag, int size, const void* data) { return sendCommand(tag, size, data); });
        remote_.setLayoutFunction([](IGraphics& g) { layoutCorvaneEditor(g); });
        resources_ = ResourceLocator({std::filesystem::path(bundlePath) / "resources"});
    }

    // Opens the editor in the host's window; false when it cannot.
    bool open(unsigned long parent) {
        try {
            editor_ = createEditor(remote_, resources_);
        } catch (const ResourceError&) {
            return false;
        }
        // The view is built on *editor_, so the editor has to exist first. After a false return
        // the caller drops the whole object.
        view_ = std::make_unique<X11EditorView>(*editor_, parent);
        if (!view_->ok()) return false;
        // The instrument answers with every parameter's value.
        sendObject(messages_.uiOpen, [](LV2_Atom_Forge&) {});
        return true;
    }

    unsigned long window() const { return view_ != nullptr ? view_->window() : 0; }
    // Width and height read editor_ without a null check, so they may be called only after open()
    // has succeeded.
    int width() const { return editor_->width(); }
    int height() const { return editor_->height(); }

    // Two kinds of traffic arrive here, told apart by protocol: 0 is a plain float for a control
    // port, atomEventTransfer is a whole atom from the notify port. Whatever fits neither is
    // ignored.
    void portEvent(uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
        if (protocol == 0 && size == sizeof(float) && port >= lv2port::kFirstParameter &&
            port < notifyPort_) {
            const int index = indexOfPort(port);
            if (index >= 0) takeValue(index, *static_cast<const float*>(buffer));
            return;
        }
        if (port != notifyPort_ || protocol != messages_.atomEventTransfer) return;
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        if (!messages_.isObject(*atom)) return;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
        if (object->body.otype == messages_.record) {
            const LV2_Atom* tag = nullptr;
            const LV2_Atom* kind = nullptr;
            const LV2_Atom* data = nullptr;
            lv2_atom_object_get(object, messages_.tag, &tag, messages_.kind, &kind, messages_.data,
                                &data, 0);
            // The types are checked before the casts below, which read the bodies as Int directly.
            // The plug-in's writeNotify() writes tag and kind as Int and data as Chunk, so its
            // records pass.
            if (tag == nullptr || tag->type != messages_.atomInt || kind == nullptr ||
                kind->type != messages_.atomInt || data == nullptr ||
                data->type != messages_.atomChunk)
                return;
            editor_->deliverControlMessage(reinterpret_cast<const LV2_Atom_Int*>(tag)->body,
                                           reinterpret_cast<const LV2_Atom_Int*>(kind)->body,
                                           static_cast<int>(data->size), LV2_ATOM_BODY_CONST(data));
        } else if (object->body.otype == messages_.values) {
            const LV2_Atom* data = nullptr;
            lv2_atom_object_get(object, messages_.data, &data, 0);
            if (data == nullptr || data->type != messages_.atomVector) return;
            const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(data);
            // The size test comes first because the subtraction below is unsigned and would wrap
            // for a body shorter than the vector header.
            if (data->size < sizeof(LV2_Atom_Vector_Body) ||
                vector->body.child_type != messages_.atomDouble ||
                vector->body.child_size != sizeof(double))
                return;
            // The vector header takes 8 bytes, so a data size of 32 gives (32 - 8) / 8 = 3 values.
            // They start right behind the header, at vector + 1.
            const auto count = (data->size - sizeof(LV2_Atom_Vector_Body)) / sizeof(double);
            const auto* values = reinterpret_cast<const double*>(vector + 1);
            // The values come in parameter index order, not port order, since work() in the
            // plug-in fills them from param(0) upwards. The second bound keeps a longer vector
            // from running past the known parameters.
            for (std::size_t i = 0; i < count && i < portOf_.size(); ++i)
                takeValue(static_cast<int>(i), values[i]);
        }
    }

    // A nonzero result tells the host that the interface is closed and idle need not be called
    // again; 0 keeps the calls coming. Window events are handled only here, so the editor depends
    // on the host calling this regularly.
    int idle() {
        if (view_ == nullptr) return 1;
        view_->pump(IGraphics::Clock::now());
        return 0;
    }

private:
    // The reverse of portOf_, found by a linear search; -1 when no parameter has the port.
    int indexOfPort(uint32_t port) const {
        for (std::size_t i = 0; i < portOf_.size(); ++i)
            if (portOf_[i] == static_cast<int>(port)) return static_cast<int>(i);
        return -1;
    }

    void takeValue(int index, double value) {
        // remote_ is given the value even while there is no editor; the controls are updated only
        // when it returns true.
        if (remote_.takeRemoteValue(index, value) && editor_ != nullptr)
            editor_->updateControlsForParameter(index);
    }

    // index must be a valid parameter index, as portOf_ is read without a bounds check.
    void sendEdit(int index, double value) {
        const int port = portOf_[static_cast<std::size_t>(index)];
        if (port >= 0) {
            // A control port carries a 32-bit float, so the value is narrowed here; an edit sent
            // as an atom keeps its double.
            const auto v = static_cast<float>(value);
            write_(controller_, static_cast<uint32_t>(port), sizeof v, 0, &v);
            return;
        }
        sendObject(messages_.edit, [&](LV2_Atom_Forge& forge) {
            lv2_atom_forge_key(&forge, messages_.index);
            lv2_atom_forge_int(&forge, index);
            lv2_atom_forge_key(&forge, messages_.value);
            lv2_atom_forge_double(&forge, value);
        });
    }

    bool sendCommand(int tag, int size, const void* data) {
        // 256 is also the plug-in's kLargestCommand. It drops longer data without an answer, so
        // the limit is applied here, where the caller can still be told false.
        if (size < 0 || size > 256) return false;
        sendObject(messages_.command, [&](LV2_Atom_Forge& forge) {
            lv2_atom_forge_key(&forge, messages_.tag);
            lv2_atom_forge_int(&forge, tag);
            lv2_atom_forge_key(&forge, messages_.data);
            lv2_atom_forge_atom(&forge, static_cast<uint32_t>(size), messages_.atomChunk);
            lv2_atom_forge_write(&forge, data, static_cast<uint32_t>(size));
        });
        return true;
    }

    // Builds one object in buffer_ and sends it to the events port; body adds the properties
    // between the object's head and the pop. Each call starts again at the front of buffer_,
    // overwriting the last message.
    template <class Body> void sendObject(LV2_URID type, Body&& body) {
        lv2_atom_forge_set_buffer(&forge_, buffer_.data(), buffer_.size());
        LV2_Atom_Forge_Frame frame;
        const LV2_Atom_Forge_Ref ref = lv2_atom_forge_object(&forge_, &frame, 0, type);
        body(forge_);
        // The forge holds a pointer to the local frame until this pop, so it comes before the
        // early return too.
        lv2_atom_forge_pop(&forge_, &frame);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer_.data());
        if (ref == 0) return;
        // The total size includes the 8-byte atom header: a uiOpen message, which has no
        // properties, has a body of 8 bytes and is sent as 16.
        write_(controller_, lv2port::kEvents, lv2_atom_total_size(atom),
               messages_.atomEventTransfer, atom);
    }

    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    Lv2MessageUris messages_;
    LV2_Atom_Forge forge_{};
    std::array<uint8_t, 1024> buffer_{};
    RemotePlugAPP remote_;
    std::vector<int> portOf_; // parameter index -> control port, -1: none
    uint32_t notifyPort_ = 0;
    ResourceLocator resources_;
    // The view is built on the editor, and the editor from remote_ and resources_. Members are
    // destroyed in reverse order, so keep these after what they use.
    std::unique_ptr<IGraphics> editor_;
    std::unique_ptr<X11EditorView> view_;
};

Lv2CorvaneUi* self(LV2UI_Handle handle) {
    return static_cast<Lv2CorvaneUi*>(handle);
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (pluginUri == nullptr || std::strcmp(pluginUri, CORVANE_LV2_URI) != 0) return nullptr;
    LV2_URID_Map* map = nullptr;
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = static_cast<LV2_URID_Map*>(features[i]->data);
        else if (std::strcmp(features[i]->URI, LV2_UI__parent) == 0)
            parent = features[i]->data;
        else if (std::strcmp(features[i]->URI, LV2_UI__resize) == 0)
            resize = static_cast<const LV2UI_Resize*>(features[i]->data);
    }
    // The URID map and the parent window are required; resize is optional and only used further
    // down.
    if (map == nullptr || parent == nullptr) return nullptr;
    auto ui = std::make_unique<Lv2CorvaneUi>(write, controller, map, bundlePath);
    // The parent feature's data pointer is itself the X11 window number, not an address to read.
    // The widget is handed back the same way.
    if (!ui->open(reinterpret_cast<uintptr_t>(parent))) return nullptr;
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(ui->window()));
    if (resize != nullptr) resize->ui_resize(resize->handle, ui->width(), ui->height());
    // Ownership passes to the host here, and the descriptor's cleanup deletes the object. On the
    // earlier returns the unique_ptr frees it.
    return ui.release();
}

const LV2UI_Idle_Interface kIdle = {[](LV2UI_Handle h) { return self(h)->idle(); }};

const LV2UI_Descriptor kDescriptor = {
    CORVANE_LV2_UI_URI,
    instantiate,
    [](LV2UI_Handle h) { delete self(h); },
    [](LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
        self(h)->portEvent(port, size, protocol, buffer);
    },
    [](const char* uri) -> const void* {
        return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdle : nullptr;
    },
};

} // namespace

// Hosts count index up from 0 until they get null, so one interface is announced.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
