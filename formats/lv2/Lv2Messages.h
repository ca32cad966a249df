#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include "Lv2Ports.h"

// The URIDs of the messages between the plug-in and its user interface
// (Lv2Ports.h lists them), mapped once per instance.
//
// Threads: built where the instance is made, then only read (from any thread).
struct Lv2MessageUris {
    explicit Lv2MessageUris(LV2_URID_Map* map)
        : atomObject(map->map(map->handle, LV2_ATOM__Object)),
          atomBlank(map->map(map->handle, LV2_ATOM__Blank)),
          atomEventTransfer(map->map(map->handle, LV2_ATOM__eventTransfer)),
          atomInt(map->map(map->handle, LV2_ATOM__Int)),
          atomDouble(map->map(map->handle, LV2_ATOM__Double)),
          atomChunk(map->map(map->handle, LV2_ATOM__Chunk)),
          atomVector(map->map(map->handle, LV2_ATOM__Vector)),
          edit(map->map(map->handle, CORVANE_LV2__Edit)),
          command(map->map(map->handle, CORVANE_LV2__Command)),
          uiOpen(map->map(map->handle, CORVANE_LV2__UiOpen)),
          record(map->map(map->handle, CORVANE_LV2__Record)),
          values(map->map(map->handle, CORVANE_LV2__Values)),
          index(map->map(map->handle, CORVANE_LV2__index)),
          value(map->map(map->handle, CORVANE_LV2__value)),
          tag(map->map(map->handle, CORVANE_LV2__tag)),
          kind(map->map(map->handle, CORVANE_LV2__kind)),
          data(map->map(map->handle, CORVANE_LV2__data)) {}

    bool isObject(const LV2_Atom& atom) const {
        return atom.type == atomObject || atom.type == atomBlank;
    }

    LV2_URID atomObject, atomBlank, atomEventTransfer, atomInt, atomDouble, atomChunk, atomVector;
    LV2_URID edit, command, uiOpen, record, values;
    LV2_URID index, value, tag, kind, data;
};
