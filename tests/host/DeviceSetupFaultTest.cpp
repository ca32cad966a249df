#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "BlockAdapter.h"
#include "DeviceSetup.h"
#include "Drivers.h"
#include "FakeDevices.h"
#include "MidiInputQueue.h"
#include "PreferencesModel.h"
#include "SettingsFile.h"

namespace fs = std::filesystem;

namespace {

// A session on one scripted JACK-like driver whose stream can end by itself,
// and a settings folder that can be made unwritable for anyone, root included.
class SessionFaults : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-faults-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        AudioDeviceInfo system;
        system.name = "system";
        system.inputChannels = system.outputChannels = 2;
        system.sampleRates = {48000};
        driver_.list = {system};
        driver_.defaultIn = driver_.defaultOut = "system";
        makeSession(root_ / "Corvane");
    }
    void TearDown() override {
        session_.reset();
        fs::remove_all(root_);
    }

    void makeSession(const fs::path& folder) {
        session_.reset();
        store_ = std::make_unique<SettingsStore>(folder);
        session_ = std::make_unique<DeviceSetup>(
            plugin_, adapter_,
            [this](int) {
                auto b = std::make_unique<FakeAudioBackend>(driver_);
                current_ = b.get();
                return b;
            },
            midi_, store_.get(),
            [this](const std::string& m, const std::string& c) {
                boxes_.push_back({c, m});
            });
    }
    void writeFile(const std::string& text) {
        fs::create_directories(store_->folder());
        std::ofstream(store_->filePath()) << text;
    }
    std::string readFile() const {
        std::ifstream in(store_->filePath());
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void startUp() {
        session_->loadSettings();
        session_->createAudioBackend();
        session_->startAudio();
    }

    struct Box {
        std::string caption, message;
    };
    fs::path root_;
    std::unique_ptr<SettingsStore> store_;
    RecordingPlugin plugin_;
    MidiInputQueue queue_;
    BlockAdapter adapter_{plugin_, queue_};
    FakeAudioBackend driver_;
    FakeAudioBackend* current_ = nullptr;
    FakeMidi midi_;
    std::vector<Box> boxes_;
    std::unique_ptr<DeviceSetup> session_;
};

} // namespace

TEST_F(SessionFaults, StreamEndingByItselfIsReportedOnceAndOkStartsItAgain) {
    writeFile("[audio]\ndriver=1\nindev=system\noutdev=system\nsr=48000\n");
    startUp();
    ASSERT_TRUE(session_->audioRunning());
    EXPECT_FALSE(session_->checkStream()) << "a running stream is not lost";

    current_->running = false; // the server quit
    EXPECT_TRUE(session_->checkStream());
    EXPECT_FALSE(session_->audioRunning());
    for (int poll = 0; poll < 10; ++poll)
        EXPECT_FALSE(session_->checkStream());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, DeviceSetup::kNoDeviceCaption);
    EXPECT_EQ(boxes_[0].message, DeviceSetup::kStreamLostMessage);

    // The server is back; OK in Preferences (nothing edited) starts audio.
    {
        PreferencesModel model(*session_);
        model.ok();
    }
    EXPECT_TRUE(session_->audioRunning());
    EXPECT_EQ(current_->starts.size(), 2u);
    // Lost again later: told again.
    current_->running = false;
    EXPECT_TRUE(session_->checkStream());
    EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(SessionFaults, ApplyAfterALostStreamStartsItWhenTheServerIsBack) {
    startUp();
    current_->running = false;
    ASSERT_TRUE(session_->checkStream());
    PreferencesModel model(*session_);
    // Still gone: the device list is empty, the usual Error box.
    const auto devices = driver_.list;
    current_->list.clear();
    current_->defaultIn.reset();
    current_->defaultOut.reset();
    model.apply();
    EXPECT_FALSE(session_->audioRunning());
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_NE(boxes_[1].message.find("lists no usable sound device"), std::string::npos)
        << boxes_[1].message;
    // Back.
    current_->list = devices;
    current_->defaultIn = current_->defaultOut = "system";
    model.apply();
    EXPECT_TRUE(session_->audioRunning());
    model.cancel();
    EXPECT_TRUE(session_->audioRunning());
}

TEST_F(SessionFaults, FailedWritesAreShownOnceUnlessTheUserAskedForThem) {
    // The folder's place is taken by a file: nothing can be written there, root
    // included. (The old file surviving a failed write is the end-to-end
    // tests' part, on a full or read-only file system.)
    const fs::path blocker = root_ / "blocker";
    std::ofstream(blocker) << "x";
    makeSession(blocker / "Corvane");
    startUp();
    // Start-up writes twice (every start, then the device fallback): one box.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, DeviceSetup::kSettingsCaption);
    EXPECT_NE(boxes_[0].message.find(store_->filePath().string()), std::string::npos)
        << boxes_[0].message;
    EXPECT_TRUE(session_->audioRunning()) << "the program goes on";

    session_->saveSettings(); // another automatic write
    EXPECT_EQ(boxes_.size(), 1u);
    {
        PreferencesModel model(*session_);
        model.ok(); // the user asked for this write
    }
    EXPECT_EQ(boxes_.size(), 2u);

    // Writable again, then not: the new failure is shown.
    fs::remove(blocker);
    fs::create_directories(blocker / "Corvane");
    session_->saveSettings();
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_NE(readFile().find("outdev=system\n"), std::string::npos);
    fs::remove_all(blocker);
    std::ofstream(blocker) << "x";
    session_->saveSettings();
    EXPECT_EQ(boxes_.size(), 3u);
}
