#include <csignal>
#include <optional>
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

    // Starts the program with no audio server and waits for its window (by
    // its title), closing the device boxes a machine without sound card
    // shows first.
    XSession::Window start(ChildProcess*& app, const std::string& log,
                           const std::string& title = "Corvane") {
        app = &startApp("corvane-no-server-" + std::to_string(::getpid()), log);
        std::optional<XSession::Window> window;
        waitUntil(
            [&] {
                if (const auto box = x_->find("Error", 0ms))
                    xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"});
                window = x_->find(title, 0ms);
                return window.has_value() || !app->running();
            },
            60s);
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
    std::vector<uint32_t> picture(const XSession::Window& w) {
        return capture(editorArea(w, 0, 0, 1130, 840));
    }
    // The editor's picture once it has settled, with the pointer where it
    // is: captures every 100 ms until the picture has stayed the same for
    // 2 s (longer than a value readout lingers after the pointer left a
    // knob), or until `expected`, when given, shows; at most 30 s. Returns
    // the last capture.
    std::vector<uint32_t> settledPicture(const XSession::Window& w,
                                         const std::vector<uint32_t>* expected = nullptr) {
        auto last = picture(w);
        auto since = std::chrono::steady_clock::now();
        const auto deadline = since + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (expected != nullptr && last == *expected) break;
            if (expected == nullptr && std::chrono::steady_clock::now() - since >= 2s) break;
            std::this_thread::sleep_for(100ms);
            auto next = picture(w);
            if (next != last) since = std::chrono::steady_clock::now();
            last = std::move(next);
        }
        return last;
    }
    // The same with the pointer off the window, so that no knob shows its readout.
    std::vector<uint32_t> settledPictureAway(const XSession::Window& w,
                                             const std::vector<uint32_t>* expected = nullptr) {
        xdotool({"mousemove", "--sync", "1279", "1023"});
        return settledPicture(w, expected);
    }
    // A knob's rectangle (100 x 100 from its top left corner) in a picture.
    static std::vector<uint32_t> knobIn(const std::vector<uint32_t>& picture, int x, int y) {
        std::vector<uint32_t> out;
        for (int row = y; row < y + 100; ++row)
            out.insert(out.end(), picture.begin() + row * 1130 + x,
                       picture.begin() + row * 1130 + x + 100);
        return out;
    }
    static void pasteKnob(std::vector<uint32_t>& picture, int x, int y,
                          const std::vector<uint32_t>& knob) {
        for (int row = 0; row < 100; ++row)
            std::copy(knob.begin() + row * 100, knob.begin() + row * 100 + 100,
                      picture.begin() + (y + row) * 1130 + x);
    }
    // Drags the knob at editor (x, y) up and waits until the window shows it
    // moved; returns the knob as shown (empty when it did not move).
    std::vector<uint32_t> dragKnobUpUntilShown(const XSession::Window& w, int x, int y) {
        const Area knob = editorArea(w, x, y, 100, 100);
        const auto still = capture(knob);
        dragUp(w, x + 50, y + 50, 40);
        std::vector<uint32_t> shown;
        waitUntil(
            [&] {
                shown = capture(knob);
                return shown != still;
            },
            20s);
        return shown != still ? shown : std::vector<uint32_t>{};
    }
};

// Everything the editor shows when the window closes is in the session: the
// patterns, a knob drag from a while ago, and a knob drag whose picture has
// only just appeared. Closing asks about the unsaved changes (Cancel keeps
// the program); SIGTERM does not ask and saves what is shown; the next start
// shows exactly that, still marked unsaved, and "Don't Save" at its close
// goes back to the untitled start.
TEST_F(StandaloneSession, PatternsAndKnobsComeBackAfterSigtermAndCloseAsksAboutThem) {
    ChildProcess* app = nullptr;
    auto window = start(app, "first.log");
    if (HasFatalFailure() || window.id == 0) return;
    click(window, 400, 240); // "Pattern randomize" on pattern C 2
    click(window, 596, 198); // pattern key D
    click(window, 400, 240); // randomise D 2 as well
    auto expected = settledPictureAway(window);
    ASSERT_FALSE(dragKnobUpUntilShown(window, 410, 30).empty()) << "\"Cut off\" did not move";
    // The knob once the whole drag is shown: on a loaded machine the window
    // may show the first of the drag's moves before the rest. With the
    // pointer away the readout goes and the rest stays as it was.
    const auto afterCutoff = settledPictureAway(window);
    const auto cutoff = knobIn(afterCutoff, 410, 30);
    pasteKnob(expected, 410, 30, cutoff);
    ASSERT_EQ(afterCutoff, expected);
    ASSERT_FALSE(dragKnobUpUntilShown(window, 510, 30).empty()) << "\"Resonance\" did not move";
    x_->requestClose(window);
    auto question = x_->find("Corvane", 10s); // the main window is "Untitled* - Corvane" now
    ASSERT_TRUE(question) << "closing with unsaved changes did not ask";
    // The knob as the window shows it at the close: the program took the
    // whole drag before the close request, which came after it.
    const auto resonance = knobIn(settledPicture(window), 510, 30);
    xdotool({"windowfocus", "--sync", std::to_string(question->id), "key", "Escape"});
    EXPECT_FALSE(app->wait(1s)) << "Cancel did not keep the program open";
    ::kill(app->pid(), SIGTERM);
    ASSERT_EQ(app->wait(20s), 0);
    const std::string saved = readFile(sessionFile());
    ASSERT_FALSE(saved.empty()) << "no session written on SIGTERM";
    EXPECT_EQ(saved.find("\"Cut off\": 500.0"), std::string::npos) << "the knob move was lost";
    EXPECT_NE(saved.find("\"current pattern\": 2"), std::string::npos);

    // The knob dragged last as it was shown at the close, the rest as before it.
    pasteKnob(expected, 510, 30, resonance);
    window = start(app, "second.log", "Untitled* - Corvane");
    if (HasFatalFailure() || window.id == 0) return;
    const auto restored = settledPictureAway(window, &expected);
    EXPECT_EQ(knobIn(restored, 510, 30), resonance)
        << "the knob drag shown just before closing was not restored";
    EXPECT_EQ(restored, expected) << "the editor does not show the restored session";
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
    waitUntil(
        [&] {
            if (const auto box = x_->find("Error", 0ms))
                xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"});
            told = x_->find("Session not restored", 0ms);
            return told.has_value() || !app.running();
        },
        60s);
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
    const auto still = [&](const std::vector<uint32_t>* expected = nullptr) {
        EXPECT_EQ(xdotool({"mousemove", std::to_string(window.x + 1080),
                           std::to_string(window.y + window.height - 840 + 15)}),
                  0);
        return settledPicture(window, expected);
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
    EXPECT_EQ(still(&initial), initial) << "Ctrl+Z did not take the randomised pattern back";
    keys("ctrl+shift+z");
    EXPECT_EQ(still(&randomised), randomised) << "Ctrl+Shift+Z did not randomise it again";

    // "Cut off" up, in many small moves.
    ASSERT_FALSE(dragKnobUpUntilShown(window, 410, 30).empty()) << "the drag did not move the knob";
    const auto dragged = still();
    ASSERT_NE(dragged, randomised) << "the drag did not move the knob";
    keys("ctrl+z");
    EXPECT_EQ(still(&randomised), randomised) << "one Ctrl+Z did not take back the whole drag";
    keys("ctrl+y");
    EXPECT_EQ(still(&dragged), dragged);

    ::kill(app->pid(), SIGTERM); // closing would ask about the changes
    EXPECT_EQ(app->wait(20s), 0);
}
