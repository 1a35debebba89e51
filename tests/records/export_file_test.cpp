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

TEST(ExportFile, FaultsInPlaceAreReported) {
  for (Op op : {Op::Write, Op::Truncate, Op::Sync, Op::Close}) {
    FakeFileSystem files;
    files.put("out", "EARLIER");
    files.link("out", "other");
    files.fail(op);
    EXPECT_EQ(exportTo(files, "out"), WriteResult::WriteFailed) << static_cast<int>(op);
    EXPECT_EQ(files.openFiles(), 0u) << static_cast<int>(op);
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
  const std::string lines = "a\tb\n\nc\n";
  EXPECT_EQ(exportTo(files, "t", FileMode::Text, lines), WriteResult::Written);
  EXPECT_EQ(exportTo(files, "b", FileMode::Binary, lines), WriteResult::Written);
  EXPECT_EQ(files.bytes("t"), "a\tb\r\n\r\nc\r\n");
  EXPECT_EQ(files.bytes("b"), lines);
  // Blocks of any size, line ends across them.
  std::string many;
  for (int i = 0; i < 50000; ++i) many += std::to_string(i) + "\n";
  EXPECT_EQ(exportTo(files, "t", FileMode::Text, many), WriteResult::Written);
  std::string expected;
  for (int i = 0; i < 50000; ++i) expected += std::to_string(i) + "\r\n";
  EXPECT_EQ(files.bytes("t"), expected);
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

}  // namespace
}  // namespace mis::test
