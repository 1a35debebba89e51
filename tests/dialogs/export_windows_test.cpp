// The exports on Windows: the text export in text mode (CR LF), the data
// file in binary, an earlier file replaced whole without a temporary file
// left behind and with its attributes, a file with two names written in
// place, and names where no file can be written (read-only, in use, a
// folder).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

const std::string kExported = "Please input the name of the file:\nComplete!\n";

TEST(WindowsExports, TextInCrLfDataInBinaryEarlierFilesReplaced) {
  // Serial 10 is a line feed byte in the data file.
  const std::vector<Data> records = {record(1, "S001", "\xD5\xC5\xCE\xB0", true, 92),
                                     record(10, "S010", "Li", false, 0)};
  Fixture f(records);
  writeFile(f.file("report.txt"), "an earlier, longer export that must go\r\n");
  writeFile(f.file("copy.dat"), "an earlier, longer data file that must go");
  Driven text = f.run(Structure::Sequential, "1\n4\n" + f.file("report") + "\n5\n4\n");
  Driven data = f.run(Structure::Linked, "1\n4\n" + f.file("copy.dat") + "\n5\n4\n");
  EXPECT_EQ(text.out, studentListText() + kExported + studentListText() + mainMenuText());
  EXPECT_EQ(data.out, studentListText() + kExported + studentListText() + mainMenuText());
  EXPECT_EQ(readFile(f.file("report.txt")), withCrLf(line(1, "S001", "\xD5\xC5\xCE\xB0", true, 92) +
                                                     line(10, "S010", "Li", false, 0)));
  EXPECT_EQ(readFile(f.file("copy.dat")), datagen::encode(records));
  EXPECT_EQ(namesIn(f.path()), (std::vector<std::string>{"copy.dat", "data.dat", "report.txt"}));
}

TEST(WindowsExports, NoFileOverAReadOnlyFileOrAFolder) {
  Fixture f({record(1, "S1", "a", true, 50)});
  writeFile(f.file("locked.txt"), "KEEP");
  ASSERT_TRUE(SetFileAttributesA(f.file("locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directory(f.file("folder.txt"));
  for (const char* name : {"locked", "folder"}) {
    Driven d = f.run(Structure::Sequential, "1\n4\n" + f.file(name) + "\n5\n4\n");
    EXPECT_EQ(d.out, studentListText() + "Please input the name of the file:\n" +
                         "\aERR: Fail to create the file.\n" + studentListText() + mainMenuText())
        << name;
  }
  EXPECT_EQ(readFile(f.file("locked.txt")), "KEEP");
  EXPECT_EQ(namesIn(f.path()), (std::vector<std::string>{"data.dat", "folder.txt", "locked.txt"}));
  SetFileAttributesA(f.file("locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsExports, AFileInUseIsRefusedALinkedOneWrittenInPlace) {
  const std::vector<Data> records = {record(1, "S1", "a", true, 50)};
  Fixture f(records);
  const std::string done = studentListText() + kExported + studentListText() + mainMenuText();

  // Another program writes the file and shares nothing.
  writeFile(f.file("busy.dat"), "KEEP");
  HANDLE busy = CreateFileA(f.file("busy.dat").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  Driven d = f.run(Structure::Linked, "1\n4\n" + f.file("busy.dat") + "\n5\n4\n");
  CloseHandle(busy);
  EXPECT_EQ(d.out, studentListText() + "Please input the name of the file:\n" +
                       "\aERR: Fail to create the file.\n" + studentListText() + mainMenuText());
  EXPECT_EQ(readFile(f.file("busy.dat")), "KEEP");

  // Both names of a file see the new records.
  writeFile(f.file("first.dat"), "an earlier, longer file with two names");
  ASSERT_TRUE(CreateHardLinkA(f.file("second.dat").c_str(), f.file("first.dat").c_str(), nullptr));
  EXPECT_EQ(f.run(Structure::Linked, "1\n4\n" + f.file("first.dat") + "\n5\n4\n").out, done);
  EXPECT_EQ(readFile(f.file("first.dat")), datagen::encode(records));
  EXPECT_EQ(readFile(f.file("second.dat")), datagen::encode(records));

  // A replaced file keeps its attributes.
  writeFile(f.file("hidden.dat"), "earlier");
  ASSERT_TRUE(SetFileAttributesA(f.file("hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(f.run(Structure::Linked, "1\n4\n" + f.file("hidden.dat") + "\n5\n4\n").out, done);
  EXPECT_EQ(readFile(f.file("hidden.dat")), datagen::encode(records));
  EXPECT_TRUE(GetFileAttributesA(f.file("hidden.dat").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(namesIn(f.path()), (std::vector<std::string>{"busy.dat", "data.dat", "first.dat",
                                                         "hidden.dat", "second.dat"}));
}

}  // namespace
}  // namespace mis::test
