#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "ChildProcess.h"
#include "XSession.h"

// Runs the real corvane executable against its own Xvfb, in a temporary data
// folder. Every process started here is stopped in TearDown.
class StandaloneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        startXvfb();
    }

    void TearDown() override {
        apps_.clear();
        x_.reset();
        if (xvfb_) xvfb_->terminate();
        if (!HasFailure())
            std::filesystem::remove_all(root_);
        else
            std::cerr << "logs kept in " << root_ << '\n';
    }

    void startXvfb() {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        xvfb_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{}, (root_ / "xvfb.log").string(), fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
        x_ = std::make_unique<XSession>(display_);
        ASSERT_TRUE(x_->connected());
    }

    std::filesystem::path dataHome() const { return root_ / "data"; }
    std::filesystem::path settingsFile() const { return dataHome() / "Corvane" / "settings.ini"; }

    void writeSettings(const std::string& text) {
        std::filesystem::create_directories(settingsFile().parent_path());
        std::ofstream(settingsFile()) << text;
    }
    std::string readSettings() const {
        std::ifstream in(settingsFile());
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::map<std::string, std::string> appEnvironment(const std::string& jackServer) const {
        return {{"DISPLAY", display_},
                {"WAYLAND_DISPLAY", ""},
                {"GDK_BACKEND", "x11"},
                {"NO_AT_BRIDGE", "1"},
                {"XDG_DATA_HOME", dataHome().string()},
                {"JACK_DEFAULT_SERVER", jackServer},
                {"JACK_NO_START_SERVER", "1"},
                // The toolkit's own allocations at exit are not ours to report.
                {"ASAN_OPTIONS", "detect_leaks=0"}};
    }

    // `extra` adds to (or replaces in) the program's environment, such as
    // CORVANE_STEP_TRACE for the tests that read the steps it played.
    ChildProcess& startApp(const std::string& jackServer, const std::string& logName,
                           const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> env = appEnvironment(jackServer);
        for (const auto& [name, value] : extra)
            env[name] = value;
        apps_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{CORVANE_EXECUTABLE},
                                                       env, (root_ / logName).string()));
        return *apps_.back();
    }

    // Runs xdotool on the test display and waits for it.
    int xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess tool(argv, {{"DISPLAY", display_}}, (root_ / "xdotool.log").string());
        return tool.wait(std::chrono::seconds(10)).value_or(-1);
    }

    // Editor rectangles on the screen: the editor (1130 x 840) fills the main
    // window's client area below the menu bar.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static Area editorArea(const XSession::Window& window, int x, int y, int width, int height) {
        return {window.x + x, window.y + window.height - 840 + y, width, height};
    }
    std::vector<uint32_t> capture(const Area& a) {
        return x_->capture(a.x, a.y, a.width, a.height);
    }

    // Polls until done() holds or the time is up; returns done() at the end.
    static bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Clicks "Midi Play" and waits until the window shows the switch: its
    // button lit and "Internal Sync"'s dark (the editor shows the mode only
    // once the instrument's parameter holds it, and the audio thread takes
    // it at its next block, a few milliseconds later). False when the window
    // did not show it within the generous time.
    bool switchToMidiPlay(const XSession::Window& window) {
        // The five mode buttons, 102 x 42 each, from x = 310 at y = 790.
        const Area midiPlay = editorArea(window, 718, 790, 102, 42);
        const Area internalSync = editorArea(window, 616, 790, 102, 42);
        const auto midiBefore = capture(midiPlay);
        const auto internalBefore = capture(internalSync);
        if (xdotool({"mousemove", "--sync", std::to_string(midiPlay.x + 51),
                     std::to_string(midiPlay.y + 21), "click", "1"}) != 0)
            return false;
        return waitUntil(
            [&] {
                return capture(midiPlay) != midiBefore && capture(internalSync) != internalBefore;
            },
            std::chrono::seconds(20));
    }

    // Clicks "Host Sync" (the second mode button) and waits until the window
    // shows it lit. False when the window did not show it within the
    // generous time.
    bool switchToHostSync(const XSession::Window& window) {
        const Area hostSync = editorArea(window, 412, 790, 102, 42);
        const auto before = capture(hostSync);
        if (xdotool({"mousemove", "--sync", std::to_string(hostSync.x + 51),
                     std::to_string(hostSync.y + 21), "click", "1"}) != 0)
            return false;
        return waitUntil([&] { return capture(hostSync) != before; }, std::chrono::seconds(20));
    }

    std::filesystem::path root_;
    std::string display_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<XSession> x_;
    std::vector<std::unique_ptr<ChildProcess>> apps_;
};
