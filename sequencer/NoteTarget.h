#pragma once

// What the step clock plays notes on. The voice implements it as a final
// class, so calls through a concrete voice reference can be devirtualised.
class NoteTarget {
public:
    virtual ~NoteTarget() = default;
    virtual void startNote(int key, bool accent) = 0;
    virtual void glideToNote(int key, bool accent) = 0;
    virtual void endNote() = 0;
};
