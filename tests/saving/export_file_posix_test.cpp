// What an export does to the file it replaces on a real POSIX system, where
// the system is the point: owners, groups, permissions and links, protected
// symbolic links, FIFOs, the longest names, a file-size limit, and signals in
// the middle of a large export, which leave no temporary. The program under
// test runs as a process of its own, as another user where a case needs one
// (only as root).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "datagen.h"
#include "platform/file_system.h"
#include "saving/temporary.h"
#include "support/files.h"
#include "support/process.h"

namespace mis::test {
namespace {

struct Account {
  uid_t uid;
  gid_t gid;  // its only group
};

struct Launch {
  std::optional<Account> account;  // else this process's user
  std::string program;             // else the program under test
  rlim_t fileSizeLimit = RLIM_INFINITY;
  std::string input;
  std::string home;               // HOME, where it is set
  bool keepInputOpen = false;     // the program waits for more instead of ending
  std::string outputFile;         // else a pipe that is read
  unsigned seconds = 60;          // then SIGALRM ends it
  std::vector<std::string> args;  // a command's, with its errors in the output
};

// The program under test as a child process.
class Child {
 public:
  explicit Child(const Launch& launch) {
    const std::string& program =
        launch.program.empty() ? programUnderTest().command.front() : launch.program;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      if (launch.outputFile.empty()) {
        dup2(out[1], 1);
        if (!launch.args.empty()) dup2(out[1], 2);
      } else {
        int fd = open(launch.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
        dup2(fd, 1);
      }
      signal(SIGPIPE, SIG_DFL);
      rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      if (launch.account) {
        gid_t group = launch.account->gid;
        if (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0 ||
            setresuid(launch.account->uid, launch.account->uid, launch.account->uid) != 0) {
          _exit(125);
        }
      }
      alarm(launch.seconds);
      std::vector<char*> argv = {const_cast<char*>(program.c_str())};
      for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      std::string home = "HOME=" + launch.home;
      char* env[] = {const_cast<char*>("LC_ALL=C"), launch.home.empty() ? nullptr : home.data(),
                     nullptr};
      execve(program.c_str(), argv.data(), env);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    out_ = out[0];
    if (!launch.outputFile.empty()) {
      close(out_);
      out_ = -1;
    }
    size_t written = 0;
    while (written < launch.input.size()) {
      ssize_t n = write(in[1], launch.input.data() + written, launch.input.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    in_ = in[1];
    if (!launch.keepInputOpen) closeInput();
  }
  ~Child() {
    closeInput();
    if (out_ >= 0) close(out_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  void closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // Reads the output (when it comes through the pipe) and waits for the end.
  ProcessResult wait() {
    ProcessResult result;
    char buffer[1 << 16];
    ssize_t n;
    while (out_ >= 0 && (n = read(out_, buffer, sizeof buffer)) > 0) {
      result.out.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool waited_ = false;
};

std::string exportSession(const std::string& data, const std::string& target) {
  return "2\n" + data + "\npw\npw\n1\n4\n" + target + "\n5\n4\n";
}

const std::string kAskName = "Please input the name of the file:\n";
const std::string kComplete = "Complete!";
const std::string kCannotCreate = "\aERR: Fail to create the file.";
const std::string kCannotWrite = "\aERR: Fail to write the file.";

bool protectedSymlinks() {
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int value = 0;
  return setting >> value && value != 0;
}

bool skipIfLaunched() { return programUnderTest().launched(); }

TEST(ExportTargets, TheFileStaysWhatItWas) {
  if (skipIfLaunched()) GTEST_SKIP() << "a POSIX program is needed";
  const bool root = geteuid() == 0;
  // The exporting user, and another one.
  const Account user = root ? Account{1234, 100} : Account{getuid(), getgid()};
  const Account other{1235, 1235};
  const gid_t otherGroup = 1235;

  TempDir dir;
  const std::vector<Data> records = datagen::randomRecords(3);
  const std::string exported = datagen::encode(records);
  ASSERT_TRUE(datagen::writeDataFile(dir.file("data.dat"), records));
  chmod(dir.path().c_str(), 0755);
  chmod(dir.file("data.dat").c_str(), 0644);
  const std::string own = dir.file("own"), shared = dir.file("shared"), sticky = dir.file("sticky");
  for (const std::string& folder : {own, shared, sticky}) mkdir(folder.c_str(), 0755);
  chmod(shared.c_str(), 0777);
  chmod(sticky.c_str(), 01777);
  // Another user may not reach the build's folder: they run a copy here.
  std::string program;
  if (root) {
    ASSERT_EQ(chown(own.c_str(), user.uid, user.gid), 0);
    program = dir.file("mis");
    writeFile(program, readFile(programUnderTest().command.front()));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  }

  auto make = [](const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
    writeFile(path, "KEEP, an earlier and longer file");
    if (geteuid() == 0) {
      EXPECT_EQ(chown(path.c_str(), uid, gid), 0);
    }
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
  };
  // What root makes in the user's folder belongs to the user.
  auto users = [&](const std::string& path) {
    if (root) {
      EXPECT_EQ(lchown(path.c_str(), user.uid, user.gid), 0);
    }
  };
  const bool linksProtected = protectedSymlinks();
  const std::string kept = "KEEP, an earlier and longer file";
  const std::string longName(255, 'n');

  struct Case {
    const char* what;
    bool needsRoot;
    bool asRoot;  // else as `user`
    std::string target;
    std::function<void()> setUp;
    std::string line;
    std::string checked;  // the file looked at afterwards (the target by default)
    std::string bytes;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    nlink_t links;
    std::optional<bool> sameFile;  // the same file as before, when it matters
    std::string home = "";         // the exporting user's, if any
  };
  const Case cases[] = {
      {"a read-only file", false, false, own + "/ro",
       [&] { make(own + "/ro", user.uid, user.gid, 0444); }, kCannotCreate, "", kept, user.uid,
       user.gid, 0444, 1, true},
      {"another user's file", true, false, shared + "/theirs",
       [&] { make(shared + "/theirs", other.uid, other.gid, 0644); }, kCannotCreate, "", kept,
       other.uid, other.gid, 0644, 1, true},
      {"a file with another group", true, false, own + "/group",
       [&] { make(own + "/group", user.uid, otherGroup, 0640); }, kComplete, "", exported, user.uid,
       otherGroup, 0640, 1, true},
      {"another user's file, replaced by root", true, true, own + "/byroot",
       [&] { make(own + "/byroot", user.uid, otherGroup, 0640); }, kComplete, "", exported,
       user.uid, otherGroup, 0640, 1, false},
      {"a file with two names", false, false, own + "/linked",
       [&] {
         make(own + "/linked", user.uid, user.gid, 0644);
         EXPECT_EQ(link((own + "/linked").c_str(), (own + "/second").c_str()), 0);
       },
       kComplete, own + "/second", exported, user.uid, user.gid, 0644, 2, true},
      {"a link in a sticky folder, planted by another user", true, false, sticky + "/planted",
       [&] {
         make(own + "/victim", user.uid, user.gid, 0644);
         EXPECT_EQ(symlink((own + "/victim").c_str(), (sticky + "/planted").c_str()), 0);
         EXPECT_EQ(lchown((sticky + "/planted").c_str(), other.uid, other.gid), 0);
       },
       // Where the system protects such links, it refuses to follow this one;
       // elsewhere the file it leads to is replaced in its own folder, and
       // the link stays a link.
       linksProtected ? kCannotCreate : kComplete, own + "/victim",
       linksProtected ? kept : exported, user.uid, user.gid, 0644, 1,
       linksProtected ? std::optional(true) : std::nullopt},
      // Its earlier bytes have no place on the disk: refused, as it is.
      {"a file in a folder where the user cannot create files, without a home", true, false,
       dir.file("closed"), [&] { make(dir.file("closed"), user.uid, user.gid, 0644); },
       kCannotCreate, "", kept, user.uid, user.gid, 0644, 1, true},
      // Written in place, its backup in the home folder meanwhile.
      {"a file in a folder where the user cannot create files, with a home", true, false,
       dir.file("closed"), [&] { make(dir.file("closed"), user.uid, user.gid, 0644); }, kComplete,
       "", exported, user.uid, user.gid, 0644, 1, true, own},
      // Set-group-id stays, though writing the content clears it.
      {"a set-group-id file", true, false, own + "/setgid",
       [&] { make(own + "/setgid", user.uid, user.gid, 02775); }, kComplete, "", exported, user.uid,
       user.gid, 02775, 1, false},
      {"a FIFO without a reader", false, false, own + "/fifo",
       [&] {
         EXPECT_EQ(mkfifo((own + "/fifo").c_str(), 0644), 0);
         users(own + "/fifo");
       },
       kCannotCreate, "", "", user.uid, user.gid, 0644, 1, true},
      {"a name of 255 bytes", false, false, own + "/" + longName, [] {}, kComplete, "", exported,
       user.uid, user.gid, 0644, 1, std::nullopt},
      {"a folder", false, false, own + "/folder",
       [&] {
         EXPECT_EQ(mkdir((own + "/folder").c_str(), 0755), 0);
         users(own + "/folder");
       },
       kCannotCreate, "", "", user.uid, user.gid, 0755, 2, true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && !root) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    c.setUp();
    const std::string checked = c.checked.empty() ? c.target : c.checked;
    struct stat before {};
    bool existed = lstat(checked.c_str(), &before) == 0;
    const std::string folder = c.target.substr(0, c.target.rfind('/'));
    std::vector<std::string> namesBefore = namesIn(folder);

    Launch launch;
    if (!c.asRoot && root) {
      launch.account = user;
      launch.program = program;
    }
    launch.input = exportSession(dir.file("data.dat"), c.target);
    launch.home = c.home;
    launch.seconds = 20;
    ProcessResult r = Child(launch).wait();
    EXPECT_EQ(r.exitCode, 0) << c.what << " (signal " << r.signal << ")";
    size_t asked = r.out.find(kAskName);
    EXPECT_EQ(
        r.out.substr(asked == std::string::npos ? 0 : asked, kAskName.size() + c.line.size() + 1),
        kAskName + c.line + "\n")
        << c.what;

    struct stat after {};
    ASSERT_EQ(stat(checked.c_str(), &after), 0) << c.what;
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(readFile(checked), c.bytes) << c.what;
    }
    EXPECT_EQ(after.st_uid, c.uid) << c.what;
    EXPECT_EQ(after.st_gid, c.gid) << c.what;
    EXPECT_EQ(after.st_mode & 07777, c.mode) << c.what;
    EXPECT_EQ(after.st_nlink, c.links) << c.what;
    if (existed && c.sameFile && !S_ISLNK(before.st_mode)) {
      EXPECT_EQ(after.st_ino == before.st_ino, *c.sameFile) << c.what;
    }
    if (c.what == std::string("a link in a sticky folder, planted by another user")) {
      struct stat link {};
      EXPECT_EQ(lstat(c.target.c_str(), &link), 0);
      EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
    }
    // No temporary file stays behind.
    std::vector<std::string> names = namesIn(folder);
    if (!existed) namesBefore.push_back(c.target.substr(folder.size() + 1));
    std::sort(namesBefore.begin(), namesBefore.end());
    EXPECT_EQ(names, namesBefore) << c.what;
  }
}

// The bytes of the extended attribute `name` of `path`; nullopt without one.
std::optional<std::string> attribute(const std::string& path, const char* name) {
  char value[4096];
  ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  if (n < 0) return std::nullopt;
  return std::string(value, static_cast<size_t>(n));
}

// A file with an ACL and an extended attribute is replaced by one that has
// them too: another user keeps the access the ACL gives, the attribute
// stays, and the mode (whose group bits are the ACL's mask) stays what it
// was.
TEST(ExportTargets, AnAclAndExtendedAttributesStay) {
  if (skipIfLaunched()) GTEST_SKIP() << "a POSIX program is needed";
  TempDir dir;
  const std::string target = dir.file("f.csv");
  ASSERT_TRUE(datagen::writeDataFile(dir.file("data.dat"), datagen::sampleClass()));
  writeFile(target, "an earlier, longer file of a spreadsheet");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  bool acl = std::system(("setfacl -m u:1234:rw '" + target + "' 2>/dev/null").c_str()) == 0;
  bool note = setxattr(target.c_str(), "user.note", "keep", 4, 0) == 0;
  if (!acl && !note) GTEST_SKIP() << "no ACLs and no extended attributes here (or no setfacl)";
  if (!acl) std::cout << "without the ACL: setfacl (package acl) is missing, or ACLs are\n";
  std::optional<std::string> aclBefore = attribute(target, "system.posix_acl_access");
  EXPECT_EQ(aclBefore.has_value(), acl);
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(target.c_str(), &before), 0);

  ProcessOptions options;
  options.args = {"export", "--force", dir.file("data.dat"), target};
  ProcessResult r = runNativeMis("", options);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  TempDir other;
  options.args = {"export", dir.file("data.dat"), other.file("new.csv")};
  EXPECT_EQ(runNativeMis("", options).exitCode, 0);
  EXPECT_EQ(readFile(target), readFile(other.file("new.csv")));
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced whole";
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(attribute(target, "system.posix_acl_access"), aclBefore);
  if (note) {
    EXPECT_EQ(attribute(target, "user.note"), "keep");
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"data.dat", "f.csv"}));
}

// A folder's default ACL, set after the file was made, gives the file that
// replaces it no access that the earlier one did not give.
TEST(ExportTargets, AFoldersDefaultAclLetsNoOneIn) {
  if (skipIfLaunched()) GTEST_SKIP() << "a POSIX program is needed";
  TempDir dir;
  const std::string target = dir.file("f.csv");
  ASSERT_TRUE(datagen::writeDataFile(dir.file("data.dat"), datagen::sampleClass()));
  writeFile(target, "a sheet that only its owner and group read");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  if (std::system(("setfacl -d -m u:1234:rw '" + dir.path() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no default ACLs here (or no setfacl)";
  }
  ASSERT_FALSE(attribute(target, "system.posix_acl_access").has_value());

  ProcessOptions options;
  options.args = {"export", "--force", dir.file("data.dat"), target};
  ProcessResult r = runNativeMis("", options);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(attribute(target, "system.posix_acl_access"), std::nullopt);
  EXPECT_NE(readFile(target).find("2023001"), std::string::npos) << "the new bytes are there";
}

// A device that refuses the bytes held no earlier file: the export says it
// failed, and not that an earlier file is unchanged.
TEST(ExportTargets, AFullDeviceIsNoEarlierFile) {
  if (skipIfLaunched()) GTEST_SKIP() << "a POSIX program is needed";
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  ASSERT_TRUE(datagen::writeDataFile(dir.file("data.dat"), datagen::sampleClass()));
  ProcessOptions options;
  options.args = {"export", "--force", dir.file("data.dat"), "/dev/full"};
  ProcessResult r = runNativeMis("", options);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "mis: cannot write '/dev/full'; it is no file, and it did not take all of the "
            "export\n");
}

// A million records: the export takes long enough to be interrupted.
class LargeExport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (skipIfLaunched()) GTEST_SKIP() << "a POSIX program is needed";
    ASSERT_TRUE(datagen::writeRandomDataFile(dir.file("data.dat"), 1000000));
  }
  TempDir dir;
};

// An earlier file of random bytes, replaced or written in place, under a
// file-size limit that the new one passes: the export fails, says so, and
// every name shows the earlier bytes, from the dialog and from the command.
TEST_F(LargeExport, AFileSizeLimitKeepsEveryNameOfTheEarlierFile) {
  const rlim_t limit = 10000 * 1024;  // ulimit -f 10000
  std::string earlier(300000, '\0');
  for (size_t i = 0; i < earlier.size(); ++i) earlier[i] = static_cast<char>(i * 2654435761u >> 24);
  struct Target {
    const char* what;
    std::vector<std::string> names;  // the first is the export's
    std::function<void(const std::string& folder)> setUp;
  };
  const Target targets[] = {
      {"a file", {"out"}, [&](const std::string& d) { writeFile(d + "/out", earlier); }},
      {"a file with two names",
       {"out", "other"},
       [&](const std::string& d) {
         writeFile(d + "/out", earlier);
         EXPECT_EQ(link((d + "/out").c_str(), (d + "/other").c_str()), 0);
       }},
      {"a symbolic link",
       {"out", "real"},
       [&](const std::string& d) {
         writeFile(d + "/real", earlier);
         EXPECT_EQ(symlink("real", (d + "/out").c_str()), 0);
       }},
  };
  for (const Target& t : targets) {
    for (bool command : {false, true}) {
      TempDir folder;
      t.setUp(folder.path());
      const std::string out = folder.file(t.names[0]);
      Launch launch;
      launch.fileSizeLimit = limit;
      if (command) {
        launch.args = {"export", "--force", dir.file("data.dat"), out};
      } else {
        launch.input = exportSession(dir.file("data.dat"), out);
      }
      ProcessResult r = Child(launch).wait();
      std::string where = std::string(t.what) + (command ? ", mis export" : ", the dialog");
      if (command) {
        EXPECT_EQ(r.exitCode, 1) << where << ", signal " << r.signal;
        EXPECT_EQ(r.out,
                  "mis: cannot write '" + out + "'; an earlier file of that name is unchanged\n")
            << where;
      } else {
        // The dialog goes on and ends as asked.
        EXPECT_EQ(r.exitCode, 0) << where << ", signal " << r.signal;
        EXPECT_NE(r.out.find(kAskName + kCannotWrite + "\n" + "\n*****"), std::string::npos)
            << where;
      }
      for (const std::string& name : t.names) {
        EXPECT_TRUE(readFile(folder.file(name)) == earlier) << where << ": " << name;
      }
      std::vector<std::string> names = t.names;
      std::sort(names.begin(), names.end());
      EXPECT_EQ(namesIn(folder.path()), names) << where;
    }
  }

  Launch launch;
  launch.fileSizeLimit = limit;
  launch.input = exportSession(dir.file("data.dat"), dir.file("out"));
  // With standard output a file under the same limit, the listing stops at
  // the limit and the program goes on.
  TempDir other;
  launch.outputFile = other.file("listing");
  ProcessResult r = Child(launch).wait();
  EXPECT_EQ(r.exitCode, 0) << "signal " << r.signal;
  EXPECT_EQ(std::filesystem::file_size(other.file("listing")), limit);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"data.dat"});
}

// Two exports of different records at once to a file with two names, which
// is written in place: one waits for the other, and the file holds one
// export whole, never pieces of both.
TEST_F(LargeExport, TwoExportsInPlaceAtOnceDoNotMix) {
  ASSERT_TRUE(datagen::writeRandomDataFile(dir.file("other.dat"), 1000000, 2));
  const std::string target = dir.file("h.csv"), second = dir.file("h2.csv");
  auto exportOf = [&](const std::string& data) {
    ProcessOptions options;
    options.args = {"export", "--force", data, dir.file("alone.csv")};
    EXPECT_EQ(runNativeMis("", options).exitCode, 0);
    return readFile(dir.file("alone.csv"));
  };
  const std::string first = exportOf(dir.file("data.dat")), other = exportOf(dir.file("other.dat"));
  ASSERT_NE(first, other);
  for (int round = 1; round <= 5; ++round) {
    std::filesystem::remove(second);
    writeFile(target, "EARLIER");
    ASSERT_EQ(link(target.c_str(), second.c_str()), 0);
    Launch one, two;
    one.args = {"export", "--force", dir.file("data.dat"), target};
    two.args = {"export", "--force", dir.file("other.dat"), target};
    Child a(one);
    // Every other round the second starts while the first has its backup:
    // one export's backup is no backup that an export cut short left.
    if (round % 2 == 0) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!std::filesystem::exists(target + ".mis-backup") &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    Child b(two);
    ProcessResult ra = a.wait(), rb = b.wait();
    EXPECT_EQ(ra.exitCode, 0) << ra.out;
    EXPECT_EQ(rb.exitCode, 0) << rb.out;
    EXPECT_EQ(rb.out.find("cut short"), std::string::npos) << "round " << round << ": " << rb.out;
    std::string now = readFile(target);
    EXPECT_TRUE(now == first || now == other) << "round " << round << ": mixed";
    EXPECT_TRUE(readFile(second) == now) << "round " << round;
  }
}

// The bytes of `path` from `offset`, at most `size` of them.
std::string bytesAt(const std::string& path, off_t offset, size_t size) {
  std::string bytes(size, '\0');
  int fd = open(path.c_str(), O_RDONLY);
  ssize_t n = fd < 0 ? -1 : pread(fd, bytes.data(), size, offset);
  if (fd >= 0) close(fd);
  bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return bytes;
}

// `mis export` of a million records over a longer file that must be written
// in place, killed with SIGKILL as soon as its first byte has changed, and
// as soon as its last new byte is there: whenever it dies, some name in the
// folder holds the earlier bytes whole, or the export was done.
TEST_F(LargeExport, AKillInTheMiddleOfAWriteInPlaceLeavesTheEarlierBytesNamed) {
  const std::string whole = dir.file("alone.csv");
  ProcessOptions options;
  options.args = {"export", dir.file("data.dat"), whole};
  ASSERT_EQ(runNativeMis("", options).exitCode, 0);
  const std::string exported = readFile(whole);
  // Longer than the export: until the file is cut to its new length, its
  // earlier end is still there after the last new byte.
  std::string earlier(exported.size() + (1 << 20), '\0');
  for (size_t i = 0; i < earlier.size(); ++i) earlier[i] = static_cast<char>(i * 2654435761u >> 24);
  const std::string tail = exported.substr(exported.size() - 64);
  struct Moment {
    const char* what;
    std::function<bool(const std::string& target)> reached;
  };
  const Moment moments[] = {
      {"the first byte changed",
       [&](const std::string& t) { return bytesAt(t, 0, 64) != earlier.substr(0, 64); }},
      {"the last byte written",
       [&](const std::string& t) {
         return bytesAt(t, static_cast<off_t>(exported.size() - 64), 64) == tail;
       }},
  };
  for (const Moment& moment : moments) {
    TempDir folder;
    const std::string target = folder.file("h.csv");
    writeFile(target, earlier);
    ASSERT_EQ(link(target.c_str(), folder.file("h2.csv").c_str()), 0);
    Launch launch;
    launch.args = {"export", "--force", dir.file("data.dat"), target};
    Child child(launch);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Until the moment, unless the program ended before it.
    for (siginfo_t ended{};
         !moment.reached(target) && std::chrono::steady_clock::now() < deadline;) {
      if (waitid(P_PID, static_cast<id_t>(child.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          ended.si_pid != 0) {
        break;
      }
    }
    kill(child.pid(), SIGKILL);
    ProcessResult r = child.wait();
    // Done before the kill, or killed once the new bytes were all synced.
    if (readFile(target) == exported) continue;
    EXPECT_EQ(r.signal, SIGKILL) << moment.what;
    std::vector<std::string> holding;
    for (const std::string& name : namesIn(folder.path())) {
      if (readFile(folder.file(name)) == earlier) holding.push_back(name);
    }
    EXPECT_FALSE(holding.empty()) << moment.what << ": no name holds the earlier bytes";
    EXPECT_TRUE(readFile(target) == earlier || readFile(folder.file("h.csv.mis-backup")) == earlier)
        << moment.what;
  }
}

// Whether `pid` has a file open in `folder` other than `except`: the
// temporary an export writes, named or not.
bool writesIn(pid_t pid, const std::string& folder, const std::string& except) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind(folder + "/", 0) == 0 && target != except) return true;
  }
  return false;
}

bool unnamedFilesIn(const std::string& folder) {
  int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

// `mis export` of a million records to a CSV file, and `sig` sent while its
// temporary is being written: the program dies of the signal and leaves
// nothing but its data file, even under SIGKILL where the system has unnamed
// files. Without a name until it is complete, the temporary can be left by
// no signal at all.
TEST_F(LargeExport, NoSignalLeavesATemporary) {
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  const bool unnamed = unnamedFilesIn(folder);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGKILL}) {
    if (sig == SIGKILL && !unnamed) {
      std::cout << "skipped: SIGKILL, as " << folder << " has no unnamed files\n";
      continue;
    }
    bool interrupted = false;
    // The export may end before the signal comes: try again.
    for (int attempt = 0; attempt < 3 && !interrupted; ++attempt) {
      std::filesystem::remove(folder + "/out.csv");
      pid_t pid = fork();
      if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGPIPE, SIG_DFL);
        execl(MIS_BINARY, MIS_BINARY, "export", (folder + "/data.dat").c_str(),
              (folder + "/out.csv").c_str(), nullptr);
        _exit(127);
      }
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!writesIn(pid, folder, folder + "/data.dat") &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      kill(pid, sig);
      int status = 0;
      waitpid(pid, &status, 0);
      interrupted = !std::filesystem::exists(folder + "/out.csv");
      if (!interrupted) continue;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
      EXPECT_EQ(namesIn(folder), std::vector<std::string>{"data.dat"}) << "signal " << sig;
    }
    EXPECT_TRUE(interrupted) << "every export ended before signal " << sig;
  }
}

// The size of the largest file in a folder one level below `folder`; 0
// when there is none.
uintmax_t largestBelow(const std::string& folder) {
  uintmax_t largest = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    std::error_code sizeError;
    if (entry.is_regular_file(sizeError)) {
      largest = std::max<uintmax_t>(largest, entry.file_size(sizeError));
    }
  }
  return largest;
}

// A workbook is made in a scratch folder before it is copied to its name: a
// hangup or Ctrl-C while the library writes it leaves nothing there.
TEST_F(LargeExport, ASignalWhileAWorkbookIsMadeLeavesNoScratchFolder) {
  TempDir scratch;
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  for (int sig : {SIGTERM, SIGINT}) {
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      setenv("TMPDIR", scratch.path().c_str(), 1);
      execl(MIS_BINARY, MIS_BINARY, "export", (folder + "/data.dat").c_str(),
            (folder + "/out.xlsx").c_str(), nullptr);
      _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (largestBelow(scratch.path()) < 100000 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_FALSE(std::filesystem::exists(folder + "/out.xlsx")) << "ended before signal " << sig;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{}) << "signal " << sig;
  }
}

// A named temporary, as where the system has no unnamed files, in a child
// process that a signal then ends. Another handler was there first (as the
// terminal's, or one that rescues the records): it runs after the temporary
// is gone, and the default action after it.
namespace chained {
char gName[PATH_MAX];
int gReport = -1;
void earlier(int sig) {
  const char* seen = access(gName, F_OK) == 0 ? "left" : "gone";
  if (write(gReport, seen, 4) != 4) _exit(120);
  signal(sig, SIG_DFL);
  raise(sig);
}
}  // namespace chained

TEST(Temporaries, ANamedOneGoesAtEverySignalThatWouldEndTheProgramAndAtExit) {
  TempDir dir;
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP,   SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2,   SIGPIPE,
                              SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF,
                              SIGSYS,  SIGPOLL, SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMAX};
  // 0: no signal, the program exits; -SIGHUP: SIGHUP ignored, as under nohup.
  signals.push_back(0);
  signals.push_back(-SIGHUP);
  for (int sig : signals) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const std::string name = dir.file("out.tmp");
    pid_t pid = fork();
    if (pid == 0) {
      close(report[0]);
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      std::snprintf(chained::gName, sizeof chained::gName, "%s", name.c_str());
      chained::gReport = report[1];
      if (sig > 0) signal(sig, chained::earlier);
      if (sig < 0) signal(-sig, SIG_IGN);
      FileSystem& files = namedTemporaryFileSystem();
      Temporary made(files);
      if (made.create(name, false) != OpenError::None ||
          files.write(made.handle(), "partial") != 7) {
        _exit(121);
      }
      if (sig == 0) std::exit(3);
      kill(getpid(), sig > 0 ? sig : -sig);
      // Only an ignored signal comes back here.
      bool there = access(name.c_str(), F_OK) == 0;
      made.discard();
      _exit(there && access(name.c_str(), F_OK) != 0 ? 4 : 122);
    }
    close(report[1]);
    char seen[5] = {};
    ssize_t n = read(report[0], seen, 4);
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (sig > 0) {
      EXPECT_EQ(n, 4) << "signal " << sig;
      EXPECT_STREQ(seen, "gone") << "signal " << sig;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (sig == 0 ? 3 : 4)) << sig;
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{}) << "signal " << sig;
    std::filesystem::remove(name);
  }
}

}  // namespace
}  // namespace mis::test
