// How an export takes the place of what its name held, over the file system
// in memory: which files are replaced whole, which are written in place, which
// are refused, and that no fault leaves a temporary file or an open file.
#include "records/export_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "support/fake_file_system.h"

namespace mis::test {
namespace {

using Op = FakeFileSystem::Op;

// These 16 bytes are shorter than most of the contents they replace below, so a file written in
// place but not cut to the new length would show its old tail in the comparison of bytes.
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

// Zero stands for a name that holds nothing. The table below relies on this to tell whether there
// was an earlier file to compare with.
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
    std::optional<std::string> bytes;  // at "out" afterwards
    bool sameFile;                     // written in place (or left alone)
    std::vector<std::string> names;    // every name afterwards
  };
  const std::string longest(FakeFileSystem::kNameMax, 'n');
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
      {"a symbolic link, the file it leads to written in place",
       "out",
       [](FakeFileSystem& fs) {
         fs.put("real", "earlier");
         fs.symlink("real", "out");
       },
       WriteResult::Written,
       kNew,
       true,
       {"out", "real"}},
      {"a file with extended attributes or an ACL, written in place",
       "out",
       [](FakeFileSystem& fs) {
         FakeFileSystem::File f = file("earlier, longer content");
         f.attributes = true;
         fs.add("out", f);
       },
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
      {"a file beside which nothing can be created, written in place",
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
      {"a device, written directly",
       "out",
       [](FakeFileSystem& fs) { fs.add("out", file("", FileKind::Device)); },
       WriteResult::Written,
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
    uint64_t before = fileNumber(files, c.name);
    EXPECT_EQ(exportTo(files, c.name), c.result) << c.what;
    EXPECT_EQ(files.bytes(c.name), c.bytes) << c.what;
    if (before != 0) {
      EXPECT_EQ(fileNumber(files, c.name) == before, c.sameFile) << c.what;
    }
    EXPECT_EQ(files.names(), c.names) << c.what;
    EXPECT_EQ(files.openFiles(), 0u) << c.what;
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
  struct Case {
    Op op;
    int nth;
    bool existing;  // an earlier file is there
    WriteResult result;
  };
  const Case cases[] = {
      {Op::CreateTemporary, 1, false, WriteResult::CannotCreate},
      {Op::OpenToWrite, 1, true, WriteResult::CannotCreate},
      {Op::Write, 1, false, WriteResult::WriteFailed},
      {Op::Write, 3, true, WriteResult::WriteFailed},
      {Op::Sync, 1, true, WriteResult::WriteFailed},
      {Op::Close, 2, true, WriteResult::WriteFailed},  // the first closes the earlier file
      {Op::Commit, 1, true, WriteResult::WriteFailed},
      // Nothing that matters.
      {Op::StatName, 1, true, WriteResult::Written},
  };
  // Content of several blocks: the fault may come at any of them.
  const std::string content(1 << 19, 'z');
  for (const Case& c : cases) {
    FakeFileSystem files;
    if (c.existing) files.put("out", "EARLIER");
    files.fail(c.op, c.nth);
    const int op = static_cast<int>(c.op);
    EXPECT_EQ(exportTo(files, "out", FileMode::Binary, content), c.result) << op;
    std::optional<std::string> expected;
    if (c.result == WriteResult::Written) {
      expected = content;
    } else if (c.existing) {
      expected = "EARLIER";
    }
    EXPECT_TRUE(files.bytes("out") == expected) << op;
    EXPECT_EQ(files.faults.size(), 1u) << op;
    EXPECT_EQ(files.temporaries(), 0u) << op;
    EXPECT_EQ(files.openFiles(), 0u) << op;
  }
}

// Every kind of file written in place, against the faults that can stop a
// write part-way: every name shows the earlier bytes afterwards, and nothing
// of the export is left, lock included.
TEST(ExportFile, AFailedWriteInPlaceLeavesEveryNameAsItWas) {
  const std::string earlier = "EARLIER, " + std::string(500, 'e');
  struct Target {
    const char* what;
    std::function<void(FakeFileSystem&)> setUp;
    std::vector<std::string> names;  // every name, each showing the file
    bool copyBeside;                 // its earlier bytes go to a temporary
  };
  const Target targets[] = {
      {"a file with two names",
       [&](FakeFileSystem& fs) {
         fs.put("d/out", earlier);
         fs.link("d/out", "d/other");
       },
       {"d/other", "d/out"},
       true},
      {"a symbolic link",
       [&](FakeFileSystem& fs) {
         fs.put("d/real", earlier);
         fs.symlink("d/real", "d/out");
       },
       {"d/out", "d/real"},
       true},
      {"a file with an ACL",
       [&](FakeFileSystem& fs) {
         FakeFileSystem::File f = file(earlier);
         f.attributes = true;
         fs.add("d/out", f);
       },
       {"d/out"},
       true},
      {"a file whose owner a temporary cannot take",
       [&](FakeFileSystem& fs) {
         FakeFileSystem::File f = file(earlier);
         f.ownerKept = false;
         fs.add("d/out", f);
       },
       {"d/out"},
       true},
      {"a file in a folder where nothing can be created",
       [&](FakeFileSystem& fs) {
         fs.put("d/out", earlier);
         FakeFileSystem::File folder = file("", FileKind::Folder);
         folder.writable = false;
         fs.add("d", folder);
       },
       {"d/out"},
       false},
  };
  struct Fault {
    const char* what;
    std::function<void(FakeFileSystem&, const Target&)> make;
  };
  const Fault faults[] = {
      {"a size limit", [](FakeFileSystem& fs, const Target&) { fs.sizeLimit = 10000; }},
      // After the copy's one write, where there is a copy beside the file.
      {"a failing write",
       [](FakeFileSystem& fs, const Target& t) { fs.fail(Op::Write, t.copyBeside ? 2 : 1); }},
      {"a failing truncate", [](FakeFileSystem& fs, const Target&) { fs.fail(Op::Truncate); }},
      {"a failing sync", [](FakeFileSystem& fs, const Target&) { fs.fail(Op::Sync); }},
  };
  // Several blocks: a size limit stops the write part-way.
  const std::string content(1 << 19, 'z');
  for (const Target& t : targets) {
    for (const Fault& fault : faults) {
      FakeFileSystem files;
      files.addFolder("d");
      t.setUp(files);
      fault.make(files, t);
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

// Where writing the earlier bytes back fails too, they stay in a file of
// their own beside the target, named for the message; only when no such
// file can be made either are they lost.
TEST(ExportFile, EarlierBytesThatCannotGoBackAreKept) {
  FakeFileSystem files;
  files.put("out", "EARLIER");
  files.link("out", "other");
  files.failFrom(Op::Sync);
  std::string kept;
  EXPECT_EQ(writeExportFile(
                files, "out", FileMode::Binary, [](FileWriter& f) { f.write(kNew); }, &kept),
            WriteResult::Cut);
  EXPECT_EQ(kept, "out.4711.tmp");
  EXPECT_EQ(files.bytes(kept), "EARLIER");
  EXPECT_EQ(files.kept, std::vector<std::string>{kept});
  EXPECT_EQ(files.temporaries(), 0u);
  EXPECT_EQ(files.openFiles(), 0u);

  // Kept in memory, where no temporary could hold them, and no file can be
  // made for them at the end either.
  FakeFileSystem full;
  full.put("out", std::string(5000, 'e'));
  full.link("out", "other");
  full.sizeLimit = 1000;
  kept = "unchanged";
  EXPECT_EQ(writeExportFile(
                full, "out", FileMode::Binary,
                [](FileWriter& f) { f.write(std::string(2000, 'z')); }, &kept),
            WriteResult::Cut);
  EXPECT_EQ(kept, "");
  EXPECT_EQ(full.names(), (std::vector<std::string>{"other", "out"}));
  EXPECT_EQ(full.temporaries(), 0u);
  EXPECT_EQ(full.openFiles(), 0u);
}

// What must be had before a file is written in place: the lock, its bytes
// to read, and room for them. Without any of them it stays as it was.
TEST(ExportFile, WithoutTheLockOrACopyNothingIsWrittenInPlace) {
  const std::string large(size_t{64 << 20} + 1, 'e');
  struct Case {
    const char* what;
    std::string earlier;
    std::function<void(FakeFileSystem&)> setUp;
  };
  const Case cases[] = {
      {"another export holds the lock", "EARLIER", [](FakeFileSystem& fs) { fs.fail(Op::Lock); }},
      {"the file cannot be read", "EARLIER", [](FakeFileSystem& fs) { fs.fail(Op::OpenToRead); }},
      {"reading the file fails", "EARLIER", [](FakeFileSystem& fs) { fs.failFrom(Op::Read); }},
      {"more than 64 MiB and no temporary", large,
       [](FakeFileSystem& fs) { fs.fail(Op::CreateTemporary); }},
  };
  for (const Case& c : cases) {
    FakeFileSystem files;
    files.put("out", c.earlier);
    files.link("out", "other");
    c.setUp(files);
    EXPECT_EQ(exportTo(files, "out"), WriteResult::CannotCreate) << c.what;
    EXPECT_TRUE(files.bytes("other") == c.earlier) << c.what;
    EXPECT_EQ(files.names(), (std::vector<std::string>{"other", "out"})) << c.what;
    EXPECT_EQ(files.openFiles(), 0u) << c.what;
  }
}

// Files that look like temporaries are someone's files: none is touched,
// not even one with the very name this process would give its own.
TEST(ExportFile, OtherFilesThatLookLikeTemporariesStay) {
  const std::vector<std::string> strangers = {"d/mis-9.tmp", "d/mis.4711.tmp", "d/out.4711.tmp",
                                              "d/out.7.tmp", "out.7.tmp"};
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

TEST(ExportFile, TextLinesEndTheSystemsWay) {
  FakeFileSystem files;
  files.lineEnd = "\r\n";
  // The empty line puts two line ends side by side, and each must get its own "\r".
  const std::string lines = "a\tb\n\nc\n";
  EXPECT_EQ(exportTo(files, "t", FileMode::Text, lines), WriteResult::Written);
  EXPECT_EQ(exportTo(files, "b", FileMode::Binary, lines), WriteResult::Written);
  EXPECT_EQ(files.bytes("t"), "a\tb\r\n\r\nc\r\n");
  EXPECT_EQ(files.bytes("b"), lines);
  // Blocks of any size, line ends across them.
  std::string many;
  // The numbers make 238890 digits and 50000 line ends, 288890 bytes in all. Lines of one to five
  // digits move the line ends about, so that they don't fall at the same place in every block.
  for (int i = 0; i < 50000; ++i) many += std::to_string(i) + "\n";
  EXPECT_EQ(exportTo(files, "t", FileMode::Text, many), WriteResult::Written);
  std::string expected;
  for (int i = 0; i < 50000; ++i) expected += std::to_string(i) + "\r\n";
  EXPECT_EQ(files.bytes("t"), expected);
}

TEST(ExportFile, MemoryRunningOutLeavesNothingBehind) {
  FakeFileSystem files;
  files.put("out", "EARLIER");
  // The callback throws after a first write, when the export is already under way. The exception
  // must not get out of writeExportFile but come back as NoMemory, with the earlier file
  // untouched.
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
      {"copying the earlier bytes beside it",
       [&](FakeFileSystem& fs) { fs.afterRead(1, noMemory); },
       [](FileWriter& file) { file.write(kNew); }},
      {"copying the earlier bytes into memory",
       [&](FakeFileSystem& fs) {
         fs.fail(Op::CreateTemporary);  // no temporary for the copy
         fs.afterRead(1, noMemory);
       },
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
