/*
 * Pins down how IPlugAPP stores parameter edits and reports them, and how it passes messages to an
 * editor. A plug-in with a switch and two stepped ranges logs each change callback, and an editor
 * stub keeps the last message it received. The tests drive the user-side and reset calls and then
 * compare the log with the stored values. Most build a fresh plug-in, so defaults and an empty log
 * are the starting point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "IPlugAPP.h"

namespace {

PluginConfig threeParams() {
    PluginConfig c;
    c.paramCount = 3;
    c.channelLayout = "0-2";
    return c;
}

class RecordingPlugin : public IPlugAPP {
public:
    // Setting up the parameters leaves the log empty, which the tests rely on when they expect
    // exactly one change after one edit.
    RecordingPlugin() : IPlugAPP(threeParams()) {
        param(0)->initSwitch("Power", true, "", IParam::kFlagCannotAutomate);
        param(1)->initContinuous("Drive", 36.9, 0, 50, 1, "dB");
        param(2)->initContinuous("Level", -17, -75, 0, 0.1, "dB");
    }
    void paramChangeCallback(int index) override {
        // Reads the value back from the parameter, so the log shows what was stored after clamping
        // and snapping, not what was passed in.
        changes.push_back({index, param(index)->value()});
    }
    struct Change {
        int index;
        double value;
    };
    std::vector<Change> changes;
};

// Keeps only the latest message. It reads the first byte unconditionally, so messages sent to it
// must have at least one byte.
struct RecordingEditor : EditorDelegate {
    void deliverControlMessage(int tag, int kind, int byteCount, const void* bytes) override {
        lastTag = tag;
        lastKind = kind;
        lastSize = byteCount;
        lastFirstByte = static_cast<const unsigned char*>(bytes)[0];
    }
    int lastTag = -1, lastKind = -1, lastSize = -1, lastFirstByte = -1;
};

TEST(IPlugAPP, ParameterResetVisitsEveryIndexInAscendingOrderWithDefaults) {
    RecordingPlugin p;
    p.parameterReset();
    ASSERT_EQ(p.changes.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.changes[static_cast<size_t>(i)].index, i);
    EXPECT_EQ(p.changes[0].value, 1.0);
    EXPECT_EQ(p.changes[1].value, 36.9); // a default is kept as given, off the step grid
    EXPECT_EQ(p.changes[2].value, -17.0);
}

TEST(IPlugAPP, UserEditClampsSnapsAndAlwaysReportsTheChange) {
    struct Case {
        int index;
        double input;
        double stored;
    };
    // Drive runs from 0 to 50 in steps of 1: 36.8 rounds to 37, 36.4 to 36, and 80 is cut to 50.
    // Level steps by 0.1, so -16.96 becomes -17.0. Infinities end at the nearer limit like any
    // other value outside the range.
    const Case cases[] = {
        {1, 36.9, 36.9}, // the default stays exact although it lies off the step grid
        {1, 36.8, 37.0},
        {1, 36.4, 36.0},
        {1, 80.0, 50.0},
        {1, -3.0, 0.0},
        {2, -16.96, -17.0},
        {2, -75.5, -75.0},
        {0, 0.0, 0.0},
        {0, 1.0, 1.0},
        {1, std::numeric_limits<double>::infinity(), 50.0},
        {1, -std::numeric_limits<double>::infinity(), 0.0},
    };
    for (const Case& c : cases) {
        // A new plug-in for each case keeps earlier edits out of the log and the values.
        RecordingPlugin p;
        p.setParameterFromUser(c.index, c.input);
        ASSERT_EQ(p.changes.size(), 1u) << c.input;
        // A step of 0.1 has no exact binary form, so snapped values are compared with a tolerance.
        EXPECT_NEAR(p.changes[0].value, c.stored, 1e-9) << "input " << c.input;
    }
    RecordingPlugin p;
    p.setParameterFromUser(0, 1.0); // same as the current value: still reported
    EXPECT_EQ(p.changes.size(), 1u);
}

TEST(IPlugAPP, NotANumberIsIgnoredAndOutOfRangeIndexIsHarmless) {
    RecordingPlugin p;
    p.setParameterFromUser(1, std::nan(""));
    // Valid indices are 0 to 2; 7 and -1 try both sides of that.
    p.setParameterFromUser(7, 1.0);
    p.setParameterFromUser(-1, 1.0);
    EXPECT_TRUE(p.changes.empty());
    EXPECT_EQ(p.param(1)->value(), 36.9);
}

TEST(IPlugAPP, NormalizedEditMapsLinearlyOntoTheRange) {
    RecordingPlugin p;
    // Halfway through 0 to 50 is 25, which also lies on the step grid, so snapping does not shift
    // it.
    p.setParameterNormalizedFromUser(1, 0.5);
    EXPECT_EQ(p.param(1)->value(), 25.0);
    EXPECT_DOUBLE_EQ(p.param(2)->toNormalized(-75.0), 0.0);
    EXPECT_DOUBLE_EQ(p.param(2)->toNormalized(0.0), 1.0);
}

TEST(IPlugAPP, SwitchShowsOffAndOnAndDescribesItself) {
    RecordingPlugin p;
    const IParam& power = *p.param(0);
    EXPECT_EQ(power.kind(), IParam::Kind::Switch);
    EXPECT_EQ(power.displayText(0.0), "off");
    EXPECT_EQ(power.displayText(1.0), "on");
    EXPECT_FALSE(power.canAutomate());
    EXPECT_TRUE(p.param(1)->canAutomate());
    EXPECT_EQ(p.paramIndex("Level"), 2);
    // Names are matched with their case, and -1 means that no parameter has the name.
    EXPECT_EQ(p.paramIndex("level"), -1);
}

TEST(IPlugAPP, ControlMessagesReachOnlyAnAttachedEditor) {
    RecordingPlugin p;
    const unsigned char bytes[16] = {42};
    p.sendControlMessage(5, 0, 16, bytes); // nothing attached: no effect, no crash
    RecordingEditor editor;
    p.attachEditor(&editor);
    p.sendControlMessage(5, 0, 16, bytes);
    EXPECT_EQ(editor.lastTag, 5);
    EXPECT_EQ(editor.lastSize, 16);
    EXPECT_EQ(editor.lastFirstByte, 42);
    p.detachEditor();
    p.sendControlMessage(9, 0, 16, bytes);
    // The tag is still 5 and not 9, so the message sent after detaching did not arrive.
    EXPECT_EQ(editor.lastTag, 5);
}

TEST(IPlugAPP, StandaloneHostTimeDefaults) {
    RecordingPlugin p;
    EXPECT_EQ(p.timeInfo().tempo, 120.0);
    // Only the sign is tested: any negative position passes.
    EXPECT_LT(p.timeInfo().samplePosition, 0.0);
    EXPECT_FALSE(p.timeInfo().transportRunning);
}

} // namespace
