// Programs and documents of the file list run or opened at given moments.
#pragma once

// Moments: 1 after the post-install step, 2 when the finish page opens, 3 after the wizard has
// closed, 4 as chosen on the finish page.
constexpr int kMomentAfterInstall = 1;
constexpr int kMomentFinishPage = 2;
constexpr int kMomentChosenAtEnd = 4;
// Kinds: 0 programs and documents, 1 programs only, 2 documents only.
constexpr int kRunAllKinds = 0;
constexpr int kRunDocumentsOnly = 2;

// Runs and opens the entries of one moment in file-list order. afterInstall is set during a
// normal run and clear in the run after a restart.
void RunProgramsAt(int moment, int kind, bool afterInstall);
