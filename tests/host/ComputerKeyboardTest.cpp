/*
 * Plays a computer keyboard as a two-row piano and checks the MIDI messages that presses and
 * releases return. The object under test remembers the held keys and a base note, which the '-'
 * and '=' keys move by octaves, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "ComputerKeyboard.h"

namespace {

int noteOf(const std::optional<MidiMessage>& m) {
    // -1 is no MIDI note, so a missing message cannot match an expected one.
    return m ? m->data1 : -1;
}

TEST(ComputerKeyboard, TwoRowsPlayAPianoFromC36) {
    ComputerKeyboard keys;
    struct Case {
        char key;
        int note;
    };
    // The rows overlap: ',' ends the lower one on 48, the note on which 'Q' starts the upper one.
    for (const Case c : {Case{'Z', 36}, Case{'S', 37}, Case{'M', 47}, Case{',', 48}, Case{'Q', 48},
                         Case{'2', 49}, Case{'I', 60}}) {
        SCOPED_TRACE(c.key);
        const auto on = keys.press(c.key, false);
        ASSERT_TRUE(on);
        EXPECT_EQ(on->status, 0x90);
        EXPECT_EQ(on->data1, c.note);
        EXPECT_EQ(on->data2, ComputerKeyboard::kVelocity);
        const auto off = keys.release(c.key);
        ASSERT_TRUE(off);
        EXPECT_EQ(off->status, 0x80);
        EXPECT_EQ(off->data1, c.note);
    }
    EXPECT_EQ(keys.press('Z', true)->data2, ComputerKeyboard::kAccentVelocity); // Shift: accent
    EXPECT_FALSE(keys.press('A', false));                                       // not a piano key
    EXPECT_FALSE(ComputerKeyboard::handles('A'));
    EXPECT_TRUE(ComputerKeyboard::handles('-'));
}

TEST(ComputerKeyboard, RepeatsSendNothingAndAReleaseEndsTheNoteItStarted) {
    ComputerKeyboard keys;
    EXPECT_EQ(noteOf(keys.press('X', false)), 38);
    EXPECT_FALSE(keys.press('X', false)); // the system's key repeat
    keys.press('=', false);               // an octave up while X is held
    EXPECT_EQ(keys.base(), 48);
    // The release must name the note that was started, 38, and not the 50 that X now stands for;
    // otherwise 38 would keep sounding.
    EXPECT_EQ(noteOf(keys.release('X')), 38);
    EXPECT_FALSE(keys.release('X'));
    EXPECT_EQ(noteOf(keys.press('X', false)), 50);
}

TEST(ComputerKeyboard, OctaveKeysStopAtTheEndsOfTheMidiRange) {
    ComputerKeyboard keys;
    for (int i = 0; i < 10; ++i)
        keys.press('-', false);
    // Three presses reach the bottom, 36 to 24 to 12 to 0; the other seven change nothing.
    EXPECT_EQ(keys.base(), 0);
    for (int i = 0; i < 20; ++i)
        keys.press('=', false);
    EXPECT_EQ(keys.base(), 96);
    // 'I' lies 24 above the base, so 96 gives 120. One more octave would give 132, past the MIDI
    // limit of 127.
    EXPECT_EQ(noteOf(keys.press('I', false)), 120); // the top key is still a MIDI note
}

} // namespace
