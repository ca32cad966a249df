// The path of the instrument's records to an editor in another instance (the
// LV2 user interface): the editing thread delivers them into the record
// queue while the audio thread plays and takes them out, as the LV2
// plug-in's worker and run do. Built and run under ThreadSanitizer by the
// tsan preset.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CorvaneProcessor.h"
#include "EditorCommands.h"
#include "EditorRecordQueue.h"
#include "EditorTags.h"
#include "ParameterIds.h"
#include "SenderRecord.h"

namespace {

TEST(EditorBridgeConcurrency, RecordsCrossFromTheEditingThreadToTheAudioThreadWhole) {
    CorvaneProcessor processor;
    EditorRecordQueue records;
    processor.plugin().attachEditor(&records);
    processor.activate(48000.0);
    constexpr int kCalls = 2000;
    constexpr int kFrames = 128;
    constexpr int kGateRow = 17;
    std::atomic<bool> audioDone{false};
    std::vector<EditorRecordQueue::Record> taken;
    taken.reserve(4096);

    std::thread audio([&] {
        std::vector<float> left(kFrames), right(kFrames);
        for (int call = 0; call < kCalls; ++call) {
            // Grid edits of an editor elsewhere: deferred to the editing thread.
            const int cell = kGateRow * 16 + call % 16;
            const TimedHostEvent edit =
                TimedHostEvent::parameter(0, param::kGridCell0 + cell, (call / 16) % 2);
            processor.process(&edit, call % 7 == 0 ? 1 : 0, nullptr, left.data(), right.data(),
                              kFrames);
            EditorRecordQueue::Record r;
            while (records.take(r))
                if (taken.size() < taken.capacity()) taken.push_back(r);
        }
        audioDone = true;
    });
    int commands = 0;
    while (!audioDone) {
        processor.serviceMainThread();
        if (++commands % 50 == 0) {
            const auto bytes = editor_command::encode({0, 0});
            processor.plugin().editorMessageCallback(editor_command::kRandomizePattern,
                                                     static_cast<int>(bytes.size()), bytes.data());
        }
        std::this_thread::yield();
    }
    audio.join();
    processor.plugin().detachEditor();

    ASSERT_FALSE(taken.empty());
    bool sawGrid = false;
    for (const auto& r : taken) {
        // Every record arrives whole: its size is the one of its kind, and
        // its first word repeats its tag.
        if (r.tag == tag::kGridRecord) {
            sawGrid = true;
            EXPECT_EQ(r.size, static_cast<int>(sender::kGridRecordSize));
        } else {
            EXPECT_EQ(r.size, static_cast<int>(sender::kValueRecordSize)) << "tag " << r.tag;
        }
        EXPECT_EQ(readInt32LE(r.bytes.data()), r.tag);
    }
    EXPECT_TRUE(sawGrid);
}

} // namespace
