// The folder browser on the simulated machine: answered by the user script's browse actions,
// or by the default user, and recorded with its answer.
#include <gtest/gtest.h>

#include <string.h>

#include "install/browse_folder.h"
#include "platform/sim/machine.h"
#include "platform/sim/window_manager.h"
#include "scenario/sim_machine.h"

namespace {

// One browser call's outcome: whether it reported a choice, and what the path buffer held
// afterwards.
struct Browse {
  bool chosen;
  std::string path;
};

// The 260-byte buffer is both input and output of BrowseForFolder, so initial must fit within it
// with its terminator.
Browse BrowseFrom(const char* initial) {
  char path[260];
  strcpy(path, initial);
  bool chosen = BrowseForFolder(nullptr, path);
  return {chosen, path};
}

TEST(BrowseFolder, ScriptChoosesAnExistingFolderOrCancels) {
  TestMachine m;
  m.WriteFile("C:\\Apps\\x.txt", "");
  // Each of the three calls consumes one browse action; "next" is left over, which is why
  // nextUserAction ends at 3.
  sim::Current().userActions = {"browse C:\\Apps", "browse cancel", "browse C:\\Nowhere", "next"};
  Browse picked = BrowseFrom("C:\\Start");
  EXPECT_TRUE(picked.chosen);
  EXPECT_EQ(picked.path, "C:\\Apps");
  Browse cancelled = BrowseFrom("C:\\Start");
  EXPECT_FALSE(cancelled.chosen);
  EXPECT_EQ(cancelled.path, "C:\\Start") << "a cancelled browser leaves the buffer as it was";
  Browse missing = BrowseFrom("C:\\Start");
  EXPECT_FALSE(missing.chosen) << "OK is never enabled for a folder that does not exist";
  EXPECT_EQ(missing.path, "C:\\Start");
  EXPECT_EQ(sim::Current().nextUserAction, 3u) << "the browser takes only browse actions";

  // One event per call; the missing folder is logged as a cancel with a not_done mark rather than
  // as its path.
  auto events = m.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["event"], "folder_browser");
  EXPECT_EQ(events[0]["initial"], "C:\\Start");
  EXPECT_EQ(events[0]["answer"], "C:\\Apps");
  EXPECT_EQ(events[0]["by"], "script");
  EXPECT_EQ(events[1]["answer"], "cancel");
  EXPECT_EQ(events[2]["answer"], "cancel");
  EXPECT_TRUE(events[2].contains("not_done"));
}

TEST(BrowseFolder, DefaultUserKeepsAnExistingStartFolderAndCancelsOtherwise) {
  TestMachine m;
  m.WriteFile("C:\\Apps\\x.txt", "");
  // "next" is no browse action, so both calls fall to the default user and leave it unconsumed.
  sim::Current().userActions = {"next"};
  Browse kept = BrowseFrom("C:\\Apps");
  EXPECT_TRUE(kept.chosen);
  EXPECT_EQ(kept.path, "C:\\Apps");
  Browse none = BrowseFrom("C:\\Missing\\Folder");
  EXPECT_FALSE(none.chosen);
  EXPECT_EQ(none.path, "C:\\Missing\\Folder");
  EXPECT_EQ(sim::Current().nextUserAction, 0u) << "another action stays for the windows";
}


}  // namespace
