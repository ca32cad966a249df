/*
 * Routes one key event to the window's actions, any of which may be unset; Enter and Space count
 * as handled even when repeated or released.
 */
#include "WindowActions.h"

namespace window_keys {

bool handle(const WindowActions& actions, Special special, int character, bool down, bool repeat,
            bool shift, const std::function<void()>& refreshEditor) {
    switch (special) {
    case Special::Enter:
        if (down && !repeat && actions.tapTempo && actions.tapTempo() && refreshEditor)
            refreshEditor(); // the Tempo knob follows
        return true;
    case Special::Space:
        if (down && !repeat && actions.toggleStop) actions.toggleStop();
        if (down && refreshEditor) refreshEditor(); // the sync buttons follow
        return true;
    case Special::None:
        break;
    }
    // A key without a character arrives as 0 and is refused before pianoKey is asked.
    return character > 0 && character < 128 && actions.pianoKey &&
           actions.pianoKey(character, down, shift);
}

} // namespace window_keys
