/*
 * Keeps each control's link list so a clicked link can be turned back into its target.
 * RegisterLinks stores, replaces or drops a control's list, FindLinkTarget walks the stored
 * records, and ClearLinkTable frees them all. Entries stay packed in the first count slots of the
 * global table.
 */
#include "wizard/link_table.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"

LinkTable g_link_table;

namespace {

// Linear search by control handle; -1 when the control has no entry.
int FindEntry(plat::WindowHandle control) {
  for (int i = 0; i < g_link_table.count; ++i) {
    if (g_link_table.entries[i].control == control) return i;
  }
  return -1;
}

// Frees the entry's list, shifts the later entries down one slot so the table stays packed, and
// zeroes the slot left free at the end.
void RemoveEntry(int index) {
  FreeBlock(g_link_table.entries[index].list);
  int last = --g_link_table.count;
  for (int i = index; i < last; ++i) g_link_table.entries[i] = g_link_table.entries[i + 1];
  g_link_table.entries[last] = LinkTableEntry{};
}

}  // namespace

bool RegisterLinks(plat::WindowHandle control, uint8_t* list, uint32_t size) {
  if (!control) {
    FreeBlock(list);
    return false;
  }
  int index = FindEntry(control);
  // A null list forgets the control's links; a control without an entry is not an error.
  if (!list) {
    if (index >= 0) RemoveEntry(index);
    return true;
  }
  if (index < 0) {
    if (g_link_table.count >= kMaxLinkWindows) {
      FreeBlock(list);
      return false;
    }
    // New controls take the first free slot; an existing entry frees its old list instead.
    index = g_link_table.count++;
    g_link_table.entries[index].control = control;
  } else {
    FreeBlock(g_link_table.entries[index].list);
  }
  g_link_table.entries[index].list = list;
  g_link_table.entries[index].size = size;
  return true;
}

const char* FindLinkTarget(plat::WindowHandle control, int32_t start) {
  int index = FindEntry(control);
  if (index < 0) return nullptr;
  const uint8_t* list = g_link_table.entries[index].list;
  const uint32_t size = g_link_table.entries[index].size;
  // Every record is checked against the list's size: a list that ends early answers nothing more.
  uint32_t at = 0;
  while (RangeWithin(size, at, 4)) {
    int32_t record_start = static_cast<int32_t>(ReadU32(list + at));
    if (record_start == -1) break;
    if (!TextWithin(list, size, at + 4)) break;
    const char* target = reinterpret_cast<const char*>(list + at + 4);
    if (record_start == start) return target;
    // Each record is start, the target, then its NUL padded to 4: "abc" takes 4 + 0 + 4 = 8 bytes,
    // "docs" takes 4 + 4 + 4 = 12.
    at += 4 + (static_cast<uint32_t>(strlen(target)) & ~3u) + 4;
  }
  return nullptr;
}

void ClearLinkTable() {
  for (int i = 0; i < g_link_table.count; ++i) FreeBlock(g_link_table.entries[i].list);
  // The lists are freed first, since zeroing the table drops their pointers.
  g_link_table = LinkTable{};
}
