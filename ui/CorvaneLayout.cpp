/*
 * Lays out the editor at fixed pixel positions, some of them worked out from the frame sizes of
 * the loaded bitmaps, and binds the controls to parameter numbers. Nothing is drawn or loaded at
 * installation: the layout runs when the plug-in calls the registered function with an IGraphics.
 * Attach order is stacking order, so the background goes first and the value readout last. Tags
 * let other code find a control again afterwards.
 */
#include "CorvaneLayout.h"

#include <array>
#include <memory>
#include <string>

#include "Corvane.h"
#include "EditorTags.h"
#include "IBKnobControl.h"
#include "IBSwitchControl.h"
#include "IBitmapControl.h"
#include "IGraphics.h"
#include "IValueReadoutControl.h"
#include "LearnableKnobControl.h"
#include "MidiLearnControl.h"
#include "OutputMeterControl.h"
#include "ParameterIds.h"
#include "PatternBtnControl.h"
#include "PatternContentMarks.h"
#include "PtnModBtnControl.h"
#include "SeqLedBtnControl.h"
#include "SeqNoteBtnControl.h"
#include "SyncBtnControl.h"

namespace {

constexpr int kResizerSize = 20;
// Shared by the eight knobs of the table and the loop size knob.
constexpr double kGearing = 4.0;
const std::string kSequencerGroup = "Sequencer";
// Names the font both when it is loaded and when the readout fetches it at the end, so the two
// uses have to agree.
const std::string kFont = "Roboto-Regular";

// Grid column j: 53 pixels apart with 12 more between groups of four steps.
int columnX(int j, int cellWidth) {
    // The integer division counts the groups already passed. With cells 32 pixels wide, column 3
    // lies at 134 + 3 * 53 = 293 and column 5 at 134 + 5 * 53 + 12 = 411.
    return 134 + j * (cellWidth + 21) + 12 * (j / 4);
}

} // namespace

void layoutCorvaneEditor(IGraphics& g) {
    g.attachCornerResizer(kResizerSize);
    g.loadFont(kFont, "Roboto-Regular.ttf");
    g.attach(std::make_unique<IBitmapControl>(0, 0, g.loadBitmap("background-1130x840.png")));

    const IBitmap smallKnob = g.loadBitmap("fx-1-100x100.png", 127);
    const IBitmap largeKnob = g.loadBitmap("fx-1-175x175.png", 61);
    const IBitmap loopKnob = g.loadBitmap("knobLoopSize.png", 24);
    const IBitmap waveform = g.loadBitmap("btnWaveForm.png", 2, true);
    g.attach(std::make_unique<IBSwitchControl>(200, 50, waveform, param::kWaveform),
             tag::kWaveform);

    struct Knob {
        int x, y;
        // Refers to a bitmap loaded above, which therefore has to outlive the table.
        const IBitmap& bitmap;
        int param;
    };
    const std::array<Knob, 8> knobs = {{{310, 30, smallKnob, param::kTuning},
                                        {410, 30, smallKnob, param::kCutOff},
                                        {510, 30, smallKnob, param::kResonance},
                                        {610, 30, smallKnob, param::kEnvMode},
                                        {710, 30, smallKnob, param::kDecay},
                                        {810, 30, smallKnob, param::kAccent},
                                        {35, 130, largeKnob, param::kTempo},
                                        {920, 130, largeKnob, param::kVolume}}};
    for (const Knob& k : knobs)
        g.attach(std::make_unique<LearnableKnobControl>(k.x, k.y, k.bitmap, k.param, kGearing));

    const IBitmap octav2 = g.loadBitmap("btnPatternOctav2.png", 2, true);
    const IBitmap octav3 = g.loadBitmap("btnPatternOctav3.png", 2, true);
    g.attach(
        std::make_unique<PatternBtnControl>(485, 138, octav2, param::kLowerBank, tag::kLowerBank),
        tag::kLowerBank);
    // "Octav 3" overlaps "Octav 2" by three pixels and lies on top of it.
    g.attach(std::make_unique<PatternBtnControl>(485 + octav2.frameWidth() - 3, 138, octav3,
                                                 param::kUpperBank, tag::kUpperBank),
             tag::kUpperBank);

    // The position in this list ties picture, place, parameter and tag together: entry i becomes
    // parameter kPatternButton0 + i and tag kFirstPatternKey + i. Reordering the files would put
    // the wrong note name on a pattern.
    const std::array<const char*, 12> keyFiles = {"btnPatC.png",  "btnPatC#.png", "btnPatD.png",
                                                  "btnPatD#.png", "btnPatE.png",  "btnPatF.png",
                                                  "btnPatF#.png", "btnPatG.png",  "btnPatG#.png",
                                                  "btnPatA.png",  "btnPatA#.png", "btnPatB.png"};
    std::array<IBitmap, 12> keys;
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = g.loadBitmap(keyFiles[i], 2, true);
    // The first key's frame sets the spacing of all twelve keys and of the content marks, so the
    // key bitmaps need equal frame sizes.
    const int keyWidth = keys[0].frameWidth();
    const int keyHeight = keys[0].frameHeight();
    for (int i = 0; i < 12; ++i) {
        // Three rows of four: i = 6, the F sharp key, falls in column 2 of row 1, at x = 481 + 2 *
        // keyWidth and y = 178 + keyHeight.
        const int x = 481 + (i % 4) * keyWidth;
        const int y = 178 + (i / 4) * keyHeight;
        g.attach(std::make_unique<PatternBtnControl>(x, y, keys[static_cast<size_t>(i)],
                                                     param::kPatternButton0 + i,
                                                     tag::kFirstPatternKey + i),
                 tag::kFirstPatternKey + i);
    }
    // A dot on each key whose pattern holds notes.
    PatternContentMarks::attachTo(g, 481, 178, keyWidth, keyHeight,
                                  g.loadBitmap("dotPatternContent.png"));

    // "Pattern randomize" overlaps "Pattern clear" by two pixels and lies on top.
    g.attach(std::make_unique<PtnModBtnControl>(369, 178, g.loadBitmap("btnPtnClear.png", 2, true),
                                                param::kPatternClear));
    g.attach(std::make_unique<PtnModBtnControl>(369, 218, g.loadBitmap("btnPtnRand.png", 2, true),
                                                param::kPatternRandomize));

    g.attach(
        std::make_unique<LearnableKnobControl>(666, 195, loopKnob, param::kLoopSize, kGearing));

    const IBitmap lamp = g.loadBitmap("btnLed.png", 2, true);
    for (int i = 0; i < 16; ++i) {
        // The same 12 pixel group gap as in columnX, but with its own start and spacing. The lamps
        // keep step with the grid columns only while a lamp is 18 pixels wider than a cell, since
        // its width + 3 must equal the cell's width + 21.
        const int x = 124 + i * (lamp.frameWidth() + 3) + 12 * (i / 4);
        g.attach(std::make_unique<SeqLedBtnControl>(x, 294, lamp, param::kLedButton0 + i),
                 tag::kFirstLamp + i, kSequencerGroup);
    }

    // Grid cells column by column: the five step-property rows, then the thirteen key rows.
    const IBitmap prop = g.loadBitmap("btnProp.png", 2, true);
    for (int j = 0; j < 16; ++j)
        for (int k = 0; k < 5; ++k) {
            // Cells are numbered row by row although they are attached column by column, so the
            // number has to come from row and column, not from a running count.
            const int cell = (grid::kOctaveUpRow + k) * grid::kColumns + j;
            g.attach(std::make_unique<SeqNoteBtnControl>(columnX(j, prop.frameWidth()),
                                                         665 + k * (prop.frameHeight() + 1), prop,
                                                         param::cellParam(cell)),
                     tag::cellTag(cell), kSequencerGroup);
        }
    const IBitmap key = g.loadBitmap("btnSeq.png", 2, true);
    for (int j = 0; j < 16; ++j)
        for (int r = 0; r < grid::kKeyRows; ++r) {
            // With 16 columns, row 2 of column 5 is cell 2 * 16 + 5 = 37. Parameter and tag both
            // derive from this number, so a cell's control and the value it edits stay paired.
            const int cell = r * grid::kColumns + j;
            g.attach(std::make_unique<SeqNoteBtnControl>(columnX(j, key.frameWidth()),
                                                         361 + r * (key.frameHeight() + 1), key,
                                                         param::cellParam(cell)),
                     tag::cellTag(cell), kSequencerGroup);
        }

    struct Sync {
        const char* file;
        int param;
        int tag;
    };
    const std::array<Sync, 5> sync = {
        {{"btnStop.png", param::kStop, tag::kStop},
         {"btnHostSync.png", param::kHostSync, tag::kHostSync},
         {"btnKeySync.png", param::kKeySync, tag::kKeySync},
         {"btnInternalSync.png", param::kInternalSync, tag::kInternalSync},
         {"btnMidi.png", param::kMidiPlay, tag::kMidiPlay}}};
    std::array<IBitmap, 5> syncBitmaps;
    for (size_t k = 0; k < sync.size(); ++k)
        syncBitmaps[k] = g.loadBitmap(sync[k].file, 2, true);
    for (size_t k = 0; k < sync.size(); ++k) {
        // Spaced by the first button's width alone, so the row closes up evenly only if all five
        // bitmaps are equally wide.
        const int x = 310 + static_cast<int>(k) * syncBitmaps[0].frameWidth();
        g.attach(std::make_unique<SyncBtnControl>(x, 790, syncBitmaps[k], sync[k].param),
                 sync[k].tag);
    }

    // The output's level and clip light, right of the grid.
    OutputMeterControl::attachTo(g, 1053, 372, g.loadBitmap("meterOutput.png", 2, true), 1042, 332,
                                 g.loadBitmap("lampClip.png", 2, true));
    // The knobs look this up by its tag when their menu opens, so it may be attached after them;
    // without it they offer no MIDI learn entries.
    g.attach(std::make_unique<MidiLearnControl>(), tag::kMidiLearn);

    // The name and value of the knob being turned or pointed at, over everything else.
    IValueReadoutControl::attachTo(g, *g.font(kFont));
}

void installCorvaneEditor(Corvane& plugin) {
    // The lambda captures nothing, so it holds no reference that could go stale while the plug-in
    // keeps it.
    plugin.setLayoutFunction([](IGraphics& g) { layoutCorvaneEditor(g); });
}

ResourceLocator corvaneResources() {
    return ResourceLocator::besideExecutable("corvane");
}
