// Host rules kept by the plug-ins' shared processor and the CLAP event
// conversion: nothing a host sends is lost, the newest Drive wins, the sync
// switches stay a radio group in what the host is told, a reset ends notes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClapEvents.h"
#include "CorvaneProcessor.h"
#include "HostCallFeeder.h"
#include "ParameterIds.h"

namespace {

struct Rig {
    CorvaneProcessor processor;
    HostCallFeeder feeder{processor};
    std::vector<float> left = std::vector<float>(4096), right = std::vector<float>(4096);
    explicit Rig(int mode = param::kInternalSync) {
        processor.setParameter(mode, 1.0);
        processor.activate(48000.0);
    }
    void call(int frames, const std::vector<TimedHostEvent>& events = {}) {
        feeder.begin(left.data(), right.data(), frames, nullptr);
        for (const TimedHostEvent& e : events)
            feeder.event(e);
        feeder.end();
    }
};

// A Drive ramp the main thread falls behind on ends on its last value,
// rebuilt once, and the host is told nothing else.
TEST(ProcessorRules, TheNewestDriveWinsHoweverLateTheMainThreadRuns) {
    Rig rig;
    for (int k = 0; k <= 1125; ++k)
        rig.call(64, {TimedHostEvent::parameter(5, param::kDrive, 50.0 * k / 1125.0)});
    EXPECT_TRUE(rig.processor.mainThreadWorkWaiting());
    rig.processor.serviceMainThread();
    EXPECT_EQ(rig.processor.plugin().param(param::kDrive)->value(), 50.0);
    EXPECT_FALSE(rig.processor.mainThreadWorkWaiting());
    EXPECT_EQ(rig.processor.lostEvents(), 0u);
}

TEST(ProcessorRules, AResetToDefaultGivesTheTablesDefault) {
    Rig rig;
    rig.processor.setParameter(param::kDrive, 36.9);
    EXPECT_EQ(rig.processor.plugin().param(param::kDrive)->value(), 36.9);
    rig.processor.setParameter(param::kDrive, static_cast<double>(36.9f)); // an LV2 port's float
    EXPECT_EQ(rig.processor.plugin().param(param::kDrive)->value(), 36.9);
    rig.processor.setParameter(param::kDrive, 36.4);
    EXPECT_EQ(rig.processor.plugin().param(param::kDrive)->value(), 36.0);
}

// A flood larger than any buffer on the way arrives whole: the feeder splits
// the call where its buffer fills.
TEST(ProcessorRules, EventsBeyondOneBuffersCapacityAreNotDropped) {
    Rig rig(param::kMidiPlay);
    std::vector<TimedHostEvent> flood;
    for (int i = 0; i < 10000; ++i) {
        const auto key = static_cast<uint8_t>(30 + i % 60);
        flood.push_back(TimedHostEvent::midiMessage(i / 4, 0x90, key, 100));
        flood.push_back(TimedHostEvent::midiMessage(i / 4, 0x80, key, 0));
    }
    flood.push_back(TimedHostEvent::midiMessage(2600, 0x90, 77, 100));
    rig.call(4000, flood);
    rig.call(256);
    EXPECT_EQ(rig.processor.lostEvents(), 0u);
    EXPECT_EQ(rig.processor.plugin().voice().baseNote(), 77);
}

// Events the block stream has no room for (one host call beyond its queue,
// bypassing the feeder) are counted and reported once by the main thread.
TEST(ProcessorRules, EventsTheBlockStreamRefusesAreReportedOnce) {
    Rig rig(param::kMidiPlay);
    const int extra = 100;
    std::vector<TimedHostEvent> flood;
    for (std::size_t i = 0; i < HostBlockStream::kEventCapacity + extra; ++i)
        flood.push_back(TimedHostEvent::midiMessage(0, 0xB0, 1, 0));
    std::vector<std::string> reports;
    rig.processor.setLossReporter([&](const std::string& text) { reports.push_back(text); });
    rig.processor.process(flood.data(), static_cast<int>(flood.size()), nullptr, rig.left.data(),
                          rig.right.data(), 64);
    EXPECT_EQ(rig.processor.lostEvents(), static_cast<uint64_t>(extra));
    rig.processor.serviceMainThread();
    rig.processor.serviceMainThread();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("100 host events or MIDI messages were lost"), std::string::npos)
        << reports[0];
}

TEST(ProcessorRules, SwitchesTheInstrumentTurnsOffAreToldToTheHost) {
    Rig rig;
    std::vector<std::pair<int, double>> told;
    const auto tell = [&told](int index, CorvaneProcessor::HostTell kind, double value) {
        EXPECT_EQ(kind, CorvaneProcessor::HostTell::Value);
        told.emplace_back(index, value);
    };
    rig.processor.tellHostOfOwnChanges(tell);
    EXPECT_TRUE(told.empty());
    // (the change reaches the instrument with its block, one block later)
    rig.call(256, {TimedHostEvent::parameter(0, param::kHostSync, 1.0)});
    rig.processor.tellHostOfOwnChanges(tell);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(param::kInternalSync, 0.0));
    told.clear();
    rig.processor.tellHostOfOwnChanges(tell);
    EXPECT_TRUE(told.empty());
}

TEST(ProcessorRules, AHostResetEndsTheNoteAndDropsWaitingNotes) {
    Rig rig(param::kMidiPlay);
    rig.call(128, {TimedHostEvent::midiMessage(0, 0x90, 45, 100)});
    rig.call(128, {TimedHostEvent::midiMessage(100, 0x90, 50, 100)}); // waits for its block
    rig.processor.resetFromHost();
    rig.call(256);
    EXPECT_TRUE(rig.processor.plugin().voice().heldNotes().empty());
    EXPECT_FALSE(rig.processor.plugin().voice().ampEnvelope().gateOn());
}

TEST(ClapEvents, NoteOffForEveryKeyAndChokeSilence) {
    clap_event_note_t note{};
    note.header.size = sizeof note;
    note.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    note.header.time = 7;
    note.channel = 2;
    note.key = -1;
    TimedHostEvent out;
    note.header.type = CLAP_EVENT_NOTE_OFF;
    ASSERT_TRUE(convertClapEvent(note.header, out));
    EXPECT_EQ(out.midi.status, 0xB2);
    EXPECT_EQ(out.midi.data1, MidiMessage::kAllNotesOff);
    EXPECT_EQ(out.frame, 7);
    note.header.type = CLAP_EVENT_NOTE_CHOKE;
    note.key = 40;
    ASSERT_TRUE(convertClapEvent(note.header, out));
    EXPECT_EQ(out.midi.data1, MidiMessage::kAllSoundOff);
    note.header.type = CLAP_EVENT_NOTE_ON; // "every key" is no key to start
    note.key = -1;
    EXPECT_FALSE(convertClapEvent(note.header, out));
}

} // namespace
