#include <csignal>
#include <sstream>
#include <thread>

#include "StandaloneFixture.h"

using namespace std::chrono_literals;

// No audio server at all: the "Error" box appears, Return closes it, the
// window opens and the program runs on without audio.
TEST_F(StandaloneFixture, WithoutAudioServerShowsTheErrorBoxAndKeepsRunning) {
    writeSettings("[audio]\ndriver=1\nsr=48000\n");
    ChildProcess& app = startApp("corvane-no-server-" + std::to_string(::getpid()), "corvane.log");
    const auto box = x_->find("Error", 30s);
    ASSERT_TRUE(box) << "no Error box";
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"}), 0);
    const auto window = x_->find("Corvane", 20s);
    ASSERT_TRUE(window) << "no main window after the box";
    EXPECT_FALSE(x_->find("Error", 0ms));
    EXPECT_TRUE(app.running()); // and until closed: it then exits with status 0
    // Nothing resolved, so nothing was replaced.
    EXPECT_NE(readSettings().find("outdev=Built-in Output\n"), std::string::npos);
    x_->requestClose(*window);
    EXPECT_EQ(app.wait(20s), 0);
}

// SIGTERM does not wait for a message box to be dismissed: the box goes and
// the program ends as it does on SIGTERM without a box.
TEST_F(StandaloneFixture, SigtermDuringAMessageBoxEndsTheProgram) {
    writeSettings("[audio]\ndriver=1\nsr=48000\n");
    ChildProcess& app = startApp("corvane-no-server-" + std::to_string(::getpid()), "corvane.log");
    ASSERT_TRUE(x_->find("Error", 30s)) << "no Error box";
    ::kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait(20s), 0) << "SIGTERM waited for the box";
}

TEST_F(StandaloneFixture, FirstRunCreatesTheSettingsAndTheMenuOpensPreferences) {
    ChildProcess& app = startApp("corvane-no-server-" + std::to_string(::getpid()), "corvane.log");
    // No sound card on a test machine: dismiss the box if it comes.
    if (const auto box = x_->find("Error", 20s))
        xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"});
    const auto window = x_->find("Corvane", 20s);
    ASSERT_TRUE(window);
    EXPECT_NE(readSettings().find("[audio]\ndriver=0\n"), std::string::npos);
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window->id), "key", "ctrl+comma"}),
              0);
    const auto prefs = x_->find("Preferences", 20s);
    ASSERT_TRUE(prefs) << "Ctrl+, did not open Preferences";
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(prefs->id), "key", "Escape"}), 0);
    EXPECT_TRUE(x_->gone("Preferences", 20s)) << "Escape did not close Preferences";
    x_->requestClose(*window);
    EXPECT_EQ(app.wait(20s), 0);
}

TEST(StandaloneWithoutDisplay, SaysSoInOneLineAndExitsWithStatus1) {
    char pattern[] = "/tmp/corvane-nodisplay-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    ChildProcess app({CORVANE_EXECUTABLE},
                     {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_DATA_HOME", root.string()}},
                     (root / "out.log").string());
    EXPECT_EQ(app.wait(20s), 1);
    std::ifstream in(root / "out.log");
    const std::string out{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("corvane-render"), std::string::npos) << out;
    std::filesystem::remove_all(root);
}

// --help and --version print and leave; they need no display, and open no window.
TEST(StandaloneWithoutDisplay, HelpAndVersionPrintAndExit) {
    char pattern[] = "/tmp/corvane-help-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    struct Case {
        const char* argument;
        int status;
        const char* says;
    };
    for (const Case c : {Case{"--help", 0, "Usage: corvane [SONG.corvane]"},
                         Case{"--version", 0, "corvane 0."}, Case{"--bogus", 2, "see --help"}}) {
        SCOPED_TRACE(c.argument);
        const std::string log = (root / "out.log").string();
        {
            ChildProcess app(
                {CORVANE_EXECUTABLE, c.argument},
                {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_DATA_HOME", root.string()}}, log);
            EXPECT_EQ(app.wait(20s), c.status);
        }
        std::ifstream in(log);
        const std::string out{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(out.find("no display"), std::string::npos) << out;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "Corvane")); // no settings were made
    std::filesystem::remove_all(root);
}

TEST_F(StandaloneFixture, HelpReadManualOpensTheManualInAWindow) {
    ChildProcess& app = startApp("corvane-no-server-" + std::to_string(::getpid()), "corvane.log");
    if (const auto box = x_->find("Error", 20s))
        xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"});
    const auto window = x_->find("Corvane", 20s);
    ASSERT_TRUE(window);
    // Through the menu bar's mnemonics, as a keyboard user would: Alt+H, then
    // R once the menu shows.
    const int popups = x_->popupCount();
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window->id), "key", "alt+h"}), 0);
    ASSERT_TRUE(waitUntil([&] { return x_->popupCount() > popups; }, 20s))
        << "Alt+H did not open the Help menu";
    ASSERT_EQ(xdotool({"key", "r"}), 0);
    const auto manual = x_->find("Corvane manual", 20s);
    ASSERT_TRUE(manual) << "Help > Read Manual opened no manual window";
    x_->requestClose(*manual);
    EXPECT_TRUE(x_->gone("Corvane manual", 20s)) << "the manual window did not close";
    EXPECT_TRUE(app.running());
    x_->requestClose(*window);
    EXPECT_EQ(app.wait(20s), 0);
}
