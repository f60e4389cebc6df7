// The page sequencer: walks the active language's page order, shows one page at a time and
// moves on by the page's result (Next, Back, Cancel or close).
#pragma once
#include <stdint.h>

#include "platform/windows.h"

// Runs the wizard to its end (the current page type is then -1).
void RunPageSequence();
// Shows the page of the current page type with the page procedure and returns its result
// (1 Next, 2 Cancel or close, 1045 Back).
int32_t ShowPage(plat::DialogProc procedure);
// Makes the current page end as if Next were pressed so that the sequence arrives at the first
// page of that type: 0, or 255 when the type is not in the page order (nothing changes then).
int JumpToPage(int pageType);
// The installation when the page order has a finish page but no progress page.
void InstallWithoutPage();
// Whether a page type can be shown: it has a page record and a page procedure.
bool PageCanBeShown(int pageType);
// Whether a page that can be shown comes before the page position (Back has somewhere to go).
bool PageShownBefore(int32_t position);
// Sets the banner's title (bold unless it carries its own tags) and subtitle from the current
// page type's texts in the active language.
void ShowPageTitles();
