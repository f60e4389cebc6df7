// Symbolic links below a drive's folder: the simulated machine never reaches through one, so
// a machine folder prepared by someone else cannot make an installer write elsewhere on the host.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "common/file_helpers.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sim/paths.h"
#include "scenario/sim_machine.h"

namespace fs = std::filesystem;

namespace {

// A folder outside the machine, with a file whose content must survive every attempt.
class Outside {
 public:
  Outside() {
    std::string pattern = (fs::temp_directory_path() / "vizodiz-outside-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
    std::ofstream(folder_ / "secret.txt", std::ios::binary) << "keep";
  }
  ~Outside() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  const fs::path& folder() const { return folder_; }
  // Every name below the folder with its content (folders with none).
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(folder_)) {
      std::ifstream in(e.path(), std::ios::binary);
      all[e.path().lexically_relative(folder_).string()] =
          e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
    }
    return all;
  }

 private:
  fs::path folder_;
};

fs::path DriveFolder() { return sim::Current().drives.at(0).folder; }

// A planted link, and a path that reaches through it to the outside file (or where it would be).
struct PlantedLink {
  const char* what;
  const char* link;     // the link, below drive C
  const char* target;   // where it leads, below the outside folder ("" for the folder itself)
  const char* through;  // a Windows path that goes through the link
};

const PlantedLink kLinks[] = {
    {"a link to a folder outside", "Linked", "", "C:\\Linked\\secret.txt"},
    {"a link to a file outside, as the last name", "Data/secret.txt", "secret.txt", "C:\\Data\\secret.txt"},
    {"a link in the middle of the path", "Apps/Mid", "", "C:\\apps\\MID\\secret.txt"},
    {"a dangling link", "Data/dangling.txt", "not-yet.txt", "C:\\Data\\dangling.txt"},
};

void Plant(const PlantedLink& l, const Outside& outside) {
  fs::path link = DriveFolder() / l.link;
  fs::create_directories(link.parent_path());
  fs::create_symlink(outside.folder() / l.target, link);
}

// The operations an installer may try on a path, each expected to fail with access denied.
struct Operation {
  const char* name;
  std::function<bool(const std::string&)> run;  // true when it succeeded
};

const Operation kOperations[] = {
    {"CreateFileA to write", [](const std::string& p) {
       plat::FileHandle f = CreateAlways(p.c_str());
       if (f == plat::InvalidFile()) return false;
       WriteExact(f, "gone", 4);
       CloseFile(f);
       return true;
     }},
    {"CreateFileA to append", [](const std::string& p) {
       plat::FileHandle f = plat::FileOpen(p.c_str(), plat::kGenericWrite, 0, plat::kOpenAlways);
       if (f == plat::InvalidFile()) return false;
       CloseFile(f);
       return true;
     }},
    {"CreateFileA to read", [](const std::string& p) {
       plat::FileHandle f = OpenExisting(p.c_str(), kOpenRead);
       if (f == plat::InvalidFile()) return false;
       CloseFile(f);
       return true;
     }},
    {"DeleteFileA", [](const std::string& p) { return plat::DeletePath(p.c_str()); }},
    {"MoveFileA from it", [](const std::string& p) { return plat::MovePath(p.c_str(), "C:\\moved.txt"); }},
    {"MoveFileA onto it", [](const std::string& p) { return plat::MovePath("C:\\source.txt", p.c_str()); }},
    {"CopyFileA onto it", [](const std::string& p) { return plat::CopyPath("C:\\source.txt", p.c_str(), false); }},
    {"CopyFileA from it", [](const std::string& p) { return plat::CopyPath(p.c_str(), "C:\\copy.txt", false); }},
    {"SetFileAttributesA", [](const std::string& p) { return plat::SetAttributes(p.c_str(), plat::kAttributeReadOnly); }},
    {"GetFileAttributesA", [](const std::string& p) { return plat::FileAttributes(p.c_str()) != plat::kInvalidAttributes; }},
    {"CreateDirectoryA below it", [](const std::string& p) { return plat::CreateFolder((p + "\\sub").c_str()); }},
    {"CreateDirectoryA of it", [](const std::string& p) { return plat::CreateFolder(p.c_str()); }},
    {"creating the folders of a path below it", [](const std::string& p) {
       plat::SetLastError(sim::CreateFolders(p + "\\a\\b"));
       return plat::LastError() == 0;
     }},
    {"FindFirstFileA below it", [](const std::string& p) {
       plat::FoundFile found;
       return plat::FindFirst((p + "\\*").c_str(), &found);
     }},
};

TEST(SimLinks, NoOperationReachesThroughALinkBelowADrive) {
  for (const PlantedLink& l : kLinks) {
    TestMachine m;
    Outside outside;
    m.WriteFile("C:\\source.txt", "from the installer");
    Plant(l, outside);
    const auto before = outside.Contents();
    for (const Operation& op : kOperations) {
      SCOPED_TRACE(std::string(l.what) + ", " + op.name);
      plat::SetLastError(0);
      EXPECT_FALSE(op.run(l.through));
      EXPECT_EQ(plat::LastError(), plat::kErrorAccessDenied);
      EXPECT_EQ(outside.Contents(), before) << "the outside folder changed";
      EXPECT_TRUE(fs::is_symlink(DriveFolder() / l.link)) << "the link itself is left alone";
      EXPECT_EQ(m.ReadFile("C:\\source.txt"), "from the installer");
    }
    // The link is listed in its folder as an empty file, which cannot be opened.
    std::string link = l.link;
    std::string folderOfLink = link.find('/') == std::string::npos ? "" : link.substr(0, link.find('/'));
    std::string name = link.substr(link.find('/') + 1);
    plat::FoundFile found;
    ASSERT_TRUE(plat::FindFirst(("C:\\" + folderOfLink + "\\" + name).c_str(), &found)) << l.what;
    EXPECT_EQ(found.size, 0u) << l.what;
    EXPECT_FALSE(found.attributes & plat::kAttributeDirectory) << l.what;
  }
}

TEST(SimLinks, ResolvingNamesTheLinkInTheWay) {
  TestMachine m;
  Outside outside;
  Plant(kLinks[2], outside);
  sim::HostPath p;
  EXPECT_EQ(sim::ResolvePath("C:\\APPS\\mid\\secret.txt", &p), plat::kErrorAccessDenied);
  EXPECT_EQ(fs::path(p.host), DriveFolder() / "Apps" / "Mid");
}

// A link put in place after a path was resolved is not followed either (the opening walks the
// names again without following any), with the kernel's resolution beneath a folder or without.
void ExpectALateLinkIsNotFollowed() {
  TestMachine m;
  Outside outside;
  m.WriteFile("C:\\Data\\Deep\\old.txt", "old");
  sim::HostPath file, folder;
  ASSERT_EQ(sim::ResolvePath("C:\\Data\\Deep\\secret.txt", &file), 0u);
  ASSERT_EQ(sim::ResolvePath("C:\\Data\\Deep\\made", &folder), 0u);
  ASSERT_FALSE(file.exists);
  fs::rename(DriveFolder() / "Data", DriveFolder() / "Elsewhere");
  fs::create_symlink(outside.folder(), DriveFolder() / "Data");
  fs::create_directory(outside.folder() / "Deep");
  const auto planted = outside.Contents();
  errno = 0;
  EXPECT_EQ(sim::OpenBelowDrive(file, O_WRONLY | O_CREAT | O_TRUNC, 0644), -1);
  EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR || errno == EXDEV) << errno;
  EXPECT_EQ(sim::MakeFolder(folder), plat::kErrorAccessDenied);
  EXPECT_EQ(outside.Contents(), planted);

  // The drive's own folder may be a link: the machine keeps its drive elsewhere.
  fs::remove(DriveFolder() / "Data");
  fs::rename(DriveFolder() / "Elsewhere", DriveFolder() / "Data");
  fs::path kept = outside.folder() / "drive-c";
  fs::rename(DriveFolder(), kept);
  fs::create_directory_symlink(kept, DriveFolder());
  ASSERT_EQ(sim::ResolvePath("C:\\DATA\\deep\\old.txt", &file), 0u);
  int fd = sim::OpenBelowDrive(file, O_RDONLY);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
  plat::FileHandle f = CreateAlways("C:\\Data\\new.txt");
  ASSERT_NE(f, plat::InvalidFile());
  EXPECT_EQ(WriteExact(f, "new", 3), 0);
  CloseFile(f);
  EXPECT_EQ(m.ReadFile("C:\\data\\NEW.TXT"), "new");
  EXPECT_TRUE(fs::exists(kept / "Data" / "new.txt"));
}

TEST(SimLinks, ALinkPutInPlaceAfterResolvingIsNotFollowed) { ExpectALateLinkIsNotFollowed(); }

// The same where the kernel cannot resolve beneath a folder (openat2 answers ENOSYS, as on
// kernels before 5.6): a child process with that system call filtered out runs the checks.
TEST(SimLinks, ALinkPutInPlaceAfterResolvingIsNotFollowedWithoutOpenat2) {
#ifndef SYS_openat2
  GTEST_SKIP() << "the kernel headers know no openat2";
#else
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      _exit(2);
    ExpectALateLinkIsNotFollowed();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "no system call filter here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the checks failed in the child (status " << status << ")";
#endif
}

}  // namespace
