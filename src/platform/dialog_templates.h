// The installer's dialog templates, in dialog units, as one table both platform layers build
// their dialogs from: 112 the frame in windowed mode, the button bar and every page area;
// 113 the frame in background mode; 131 the restart question; 132 the banner and side panel;
// 109 the uninstaller's progress window (resources/uninstall.rc carries the same dialog as a
// resource, by which an installer recognises the uninstaller); 110 the uninstaller's question
// about one file of many (Yes, Yes to all, No, No to all).
// The sizes of 112, 113 and 132 are replaced at run time.
#pragma once
#include <stdint.h>

#include "platform/windows.h"

namespace plat {

struct DialogItemTemplate {
  uint16_t id;
  const char* className;  // "BUTTON", "EDIT", "STATIC"
  const char* text;
  uint32_t style;
  int16_t x, y, cx, cy;
};

struct DialogTemplate {
  uint16_t id;
  uint32_t style;
  uint32_t exStyle;
  int16_t x, y, cx, cy;
  const char* caption;
  const char* fontName;
  uint16_t pointSize;
  const DialogItemTemplate* items;
  uint16_t itemCount;
};

namespace dialog_detail {

constexpr DialogItemTemplate kRestartItems[] = {
    {1, kButtonClass, "", kWsChild | kWsVisible | kWsTabStop | kBsDefPushButton, 63, 50, 80, 14},
    {2, kButtonClass, "", kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 180, 50, 50, 14},
    {1000, kStaticClass, "", kWsChild | kWsVisible | kWsGroup, 7, 7, 279, 32},
};

constexpr DialogItemTemplate kUninstallProgressItems[] = {
    {1000, kStaticClass, "", kWsChild | kWsVisible, 7, 7, 206, 10},
    {1001, kStaticClass, "", kWsChild | kWsVisible, 7, 19, 206, 10},
    {1002, kProgressClass, "", kWsChild | kWsVisible, 7, 33, 206, 10},
};

constexpr DialogItemTemplate kEachOrAllItems[] = {
    {1000, kStaticClass, "", kWsChild | kWsVisible, 7, 7, 254, 40},
    {1, kButtonClass, "", kWsChild | kWsVisible | kWsTabStop | kBsDefPushButton, 7, 52, 60, 14},
    {1003, kButtonClass, "", kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 72, 52, 60, 14},
    {1004, kButtonClass, "", kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 137, 52, 60, 14},
    {1005, kButtonClass, "", kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 202, 52, 60, 14},
};

constexpr DialogTemplate kTemplates[] = {
    {109, kWsPopup | kWsCaption | kDsCenter | kDsModalFrame | kDsSetFont, 0, 0, 0, 220, 50, "", "Arial", 8,
     kUninstallProgressItems, 3},
    {110, kWsPopup | kWsCaption | kWsSysMenu | kDsCenter | kDsModalFrame | kDsSetFont, 0, 0, 0, 269, 73, "", "Arial", 8,
     kEachOrAllItems, 5},
    {112, kWsChild | kWsVisible | kDsControl | kDsSetFont, 0, 0, 0, 20, 20, "", "Arial", 8, nullptr, 0},
    {113, kWsPopup | kWsVisible | kWsCaption | kWsSysMenu | kDsModalFrame | kDsSetFont, 0, 0, 0, 20, 20, "",
     "Arial", 8, nullptr, 0},
    {131, kWsPopup | kWsCaption | kWsSysMenu | kDsCenter | kDsModalFrame | kDsSetFont, 0, 0, 0, 293, 71, "",
     "Arial", 8, kRestartItems, 3},
    {132, kWsChild | kDsControl | kDsSetFont, 0, 0, 0, 20, 20, "", "Arial", 8, nullptr, 0},
};

}  // namespace dialog_detail

// The template with that id, or null.
inline const DialogTemplate* FindDialogTemplate(uint16_t id) {
  for (const DialogTemplate& t : dialog_detail::kTemplates)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace plat
