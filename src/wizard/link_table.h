// Where the links of the wizard's rich texts lead.
//
// The link table maps a control to its link list (the records ParseMarkup builds: an i32 start
// position and a NUL-terminated target padded to a multiple of 4, ended by -1). The table owns
// the lists it holds. It keeps up to kMaxLinkWindows controls; every page empties it when it
// sets itself up, and the run empties it at exit.
#pragma once
#include <stdint.h>

#include "platform/types.h"

constexpr int kMaxLinkWindows = 50;

struct LinkTableEntry {
  plat::WindowHandle control;
  uint8_t* list;
  uint32_t size;  // bytes of the list, its terminator included
};

struct LinkTable {
  LinkTableEntry entries[kMaxLinkWindows];
  int count;
};

extern LinkTable g_link_table;

// Stores a control's link list (size bytes, from TakeLinkList); the table takes the list over in
// every case. A list already stored for the control is freed and replaced; a null list forgets
// the control's links, so an old target never answers for a text set since. Returns false, and
// frees the list, when there is no control or when the table already holds kMaxLinkWindows
// other controls: the links of that text then open their own text when clicked.
bool RegisterLinks(plat::WindowHandle control, uint8_t* list, uint32_t size);

// The target of the control's link that starts at the given position, or null.
const char* FindLinkTarget(plat::WindowHandle control, int32_t start);

// Frees every list and empties the table.
void ClearLinkTable();
