#include <csignal>
#include <thread>

#include "StandaloneFixture.h"

using namespace std::chrono_literals;

// The session: what a musician made comes back after quitting by the close
// box and by SIGTERM, and a damaged session file is kept aside.
class StandaloneSession : public StandaloneFixture {
protected:
    std::filesystem::path sessionFile() const { return dataHome() / "Corvane" / "session.corvane"; }
    std::string readFile(const std::filesystem::path& path) const {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Starts the program with no audio server and waits for its window,
    // closing the device boxes a machine without sound card shows first.
    XSession::Window start(ChildProcess*& app, const std::string& log) {
        app = &startApp("corvane-no-server-" + std::to_string(::getpid()), log);
        for (int i = 0; i < 3; ++i) {
            const auto box = x_->find("Error", i == 0 ? 15s : 2s);
            if (!box) break;
            xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"});
        }
        const auto window = x_->find("Corvane", 20s);
        EXPECT_TRUE(window) << "no main window";
        return window.value_or(XSession::Window{});
    }

    // Editor coordinates to the screen: the editor fills the client area,
    // below the menu bar.
    void click(const XSession::Window& w, int x, int y) {
        ASSERT_EQ(xdotool({"mousemove", "--sync", std::to_string(w.x + x),
                           std::to_string(w.y + w.height - 840 + y), "click", "1"}),
                  0);
    }
    void dragUp(const XSession::Window& w, int x, int y, int pixels) {
        const int top = w.y + w.height - 840;
        ASSERT_EQ(xdotool({"mousemove", "--sync", std::to_string(w.x + x), std::to_string(top + y),
                           "mousedown", "1"}),
                  0);
        for (int step = 1; step <= pixels; step += 5)
            xdotool(
                {"mousemove", "--sync", std::to_string(w.x + x), std::to_string(top + y - step)});
        ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
    }
    std::vector<uint32_t> editorPicture(const XSession::Window& w) {
        // The pointer off the window, so no knob shows its value readout.
        xdotool({"mousemove", "--sync", "1279", "1023"});
        std::this_thread::sleep_for(1200ms); // the readout gone, an idle round, a repaint
        return x_->capture(w.x, w.y + w.height - 840, 1130, 840);
    }
};

TEST_F(StandaloneSession, PatternsAndKnobsComeBackAfterCloseAndAfterSigterm) {
    ChildProcess* app = nullptr;
    auto window = start(app, "first.log");
    if (HasFatalFailure() || window.id == 0) return;
    click(window, 400, 240);     // "Pattern randomize" on pattern C 2
    click(window, 596, 198);     // pattern key D
    click(window, 400, 240);     // randomise D 2 as well
    dragUp(window, 460, 80, 40); // "Cut off" up
    const auto before = editorPicture(window);
    x_->requestClose(window);
    ASSERT_EQ(app->wait(20s), 0);
    const std::string saved = readFile(sessionFile());
    ASSERT_FALSE(saved.empty()) << "no session written on close";
    EXPECT_EQ(saved.find("\"Cut off\": 500.0"), std::string::npos) << "the knob move was lost";
    EXPECT_NE(saved.find("\"current pattern\": 2"), std::string::npos);

    window = start(app, "second.log");
    if (HasFatalFailure() || window.id == 0) return;
    EXPECT_EQ(editorPicture(window), before) << "the editor does not show the restored session";
    ::kill(app->pid(), SIGTERM);
    ASSERT_EQ(app->wait(20s), 0);
    EXPECT_EQ(readFile(sessionFile()), saved);
}

TEST_F(StandaloneSession, DamagedSessionIsKeptAsideAndTheProgramStartsFromDefaults) {
    const std::string damaged = "{ \"format\": \"Corvane state\", \"version\": 1, \"patt";
    std::filesystem::create_directories(sessionFile().parent_path());
    std::ofstream(sessionFile()) << damaged;
    ChildProcess& app = startApp("corvane-no-server-" + std::to_string(::getpid()), "app.log");
    std::optional<XSession::Window> told;
    for (int i = 0; i < 4 && !told; ++i) {
        if ((told = x_->find("Session not restored", 3s))) break;
        if (const auto box = x_->find("Error", 2s))
            xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"});
    }
    ASSERT_TRUE(told) << "the damaged session was not reported";
    xdotool({"windowfocus", "--sync", std::to_string(told->id), "key", "Return"});
    const auto window = x_->find("Corvane", 20s);
    ASSERT_TRUE(window);
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sessionFile().parent_path()))
        if (entry.path().filename().string().rfind("session-damaged-", 0) == 0) {
            ++kept;
            EXPECT_EQ(readFile(entry.path()), damaged);
        }
    EXPECT_EQ(kept, 1);
    x_->requestClose(*window);
    EXPECT_EQ(app.wait(20s), 0);
    EXPECT_NE(readFile(sessionFile()), damaged);
}
