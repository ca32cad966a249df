#pragma once

// wxWidgets window and menu ids must fit in 15 bits; the program's command
// and control ids (40005 and up) keep their low 15 bits (40005 -> 7237), which
// lie clear of wx's own id range. Ids below 32768 stay as they are.
constexpr int toolkitId(int id) {
    return id & 0x7FFF;
}
