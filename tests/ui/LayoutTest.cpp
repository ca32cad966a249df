/*
 * Checks the built editor against a table written out by hand: which controls exist, in which
 * order, where they lie and what they are bound to. expectedLayout lists one row per control, and
 * the first test walks that list and the editor's controls side by side, using isKind for the
 * class and bitmapOf for the picture. The attach order matters beyond the listing, because where
 * two controls overlap the later one gets the click. Further tests check hit testing in those
 * overlaps, the values shown on opening, and a failed opening.
 */
#include <typeinfo>

#include "CorvaneEditorFixture.h"
#include "IBKnobControl.h"
#include "IBitmapControl.h"
#include "IValueReadoutControl.h"
#include "LearnableKnobControl.h"
#include "MidiLearnControl.h"
#include "OutputMeterControl.h"
#include "PatternBtnControl.h"
#include "PatternContentMarks.h"
#include "PtnModBtnControl.h"
#include "SeqLedBtnControl.h"
#include "SeqNoteBtnControl.h"
#include "SyncBtnControl.h"

namespace {

enum class Kind {
    Background,
    Switch,
    Knob,
    PatternBtn,
    PtnMod,
    Led,
    Note,
    Sync,
    Readout,
    Marks,
    Meter,
    MidiLearn
};

// One row of the table. A param or tag of -1 means the control has none, and a null bitmap marks a
// control that draws without one, for which frames is not compared.
struct Expected {
    Kind kind;
    int x, y, w, h;
    int param;
    int tag;
    const char* group;
    const char* bitmap;
    int frames;
};

// Compares exact types, so a control of a derived class does not pass for its base: a plain
// IBKnobControl or a further subclass fails as Kind::Knob.
bool isKind(IControl* c, Kind k) {
    switch (k) {
    case Kind::Background:
        return typeid(*c) == typeid(IBitmapControl);
    case Kind::Switch:
        return typeid(*c) == typeid(IBSwitchControl);
    case Kind::Knob:
        return typeid(*c) == typeid(LearnableKnobControl);
    case Kind::PatternBtn:
        return typeid(*c) == typeid(PatternBtnControl);
    case Kind::PtnMod:
        return typeid(*c) == typeid(PtnModBtnControl);
    case Kind::Led:
        return typeid(*c) == typeid(SeqLedBtnControl);
    case Kind::Note:
        return typeid(*c) == typeid(SeqNoteBtnControl);
    case Kind::Sync:
        return typeid(*c) == typeid(SyncBtnControl);
    case Kind::Readout:
        return typeid(*c) == typeid(IValueReadoutControl);
    case Kind::Marks:
        return typeid(*c) == typeid(PatternContentMarks);
    case Kind::Meter:
        return typeid(*c) == typeid(OutputMeterControl);
    case Kind::MidiLearn:
        return typeid(*c) == typeid(MidiLearnControl);
    }
    return false;
}

// Unlike isKind this accepts derived classes, so one cast per bitmap-holding base is enough. Null
// means the control has none of these bases.
const IBitmap* bitmapOf(IControl* c) {
    if (auto* b = dynamic_cast<IBitmapControl*>(c)) return &b->bitmap();
    if (auto* s = dynamic_cast<IBSwitchControl*>(c)) return &s->bitmap();
    if (auto* k = dynamic_cast<IBKnobControl*>(c)) return &k->bitmap();
    return nullptr;
}

// The editor as it must be built, in attach order, written out from the
// placement rules with the coordinates spelled out where they are fixed.
std::vector<Expected> expectedLayout() {
    // The rows must be pushed in attach order, since the test matches them by index. They add up
    // to 340 controls.
    std::vector<Expected> e;
    e.push_back({Kind::Background, 0, 0, 1130, 840, -1, -1, "", "background-1130x840.png", 1});
    e.push_back({Kind::Switch, 200, 50, 113, 19, 320, 320, "", "btnWaveForm.png", 2});
    const int knobX[6] = {310, 410, 510, 610, 710, 810};
    const int knobParam[6] = {321, 318, 319, 322, 323, 324};
    for (int i = 0; i < 6; ++i)
        e.push_back(
            {Kind::Knob, knobX[i], 30, 100, 100, knobParam[i], -1, "", "fx-1-100x100.png", 127});
    // 326 is a parameter here, while the level meter below has 326 as its tag. The two numberings
    // are separate.
    e.push_back({Kind::Knob, 35, 130, 175, 175, 326, -1, "", "fx-1-175x175.png", 61});
    e.push_back({Kind::Knob, 920, 130, 175, 175, 325, -1, "", "fx-1-175x175.png", 61});
    e.push_back({Kind::PatternBtn, 485, 138, 102, 42, 316, 317, "", "btnPatternOctav2.png", 2});
    e.push_back({Kind::PatternBtn, 584, 138, 102, 42, 317, 318, "", "btnPatternOctav3.png", 2});
    const char* keys[12] = {"btnPatC.png",  "btnPatC#.png", "btnPatD.png",  "btnPatD#.png",
                            "btnPatE.png",  "btnPatF.png",  "btnPatF#.png", "btnPatG.png",
                            "btnPatG#.png", "btnPatA.png",  "btnPatA#.png", "btnPatB.png"};
    const int keyX[4] = {481, 527, 573, 619};
    const int keyY[3] = {178, 219, 260};
    // Four keys to a row: key 7 (G) falls in column 3, row 1, so it lies at 619, 219 with
    // parameter 311 and tag 312.
    for (int i = 0; i < 12; ++i)
        e.push_back(
            {Kind::PatternBtn, keyX[i % 4], keyY[i / 4], 46, 41, 304 + i, 305 + i, "", keys[i], 2});
    // The dots of patterns holding notes lie over the twelve keys.
    e.push_back({Kind::Marks, 481, 178, 184, 123, -1, 325, "", nullptr, 0});
    e.push_back({Kind::PtnMod, 369, 178, 102, 42, 335, -1, "", "btnPtnClear.png", 2});
    e.push_back({Kind::PtnMod, 369, 218, 102, 42, 336, -1, "", "btnPtnRand.png", 2});
    e.push_back({Kind::Knob, 666, 195, 90, 90, 333, -1, "", "knobLoopSize.png", 24});
    // The gaps widen after every fourth lamp, so the positions are listed instead of computed. The
    // grid columns below are the same steps moved right by 10.
    const int lampX[16] = {124, 177, 230, 283, 348, 401, 454, 507,
                           572, 625, 678, 731, 796, 849, 902, 955};
    for (int i = 0; i < 16; ++i)
        e.push_back({Kind::Led, lampX[i], 294, 50, 50, i, 289 + i, "Sequencer", "btnLed.png", 2});
    const int colX[16] = {134, 187, 240, 293, 358, 411, 464, 517,
                          582, 635, 688, 741, 806, 859, 912, 965};
    // The five lower rows, 13 to 17, are attached before the thirteen key rows, and column by
    // column, so attach order is not tag order.
    for (int j = 0; j < 16; ++j)
        for (int k = 0; k < 5; ++k) {
            // Cells are numbered row by row, 16 to a row, and their parameters start at 16. Column
            // 2 with k = 4 is cell 17 * 16 + 2 = 274, so parameter 290 and tag 275, at y 757.
            const int p = 16 + (13 + k) * 16 + j;
            e.push_back({Kind::Note, colX[j], 665 + 23 * k, 32, 22, p, p - 15, "Sequencer",
                         "btnProp.png", 2});
        }
    for (int j = 0; j < 16; ++j)
        for (int r = 0; r < 13; ++r) {
            // Same numbering with rows 0 to 12: row 12 in column 0 is cell 192, parameter 208 and
            // tag 193, at y 637.
            const int p = 16 + r * 16 + j;
            e.push_back({Kind::Note, colX[j], 361 + 23 * r, 32, 22, p, p - 15, "Sequencer",
                         "btnSeq.png", 2});
        }
    const char* sync[5] = {"btnStop.png", "btnHostSync.png", "btnKeySync.png",
                           "btnInternalSync.png", "btnMidi.png"};
    const int syncParam[5] = {328, 329, 330, 331, 332};
    // The tags skip 320, which the waveform switch holds, so they cannot be derived from k as the
    // parameters could.
    const int syncTag[5] = {319, 321, 322, 323, 324};
    for (int k = 0; k < 5; ++k)
        e.push_back(
            {Kind::Sync, 310 + 102 * k, 790, 102, 42, syncParam[k], syncTag[k], "", sync[k], 2});
    // The clip light above the level meter, right of the grid; MIDI learn's
    // control has no area.
    e.push_back({Kind::Meter, 1042, 332, 44, 424, -1, 326, "", nullptr, 0});
    e.push_back({Kind::MidiLearn, 0, 0, 0, 0, -1, 327, "", nullptr, 0});
    // The value readout spans the editor on top of everything, bound to nothing.
    e.push_back({Kind::Readout, 0, 0, 1130, 840, -1, -1, "", nullptr, 0});
    return e;
}

using Layout = CorvaneEditor;

TEST_F(Layout, EveryControlInAttachOrderWithRectangleParameterTagGroupAndBitmap) {
    const std::vector<Expected> expected = expectedLayout();
    // An assertion rather than an expectation, because the loop indexes the expected list by the
    // editor's count.
    ASSERT_EQ(editor->controlCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < editor->controlCount(); ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        const Expected& x = expected[size_t(i)];
        IControl* c = editor->control(i);
        EXPECT_TRUE(isKind(c, x.kind)) << typeid(*c).name();
        EXPECT_EQ(c->rect(), IRect::fromSize(x.x, x.y, x.w, x.h));
        EXPECT_EQ(c->paramIdx(), x.param);
        EXPECT_EQ(c->tag(), x.tag);
        EXPECT_EQ(c->group(), x.group);
        const IBitmap* b = bitmapOf(c);
        if (x.bitmap == nullptr) {
            EXPECT_EQ(b, nullptr);
            // The marks and the readout lie over other controls, so they must let the mouse
            // through or they would swallow the clicks meant for those below.
            EXPECT_TRUE(c->ignoresMouse());
            continue;
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->name(), x.bitmap);
        EXPECT_EQ(b->frames(), x.frames);
        // One frame has to fill the control's rectangle exactly, so a changed picture size shows
        // up here as well as a moved control.
        EXPECT_EQ(b->frameWidth(), x.w);
        EXPECT_EQ(b->frameHeight(), x.h);
    }
}

TEST_F(Layout, PatternButtonsKnowTheirOwnTagsAndGridCellsTheirCells) {
    // Tags 305 to 316 are the twelve keys, 317 and 318 the two octave buttons.
    for (int t = 305; t <= 318; ++t)
        EXPECT_EQ(dynamic_cast<PatternBtnControl*>(withTag(t))->ownTag(), t);
    // A grid cell's tag is its index plus one: cell 0 has tag 1 and cell 287 has tag 288.
    for (int g = 0; g < 288; ++g)
        EXPECT_EQ(dynamic_cast<SeqNoteBtnControl*>(withTag(g + 1))->cell(), g);
}

TEST_F(Layout, ResizerSitsInTheCornerAndTheFontIsLoaded) {
    ASSERT_NE(editor->cornerResizer(), nullptr);
    EXPECT_EQ(editor->cornerResizer()->rect(), (IRect{1111, 821, 1129, 839}));
    ASSERT_NE(editor->font("Roboto-Regular"), nullptr);
    EXPECT_EQ(editor->font("Roboto-Regular")->file().filename(), "Roboto-Regular.ttf");
    EXPECT_EQ(editor->width(), 1130);
    EXPECT_EQ(editor->height(), 840);
    // The lower limit brings the height, the shorter side, to 256 pixels (about 0.30); the upper
    // one brings the width, the longer side, to 8192 (about 7.25).
    EXPECT_DOUBLE_EQ(editor->minScale(), 256.0 / 840.0);
    EXPECT_DOUBLE_EQ(editor->maxScale(), 8192.0 / 1130.0);
}

TEST_F(Layout, DriveAndPatternCopyHaveNoControlAndTheKnobAreaHasOneTag) {
    for (int i = 0; i < editor->controlCount(); ++i) {
        IControl* c = editor->control(i);
        EXPECT_NE(c->paramIdx(), 327);
        EXPECT_NE(c->paramIdx(), 334);
        // (MIDI learn's control has no area and lies nowhere.)
        if (!c->rect().empty() && c->rect().top < 130 && c->tag() != -1) {
            EXPECT_EQ(c->tag(), 320);
        }
    }
    // Tag 320 lies between Stop's 319 and the other sync tags.
    EXPECT_EQ(withTag(319)->paramIdx(), 328);
    EXPECT_EQ(withTag(320)->paramIdx(), 320);
    EXPECT_EQ(withTag(321)->paramIdx(), 329);
}

// A param of -3 stands for the corner resizer. For -2 and -3 the tag is not looked at.
struct HitCase {
    double x, y;
    int tag;   // expected control by tag, or
    int param; // by parameter when untagged (-2: background)
};

TEST_F(Layout, ClicksInOverlapsReachTheUpperControl) {
    // The points sit on both sides of each edge. Octav 2 covers x 485 up to 587 and Octav 3 starts
    // at 584, so they share three pixels; Pattern clear ends at y 220 and randomize starts at 218,
    // so they share two.
    const HitCase cases[] = {
        {583.5, 150, 317, 316},                         // Octav 2 alone
        {584, 150, 318, 317},                           // overlap: Octav 3 on top
        {586.9, 150, 318, 317},                         // last pixel of the overlap
        {400, 217.5, -1, 335},                          // Pattern clear alone
        {400, 218, -1, 336},                            // overlap: Pattern randomize on top
        {400, 219.9, -1, 336},  {664.5, 200, 308, 307}, // the pattern block ends at x 664 ("D#")
        {665.5, 200, -1, -2},                           // background in the 1-pixel gap
        {666, 200, -1, 333},                            // the "Loop size" knob starts at x 666
        {1120, 830, -1, -3},                            // corner resizer
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        IControl* hit = editor->hitTest(c.x, c.y);
        ASSERT_NE(hit, nullptr);
        if (c.param == -3) {
            EXPECT_EQ(hit, editor->cornerResizer());
        } else if (c.param == -2) {
            // The background is attached first and so lies under everything. The readout spans the
            // same area on top but ignores the mouse, so it is not the hit.
            EXPECT_EQ(hit, editor->control(0));
        } else {
            EXPECT_EQ(hit->paramIdx(), c.param);
            EXPECT_EQ(hit->tag(), c.tag);
        }
    }
}

TEST_F(Layout, OpeningTheEditorShowsTheParameterValuesWithoutEditing) {
    // Checked first: setting the controls from the parameters on opening must not come back as
    // edits.
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(valueOf(323), 1.0); // Internal Sync
    for (int t : {319, 321, 322, 324})
        EXPECT_EQ(valueOf(t), 0.0);
    // Pattern 0 is current: "C" and "Octav 2" lit, taken silently like the rest.
    for (int t = 305; t <= 318; ++t)
        EXPECT_EQ(valueOf(t), t == 305 || t == 317 ? 1.0 : 0.0) << t;
    // Cells from 272 = 17 * 16 onwards are the last row, the gates, which start lit. The key rows
    // stay dark too, as no grid record has arrived yet.
    for (int g = 0; g < 288; ++g)
        EXPECT_EQ(valueOf(g + 1), g >= 272 ? 1.0 : 0.0) << g;
    // Knobs show their defaults: "Cut off" 500 Hz in 314..2394.
    IControl* cutoff = editor->hitTest(460, 80);
    EXPECT_DOUBLE_EQ(cutoff->value(), (500.0 - 314.0) / (2394.0 - 314.0));
}

TEST_F(Layout, AMissingBitmapIsReportedByName) {
    // A second instrument of its own, so the failed opening does not touch the fixture's editor.
    Corvane other;
    installCorvaneEditor(other);
    try {
        createEditor(other, ResourceLocator({"/nonexistent"}));
        FAIL();
    } catch (const std::exception& e) {
        // With no usable directory the error has to name the font file, which shows that the font
        // is looked up before any bitmap is reported.
        EXPECT_NE(std::string(e.what()).find("Roboto-Regular.ttf"), std::string::npos) << e.what();
    }
    // After the exception the instrument must be left without an editor, not with a half-built
    // one.
    EXPECT_EQ(other.editor(), nullptr);
}

} // namespace
