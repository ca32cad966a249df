#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "DocumentDialogs.h"
#include "EditorFactory.h"
#include "FakeDevices.h"
#include "MenuIds.h"
#include "ParameterIds.h"
#include "StandaloneCore.h"

namespace fs = std::filesystem;

namespace {

struct NoDialogs : DocumentDialogs {
    std::optional<fs::path> askOpenPath(const FileKind&) override { return std::nullopt; }
    std::optional<fs::path> askSavePath(const std::string&, const std::string&,
                                        const FileKind&) override {
        return std::nullopt;
    }
    Answer askSaveChanges(const std::string&) override { return Answer::Cancel; }
    void showMessage(const std::string&, const std::string&) override {}
};

std::string read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// The program from start to shutdown without a window: the settings file is
// written at start, the last session comes back, the File and Edit commands
// reach the document and the history, and shutdown writes the session and
// stops audio before anything else goes.
TEST(StandaloneCore, StartRestoresTheSessionEditsUndoAndShutdownSavesAndStops) {
    char pattern[] = "/tmp/corvane-core-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = fs::path(pattern) / "Corvane";
    fs::create_directories(folder);
    {
        Corvane last;
        last.parameterReset();
        last.setParameterFromUser(param::kCutOff, 1500);
        std::ofstream(folder / "session.corvane") << last.saveState();
    }

    std::vector<std::string> deviceLog;
    std::vector<std::string> boxes;
    const auto box = [&boxes](const std::string& m, const std::string& c) {
        boxes.push_back(c + ": " + m);
    };
    NoDialogs dialogs;
    int loads = 0;
    {
        StandaloneCore core(folder);
        core.start(
            [&deviceLog](int) {
                auto b = std::make_unique<FakeAudioBackend>();
                b->list = {{"card", true, 2, 2, {44100, 48000}}};
                b->defaultIn = b->defaultOut = "card";
                b->log = &deviceLog;
                return b;
            },
            [](MidiInputQueue&) { return std::make_unique<FakeMidi>(); }, {box, box}, dialogs,
            [&loads] { ++loads; });
        ASSERT_NE(core.devices(), nullptr);
        EXPECT_TRUE(core.devices()->audioRunning());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_NE(read(folder / "settings.ini").find("outdev=card"), std::string::npos);
        EXPECT_EQ(core.plugin().param(param::kCutOff)->value(), 1500.0) << "session not restored";

        core.gesture(true);
        core.plugin().setParameterFromUser(param::kTempo, 90);
        core.gesture(false);
        const auto edit = core.editMenuState();
        EXPECT_TRUE(edit.canUndo);
        EXPECT_FALSE(edit.canRedo);
        EXPECT_NE(edit.undo, "Undo") << "the item names the step";
        ASSERT_TRUE(core.editCommand(menu_ids::kUndo));
        EXPECT_EQ(core.plugin().param(param::kTempo)->value(), 120.0);
        EXPECT_TRUE(core.editMenuState().canRedo);

        // The restored session counts as unmodified; New returns to the
        // start-up defaults, taken before the session came back.
        core.documentCommand(menu_ids::kNew);
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(core.plugin().param(param::kCutOff)->value(), 500.0);
        EXPECT_EQ(core.editMenuState().undo, "Undo New");

        // Space: STOP, then back to the mode it stopped.
        core.toggleStop();
        EXPECT_EQ(core.plugin().sequencer().syncMode, SyncMode::Stop);
        EXPECT_EQ(core.plugin().param(param::kInternalSync)->value(), 0.0);
        core.toggleStop();
        EXPECT_EQ(core.plugin().sequencer().syncMode, SyncMode::InternalSync);
        EXPECT_EQ(core.plugin().param(param::kStop)->value(), 0.0);
        EXPECT_TRUE(core.computerKey('Z', true, false));
        EXPECT_FALSE(core.computerKey('A', true, false));

        core.plugin().setParameterFromUser(param::kVolume, -30);
        const std::string made = core.plugin().saveState();
        core.shutdown();
        EXPECT_EQ(read(folder / "session.corvane"), made);
        EXPECT_EQ(core.devices(), nullptr);
        EXPECT_EQ(deviceLog, (std::vector<std::string>{"start card", "stop"}));
        core.shutdown(); // a second time does nothing
        EXPECT_EQ(read(folder / "session.corvane"), made);
    }
    fs::remove_all(pattern);
}

// What the editor shows is what shutdown saves, with no idle call between the
// last edit and the close: a knob dragged (the pointer still down), a knob
// wheeled (its gesture still open, it ends on an idle tick), a grid cell and
// the randomise button clicked. Nothing waits in a queue for a later tick.
TEST(StandaloneCore, ShutdownRightAfterEditorEditsSavesWhatTheEditorShows) {
    char pattern[] = "/tmp/corvane-core-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = fs::path(pattern) / "Corvane";
    NoDialogs dialogs;
    const auto ignore = [](const std::string&, const std::string&) {};
    {
        StandaloneCore core(folder);
        installCorvaneEditor(core.plugin());
        core.start(
            [](int) {
                auto b = std::make_unique<FakeAudioBackend>();
                b->list = {{"card", true, 2, 2, {44100, 48000}}};
                b->defaultIn = b->defaultOut = "card";
                return b;
            },
            [](MidiInputQueue&) { return std::make_unique<FakeMidi>(); }, {ignore, ignore}, dialogs,
            [] {});
        auto editor = createEditor(core.plugin(), ResourceLocator({CORVANE_TEST_RESOURCE_DIR}));
        editor->setGestureListener([&core](bool begins) { core.gesture(begins); });
        const IMouseMod left{true, false, false, false, false};
        const auto centre = [&](int param) {
            for (int i = 0; i < editor->controlCount(); ++i)
                if (editor->control(i)->paramIdx() == param) {
                    const IRect r = editor->control(i)->rect();
                    return std::pair{r.left + r.width() / 2.0, r.top + r.height() / 2.0};
                }
            ADD_FAILURE() << "no control for parameter " << param;
            return std::pair{0.0, 0.0};
        };
        const auto [cx, cy] = centre(param::kCutOff);
        editor->onMouseDown(cx, cy, left);
        for (int step = 1; step <= 40; step += 5)
            editor->onMouseMove(cx, cy - step, left);
        const auto [rx, ry] = centre(param::kResonance);
        editor->onMouseUp(cx, cy - 36, left);
        editor->onMouseWheel(rx, ry, left, 3.0);
        const auto cell = param::cellParam(3 * 16 + 5);
        const auto [gx, gy] = centre(cell);
        editor->onMouseDown(gx, gy, left);
        editor->onMouseUp(gx, gy, left);
        const auto [px, py] = centre(param::kPatternRandomize);
        editor->onMouseDown(px, py, left);
        editor->onMouseUp(px, py, left);

        const auto shown = [&](int param) {
            for (int i = 0; i < editor->controlCount(); ++i)
                if (editor->control(i)->paramIdx() == param) return editor->control(i)->value();
            return -1.0;
        };
        // The parameters hold what the knobs show (a knob's position, taken to its step).
        for (const int p : {param::kCutOff, param::kResonance}) {
            const IParam& held = *core.plugin().param(p);
            EXPECT_NE(held.value(), held.defaultValue()) << held.name() << " did not move";
            EXPECT_EQ(held.fromNormalized(shown(p)), held.value()) << held.name();
        }
        const std::string made = core.plugin().saveState();
        core.shutdown();
        EXPECT_EQ(read(folder / "session.corvane"), made);
        EXPECT_EQ(read(folder / "session.corvane").find("\"Cut off\": 500.0"), std::string::npos);
    }
    fs::remove_all(pattern);
}

// The standalone keeps the knobs' controllers in its settings: a pairing is
// written as soon as it is made, comes back at the next start, and neither a
// saved song carries it nor an opened song changes it.
TEST(StandaloneCore, MidiLearnPairingsLiveInTheSettingsNotInTheSongs) {
    char pattern[] = "/tmp/corvane-core-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = fs::path(pattern) / "Corvane";
    NoDialogs dialogs;
    const auto ignore = [](const std::string&, const std::string&) {};
    const auto start = [&](StandaloneCore& core) {
        core.start(
            [](int) {
                auto b = std::make_unique<FakeAudioBackend>();
                b->list = {{"card", true, 2, 2, {44100, 48000}}};
                b->defaultIn = b->defaultOut = "card";
                return b;
            },
            [](MidiInputQueue&) { return std::make_unique<FakeMidi>(); }, {ignore, ignore}, dialogs,
            [] {});
    };
    std::string song;
    {
        StandaloneCore core(folder);
        start(core);
        std::array<uint8_t, midi_learn_command::kSize> bytes{};
        writeInt32LE(bytes.data(), param::kCutOff);
        ASSERT_TRUE(core.plugin().editorMessageCallback(midi_learn_command::kLearn, 4, bytes.data()));
        core.plugin().midiCallback(MidiMessage{0, 0xB0, 74, 127});
        std::vector<double> l(64), r(64);
        double* outs[2] = {l.data(), r.data()};
        core.plugin().blockCallback(nullptr, outs, 64);
        core.plugin().idleCallback();
        EXPECT_EQ(core.plugin().param(param::kCutOff)->normalized(), 1.0);
        core.poll();
        EXPECT_NE(read(folder / "settings.ini").find("learn=74:318\n"), std::string::npos)
            << read(folder / "settings.ini");
        song = core.plugin().saveState();
        EXPECT_EQ(song.find("midi learn"), std::string::npos);
        core.shutdown();
    }
    {
        StandaloneCore core(folder);
        start(core);
        EXPECT_EQ(core.plugin().midiLearn().parameterFor(74), param::kCutOff);
        Corvane plugin; // a plug-in's song with a pairing of its own
        plugin.parameterReset();
        plugin.midiLearn().assign(7, param::kVolume);
        std::string reason;
        ASSERT_TRUE(core.plugin().loadState(plugin.saveState(), reason)) << reason;
        EXPECT_EQ(core.plugin().midiLearn().parameterFor(74), param::kCutOff);
        EXPECT_EQ(core.plugin().midiLearn().parameterFor(7), MidiLearn::kNone);
        core.shutdown();
    }
    fs::remove_all(pattern);
}
