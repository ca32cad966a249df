// The functions the page's scripts call: one set for the AudioWorklet's
// instrument, one for the main thread's editor. Both live in the same module;
// the worklet and the page each instantiate it and use their own set.
// Strings and byte arrays go through the module's memory: the caller
// allocates with malloc, and what a function returns stays valid until the
// next call of that kind on the same object.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PatternMidiExport.h"
#include "WebEditor.h"
#include "WebInstrument.h"

namespace {

struct Instrument {
    explicit Instrument(double rate) : instrument(rate) {}
    WebInstrument instrument;
    float left[WebInstrument::kMaxQuantum] = {};
    float right[WebInstrument::kMaxQuantum] = {};
    std::vector<double> values;
    EditorRecordQueue::Record record;
    std::string text;
    std::vector<uint8_t> bytes;
};

struct Editor {
    explicit Editor(WebEditor::Sinks sinks) : editor("/resources", std::move(sinks)) {}
    WebEditor editor;
    std::vector<int32_t> copied; // left, top, right, bottom each
    std::vector<int32_t> shown;
    std::optional<WebEditorView::Menu> menu;
    std::string errorText;
};

IGraphics::Clock::time_point pageTime(double nowMs) {
    return IGraphics::Clock::time_point(std::chrono::duration_cast<IGraphics::Clock::duration>(
        std::chrono::duration<double, std::milli>(nowMs)));
}

void flatten(const std::vector<IRect>& rects, std::vector<int32_t>& out) {
    out.clear();
    for (const IRect& r : rects)
        out.insert(out.end(), {r.left, r.top, r.right, r.bottom});
}

// The editor's messages to the instrument: handed to the page's script,
// which posts them to the worklet.
EM_JS(void, pageSendEdit, (int index, double value), { Module.editorSink.edit(index, value); });
EM_JS(void, pageSendCommand, (int tag, const void* data, int size),
      { Module.editorSink.command(tag, HEAPU8.slice(data, data + size)); });
EM_JS(void, pageSendGesture, (int begins), { Module.editorSink.gesture(begins != 0); });
EM_JS(void, pageSendMidi, (int status, int data1, int data2),
      { Module.editorSink.midi(status, data1, data2); });

} // namespace

extern "C" {

// --- the instrument (AudioWorklet) ---

EMSCRIPTEN_KEEPALIVE Instrument* cv_instrument_new(double sampleRate) {
    return new Instrument(sampleRate);
}
EMSCRIPTEN_KEEPALIVE int cv_param_count(Instrument* p) {
    return p->instrument.plugin().paramCount();
}
EMSCRIPTEN_KEEPALIVE float* cv_instrument_left(Instrument* p) {
    return p->left;
}
EMSCRIPTEN_KEEPALIVE float* cv_instrument_right(Instrument* p) {
    return p->right;
}
EMSCRIPTEN_KEEPALIVE void cv_instrument_render(Instrument* p, int frames) {
    p->instrument.render(p->left, p->right, frames);
}
EMSCRIPTEN_KEEPALIVE void cv_instrument_midi(Instrument* p, int status, int data1, int data2) {
    p->instrument.takeMidi(static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                           static_cast<uint8_t>(data2));
}
EMSCRIPTEN_KEEPALIVE void cv_instrument_schedule_midi(Instrument* p, double frame, int status,
                                                      int data1, int data2) {
    WebInstrument::TimedEvent e;
    e.frame = static_cast<int64_t>(frame);
    e.bytes[0] = static_cast<uint8_t>(status);
    e.bytes[1] = static_cast<uint8_t>(data1);
    e.bytes[2] = static_cast<uint8_t>(data2);
    p->instrument.schedule(e);
}
EMSCRIPTEN_KEEPALIVE void cv_instrument_schedule_edit(Instrument* p, double frame, int index,
                                                      double value) {
    WebInstrument::TimedEvent e;
    e.frame = static_cast<int64_t>(frame);
    e.isMidi = false;
    e.index = index;
    e.value = value;
    p->instrument.schedule(e);
}
EMSCRIPTEN_KEEPALIVE void cv_instrument_edit(Instrument* p, int index, double value) {
    p->instrument.edit(index, value);
}
EMSCRIPTEN_KEEPALIVE int cv_instrument_command(Instrument* p, int tag, const void* data, int size) {
    return p->instrument.command(tag, size, data) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void cv_instrument_gesture(Instrument* p, int begins) {
    p->instrument.gesture(begins != 0);
}
EMSCRIPTEN_KEEPALIVE int cv_instrument_undo(Instrument* p, int redo) {
    return (redo != 0 ? p->instrument.redo() : p->instrument.undo()) ? 1 : 0;
}
// "Undo Cut off" / "Redo ..." (redo != 0).
EMSCRIPTEN_KEEPALIVE const char* cv_instrument_history_label(Instrument* p, int redo) {
    p->text = redo != 0 ? p->instrument.history().redoLabel() : p->instrument.history().undoLabel();
    return p->text.c_str();
}
EMSCRIPTEN_KEEPALIVE int cv_instrument_history_can(Instrument* p, int redo) {
    return (redo != 0 ? p->instrument.history().canRedo() : p->instrument.history().canUndo()) ? 1
                                                                                               : 0;
}
EMSCRIPTEN_KEEPALIVE const double* cv_instrument_values(Instrument* p) {
    p->values = p->instrument.valuesForEditor();
    return p->values.data();
}
// The next record for the editor, or null: int32 tag, kind, size, then the bytes.
EMSCRIPTEN_KEEPALIVE const EditorRecordQueue::Record* cv_instrument_take_record(Instrument* p) {
    return p->instrument.takeRecord(p->record) ? &p->record : nullptr;
}
EMSCRIPTEN_KEEPALIVE const char* cv_instrument_save_state(Instrument* p) {
    p->text = p->instrument.saveState();
    return p->text.c_str();
}
// Loads a state; 1 on success, else 0 with the reason in cv_instrument_text.
EMSCRIPTEN_KEEPALIVE int cv_instrument_load_state(Instrument* p, const char* text,
                                                  const char* name) {
    std::string reason;
    if (p->instrument.loadState(text, name, reason)) return 1;
    p->text = reason;
    return 0;
}
EMSCRIPTEN_KEEPALIVE const char* cv_instrument_text(Instrument* p) {
    return p->text.c_str();
}
// The current pattern (or chain) as a MIDI file; its name in cv_instrument_text.
EMSCRIPTEN_KEEPALIVE const uint8_t* cv_instrument_export_midi(Instrument* p, int chain) {
    Corvane& c = p->instrument.plugin();
    const auto loopSize = static_cast<int>(c.param(param::kLoopSize)->value());
    midi_export::PatternFile file = midi_export::exportCurrent(c.sequencer(), loopSize, chain != 0);
    p->text = file.name;
    p->bytes = std::move(file.bytes);
    return p->bytes.data();
}
EMSCRIPTEN_KEEPALIVE int cv_instrument_bytes_size(Instrument* p) {
    return static_cast<int>(p->bytes.size());
}

// --- the editor (the page's main thread) ---

// The editor on the files in /resources; null when they cannot be loaded
// (the reason then in cv_editor_error).
EMSCRIPTEN_KEEPALIVE Editor* cv_editor_new() {
    WebEditor::Sinks sinks;
    sinks.edit = [](int index, double value) { pageSendEdit(index, value); };
    sinks.command = [](int tag, int size, const void* data) {
        pageSendCommand(tag, data, size);
        return true;
    };
    sinks.gesture = [](bool begins) { pageSendGesture(begins ? 1 : 0); };
    sinks.midi = [](const MidiMessage& m) { pageSendMidi(m.status, m.data1, m.data2); };
    return new Editor(std::move(sinks));
}
EMSCRIPTEN_KEEPALIVE const char* cv_editor_error(Editor* e) {
    return e->editor.error().c_str();
}
EMSCRIPTEN_KEEPALIVE int cv_editor_ok(Editor* e) {
    return e->editor.ok() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int cv_editor_width(Editor* e) {
    return e->editor.graphics().width();
}
EMSCRIPTEN_KEEPALIVE int cv_editor_height(Editor* e) {
    return e->editor.graphics().height();
}
// The canvas's size in CSS pixels (the corner grip's drag scales it).
EMSCRIPTEN_KEEPALIVE int cv_editor_view_width(Editor* e) {
    return e->editor.view().size().width;
}
EMSCRIPTEN_KEEPALIVE int cv_editor_view_height(Editor* e) {
    return e->editor.view().size().height;
}
// How often the page calls cv_editor_present with tick 1, in milliseconds.
EMSCRIPTEN_KEEPALIVE int cv_editor_idle_period() {
    return static_cast<int>(EditorHost::kIdlePeriod.count());
}
// The screen shown when the editor could not open: the background (text 0)
// or text colour (text 1) as 0xRRGGBB; its lines are read one by one.
EMSCRIPTEN_KEEPALIVE int cv_editor_error_colour(Editor* e, int text) {
    const EditorHost::ErrorScreen screen = e->editor.view().errorScreen();
    const EditorHost::Colour c = text != 0 ? screen.text : screen.background;
    return (c.red << 16) | (c.green << 8) | c.blue;
}
EMSCRIPTEN_KEEPALIVE int cv_editor_error_lines(Editor* e) {
    return static_cast<int>(e->editor.view().errorScreen().lines.size());
}
// Line `index`: its text, its place in `place` (x, y).
EMSCRIPTEN_KEEPALIVE const char* cv_editor_error_line(Editor* e, int index, int32_t* place) {
    const auto lines = e->editor.view().errorScreen().lines;
    if (index < 0 || index >= static_cast<int>(lines.size())) return "";
    const EditorHost::TextLine& line = lines[static_cast<std::size_t>(index)];
    place[0] = line.x;
    place[1] = line.y;
    e->errorText = line.text;
    return e->errorText.c_str();
}
// One pointer or wheel event in CSS pixels of the canvas: `kind` and
// `button` as ViewEvent numbers them, `mods` the page's bits (1 Shift, 2 Ctrl
// or Cmd, 4 Alt). Returns 1 while a left press holds the pointer.
EMSCRIPTEN_KEEPALIVE int cv_editor_event(Editor* e, int kind, int button, double x, double y,
                                         int mods, double wheel) {
    WebEditorView& view = e->editor.view();
    constexpr int kLastKind = static_cast<int>(ViewEvent::Kind::CaptureLost);
    if (!e->editor.ok() || kind < 0 || kind > kLastKind) return view.captured() ? 1 : 0;
    ViewEvent event;
    event.kind = static_cast<ViewEvent::Kind>(kind);
    event.button = button == 0 ? ViewEvent::Button::Left : ViewEvent::Button::Right;
    event.x = x;
    event.y = y;
    event.shift = (mods & 1) != 0;
    event.ctrl = (mods & 2) != 0;
    event.alt = (mods & 4) != 0;
    event.wheel = wheel;
    view.handle(event);
    return view.captured() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void cv_editor_end_gesture(Editor* e) {
    e->editor.graphics().endGesture();
}
// Items of the menu a right press asked for (0: none); cv_editor_menu_item reads them.
EMSCRIPTEN_KEEPALIVE int cv_editor_take_menu(Editor* e) {
    e->menu = e->editor.view().takeMenu();
    return e->menu ? static_cast<int>(e->menu->items.size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* cv_editor_menu_item(Editor* e, int index) {
    if (!e->menu || index < 0 || index >= static_cast<int>(e->menu->items.size())) return "";
    return e->menu->items[static_cast<std::size_t>(index)].c_str();
}
EMSCRIPTEN_KEEPALIVE void cv_editor_choose_menu_item(Editor* e, int index) {
    e->editor.view().chooseMenuItem(index);
}
// The editor's tick (tick 1, every cv_editor_idle_period) or only what is
// dirty (after an event), drawn. Returns how many regions were copied from
// the frame buffer, read with cv_editor_copied (editor pixels), and fills
// the areas of the canvas to show again, cv_editor_shown_count of them read
// with cv_editor_shown (CSS pixels); each left, top, right, bottom.
EMSCRIPTEN_KEEPALIVE int cv_editor_present(Editor* e, double nowMs, int tick) {
    WebEditorView& view = e->editor.view();
    if (tick != 0)
        view.idle(pageTime(nowMs));
    else
        view.drawDirty();
    flatten(view.copied(), e->copied);
    flatten(view.shown(), e->shown);
    view.clearDrawn();
    return static_cast<int>(e->copied.size() / 4);
}
EMSCRIPTEN_KEEPALIVE const int32_t* cv_editor_copied(Editor* e) {
    return e->copied.data();
}
EMSCRIPTEN_KEEPALIVE int cv_editor_shown_count(Editor* e) {
    return static_cast<int>(e->shown.size() / 4);
}
EMSCRIPTEN_KEEPALIVE const int32_t* cv_editor_shown(Editor* e) {
    return e->shown.data();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* cv_editor_pixels(Editor* e) {
    return e->editor.view().pixels();
}
EMSCRIPTEN_KEEPALIVE void cv_editor_value(Editor* e, int index, double value) {
    e->editor.takeValue(index, value);
}
EMSCRIPTEN_KEEPALIVE void cv_editor_record(Editor* e, int tag, int kind, const void* data,
                                           int size) {
    e->editor.takeRecord(tag, kind, size, data);
}
EMSCRIPTEN_KEEPALIVE int cv_editor_key(Editor* e, int key, int down, int shift) {
    return e->editor.computerKey(key, down != 0, shift != 0) ? 1 : 0;
}
// Space: STOP on and off.
EMSCRIPTEN_KEEPALIVE void cv_editor_toggle_stop(Editor* e) {
    e->editor.toggleStop();
}
// Enter: a tap of the tempo at the page's time `nowMs`.
EMSCRIPTEN_KEEPALIVE void cv_editor_tap_tempo(Editor* e, double nowMs) {
    e->editor.tapTempo(pageTime(nowMs));
}

} // extern "C"
