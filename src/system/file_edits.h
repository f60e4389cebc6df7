// Texts inserted into installed files after the installation.
#pragma once

// Carries out the active language's file edit list once; entries that cannot be applied are skipped.
void ApplyFileEditList();
