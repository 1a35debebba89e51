// Record lines on the screen: a data file's bytes never reach the terminal as
// commands, while the exports keep them as they are.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <span>

#include "console/codepage.h"
#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

// Records as a crafted file may hold them: window title (OSC 0), hidden
// text, cleared screen, an 8-bit CSI, the clipboard (OSC 52), a lead byte
// with no trail byte, a question that makes the terminal answer (ESC [ 6 n),
// line ends and tabs inside a field, lone bytes 0x80, 0xFF and DEL.
const std::vector<Data> kCrafted = {
    record(1, "\x1b]0;pwn\a", "\x1b[8m", true, 90),
    record(2, "\x1b[2J",
           "\x9b"
           "31m",
           false, 80),
    record(3, "\x1b]52;c;", "\xD5\xC5\x80\xFF\x7F", true, 70),
    record(4, "S4\x81", "\x81\x1b[6n", false, 60),
    record(5, "S5", "a\tb\r\nc", true, 50),
    record(6, "S6",
           "\xC0\xEE"
           "A\xC4",
           false, 40),
};

// The same records as the screen shows them.
const std::string kShown[] = {
    line(1, "?]0;pwn?", "?[8m", true, 90),
    line(2, "?[2J", "?31m", false, 80),
    line(3, "?]52;c;", "\xD5\xC5???", true, 70),
    line(4, "S4?", "??[6n", false, 60),
    line(5, "S5", "a?b??c", true, 50),
    line(6, "S6",
         "\xC0\xEE"
         "A?",
         false, 40),
};

TEST(Screen, CraftedFieldsShowAsTextInEveryListing) {
  Fixture fixture(kCrafted);
  std::string all;
  for (const std::string& shown : kShown) all += shown;
  for (Structure structure : kBothStructures) {
    // Loading lists them all; then a search by the raw bytes, a score search,
    // a declined deletion and a change.
    Session s = runSession(answerFor(structure) + "\n" + fixture.file("data.dat") +
                           "\npw\npw\n"
                           "1\n1\n\x1b[2J\n2\n60\n70\n5\n"
                           "2\npw\n2\n1\n0\n3\n4\nS9 Ma\n1\n55\n4\n4\n");
    EXPECT_EQ(s.status, 0) << name(structure);
    EXPECT_EQ(s.out,
              bannerText() +
                  (structure == Structure::Sequential ? kChoseSequential : kChoseLinked) +
                  loadedText(all, 6) + mainMenuText() + studentListText() +
                  "Please input the student number or student name\n" + kShown[1] +
                  studentListText() + "Input the beginning score:\nInput the ending score:\n" +
                  kShown[2] + kShown[3] + "Total: 2" + studentListText() + mainMenuText() +
                  kAskPassword + managerListText() + "Where do you want to delete?\n" + kShown[0] +
                  "Are you sure you want to delete this? (1 for yes, 0 for no)\n" +
                  managerListText() + "Where do you want to change?\n" + kShown[3] +
                  "Input the new information\nNumber:\nName:\nGender (1 for male, 0 for "
                  "female):\nScore:\nChange complete!\n" +
                  managerListText() + mainMenuText())
        << name(structure);
  }
}

TEST(Screen, ExportsKeepTheBytes) {
  Fixture fixture(kCrafted);
  std::string lines;
  for (const Data& r : kCrafted) {
    char text[kRecordLineMax];
    lines.append(text, formatRecordLine(r, text));
  }
  for (Structure structure : kBothStructures) {
    Driven d = fixture.run(structure, "1\n4\n" + fixture.file("out") + "\n5\n4\n");
    EXPECT_EQ(d.status, 0) << name(structure);
  }
  EXPECT_EQ(readFile(fixture.file("out.txt")), textFile(lines));
  EXPECT_EQ(readFile(fixture.file("out")), readFile(fixture.file("data.dat")));
}

TEST(Screen, ATerminalOfAnotherSetGetsTheSameTextConverted) {
  // The console converts its text as it writes it; what the terminal gets is
  // what the GBK layer makes of the text a GBK terminal gets.
  std::vector<Data> records = datagen::randomRecords(500);
  records.insert(records.end(), kCrafted.begin(), kCrafted.end());
  Fixture fixture(records);
  for (Structure structure : kBothStructures) {
    std::string input = answerFor(structure) + "\n" + fixture.file("data.dat") +
                        "\npw\npw\n0\n1\n1\nS00000007\n2\n0\n100\n3\n5\n"
                        "2\npw\n2\n3\n0\n3\n3\nS9 Ma\n1\n66\n2\n1\n1\n4\n4\n";
    StringOutput gbkTerminal;
    NoTerminal keys;
    StringInput gbkIn(input);
    ASSERT_EQ(runProgram({gbkIn, gbkTerminal, keys, heapNodeAllocator(), systemFileSystem()}), 0);
    StringOutput expected;
    {
      GbkOutput layer(expected, kUtf8);
      layer.write(gbkTerminal.text);
    }
    StringOutput utf8Terminal;
    {
      StringInput in(input);
      GbkOutput layer(utf8Terminal, kUtf8);
      ASSERT_EQ(runProgram({in, layer, keys, heapNodeAllocator(), systemFileSystem()}), 0);
    }
    EXPECT_EQ(utf8Terminal.text, expected.text) << name(structure);
    EXPECT_NE(expected.text, gbkTerminal.text) << "nothing was converted";
    for (const char* done : {"Total: ", "Average: ", "Change complete!", "Delete complete!"}) {
      EXPECT_NE(gbkTerminal.text.find(done), std::string::npos) << done;
    }
  }
}

// The writes a sink receives, each whole.
class BlockOutput : public OutputSink {
 public:
  void write(std::string_view bytes) override { blocks.emplace_back(bytes); }
  std::vector<std::string> blocks;
};

// The blocks that `list` writes through a console, as a terminal of the set
// `set` receives them (none: a GBK terminal, which converts nothing).
std::vector<std::string> blocksShown(std::optional<Charset> set,
                                     const std::function<void(Console&)>& list) {
  BlockOutput terminal;
  {
    std::optional<GbkOutput> layer;
    if (set) layer.emplace(terminal, *set);
    StringInput in("");
    NoTerminal keys;
    Console console(in, layer ? static_cast<OutputSink&>(*layer) : terminal, keys);
    list(console);
  }
  return terminal.blocks;
}

// `bytes` as a field holds them: the whole field when they fill it, with no
// zero byte.
template <size_t N>
void putField(char (&field)[N], const std::string& bytes) {
  std::memset(field, 0, N);
  std::memcpy(field, bytes.data(), std::min(bytes.size(), N));
}

// Records whose ASCII and GBK names mix at random, of every length up to the
// whole field: GBK characters from a few dozen, seen early, but in one
// stretch from every row (first seen late in a listing) and in another with
// characters that UTF-8 shows in two bytes ("\xA1\xA4", "\xA6\xA1"); and
// a few student numbers of GBK text, whole or in part.
std::vector<Data> namesOfEveryLength(size_t count) {
  std::mt19937 random(11);
  auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  auto anyCharacter = [&below] {
    return std::string{static_cast<char>(0xB0 + below(0x48)),
                       static_cast<char>(0xA1 + below(0x5E))};
  };
  std::vector<std::string> few = {"\xB0\x81"};
  while (few.size() < 40) few.push_back(anyCharacter());
  auto gbkText = [&](unsigned characters, size_t i) {
    std::string text;
    for (; characters > 0; --characters) {
      if (i >= count / 2 && i < count / 2 + 100 && below(4) == 0) {
        text += below(2) == 0 ? "\xA1\xA4" : "\xA6\xA1";
      } else if (i >= count * 3 / 4 && i < count * 3 / 4 + 100) {
        text += anyCharacter();
      } else {
        text += few[below(static_cast<unsigned>(few.size()))];
      }
    }
    return text;
  };
  std::vector<Data> records;
  for (size_t i = 0; i < count; ++i) {
    Data d = record(static_cast<int32_t>(i + 1), "S" + std::to_string(i), "", below(2) == 0,
                    static_cast<int16_t>(below(101)));
    std::string name;
    if (below(2) == 0) {
      for (unsigned k = below(11); k > 0; --k) name += static_cast<char>('a' + below(26));
    } else {
      name = gbkText(1 + below(5), i);
    }
    putField(d.sStuName, name);
    if (below(150) == 0) {
      putField(d.sStuNum,
               below(2) == 0 ? gbkText(1 + below(5), i) : "\xD1\xA7" + std::to_string(i));
    }
    records.push_back(d);
  }
  return records;
}

// A listing writes each record's line as printRecordLine writes it, in the
// same blocks, on every kind of terminal, however the records come in and
// whichever way the processor classes their fields: the common records of a
// class, crafted ones among them, and names of every length and kind mixed,
// across several of the console's blocks.
TEST(Screen, AListingWritesTheLinesAndBlocksOfOneRecordAtATime) {
  std::vector<Data> common = datagen::randomRecords(6000, 3);
  for (size_t i = 0; i < kCrafted.size(); ++i) {
    common[i * 997 + 5] = kCrafted[i];
  }
  common.back() = kCrafted.front();
  std::vector<Data> everyLength = namesOfEveryLength(6000);
  for (size_t i = 0; i < kCrafted.size(); ++i) {
    everyLength[i * 731 + 300] = kCrafted[i];
  }
  // No conversion (a GBK terminal), UTF-8, a set in which GBK characters
  // show in two bytes or as "?", one in which some show in four, and one in
  // which each shows in seven, its set announced before it.
#ifdef _WIN32
  const std::optional<Charset> terminals[] = {std::nullopt, kUtf8, Charset{950}};
#else
  const std::optional<Charset> terminals[] = {std::nullopt, kUtf8, Charset{"BIG5"},
                                              Charset{"EUC-TW"}, Charset{"ISO-2022-CN"}};
#endif
  std::vector<bool> ways = {false};
  if (haveWideBytes()) ways.push_back(true);
  for (const std::vector<Data>* records : {&common, &everyLength}) {
    for (std::optional<Charset> set : terminals) {
      std::vector<std::string> expected = blocksShown(set, [records](Console& console) {
        for (const Data& record : *records) printRecordLine(console, record);
      });
      ASSERT_GT(expected.size(), 2u) << "the records fill less than three blocks";
      for (bool wide : ways) {
        std::vector<std::string> listed = blocksShown(set, [records, wide](Console& console) {
          RecordListing listing(console, wide);
          std::span<const Data> rest(*records);
          // Spans of every size from none to a few hundred.
          for (size_t size = 0; !rest.empty(); size = (size * 7 + 3) % 400) {
            size = std::min(size, rest.size());
            listing.addAll(rest.first(size));
            rest = rest.subspan(size);
          }
        });
        EXPECT_EQ(listed, expected)
            << "records " << (records == &common ? "common" : "every length") << ", terminal "
            << (set ? "converting" : "GBK") << " " << (set == kUtf8) << ", wide " << wide;
      }
    }
  }
}

// Names of two GBK characters made of bytes 0x81 to 0xA0, each ending in
// such a byte in UTF-8, listed after every character of those bytes has been
// shown once. A name's bytes read in another pairing, or after the first
// character's UTF-8 was written over the second's lead byte, are then such a
// character too, one the terminal shows in three bytes: a fill that reads
// them shows a wrong character, where with fewer characters known it would
// find one not converted yet and have its run written again.
TEST(Screen, ANameShowsItsOwnCharactersWhenEveryCharacterIsKnown) {
  auto low = [](char c) {
    return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xA0;
  };
  std::string known;
  for (unsigned lead = 0x81; lead <= 0xA0; ++lead) {
    for (unsigned trail = 0x81; trail <= 0xA0; ++trail) {
      known += {static_cast<char>(lead), static_cast<char>(trail)};
    }
  }
  StringOutput utf8;
  {
    GbkOutput layer(utf8, kUtf8);
    layer.write(known);
  }
  ASSERT_EQ(utf8.text.size(), known.size() / 2 * 3) << "not all in three bytes";
  std::vector<std::string> characters;
  for (size_t i = 0; i < known.size() / 2; ++i) {
    if (low(utf8.text[3 * i + 2])) characters.push_back(known.substr(2 * i, 2));
  }
  ASSERT_GT(characters.size(), 100u);
  std::mt19937 random(7);
  std::vector<Data> records;
  for (int i = 0; i < 3000; ++i) {
    Data d = record(i, "S" + std::to_string(i), "", random() % 2 == 0,
                    static_cast<int16_t>(random() % 101));
    std::string name;
    if (random() % 2 == 0) {
      for (unsigned k = random() % 10; k > 0; --k) name += static_cast<char>('a' + random() % 26);
    } else {
      name = characters[random() % characters.size()] + characters[random() % characters.size()];
    }
    putField(d.sStuName, name);
    records.push_back(d);
  }
  std::vector<std::string> expected = blocksShown(kUtf8, [&](Console& console) {
    console.print(known);
    for (const Data& record : records) printRecordLine(console, record);
  });
  std::vector<bool> ways = {false};
  if (haveWideBytes()) ways.push_back(true);
  for (bool wide : ways) {
    std::vector<std::string> listed = blocksShown(kUtf8, [&](Console& console) {
      console.print(known);
      RecordListing listing(console, wide);
      listing.addAll(records);
    });
    EXPECT_EQ(listed, expected) << "wide " << wide;
  }
}

#ifndef _WIN32
// A listing whose lines convert longer than the room it left for their names
// (EUC-TW shows "\xB0\x81" in four bytes, where the room has three) writes
// them again one at a time, and a block then ends sooner: still where
// printRecordLine's end, wherever the block's end falls in the run.
TEST(Screen, ARunWrittenAgainLongerEndsItsBlockWhereOneLineAtATimeDoes) {
  std::mt19937 random(5);
  std::vector<Data> records;
  for (int i = 0; i < 36000; ++i) {
    Data d = record(i, "S" + std::to_string(i), "", random() % 2 == 0,
                    static_cast<int16_t>(random() % 101));
    putField(d.sStuName,
             random() % 2 == 0 ? "\xB0\x81\xB0\x81\xB0\x81\xB0\x81\xB0\x81" : "abcdefghij");
    records.push_back(d);
  }
  const Charset eucTw = "EUC-TW";
  std::vector<std::string> expected = blocksShown(eucTw, [&records](Console& console) {
    for (const Data& record : records) printRecordLine(console, record);
  });
  // The runs begin where the first span ends, which moves them against the
  // blocks' ends.
  for (size_t first = 0; first < 256; first += 27) {
    std::vector<std::string> listed = blocksShown(eucTw, [&records, first](Console& console) {
      RecordListing listing(console);
      listing.addAll(std::span<const Data>(records).first(first));
      listing.addAll(std::span<const Data>(records).subspan(first));
    });
    EXPECT_EQ(listed, expected) << "first span " << first;
  }
}
#endif

}  // namespace
}  // namespace mis::test
