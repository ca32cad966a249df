#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "CorvaneState.h"
#include "ParameterIds.h"
#include "ParameterTable.h"

class Corvane;

// What a musician edited, step by step, so that it can be taken back and done
// again: pattern edits (grid cells, clear, randomise, copy), the sound
// settings, tempo and loop size, and whole states put in at once (New, Open).
// Pattern selection, the sync mode and whatever MIDI changes are playing, not
// editing, and are left as they are by undo and redo.
//
// A step is the difference one gesture made: the front end brackets each
// gesture with beginGesture/endGesture, and the history compares what the
// instrument held before and after, so it needs no word from the controls.
// A step keeps only what changed (a setting is a pair of numbers, a pattern
// sixteen steps), except a whole-state step, which keeps both state texts.
//
// Kept in memory for the session, user-interface thread only; the audio
// thread never sees it. It lives beside the instrument, not in a front end,
// so that any front end can offer it (a plug-in host may use its own undo). Undo and redo apply
// through the instrument's own edit paths (setParameterFromUser, restorePattern, loadState).
class EditHistory {
public:
    // At least 200 steps, as musicians expect; a step is a few hundred bytes
    // except after New or Open, which clear the history anyway.
    static constexpr std::size_t kDefaultLimit = 500;

    // The history listens to the instrument's own gestures (a learnt
    // controller's run of moves is one step) for as long as it lives.
    explicit EditHistory(Corvane& plugin, std::size_t limit = kDefaultLimit);
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // The editor's gesture: everything edited between the two calls is one
    // step. A begin while a gesture is open is ignored; an end without one
    // too. The instrument's own gestures (InstrumentGestures) make steps the
    // same way; while the editor's and the instrument's overlap, they are one
    // step, which ends when both have.
    void beginGesture();
    void endGesture();
    bool inGesture() const { return open_; }

    // The instrument's whole state was replaced (New, Open): the history
    // starts anew with this as its one step.
    void recordReplacement(std::string name, std::string before, std::string after);

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    // "Undo Randomize pattern C 2", "Redo Cut off"; "Undo" / "Redo" with nothing to do.
    std::string undoLabel() const;
    std::string redoLabel() const;
    std::size_t undoCount() const { return done_.size(); }
    std::size_t limit() const { return limit_; }

    // Take back the last step / do the last undone step again; false when
    // there is none. A gesture under way is closed first (and opened anew
    // after, so that the rest of it is a step of its own).
    bool undo();
    bool redo();
    void clear();

private:
    // The settings a step may hold: the undoable parameters of the role
    // table (the sound, tempo and loop size).
    static constexpr auto kSettings =
        parametersWhere<countParametersWhere(&ParameterRole::undoable)>(&ParameterRole::undoable);
    struct Snapshot {
        std::array<CorvaneState::PatternValues, PatternSequencer::kPatterns> patterns{};
        std::array<double, kSettings.size()> settings{};
    };
    struct SettingChange {
        int index;
        double before, after;
    };
    struct PatternChange {
        int pattern;
        CorvaneState::PatternValues before, after;
    };
    struct Step {
        std::string name;
        std::vector<SettingChange> settings;
        std::vector<PatternChange> patterns;
        std::string stateBefore, stateAfter; // a whole-state step
    };

    Snapshot snapshot() const;
    void openStep();
    void closeStep();
    std::string nameFor(const Step& step) const;
    void push(Step step);
    void apply(const Step& step, bool forward);
    bool move(std::deque<Step>& from, std::deque<Step>& to, bool forward);

    Corvane& plugin_;
    std::size_t limit_;
    std::deque<Step> done_;          // oldest first
    std::deque<Step> undone_;        // the next to redo last
    bool open_ = false;              // a step is under way
    bool editorGesture_ = false;     // the editor's gesture is open
    bool instrumentGesture_ = false; // one of the instrument's is
    Snapshot before_;
};
