#pragma once

// Receiving side of control messages: the editor implements it while it is open.
class EditorDelegate {
public:
    virtual ~EditorDelegate() = default;
    // Delivers (tag, kind, byteCount, bytes) to the control with that tag, if any.
    virtual void deliverControlMessage(int tag, int kind, int byteCount, const void* bytes) = 0;
};
