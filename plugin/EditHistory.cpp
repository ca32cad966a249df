/*
 * Turns gestures into undo steps by comparing two snapshots of the instrument. The first gesture
 * to open stores the patterns and undoable settings in before_; when the last one ends, closeStep
 * takes a fresh snapshot, keeps only the differences, names them and puts the step on done_. Undo
 * and redo move one step between done_ and undone_ and write its old or new values to the plug-in.
 * A whole-state replacement skips the comparison and stores two state texts.
 */
#include "EditHistory.h"

#include "Corvane.h"
#include "EditorCommands.h"
#include "PatternNames.h"

EditHistory::EditHistory(Corvane& plugin, std::size_t limit)
    : plugin_(plugin), limit_(limit > 0 ? limit : 1) {
    // The callback captures this, so the destructor has to put an empty listener in its place; a
    // later gesture would otherwise call into a dead history.
    plugin_.instrumentGestures().setListener([this](bool begins) {
        instrumentGesture_ = begins;
        if (begins)
            openStep();
        else if (!editorGesture_)
            closeStep();
    });
}

EditHistory::~EditHistory() {
    plugin_.instrumentGestures().setListener({});
}

EditHistory::Snapshot EditHistory::snapshot() const {
    Snapshot s;
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        s.patterns[static_cast<size_t>(p)] = plugin_.patternValues(p);
    for (size_t i = 0; i < kSettings.size(); ++i)
        s.settings[i] = plugin_.param(kSettings[i])->value();
    return s;
}

void EditHistory::beginGesture() {
    editorGesture_ = true;
    openStep();
}

void EditHistory::endGesture() {
    editorGesture_ = false;
    if (!instrumentGesture_) closeStep();
}

void EditHistory::openStep() {
    if (open_) return;
    open_ = true;
    before_ = snapshot();
    plugin_.takeCommandNote(); // a command from before the gesture is not its own
}

// Records the net difference only: a setting moved from 0.2 to 0.5 and back leaves no entry, and a
// step without entries returns before push, so the redo list survives it.
void EditHistory::closeStep() {
    if (!open_) return;
    open_ = false;
    const Snapshot after = snapshot();
    Step step;
    for (size_t i = 0; i < kSettings.size(); ++i)
        if (before_.settings[i] != after.settings[i])
            step.settings.push_back({kSettings[i], before_.settings[i], after.settings[i]});
    for (size_t p = 0; p < after.patterns.size(); ++p)
        if (before_.patterns[p] != after.patterns[p])
            step.patterns.push_back({static_cast<int>(p), before_.patterns[p], after.patterns[p]});
    if (step.settings.empty() && step.patterns.empty()) {
        plugin_.takeCommandNote();
        return;
    }
    step.name = nameFor(step);
    push(std::move(step));
}

std::string EditHistory::nameFor(const Step& step) const {
    const Corvane::CommandNote note = plugin_.takeCommandNote();
    const std::string source = pattern_names::name(note.command.pattern);
    if (!step.patterns.empty()) {
        // A command names the whole step even if settings changed along with the pattern.
        switch (note.kind) {
        case editor_command::kClearPattern:
            return "Clear pattern " + source;
        case editor_command::kRandomizePattern:
            return "Randomize pattern " + source;
        case editor_command::kCopyPattern:
            return "Copy pattern " + source + " to " + pattern_names::name(note.command.target);
        default:
            break;
        }
        if (step.settings.empty() && step.patterns.size() == 1)
            return "Edit pattern " + pattern_names::name(step.patterns.front().pattern);
        return "Edits";
    }
    if (step.settings.size() == 1) return plugin_.param(step.settings.front().index)->displayName();
    return "Settings";
}

void EditHistory::push(Step step) {
    undone_.clear(); // a new edit ends what could be redone
    done_.push_back(std::move(step));
    while (done_.size() > limit_)
        done_.pop_front();
}

void EditHistory::recordReplacement(std::string name, std::string before, std::string after) {
    clear();
    Step step;
    step.name = std::move(name);
    step.stateBefore = std::move(before);
    step.stateAfter = std::move(after);
    done_.push_back(std::move(step));
}

void EditHistory::clear() {
    done_.clear();
    undone_.clear();
    if (open_) before_ = snapshot();
}

std::string EditHistory::undoLabel() const {
    return done_.empty() ? "Undo" : "Undo " + done_.back().name;
}

std::string EditHistory::redoLabel() const {
    return undone_.empty() ? "Redo" : "Redo " + undone_.back().name;
}

bool EditHistory::undo() {
    return move(done_, undone_, false);
}

bool EditHistory::redo() {
    return move(undone_, done_, true);
}

// The open gesture is closed before from is tested, because its step may go through push, which
// empties undone_: a redo in the middle of a real edit then finds nothing and returns false, while
// an undo takes back that very edit.
bool EditHistory::move(std::deque<Step>& from, std::deque<Step>& to, bool forward) {
    const bool reopen = open_;
    closeStep();
    if (from.empty()) {
        if (reopen) openStep();
        return false;
    }
    Step step = std::move(from.back());
    from.pop_back();
    apply(step, forward);
    to.push_back(std::move(step));
    // Reopened only after apply, so before_ already holds the restored values and the rest of the
    // gesture does not record the undo as an edit.
    if (reopen) openStep();
    return true;
}

void EditHistory::apply(const Step& step, bool forward) {
    if (!step.stateBefore.empty() || !step.stateAfter.empty()) {
        std::string reason; // the instrument's own texts: they load
        plugin_.loadState(forward ? step.stateAfter : step.stateBefore, reason);
        return;
    }
    for (const SettingChange& c : step.settings)
        plugin_.setParameterFromState(c.index, forward ? c.after : c.before);
    for (const PatternChange& c : step.patterns)
        plugin_.restorePattern(c.pattern, forward ? c.after : c.before);
}
