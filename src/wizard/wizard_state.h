// The wizard's shared state: its windows and the page being shown. Each window's procedure fills in its own handle and brushes.
#pragma once
#include <stdint.h>

#include "platform/drawing.h"
#include "platform/windows.h"

// Page results (the run state's page result takes these values).
constexpr int32_t kPageResultNone = 0;
constexpr int32_t kPageResultNext = 1;
constexpr int32_t kPageResultBack = 1045;

// Control ids with a fixed role.
constexpr int kIdNext = 1;
constexpr int kIdCancel = 2;
constexpr int kIdBack = 1045;
constexpr int kIdPageTitle = 1046;
constexpr int kIdPageSubtitle = 1047;
constexpr int kIdClosingText = 100;

// Dialog templates.
constexpr uint16_t kTemplatePageArea = 112;
constexpr uint16_t kTemplateFrame = 113;
constexpr uint16_t kTemplateRestart = 131;
constexpr uint16_t kTemplateArea = 132;  // banner, side panel, button bar

struct WizardState {
  // Windows, null when not created.
  plat::WindowHandle mainWindow;
  plat::WindowHandle frame;
  plat::WindowHandle banner;
  plat::WindowHandle sidePanel;
  plat::WindowHandle buttonBar;
  plat::WindowHandle pageArea;
  plat::WindowHandle nextButton;
  plat::WindowHandle cancelButton;
  plat::GdiObject dialogFont;
  plat::GdiObject bannerBrush;
  plat::GdiObject sidePanelBrush;
  plat::GdiObject buttonBarBrush;
  plat::GdiObject pageBrush;
  plat::GdiObject editBrush;
  // The page sequence.
  int32_t pagePosition;       // index into the active language's page order
  int32_t currentPage;        // page type shown, -1 when none
  const uint8_t* pageRecord;  // the current page type's page record, null when none
  uint32_t buttonMask;        // which of Back, Next, Cancel the page allows (set by each page)
};

extern WizardState g_wizard;
void ResetWizard();
