// How an export takes the place of what its name held, over the file system
// in memory: which files are replaced whole, which are written in place, which
// are refused, and that no fault leaves a temporary file or an open file.
#include "saving/export_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "support/fake_file_system.h"

namespace mis::test {
namespace {

using Op = FakeFileSystem::Op;

const std::string kNew = "new line\nsecond\n";

WriteResult exportTo(FakeFileSystem& files, const std::string& name,
                     FileMode mode = FileMode::Binary, const std::string& content = kNew) {
  return writeExportFile(files, name, mode, [&](FileWriter& file) { file.write(content); });
}

FakeFileSystem::File file(std::string bytes, FileKind kind = FileKind::Regular) {
  FakeFileSystem::File f;
  f.kind = kind;
  f.bytes = std::move(bytes);
  return f;
}

uint64_t fileNumber(FakeFileSystem& files, const std::string& name) {
  std::optional<FileInfo> info = files.statName(name);
  return info ? info->number : 0;
}

TEST(ExportFile, WhatTheNameHeld) {
  struct Case {
    const char* what;
    std::string name;
    std::function<void(FakeFileSystem&)> setUp;
    WriteResult result;
    std::optional<std::string> bytes;  // at the name afterwards, links followed
    bool sameFile;                     // written in place (or left alone)
    std::vector<std::string> names;    // every name afterwards
    std::string file = "";             // the file looked at, when not the name
  };
  const std::string longest(FakeFileSystem::kNameMax, 'n');
  auto withAttributes = [](bool taken) {
    return [taken](FakeFileSystem& fs) {
      FakeFileSystem::File f = file("earlier, longer content");
      f.attributes = true;
      f.attributesKept = taken;
      fs.add("out", f);
    };
  };
  const Case cases[] = {
      {"nothing", "out", [](FakeFileSystem&) {}, WriteResult::Written, kNew, false, {"out"}},
      {"a longer file, replaced whole",
       "out",
       [](FakeFileSystem& fs) { fs.put("out", std::string(100000, 'x')); },
       WriteResult::Written,
       kNew,
       false,
       {"out"}},
      {"a file with two names, written in place",
       "out",
       [](FakeFileSystem& fs) {
         fs.put("out", std::string(100, 'x'));
         fs.link("out", "other");
       },
       WriteResult::Written,
       kNew,
       true,
       {"other", "out"}},
      {"a symbolic link, the file it leads to replaced in its own folder",
       "out",
       [](FakeFileSystem& fs) {
         fs.addFolder("d");
         fs.put("d/real", "earlier");
         fs.symlink("d/real", "out");
       },
       WriteResult::Written,
       kNew,
       false,
       {"d", "d/real", "out"},
       "d/real"},
      {"a symbolic link that leads nowhere, its file made",
       "out",
       [](FakeFileSystem& fs) {
         fs.addFolder("d");
         fs.symlink("d/real", "out");
       },
       WriteResult::Written,
       kNew,
       false,
       {"d", "d/real", "out"},
       "d/real"},
      {"a file with extended attributes or an ACL, replaced with them",
       "out",
       withAttributes(true),
       WriteResult::Written,
       kNew,
       false,
       {"out"}},
      {"a file whose attributes a temporary cannot take, written in place",
       "out",
       withAttributes(false),
       WriteResult::Written,
       kNew,
       true,
       {"out"}},
      {"a file whose owner a temporary cannot take, written in place",
       "out",
       [](FakeFileSystem& fs) {
         FakeFileSystem::File f = file("earlier, longer content");
         f.ownerKept = false;
         fs.add("out", f);
       },
       WriteResult::Written,
       kNew,
       true,
       {"out"}},
      {"a file beside which no temporary can be made, written in place",
       "out",
       [](FakeFileSystem& fs) {
         fs.put("out", "earlier");
         fs.fail(Op::CreateTemporary);
       },
       WriteResult::Written,
       kNew,
       true,
       {"out"}},
      {"a file that may not be written",
       "out",
       [](FakeFileSystem& fs) {
         FakeFileSystem::File f = file("KEEP");
         f.writable = false;
         fs.add("out", f);
       },
       WriteResult::CannotCreate,
       "KEEP",
       true,
       {"out"}},
      {"a folder",
       "out",
       [](FakeFileSystem& fs) { fs.addFolder("out"); },
       WriteResult::CannotCreate,
       "",
       true,
       {"out"}},
      {"a FIFO without a reader",
       "out",
       [](FakeFileSystem& fs) { fs.add("out", file("", FileKind::Pipe)); },
       WriteResult::CannotCreate,
       "",
       true,
       {"out"}},
      {"a device, which takes the bytes and holds none",
       "out",
       [](FakeFileSystem& fs) { fs.add("out", file("", FileKind::Device)); },
       WriteResult::Passed,
       "",
       true,
       {"out"}},
      {"a name in a missing folder",
       "no/out",
       [](FakeFileSystem&) {},
       WriteResult::CannotCreate,
       std::nullopt,
       false,
       {}},
  };
  for (const Case& c : cases) {
    FakeFileSystem files;
    c.setUp(files);
    const std::string checked = c.file.empty() ? c.name : c.file;
    const FakeFileSystem::File* earlier = files.find(checked);
    const bool attributes = earlier != nullptr && earlier->attributes;
    uint64_t before = fileNumber(files, checked);
    EXPECT_EQ(exportTo(files, c.name), c.result) << c.what;
    EXPECT_EQ(files.bytes(c.name), c.bytes) << c.what;
    if (before != 0) {
      EXPECT_EQ(fileNumber(files, checked) == before, c.sameFile) << c.what;
    }
    if (attributes) {
      EXPECT_TRUE(files.find(checked)->attributes) << c.what;
    }
    EXPECT_EQ(files.names(), c.names) << c.what;
    EXPECT_EQ(files.openFiles(), 0u) << c.what;
    EXPECT_EQ(files.locked(), 0u) << c.what;
    // Every new name is on the disk before the export says it is done.
    EXPECT_EQ(files.unsyncedNames, std::set<std::string>{}) << c.what;
  }

  // A name as long as names can be: its temporary takes a short name.
  FakeFileSystem files;
  files.put(longest, "earlier");
  EXPECT_EQ(exportTo(files, longest), WriteResult::Written);
  EXPECT_EQ(exportTo(files, "a" + longest), WriteResult::CannotCreate);
  EXPECT_EQ(files.bytes(longest), kNew);
  EXPECT_EQ(files.names(), std::vector<std::string>{longest});
}

TEST(ExportFile, FaultsKeepTheEarlierFileAndLeaveNoTemporary) {
  enum class Earlier { None, File, LinkToNothing };
  struct Case {
    Op op;
    int nth;
    Earlier earlier;
    WriteResult result;
  };
  const Case cases[] = {
      {Op::CreateTemporary, 1, Earlier::None, WriteResult::CannotCreate},
      {Op::OpenToWrite, 1, Earlier::File, WriteResult::CannotCreate},
      {Op::Write, 1, Earlier::None, WriteResult::NotMade},
      {Op::Write, 3, Earlier::File, WriteResult::WriteFailed},
      {Op::Sync, 1, Earlier::File, WriteResult::WriteFailed},
      {Op::Close, 2, Earlier::File, WriteResult::WriteFailed},  // the first closes the temporary
      {Op::Rename, 1, Earlier::File, WriteResult::WriteFailed},
      {Op::Rename, 1, Earlier::None, WriteResult::NotMade},
      // Through a link that leads nowhere, the file it names is made only
      // for as long as the export has a chance.
      {Op::Write, 2, Earlier::LinkToNothing, WriteResult::NotMade},
      {Op::Rename, 1, Earlier::LinkToNothing, WriteResult::NotMade},
      {Op::CreateTemporary, 1, Earlier::LinkToNothing, WriteResult::NotMade},
      // In its place, but its name may not be on the disk.
      {Op::SyncFolder, 1, Earlier::File, WriteResult::NotSynced},
      // Nothing that matters.
      {Op::StatName, 1, Earlier::File, WriteResult::Written},
  };
  // Content of several blocks: the fault may come at any of them.
  const std::string content(1 << 19, 'z');
  for (const Case& c : cases) {
    FakeFileSystem files;
    if (c.earlier == Earlier::File) files.put("out", "EARLIER");
    if (c.earlier == Earlier::LinkToNothing) files.symlink("real", "out");
    files.fail(c.op, c.nth);
    const std::string where =
        std::to_string(static_cast<int>(c.op)) + ", " + std::to_string(static_cast<int>(c.earlier));
    EXPECT_EQ(exportTo(files, "out", FileMode::Binary, content), c.result) << where;
    std::optional<std::string> expected;
    if (c.result == WriteResult::Written || c.result == WriteResult::NotSynced) {
      expected = content;
    } else if (c.earlier == Earlier::File) {
      expected = "EARLIER";
    }
    EXPECT_TRUE(files.bytes("out") == expected) << where;
    std::vector<std::string> names;
    if (c.earlier != Earlier::None || expected) names.push_back("out");
    EXPECT_EQ(files.names(), names) << where;
    EXPECT_EQ(files.faults.size(), 1u) << where;
    EXPECT_EQ(files.temporaries(), 0u) << where;
    EXPECT_EQ(files.openFiles(), 0u) << where;
  }
}

// Every kind of file written in place, against the faults that can stop a
// write part-way: every name shows the earlier bytes afterwards, and nothing
// of the export is left, lock and backup included.
TEST(ExportFile, AFailedWriteInPlaceLeavesEveryNameAsItWas) {
  const std::string earlier = "EARLIER, " + std::string(500, 'e');
  struct Target {
    const char* what;
    std::function<void(FakeFileSystem&)> setUp;
    std::vector<std::string> names;  // every name, each showing the file
  };
  const Target targets[] = {
      {"a file with two names",
       [&](FakeFileSystem& fs) {
         fs.put("d/out", earlier);
         fs.link("d/out", "d/other");
       },
       {"d/other", "d/out"}},
      {"a file whose ACL a temporary cannot take",
       [&](FakeFileSystem& fs) {
         FakeFileSystem::File f = file(earlier);
         f.attributes = true;
         f.attributesKept = false;
         fs.add("d/out", f);
       },
       {"d/out"}},
      {"a file whose owner a temporary cannot take",
       [&](FakeFileSystem& fs) {
         FakeFileSystem::File f = file(earlier);
         f.ownerKept = false;
         fs.add("d/out", f);
       },
       {"d/out"}},
      {"a file in a folder where nothing can be created (its backup in the current folder)",
       [&](FakeFileSystem& fs) {
         fs.put("d/out", earlier);
         FakeFileSystem::File folder = file("", FileKind::Folder);
         folder.writable = false;
         fs.add("d", folder);
       },
       {"d/out"}},
  };
  struct Fault {
    const char* what;
    std::function<void(FakeFileSystem&)> make;
  };
  const Fault faults[] = {
      {"a size limit", [](FakeFileSystem& fs) { fs.sizeLimit = 10000; }},
      // After the backup's one write.
      {"a failing write", [](FakeFileSystem& fs) { fs.fail(Op::Write, 2); }},
      {"a failing truncate", [](FakeFileSystem& fs) { fs.fail(Op::Truncate); }},
      // After the backup's.
      {"a failing sync", [](FakeFileSystem& fs) { fs.fail(Op::Sync, 2); }},
  };
  // Several blocks: a size limit stops the write part-way.
  const std::string content(1 << 19, 'z');
  for (const Target& t : targets) {
    for (const Fault& fault : faults) {
      FakeFileSystem files;
      files.addFolder("d");
      t.setUp(files);
      fault.make(files);
      std::string where = std::string(t.what) + ", " + fault.what;
      EXPECT_EQ(exportTo(files, "d/out", FileMode::Binary, content), WriteResult::WriteFailed)
          << where;
      EXPECT_FALSE(files.faults.empty() && files.sizeLimit == SIZE_MAX) << where;
      for (const std::string& name : t.names) EXPECT_EQ(files.bytes(name), earlier) << where;
      std::vector<std::string> names = t.names;
      names.insert(names.begin(), "d");
      EXPECT_EQ(files.names(), names) << where;
      EXPECT_EQ(files.temporaries(), 0u) << where;
      EXPECT_EQ(files.openFiles(), 0u) << where;
      EXPECT_EQ(files.locked(), 0u) << where;
    }
  }
}

// The earlier bytes are in a named backup before the first byte of the file
// changes: where writing them back fails too, the backup stays and is named
// for the message.
TEST(ExportFile, EarlierBytesAreInANamedBackupBeforeTheFileChanges) {
  FakeFileSystem files;
  files.put("out", "EARLIER");
  files.link("out", "other");
  bool backupSeen = false;
  WriteNotes notes;
  EXPECT_EQ(writeExportFile(
                files, "out", FileMode::Binary,
                [&](FileWriter& f) {
                  backupSeen = files.bytes("out.mis-backup") == "EARLIER" &&
                               files.unsyncedNames.empty() && files.bytes("out") == "EARLIER";
                  f.write(kNew);
                },
                &notes),
            WriteResult::Written);
  EXPECT_TRUE(backupSeen);
  EXPECT_EQ(files.bytes("other"), kNew);
  EXPECT_EQ(files.names(), (std::vector<std::string>{"other", "out"}));

  // The target's sync fails, and so does the one after the bytes went back.
  files.put("out", "EARLIER");
  files.link("out", "other");
  files.failFrom(Op::Sync, 2);
  EXPECT_EQ(writeExportFile(
                files, "out", FileMode::Binary, [](FileWriter& f) { f.write(kNew); }, &notes),
            WriteResult::Cut);
  EXPECT_EQ(notes.kept, "out.mis-backup");
  EXPECT_EQ(files.bytes(notes.kept), "EARLIER");
  EXPECT_EQ(files.temporaries(), 0u);
  EXPECT_EQ(files.openFiles(), 0u);
}

// A file written in place that a size limit keeps from being copied, or
// that the new bytes stop at the limit: nothing is said to be lost, and it
// is as it was.
TEST(ExportFile, ASizeLimitBeforeAnyByteChangedLeavesTheFileAsItWas) {
  const std::string earlier(5000, 'e');
  struct Case {
    size_t limit;
    WriteResult result;
  };
  for (const Case& c : {Case{1000, WriteResult::NoBackup}, Case{6000, WriteResult::WriteFailed}}) {
    FakeFileSystem files;
    files.put("out", earlier);
    files.link("out", "other");
    files.sizeLimit = c.limit;
    WriteNotes notes;
    EXPECT_EQ(writeExportFile(
                  files, "out", FileMode::Binary,
                  [](FileWriter& f) { f.write(std::string(8000, 'z')); }, &notes),
              c.result)
        << c.limit;
    EXPECT_EQ(files.bytes("other"), earlier) << c.limit;
    EXPECT_EQ(notes.kept, "") << c.limit;
    EXPECT_EQ(files.names(), (std::vector<std::string>{"other", "out"})) << c.limit;
    EXPECT_EQ(files.openFiles(), 0u) << c.limit;
  }
}

// What must be had before a file is written in place: the lock, locks at
// all, its bytes to read, and a place for their backup. Without any of them
// it stays as it was, and the result says which was missing.
TEST(ExportFile, WithoutTheLockOrABackupNothingIsWrittenInPlace) {
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> setUp;
    WriteResult result;
  };
  const Case cases[] = {
      {"another export holds the lock", [](FakeFileSystem& fs) { fs.failFrom(Op::Lock); },
       WriteResult::Busy},
      {"a file system without locks", [](FakeFileSystem& fs) { fs.locks = false; },
       WriteResult::NoLocks},
      {"the file cannot be read", [](FakeFileSystem& fs) { fs.fail(Op::OpenToRead); },
       WriteResult::NoBackup},
      {"reading the file fails", [](FakeFileSystem& fs) { fs.failFrom(Op::Read); },
       WriteResult::NoBackup},
      {"no place takes a backup", [](FakeFileSystem& fs) { fs.failFrom(Op::CreateTemporary); },
       WriteResult::NoBackup},
      {"no backup is synced", [](FakeFileSystem& fs) { fs.failFrom(Op::Sync); },
       WriteResult::NoBackup},
  };
  for (const Case& c : cases) {
    FakeFileSystem files;
    files.addFolder("d");
    files.addFolder("home");
    files.home = "home";
    files.put("d/out", "EARLIER");
    files.link("d/out", "d/other");
    c.setUp(files);
    EXPECT_EQ(exportTo(files, "d/out"), c.result) << c.what;
    EXPECT_EQ(files.bytes("d/other"), "EARLIER") << c.what;
    EXPECT_EQ(files.names(), (std::vector<std::string>{"d", "d/other", "d/out", "home"})) << c.what;
    EXPECT_EQ(files.openFiles(), 0u) << c.what;
    EXPECT_EQ(files.locked(), 0u) << c.what;
  }
}

// The backup goes beside the file, else beside the data file, else to the
// current folder, else to the home folder; one an earlier export left is
// named and never touched.
TEST(ExportFile, BackupPlacesAndOnesLeftBefore) {
  const std::string longest(FakeFileSystem::kNameMax, 'n');
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> setUp;
    std::string backup;    // where the backup is while the new bytes are written
    std::string leftOver;  // named in the notes
  };
  auto closed = [](FakeFileSystem& fs) {
    FakeFileSystem::File folder = file("", FileKind::Folder);
    folder.writable = false;
    fs.add("d", folder);
  };
  const Case cases[] = {
      {"beside the file", [](FakeFileSystem&) {}, "d/out.mis-backup", ""},
      {"beside the data file, where the file's folder takes none", closed, "data/out.mis-backup",
       ""},
      {"the current folder, where the file's takes none",
       [](FakeFileSystem& fs) {
         FakeFileSystem::File closed = file("", FileKind::Folder);
         closed.writable = false;
         fs.add("d", closed);
       },
       "out.mis-backup", ""},
      {"the home folder, where neither takes one",
       [](FakeFileSystem& fs) {
         FakeFileSystem::File closed = file("", FileKind::Folder);
         closed.writable = false;
         fs.add("d", closed);
         fs.currentFolderWritable = false;
       },
       "home/out.mis-backup", ""},
      {"a backup of an earlier export, kept",
       [](FakeFileSystem& fs) { fs.put("d/out.mis-backup", "from before"); }, "d/out.mis-backup.1",
       "d/out.mis-backup"},
  };
  for (const Case& c : cases) {
    FakeFileSystem files;
    files.addFolder("d");
    files.addFolder("home");
    files.home = "home";
    files.put("d/out", "EARLIER");
    files.link("d/out", "d/other");
    const bool withData = c.backup.rfind("data/", 0) == 0;
    if (withData) files.addFolder("data");
    c.setUp(files);
    std::vector<std::string> before = files.names();
    std::optional<std::string> seen;
    WriteNotes notes;
    EXPECT_EQ(writeExportFile(
                  files, "d/out", FileMode::Binary,
                  [&](FileWriter& f) {
                    seen = files.bytes(c.backup);
                    f.write(kNew);
                  },
                  &notes, withData ? "data/class.dat" : ""),
              WriteResult::Written)
        << c.what;
    EXPECT_EQ(seen, "EARLIER") << c.what;
    EXPECT_EQ(notes.leftOver, c.leftOver) << c.what;
    EXPECT_EQ(files.names(), before) << c.what;
    if (!c.leftOver.empty()) {
      EXPECT_EQ(files.bytes(c.leftOver), "from before");
    }
  }
  // One left beside a file that is replaced whole is named too.
  FakeFileSystem files;
  files.put("out", "EARLIER");
  files.put("out.mis-backup", "from before");
  WriteNotes notes;
  EXPECT_EQ(writeExportFile(
                files, "out", FileMode::Binary, [](FileWriter& f) { f.write(kNew); }, &notes),
            WriteResult::Written);
  EXPECT_EQ(notes.leftOver, "out.mis-backup");
  EXPECT_EQ(files.bytes("out.mis-backup"), "from before");
}

// Files that look like temporaries are someone's files: none is touched,
// not even one with the very name this process would give its own.
TEST(ExportFile, OtherFilesThatLookLikeTemporariesStay) {
  const std::string pid = std::to_string(processId());
  const std::vector<std::string> strangers = {"d/mis-9.tmp", "d/mis." + pid + ".tmp",
                                              "d/out." + pid + ".tmp", "d/out.7.tmp", "out.7.tmp"};
  const std::string longest(FakeFileSystem::kNameMax, 'n');
  for (const std::string& target : {std::string("d/out"), "d/" + longest}) {
    FakeFileSystem files;
    files.addFolder("d");
    for (const std::string& name : strangers) files.put(name, "someone's " + name);
    files.put(target, "earlier");
    EXPECT_EQ(exportTo(files, target), WriteResult::Written) << target;
    EXPECT_EQ(files.bytes(target), kNew);
    for (const std::string& name : strangers) {
      EXPECT_EQ(files.bytes(name), "someone's " + name) << name;
    }
    EXPECT_EQ(files.names().size(), strangers.size() + 2) << "d, the target and the strangers";
  }
}

// CR LF on Windows, where these tests run too; "\n" as it is elsewhere.
TEST(ExportFile, TextLinesEndTheSystemsWay) {
  auto systemLines = [](std::string_view text) {
    std::string lines;
    for (char c : text) lines += c == '\n' ? std::string(kTextLineEnd) : std::string(1, c);
    return lines;
  };
  FakeFileSystem files;
  const std::string lines = "a\tb\n\nc\n";
  EXPECT_EQ(exportTo(files, "t", FileMode::Text, lines), WriteResult::Written);
  EXPECT_EQ(exportTo(files, "b", FileMode::Binary, lines), WriteResult::Written);
  EXPECT_EQ(files.bytes("t"), systemLines(lines));
  EXPECT_EQ(files.bytes("b"), lines);
  // Blocks of any size, line ends across them.
  std::string many;
  for (int i = 0; i < 50000; ++i) many += std::to_string(i) + "\n";
  EXPECT_EQ(exportTo(files, "t", FileMode::Text, many), WriteResult::Written);
  EXPECT_EQ(files.bytes("t"), systemLines(many));
}

TEST(ExportFile, MemoryRunningOutLeavesNothingBehind) {
  FakeFileSystem files;
  files.put("out", "EARLIER");
  WriteResult result = writeExportFile(files, "out", FileMode::Binary, [](FileWriter& file) {
    file.write("partial");
    throw std::bad_alloc();
  });
  EXPECT_EQ(result, WriteResult::NoMemory);
  EXPECT_EQ(files.bytes("out"), "EARLIER");
  EXPECT_EQ(files.names(), std::vector<std::string>{"out"});
  EXPECT_EQ(files.openFiles(), 0u);
}

// A file written in place, and memory that runs out on the way: while its
// earlier bytes are copied, or while the new ones are made. It keeps its
// earlier bytes under every name, and nothing of the export stays open.
TEST(ExportFile, MemoryRunningOutInPlaceLeavesTheFileAsItWas) {
  const std::string earlier = "EARLIER, " + std::string(500, 'e');
  auto noMemory = [] { throw std::bad_alloc(); };
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> setUp;
    std::function<void(FileWriter&)> content;
  };
  const Case cases[] = {
      {"copying the earlier bytes into the backup",
       [&](FakeFileSystem& fs) { fs.afterRead(1, noMemory); },
       [](FileWriter& file) { file.write(kNew); }},
      {"making the new bytes", [](FakeFileSystem&) {},
       [&](FileWriter& file) {
         file.write("partial");
         noMemory();
       }},
  };
  for (const Case& c : cases) {
    FakeFileSystem files;
    files.put("out", earlier);
    files.link("out", "other");
    c.setUp(files);
    EXPECT_EQ(writeExportFile(files, "out", FileMode::Binary, c.content), WriteResult::NoMemory)
        << c.what;
    EXPECT_EQ(files.bytes("out"), earlier) << c.what;
    EXPECT_EQ(files.bytes("other"), earlier) << c.what;
    EXPECT_EQ(files.names(), (std::vector<std::string>{"other", "out"})) << c.what;
    EXPECT_EQ(files.openFiles(), 0u) << c.what;
    EXPECT_EQ(files.temporaries(), 0u) << c.what;
    EXPECT_EQ(files.locked(), 0u) << c.what;
  }
}

}  // namespace
}  // namespace mis::test
