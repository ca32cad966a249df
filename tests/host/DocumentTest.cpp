/*
 * Runs the document commands (new, open, save, quit) and the session file against a real plug-in,
 * with scripted answers in place of dialogs. Tests compare serialised plug-in states with each
 * other and with files in a temporary folder, and read the window title to see which file is
 * attached and whether it is modified. Two further parts join in: a session keeper that carries
 * state and document record across a restart, and an undo history that New and Open start afresh.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

#include "Corvane.h"
#include "DocumentCommands.h"
#include "EditHistory.h"
#include "ParameterIds.h"
#include "SessionKeeper.h"
#include "StateFingerprint.h"

namespace fs = std::filesystem;

namespace {

// Plays the user: a test sets the answers beforehand and reads afterwards what was asked and
// shown. An empty path acts as a cancelled file dialog. Requests for a path to open are not noted
// in asked, so an empty list speaks for the save questions alone.
struct ScriptedDialogs : DocumentDialogs {
    std::optional<fs::path> openPath;
    std::optional<fs::path> savePath;
    Answer answer = Answer::Cancel;
    std::vector<std::string> asked;
    std::vector<std::string> messages;

    std::optional<fs::path> askOpenPath(const FileKind&) override { return openPath; }
    std::optional<fs::path> askSavePath(const std::string& title, const std::string& suggested,
                                        const FileKind&) override {
        asked.push_back(title + ": " + suggested);
        return savePath;
    }
    Answer askSaveChanges(const std::string& name) override {
        asked.push_back("save changes to " + name);
        return answer;
    }
    void showMessage(const std::string& message, const std::string& caption) override {
        messages.push_back(caption + ": " + message);
    }
};

// Gives each test a fresh folder and a plug-in at its defaults. The state serialised in SetUp is
// what DocumentCommands gets as the content of a new document.
class Documents : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/corvane-doc-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        plugin_.parameterReset();
        defaults_ = plugin_.saveState();
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string read(const fs::path& p) const {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Changes both a parameter and a sequencer pattern, so state comparisons cover the two kinds
    // of content.
    void edit() {
        plugin_.setParameterFromUser(param::kCutOff, 1500);
        plugin_.sequencer().randomizePattern(4);
    }

    fs::path root_;
    Corvane plugin_;
    std::string defaults_;
    ScriptedDialogs dialogs_;
    int loads_ = 0;
};

TEST_F(Documents, SaveAsOpenAndTheTitleFollowTheFile) {
    DocumentCommands doc(plugin_, dialogs_, defaults_, [this] { ++loads_; });
    EXPECT_EQ(doc.windowTitle(), "Corvane");
    edit();
    EXPECT_EQ(doc.windowTitle(), "Untitled* - Corvane");
    dialogs_.savePath = root_ / "bassline"; // the extension is added
    ASSERT_TRUE(doc.save());                // an untitled document asks where
    EXPECT_EQ(doc.windowTitle(), "bassline.corvane - Corvane");
    EXPECT_EQ(read(root_ / "bassline.corvane"), plugin_.saveState());

    plugin_.setParameterFromUser(param::kTempo, 90);
    EXPECT_EQ(doc.windowTitle(), "bassline.corvane* - Corvane");
    dialogs_.answer = DocumentDialogs::Answer::Discard;
    doc.newDocument();
    EXPECT_EQ(plugin_.saveState(), defaults_);
    EXPECT_EQ(doc.windowTitle(), "Corvane");

    dialogs_.openPath = root_ / "bassline.corvane";
    doc.open();
    EXPECT_EQ(plugin_.param(param::kCutOff)->value(), 1500.0);
    // The file was saved before the tempo went to 90, so opening it brings back 120.
    EXPECT_EQ(plugin_.param(param::kTempo)->value(), 120.0);
    EXPECT_EQ(doc.windowTitle(), "bassline.corvane - Corvane");
    // One call for New and one for Open; saving does not count as a load.
    EXPECT_EQ(loads_, 2);
}

TEST_F(Documents, UnsavedChangesAreOfferedAndCancelKeepsEverything) {
    DocumentCommands doc(plugin_, dialogs_, defaults_, [this] { ++loads_; });
    edit();
    const std::string edited = plugin_.saveState();
    dialogs_.answer = DocumentDialogs::Answer::Cancel;
    doc.newDocument();
    dialogs_.openPath = root_ / "never-asked.corvane";
    doc.open();
    // Cancel is answered before any file is touched, so it does not matter that the path to open
    // does not exist.
    EXPECT_EQ(plugin_.saveState(), edited);
    EXPECT_EQ(dialogs_.asked,
              (std::vector<std::string>{"save changes to Untitled", "save changes to Untitled"}));
    // "Save" that is then cancelled in the file dialog cancels New as well.
    dialogs_.answer = DocumentDialogs::Answer::Save;
    // savePath is still empty here, so the save fails and New must not go on to throw the edits
    // away.
    doc.newDocument();
    EXPECT_EQ(plugin_.saveState(), edited);
    dialogs_.savePath = root_ / "kept.corvane";
    doc.newDocument();
    // The old state has to reach the file before New replaces it with the defaults.
    EXPECT_EQ(read(root_ / "kept.corvane"), edited);
    EXPECT_EQ(plugin_.saveState(), defaults_);
}

// A modified song stays attached to its file across a restart: the session
// keeps the record beside the state, and the next start is still "song*".
TEST_F(Documents, TheSessionKeepsTheSongsFileAndItsModifiedState) {
    // The block below is the first run of the program; its objects are gone before the second run
    // begins with a new plug-in.
    const fs::path folder = root_ / "Corvane";
    {
        DocumentCommands doc(plugin_, dialogs_, defaults_, {});
        SessionKeeper keeper(plugin_, folder, {});
        keeper.restore();
        // The keeper fetches the record through this callback when it writes. The lambda refers to
        // doc, so doc is declared first and outlives the keeper.
        keeper.setDocumentRecord([&doc] { return doc.sessionRecord(); });
        edit();
        dialogs_.savePath = root_ / "mybass.corvane";
        ASSERT_TRUE(doc.save());
        plugin_.setParameterFromUser(param::kTempo, 90); // unsaved
        EXPECT_EQ(doc.windowTitle(), "mybass.corvane* - Corvane");
        keeper.saveNow();
    }
    // Still the song as saved, without the tempo of 90, which so far is in the session alone.
    const std::string onDisk = read(root_ / "mybass.corvane");

    Corvane next;
    next.parameterReset();
    SessionKeeper keeper(next, folder, {});
    ASSERT_TRUE(keeper.restore());
    DocumentCommands doc(next, dialogs_, defaults_, {});
    // The keeper has already put the state back; the record adds which file it belongs to and that
    // it differs from that file.
    ASSERT_TRUE(doc.restoreSessionRecord(keeper.restoredDocumentRecord()));
    EXPECT_EQ(next.param(param::kTempo)->value(), 90.0);
    EXPECT_EQ(doc.windowTitle(), "mybass.corvane* - Corvane");
    dialogs_.asked.clear();
    ASSERT_TRUE(doc.save()); // to the same file, without asking where
    EXPECT_TRUE(dialogs_.asked.empty());
    EXPECT_EQ(read(root_ / "mybass.corvane"), next.saveState());
    EXPECT_NE(read(root_ / "mybass.corvane"), onDisk);
    EXPECT_EQ(doc.windowTitle(), "mybass.corvane - Corvane");

    // A record that cannot be read is refused and leaves the current file attached.
    EXPECT_FALSE(doc.restoreSessionRecord("not a record"));
    EXPECT_EQ(doc.windowTitle(), "mybass.corvane - Corvane");
}

// An example opens as an untitled copy: Save asks where, the file stays as it is.
TEST_F(Documents, AnExampleOpensAsAnUntitledCopy) {
    DocumentCommands doc(plugin_, dialogs_, defaults_, [this] { ++loads_; });
    edit();
    dialogs_.savePath = root_ / "example.corvane";
    ASSERT_TRUE(doc.save());
    const std::string example = read(root_ / "example.corvane");
    plugin_.setParameterFromUser(param::kTempo, 90);
    dialogs_.answer = DocumentDialogs::Answer::Discard;
    ASSERT_TRUE(doc.openExample(root_ / "example.corvane"));
    EXPECT_EQ(plugin_.saveState(), example);
    EXPECT_EQ(doc.windowTitle(), "Corvane");
    EXPECT_FALSE(doc.path());
    // Makes the state differ from the example, so a save that went to the example's file would
    // show in the last comparison.
    plugin_.setParameterFromUser(param::kTempo, 100);
    dialogs_.savePath = root_ / "mine.corvane";
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(read(root_ / "example.corvane"), example);
}

// Quit asks about unsaved changes as New and Open do.
TEST_F(Documents, QuitOffersToSaveAndDontSaveGoesBackToTheFile) {
    DocumentCommands doc(plugin_, dialogs_, defaults_, [this] { ++loads_; });
    // Playing is not editing: a sync mode and a pattern chosen ask nothing.
    plugin_.setParameterFromUser(param::kMidiPlay, 1.0);
    plugin_.setParameterFromUser(param::kPatternButton0 + 3, 1.0);
    EXPECT_FALSE(doc.modified());
    // True means that quitting may go on, here without a question because nothing is modified.
    EXPECT_TRUE(doc.settleBeforeQuit());
    EXPECT_TRUE(dialogs_.asked.empty());
    dialogs_.savePath = root_ / "song.corvane";
    edit();
    ASSERT_TRUE(doc.save());
    const std::string saved = plugin_.saveState();
    plugin_.setParameterFromUser(param::kTempo, 90);
    const std::string edited = plugin_.saveState();

    dialogs_.answer = DocumentDialogs::Answer::Cancel;
    // Cancel stops the quit and leaves the unsaved tempo in place.
    EXPECT_FALSE(doc.settleBeforeQuit());
    EXPECT_EQ(plugin_.saveState(), edited);
    EXPECT_EQ(dialogs_.asked.back(), "save changes to song.corvane");

    dialogs_.answer = DocumentDialogs::Answer::Discard;
    // Discarding loads the saved state back into the plug-in; were the edit left there, the
    // session would store it and bring it back at the next start.
    EXPECT_TRUE(doc.settleBeforeQuit());
    EXPECT_EQ(plugin_.saveState(), saved); // the session keeps the file's state
    EXPECT_EQ(read(root_ / "song.corvane"), saved);

    plugin_.setParameterFromUser(param::kTempo, 91);
    dialogs_.answer = DocumentDialogs::Answer::Save;
    // The document already has a file, so Save writes there directly.
    EXPECT_TRUE(doc.settleBeforeQuit());
    EXPECT_EQ(read(root_ / "song.corvane"), plugin_.saveState());
    EXPECT_EQ(plugin_.param(param::kTempo)->value(), 91.0);
}

TEST_F(Documents, ABadFileIsRefusedWithItsReasonAndChangesNothing) {
    DocumentCommands doc(plugin_, dialogs_, defaults_, {});
    edit();
    // Takes the edited state as the unmodified one, so the title expected after each refusal is
    // plain "Corvane".
    doc.markUnmodified();
    const std::string before = plugin_.saveState();
    std::ofstream(root_ / "other.corvane") << "{\"format\": \"Corvane state\", \"version\": 7}";
    // Three kinds of failure: a file with version 7, a path that does not exist, and a folder.
    for (const fs::path& bad : {root_ / "other.corvane", root_ / "missing.corvane", root_}) {
        dialogs_.messages.clear();
        EXPECT_FALSE(doc.openPath(bad));
        ASSERT_EQ(dialogs_.messages.size(), 1u) << bad;
        // rfind with position 0 looks only at the start of the string, so a result of 0 means
        // "begins with".
        EXPECT_EQ(dialogs_.messages[0].rfind("Cannot open: Corvane cannot open " + bad.string(), 0),
                  0u)
            << dialogs_.messages[0];
        EXPECT_EQ(plugin_.saveState(), before);
        EXPECT_EQ(doc.windowTitle(), "Corvane");
    }
    // The list is cleared for each path, so this is the message for the last one, the folder.
    EXPECT_NE(dialogs_.messages[0].find("not a file"), std::string::npos);
}

// Without and with the fingerprint probe the program gives it (which spares
// serialising the state on every poll), the same writes happen.
TEST_F(Documents, SessionIsWrittenOnceTheStateSettlesAndOnQuit) {
    using namespace std::chrono_literals;
    for (const bool probed : {false, true}) {
        SCOPED_TRACE(probed);
        fs::remove_all(root_ / "Corvane");
        // Undoes the edits of the first pass, so both start from the defaults. The second argument
        // is a throwaway string that lives until the call ends.
        plugin_.loadState(defaults_, *std::make_unique<std::string>());
        std::vector<std::string> boxes;
        SessionKeeper keeper(
            plugin_, root_ / "Corvane",
            [&](const std::string& m, const std::string& c) { boxes.push_back(c + m); });
        // Without a session file there is nothing to restore, and the user is not told: boxes is
        // still empty at the end.
        EXPECT_FALSE(keeper.restore());
        if (probed) keeper.setChangeProbe([this] { return stateFingerprint(plugin_); });
        const auto t0 = SessionKeeper::Clock::now();
        keeper.poll(t0);
        keeper.poll(t0 + 1500ms);
        EXPECT_FALSE(fs::exists(keeper.file())); // nothing made yet, nothing written
        edit();
        // This poll is the first to see the edit. The one at 2100 comes 500 ms later, too soon to
        // write; the one at 2700 comes 1100 ms later and writes.
        keeper.poll(t0 + 1600ms);
        keeper.poll(t0 + 2100ms);
        EXPECT_FALSE(fs::exists(keeper.file())); // still settling
        keeper.poll(t0 + 2700ms);
        EXPECT_EQ(read(keeper.file()), plugin_.saveState());
        plugin_.setParameterFromUser(param::kVolume, -30);
        keeper.poll(t0 + 2800ms);
        // Again 1100 ms after the poll that first saw the change.
        keeper.poll(t0 + 3900ms);
        EXPECT_EQ(read(keeper.file()), plugin_.saveState()) << "a second edit was not written";
        plugin_.setParameterFromUser(param::kVolume, -20);
        // Writes at once, without waiting for the state to settle.
        keeper.saveNow();
        EXPECT_EQ(read(keeper.file()), plugin_.saveState());
        EXPECT_TRUE(boxes.empty());

        Corvane next;
        next.parameterReset();
        SessionKeeper again(next, root_ / "Corvane", {});
        EXPECT_TRUE(again.restore());
        EXPECT_EQ(next.saveState(), plugin_.saveState());
    }
}

TEST_F(Documents, DamagedSessionIsKeptAsideAndFailedWritesAreToldOnce) {
    std::vector<std::string> boxes;
    auto box = [&](const std::string& m, const std::string& c) { boxes.push_back(c + ": " + m); };
    const fs::path folder = root_ / "Corvane";
    fs::create_directories(folder);
    // JSON cut off in the middle, as an interrupted write might leave it.
    std::ofstream(folder / "session.corvane") << "{\"format\": \"Corvane state\", \"vers";
    SessionKeeper keeper(plugin_, folder, box);
    EXPECT_FALSE(keeper.restore());
    EXPECT_EQ(plugin_.saveState(), defaults_);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Session not restored", 0), 0u);
    EXPECT_NE(boxes[0].find(keeper.keptAside().string()), std::string::npos);
    EXPECT_EQ(read(keeper.keptAside()), "{\"format\": \"Corvane state\", \"vers");
    // The damaged file was moved and not copied, so a later save cannot overwrite what it held.
    EXPECT_FALSE(fs::exists(keeper.file()));

    // A folder in the way of the file: every write fails; told once.
    fs::create_directories(keeper.file() / "blocker");
    // Drops the message about the restore, so the count below covers the failed writes alone.
    boxes.clear();
    edit();
    keeper.saveNow();
    // A new change, so the second save has something different to write and fails again, yet adds
    // no second message.
    plugin_.setParameterFromUser(param::kTempo, 140);
    keeper.saveNow();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Session not saved", 0), 0u);
    EXPECT_TRUE(fs::is_directory(keeper.file() / "blocker"));
}

} // namespace

// New and Open each become a single step that can be undone, and the steps before them are
// dropped.
TEST_F(Documents, NewAndOpenStartTheHistoryAndCanBeTakenBackOnce) {
    DocumentCommands doc(plugin_, dialogs_, defaults_, [this] { ++loads_; });
    EditHistory history(plugin_);
    doc.setHistory(&history);
    dialogs_.answer = DocumentDialogs::Answer::Discard;
    dialogs_.savePath = root_ / "song.corvane";
    edit();
    ASSERT_TRUE(doc.save());
    // What changes between the two gesture calls forms one step in the history, which New must
    // then discard.
    history.beginGesture();
    plugin_.setParameterFromUser(param::kTempo, 140);
    history.endGesture();
    const std::string edited = plugin_.saveState();

    doc.newDocument();
    // The count is 1 and not 2, because the tempo step has gone and the step for New has taken its
    // place.
    EXPECT_EQ(history.undoCount(), 1u);
    EXPECT_EQ(history.undoLabel(), "Undo New");
    ASSERT_TRUE(history.undo());
    // Undo returns the whole state from before New, including the tempo of 140 that was never
    // saved.
    EXPECT_EQ(plugin_.saveState(), edited);
    EXPECT_FALSE(history.undo()); // the tempo edit went with New
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(plugin_.saveState(), defaults_);

    dialogs_.openPath = root_ / "song.corvane";
    doc.open();
    EXPECT_EQ(history.undoLabel(), "Undo Open song.corvane");
    ASSERT_TRUE(history.undo());
    // The redo above had left the defaults in place, so that is the state Open replaced and undo
    // brings back.
    EXPECT_EQ(plugin_.saveState(), defaults_);
    EXPECT_EQ(history.redoLabel(), "Redo Open song.corvane");
}
