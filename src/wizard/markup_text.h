// Putting a marked-up text into a control.
#pragma once
#include "platform/windows.h"

// Sets the control's text without its tags. A rich-text control also gets the tagged
// character formats, the default text colour of the area it is in, and its links in the link
// table; a read-only rich text without scrolling and without links is disabled (it is still
// drawn as if enabled). Nothing happens without a control. When the text cannot be parsed
// for lack of memory, it is set as given.
void SetMarkupText(plat::WindowHandle control, const char* text);
