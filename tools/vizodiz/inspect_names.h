// Names for the numbers a package stores: record types, page types, string groups, flag
// bits, root keys, destination kinds, control types and ids.
#pragma once
#include <stdint.h>

#include <string>

namespace inspect {

struct FlagName {
  uint32_t bits;
  const char* name;
};

// "0x00000012: name, name" for the set bits of a table, then any bits the table does not
// name as "other 0x...". "0x00000000: none" when nothing is set.
std::string DescribeFlags(uint32_t value, const FlagName* table, size_t count);
template <size_t N>
std::string DescribeFlags(uint32_t value, const FlagName (&table)[N]) {
  return DescribeFlags(value, table, N);
}

extern const FlagName kDisplayFlagNames[12];
extern const FlagName kFrameFlagNames[2];
extern const FlagName kPageFlagNames[7];
extern const FlagName kLanguageFlagNames[11];
extern const FlagName kLanguageFlags2Names[3];
extern const FlagName kEntryFlagNames[16];
extern const FlagName kOsClassNames[7];

std::string RecordTypeName(uint16_t type);
std::string PageTypeName(uint32_t type);
std::string StringGroupName(int group);
// A root key index of the lists and of the remembered folder.
std::string RootIndexName(uint32_t index);
// A predefined root key value (0x80000000 ...).
std::string PredefinedRootName(uint32_t value);
std::string DestinationKindName(uint32_t kind);
std::string ControlTypeName(uint16_t type);
// The role of a control id that means the same on every page, or an empty text.
std::string ControlIdRole(uint16_t id);
// The Windows versions of an OS mask (flag bits 13 to 19 of a file entry).
std::string OsMaskNames(uint32_t flags);
// The role of text i of string group g, where the installer gives it one; else empty.
std::string StringRole(int group, int index);

}  // namespace inspect
