// The names a manifest may use instead of numbers, per field.
#pragma once
#include "builder/json_reader.h"

namespace builder {
namespace names {

extern const FlagNames kDisplayFlags;
extern const FlagNames kFrameFlags;
extern const FlagNames kPageFlags;
extern const FlagNames kControlTypes;
extern const FlagNames kPageTypes;
extern const FlagNames kStringGroups;
extern const FlagNames kLanguageFlags;
extern const FlagNames kLanguageFlags2;
extern const FlagNames kRootIndexes;  // registry list and remembered folder: 0-4
extern const FlagNames kRootKeys;     // predefined key values such as 0x80000002
extern const FlagNames kEntryFlags;
extern const FlagNames kEntryFlags2;
extern const FlagNames kOsClasses;
extern const FlagNames kDestinations;
extern const FlagNames kShowStates;
extern const FlagNames kRunMoments;
extern const FlagNames kFrameworks;
extern const FlagNames kCompression;
extern const FlagNames kRecordKinds;  // record types by name, for per-record compression

}  // namespace names
}  // namespace builder
