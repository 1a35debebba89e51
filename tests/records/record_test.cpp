// The record layout on disk and the record line.
#include "records/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datagen.h"

namespace mis {
namespace {

TEST(DataLayout, FieldsAreLittleEndianAtTheirOffsets) {
  const unsigned char bytes[28] = {
      0x78, 0x56, 0x34, 0x12,                           // serial 0x12345678
      'S',  '0',  '0',  '1',  0, 'x', 'x', 0, 0, 0, 0,  // number, junk after zero
      'L',  'i',  0,    0,    0, 0,   0,   0, 0, 0,     // name
      2,                                                // gender byte 2
      0xFF, 0xFF,                                       // score -1
  };
  Data d = decodeData(bytes);
  EXPECT_EQ(d.iSerial, 0x12345678);
  EXPECT_EQ(fieldText(d.sStuNum), "S001");
  EXPECT_EQ(fieldText(d.sStuName), "Li");
  EXPECT_EQ(d.bGender, 2);
  EXPECT_EQ(d.siCScore, -1);
  unsigned char back[28];
  encodeData(d, back);
  EXPECT_EQ(std::memcmp(bytes, back, 28), 0) << "every byte survives, junk included";
}

TEST(RecordLine, Forms) {
  struct Case {
    Data record;
    std::string expected;
  };
  Data noZero = datagen::record(7, "", "", false, 32767);
  std::memset(noZero.sStuNum, 'N', 11);
  std::memset(noZero.sStuName, 'M', 10);
  const Case cases[] = {
      {datagen::record(3, "S001", "Li", true, 87), "3\tS001\tLi\t\xC4\xD0\t87\n"},
      {datagen::record(-2147483647 - 1, "", "", false, -32768),
       "-2147483648\t\t\t\xC5\xAE\t-32768\n"},
      // Fields without a zero byte show all their bytes and no more.
      {noZero, "7\tNNNNNNNNNNN\tMMMMMMMMMM\t\xC5\xAE\t32767\n"},
  };
  for (const Case& c : cases) {
    char line[kRecordLineMax];
    EXPECT_EQ(std::string(line, formatRecordLine(c.record, line)), c.expected);
  }
  // A text of every length in each field, of bytes that are no zero (high
  // GBK bytes, 0x01, 0x80) and with junk after its zero byte.
  for (size_t length = 0; length <= 11; ++length) {
    Data r = datagen::record(5, "", "", true, 0);
    const char kinds[] = {'\x01', '\x80', '\xFF', 'A'};
    for (size_t i = 0; i < 11; ++i)
      r.sStuNum[i] = i < length ? kinds[i % 4] : i == length ? 0 : 'j';
    for (size_t i = 0; i < 10; ++i) {
      r.sStuName[i] = i < length ? kinds[(i + 1) % 4] : i == length ? 0 : '\x01';
    }
    std::string number(r.sStuNum, length);
    std::string name(r.sStuName, std::min<size_t>(length, 10));
    char text[kRecordLineMax];
    EXPECT_EQ(std::string(text, formatRecordLine(r, text)),
              "5\t" + number + "\t" + name + "\t\xC4\xD0\t0\n")
        << "texts of " << length << " bytes";
  }
  Data odd = datagen::record(1, "a", "b", true, -1);
  odd.bGender = 2;
  char line[kRecordLineMax];
  EXPECT_EQ(std::string(line, formatRecordLine(odd, line)), "1\ta\tb\t\xC4\xD0\t-1\n")
      << "any non-zero gender byte is male";
}

// The benchmark times names of one kind beside the usual mix: the generator
// must give what each kind says, and the mix as before (the same seed, the
// same records).
TEST(GeneratedRecords, NamesOfOneKindOrMixed) {
  auto kinds = [](const std::vector<Data>& records) {
    size_t ascii = 0, gbk = 0;
    for (const Data& d : records) {
      std::string_view name = fieldText(d.sStuName);
      bool high = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; });
      bool low = std::none_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; });
      EXPECT_TRUE(!name.empty() && (high || low)) << name;
      (high ? gbk : ascii) += 1;
    }
    return std::pair{ascii, gbk};
  };
  std::vector<Data> mixed = datagen::randomRecords(1000, 7);
  auto [mixedAscii, mixedGbk] = kinds(mixed);
  EXPECT_GT(mixedAscii, 600u);
  EXPECT_GT(mixedGbk, 200u);
  EXPECT_EQ(datagen::encode(datagen::randomRecords(1000, 7, datagen::Names::Mixed)),
            datagen::encode(mixed));
  // The mix that the benchmark's figures were measured on: the first names
  // the generator has always given for this seed.
  const std::string_view firstNames[] = {"Grace",
                                         "Alice",
                                         "Emma",
                                         "Emma",
                                         "\xD5\xC5\xCE\xB0",
                                         "Henry",
                                         "David",
                                         "David",
                                         "Henry",
                                         "\xC0\xEE\xC4\xC8",
                                         "\xD5\xC5\xCE\xB0",
                                         "\xD5\xC5\xCE\xB0"};
  for (size_t i = 0; i < std::size(firstNames); ++i) {
    EXPECT_EQ(fieldText(mixed[i].sStuName), firstNames[i]) << i;
  }
  std::vector<Data> ascii = datagen::randomRecords(1000, 7, datagen::Names::Ascii);
  std::vector<Data> gbk = datagen::randomRecords(1000, 7, datagen::Names::Gbk);
  EXPECT_EQ(kinds(ascii), std::pair(size_t{1000}, size_t{0}));
  EXPECT_EQ(kinds(gbk), std::pair(size_t{0}, size_t{1000}));
  // Only the names differ from the mix's records.
  for (size_t i = 0; i < mixed.size(); ++i) {
    for (const std::vector<Data>* kind : {&ascii, &gbk}) {
      Data d = (*kind)[i];
      std::memcpy(d.sStuName, mixed[i].sStuName, sizeof d.sStuName);
      EXPECT_EQ(datagen::encode({d}), datagen::encode({mixed[i]})) << i;
    }
  }
}

}  // namespace
}  // namespace mis
