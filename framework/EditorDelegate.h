#pragma once

// Receiving side of control messages: the editor implements it while it is open.
class EditorDelegate {
public:
    virtual ~EditorDelegate() = default;
    // Delivers (tag, kind, byteCount, bytes) to the control with that tag, if any.
    virtual void deliverControlMessage(int tag, int kind, int byteCount, const void* bytes) = 0;
    // Whether this editor edits this very plug-in object, at once, on the
    // plug-in's editing thread. A stand-in for an editor elsewhere (another
    // instance, another process) says no: what the plug-in wants edited as
    // the user would, it then edits itself and the editor only shows.
    virtual bool editsInProcess() const { return true; }
};
