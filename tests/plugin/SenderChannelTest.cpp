/*
 * Checks how records travel from the plug-in to its editor: a value or a grid is packed into a
 * fixed-size byte record, posted into a channel, and handed on as a control message when
 * idleCallback() drains the channels. A recording editor keeps what it receives, so the tests can
 * compare tags, sizes, bytes and order after the drain. The last test sets two producers against
 * one consumer to show that each record arrives whole.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Corvane.h"
#include "ParameterIds.h"

namespace {

struct Delivery {
    int tag;
    int kind;
    std::vector<uint8_t> bytes;
};

struct RecordingEditor : EditorDelegate {
    void deliverControlMessage(int tag, int kind, int byteCount, const void* bytes) override {
        // The step, grid and pattern channels' records only: the pattern
        // marks', meter's and MIDI learn's have tests of their own.
        if (tag >= ::tag::kPatternContent) return;
        const auto* b = static_cast<const uint8_t*>(bytes);
        // Copies the bytes, so a test can look at a record after this callback has returned.
        deliveries.push_back({tag, kind, std::vector<uint8_t>(b, b + byteCount)});
    }
    std::vector<Delivery> deliveries;
};

TEST(SenderRecord, LittleEndianLayout) {
    const ValueRecord r = makeValueRecord(289, 0x01020304);
    // The tag 289 is 0x121, so its low byte 0x21 comes first and 0x01 second; the value fills
    // bytes 12 to 15 in the same order.
    const uint8_t expected[16] = {0x21, 0x01, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r[static_cast<size_t>(i)], expected[i]) << i;
    EXPECT_EQ(readInt32LE(makeValueRecord(1, -2).data() + 12), -2);

    GridCells cells{};
    cells[0] = true;
    cells[287] = true;
    const GridRecord g = makeGridRecord(1, cells);
    EXPECT_EQ(readInt32LE(g.data()), 1);
    EXPECT_EQ(readInt32LE(g.data() + 4), 1);
    EXPECT_EQ(readInt32LE(g.data() + 8), 0);
    EXPECT_EQ(g[12], 1);
    EXPECT_EQ(g[13], 0);
    // Cell c sits at byte 12 + c, so the last cell, 287, is byte 299 of a 300-byte record.
    EXPECT_EQ(g[299], 1);
}

TEST(SenderChannel, HoldsOneRecordAndDropsTheNewerWhenFull) {
    SenderChannel<16> channel;
    EXPECT_EQ(channel.pending(), 0);
    EXPECT_TRUE(channel.post(makeValueRecord(289, 3)));
    // A full channel refuses the new record and keeps the old one: the take below yields 3, not 4.
    EXPECT_FALSE(channel.post(makeValueRecord(289, 4)));
    EXPECT_EQ(channel.pending(), 1);
    ValueRecord out{};
    ASSERT_TRUE(channel.take(out));
    EXPECT_EQ(readInt32LE(out.data() + 12), 3);
    EXPECT_FALSE(channel.take(out));
    // The ring wraps: posting works again after the drain.
    for (int v = 5; v < 9; ++v) {
        ASSERT_TRUE(channel.post(makeValueRecord(289, v)));
        ASSERT_TRUE(channel.take(out));
        EXPECT_EQ(readInt32LE(out.data() + 12), v);
    }
}

TEST(IdleCallback, DrainsStepThenGridThenPattern) {
    Corvane plugin;
    RecordingEditor editor;
    plugin.attachEditor(&editor);
    // Posted in the opposite order to show the drain order is fixed.
    plugin.patternSender.post(makeValueRecord(Corvane::kPatternTag, 12));
    plugin.gridSender.post(makeGridRecord(Corvane::kGridTag, plugin.sequencer().patternToGrid()));
    plugin.stepSender.post(makeValueRecord(Corvane::kStepTag, 7));
    plugin.idleCallback();
    ASSERT_EQ(editor.deliveries.size(), 3u);
    EXPECT_EQ(editor.deliveries[0].tag, 289);
    EXPECT_EQ(editor.deliveries[0].bytes.size(), 16u);
    EXPECT_EQ(editor.deliveries[1].tag, 1);
    EXPECT_EQ(editor.deliveries[1].bytes.size(), 300u);
    EXPECT_EQ(editor.deliveries[2].tag, 305);
    for (const Delivery& d : editor.deliveries)
        EXPECT_EQ(d.kind, 0);
    plugin.idleCallback();
    EXPECT_EQ(editor.deliveries.size(), 3u);
}

TEST(IdleCallback, RandomizeSendsTheNewGridButNoPatternNumber) {
    Corvane plugin;
    RecordingEditor editor;
    plugin.attachEditor(&editor);
    plugin.setParameterFromUser(param::kPatternRandomize, 1.0);
    plugin.idleCallback();
    ASSERT_EQ(editor.deliveries.size(), 1u);
    EXPECT_EQ(editor.deliveries[0].tag, 1);
    const GridCells expected = plugin.sequencer().patternToGrid();
    for (size_t c = 0; c < expected.size(); ++c)
        ASSERT_EQ(editor.deliveries[0].bytes[12 + c], expected[c] ? 1 : 0) << c;
}

TEST(IdleCallback, WithoutEditorRecordsAreDrainedSilently) {
    Corvane plugin;
    plugin.stepSender.post(makeValueRecord(Corvane::kStepTag, 1));
    plugin.idleCallback();
    // Records are not held back for an editor that attaches later.
    EXPECT_EQ(plugin.stepSender.pending(), 0);
}

// The grid channel has a producer on each thread. The audio side must never
// wait: when the other side holds the channel it gets false and posts later.
TEST(SenderChannel, TwoGridProducersNeverTearARecord) {
    SenderChannel<300> channel;
    std::atomic<int> taken{0};
    GridCells allOn{};
    allOn.fill(true);
    const GridRecord a = makeGridRecord(1, GridCells{});
    const GridRecord b = makeGridRecord(1, allOn);
    constexpr int kWanted = 2000;

    std::thread editorSide([&] {
        while (taken.load() < kWanted)
            channel.postWaiting(a);
    });
    std::thread audioSide([&] {
        while (taken.load() < kWanted) {
            bool posted = false;
            // The result is not looked at: after a refused post the loop simply tries again.
            channel.tryPost(b, posted);
        }
    });
    GridRecord out{};
    int torn = 0;
    // Only this loop raises taken, so it also decides when both producers stop; the joins below
    // rely on it reaching kWanted.
    while (taken.load() < kWanted) {
        if (!channel.take(out)) continue;
        taken.fetch_add(1);
        // Record a has 288 cells of 0 and b has 288 cells of 1, so a cell that differs from the
        // first one means that bytes of both were mixed. The 12 bytes before the cells are equal
        // in both and would show nothing.
        for (size_t c = 12; c < out.size(); ++c)
            torn += out[c] != out[12];
    }
    editorSide.join();
    audioSide.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
