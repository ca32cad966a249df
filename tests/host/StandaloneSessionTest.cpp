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
    // The editor's picture once it has settled: on a loaded machine the
    // readout may fade, or a restored state be painted, later than usual,
    // so captures repeat until two in a row agree (or `expected`, when
    // given, is shown) or the time is up; the last capture is returned.
    std::vector<uint32_t> settledPicture(const XSession::Window& w,
                                         const std::vector<uint32_t>* expected = nullptr) {
        auto picture = editorPicture(w);
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (expected != nullptr && picture == *expected) break;
            std::this_thread::sleep_for(500ms);
            auto next = x_->capture(w.x, w.y + w.height - 840, 1130, 840);
            const bool stable = next == picture;
            picture = std::move(next);
            if (expected == nullptr && stable) break;
        }
        return picture;
    }
};

// Unsaved changes: closing the window asks (Cancel keeps it open); SIGTERM
// does not ask, and the session brings the changes back still marked
// unsaved; "Don't Save" at the next close goes back to the untitled start.
TEST_F(StandaloneSession, PatternsAndKnobsComeBackAfterSigtermAndCloseAsksAboutThem) {
    ChildProcess* app = nullptr;
    auto window = start(app, "first.log");
    if (HasFatalFailure() || window.id == 0) return;
    click(window, 400, 240);     // "Pattern randomize" on pattern C 2
    click(window, 596, 198);     // pattern key D
    click(window, 400, 240);     // randomise D 2 as well
    dragUp(window, 460, 80, 40); // "Cut off" up
    const auto before = settledPicture(window);
    x_->requestClose(window);
    auto question = x_->find("Corvane", 10s); // the main window is "Untitled* - Corvane" now
    ASSERT_TRUE(question) << "closing with unsaved changes did not ask";
    xdotool({"windowfocus", "--sync", std::to_string(question->id), "key", "Escape"});
    EXPECT_FALSE(app->wait(1s)) << "Cancel did not keep the program open";
    ::kill(app->pid(), SIGTERM);
    ASSERT_EQ(app->wait(20s), 0);
    const std::string saved = readFile(sessionFile());
    ASSERT_FALSE(saved.empty()) << "no session written on SIGTERM";
    EXPECT_EQ(saved.find("\"Cut off\": 500.0"), std::string::npos) << "the knob move was lost";
    EXPECT_NE(saved.find("\"current pattern\": 2"), std::string::npos);

    app = &startApp("corvane-no-server-" + std::to_string(::getpid()), "second.log");
    for (int i = 0; i < 3; ++i) {
        const auto box = x_->find("Error", i == 0 ? 15s : 2s);
        if (!box) break;
        xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"});
    }
    const auto again = x_->find("Untitled* - Corvane", 20s);
    ASSERT_TRUE(again) << "the restored changes are not shown as unsaved";
    window = *again;
    EXPECT_EQ(settledPicture(window, &before), before)
        << "the editor does not show the restored session";
    x_->requestClose(window);
    question = x_->find("Corvane", 10s);
    ASSERT_TRUE(question) << "closing with unsaved changes did not ask";
    xdotool({"windowfocus", "--sync", std::to_string(question->id), "key", "alt+d"});
    ASSERT_EQ(app->wait(20s), 0);
    EXPECT_NE(readFile(sessionFile()).find("\"Cut off\": 500.0"), std::string::npos)
        << "Don't Save kept the changes";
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

// Undo and redo from the keyboard through the real window: the editor shows
// exactly what it showed before the edit, and after the redo what the edit made.
TEST_F(StandaloneSession, CtrlZTakesBackARandomisedPatternAndAWholeKnobDrag) {
    ChildProcess* app = nullptr;
    const auto window = start(app, "undo.log");
    if (HasFatalFailure() || window.id == 0) return;
    // Pictures with the pointer resting on bare background, once the value
    // readout of anything it passed has gone. (No --sync: it waits forever
    // when the pointer is there already.)
    const auto still = [&] {
        EXPECT_EQ(xdotool({"mousemove", std::to_string(window.x + 1080),
                           std::to_string(window.y + window.height - 840 + 15)}),
                  0);
        std::this_thread::sleep_for(700ms);
        return settledPicture(window);
    };
    const auto keys = [&](const std::string& combination) {
        EXPECT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window.id), "key", combination}),
                  0);
    };

    // At start the grid shows the default pattern's key row dark, which a
    // grid sent from the instrument lights; selecting C 2 sends one, so that
    // the first picture is the pattern as the instrument sends it.
    click(window, 504, 198); // pattern key C
    const auto initial = still();
    click(window, 400, 240); // "Pattern randomize" on pattern C 2
    const auto randomised = still();
    ASSERT_NE(randomised, initial) << "the click did not randomise the pattern";
    keys("ctrl+z");
    EXPECT_EQ(still(), initial) << "Ctrl+Z did not take the randomised pattern back";
    keys("ctrl+shift+z");
    EXPECT_EQ(still(), randomised) << "Ctrl+Shift+Z did not randomise it again";

    dragUp(window, 460, 80, 40); // "Cut off" up, in many small moves
    const auto dragged = still();
    ASSERT_NE(dragged, randomised) << "the drag did not move the knob";
    keys("ctrl+z");
    EXPECT_EQ(still(), randomised) << "one Ctrl+Z did not take back the whole drag";
    keys("ctrl+y");
    EXPECT_EQ(still(), dragged);

    ::kill(app->pid(), SIGTERM); // closing would ask about the changes
    EXPECT_EQ(app->wait(20s), 0);
}
