// Reading a data file, into the reader's own block or into a store's room.
#include "records/data_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "datagen.h"
#include "support/fake_file_system.h"

namespace mis::test {
namespace {

// Whatever room a store offers and however the system cuts the reads, the
// records come whole and in order, those read into the room at its start,
// and the piece of a record at the end of the file is left out.
TEST(DataFileReader, TheSameRecordsInAnyRoomAndAnyCutOfTheReads) {
  const std::string bytes = datagen::encode(datagen::randomRecords(500, 5));
  std::vector<Data> roomStore(200);
  auto* roomBytes = reinterpret_cast<unsigned char*>(roomStore.data());
  for (size_t piece : {size_t{0}, size_t{13}}) {
    for (size_t readSize : {SIZE_MAX, size_t{1000}, size_t{84}, size_t{20}}) {
      // A room of no record, of less than one, and of whole records with
      // some bytes to spare.
      for (size_t roomSize :
           {size_t{0}, size_t{27}, size_t{28}, size_t{7 * 28 + 5}, size_t{200 * 28}}) {
        FakeFileSystem files;
        files.readSize = readSize;
        files.put("d.dat", bytes + std::string(piece, 'x'));
        DataFileReader reader(files);
        ASSERT_TRUE(reader.open("d.dat"));
        std::string read;
        size_t inRoom = 0;
        for (;;) {
          std::span<const Data> records = reader.nextRecords({roomBytes, roomSize});
          if (records.empty()) break;
          if (records.data() == roomStore.data()) {
            inRoom += records.size();
            ASSERT_LE(records.size() * kRecordSize, roomSize);
          }
          read.append(reinterpret_cast<const char*>(records.data()), records.size() * kRecordSize);
        }
        SCOPED_TRACE(::testing::Message()
                     << "piece " << piece << ", reads of " << readSize << ", room " << roomSize);
        EXPECT_FALSE(reader.failed());
        EXPECT_EQ(read, bytes);
        if (roomSize >= kRecordSize && readSize >= kRecordSize) {
          EXPECT_GT(inRoom, 0u);
        } else if (roomSize < kRecordSize) {
          EXPECT_EQ(inRoom, 0u);
        }
      }
    }
  }
}

// A read that fails, into the room or into the block, ends the records and
// says so; what was read before stays as it was handed out.
TEST(DataFileReader, AFailedReadEndsTheRecords) {
  const std::string bytes = datagen::encode(datagen::randomRecords(100, 6));
  std::vector<Data> roomStore(10);
  for (size_t roomRecords : {size_t{0}, size_t{10}}) {
    FakeFileSystem files;
    files.readSize = 1000;
    files.put("d.dat", bytes);
    DataFileReader reader(files);
    ASSERT_TRUE(reader.open("d.dat"));
    std::span<unsigned char> room(reinterpret_cast<unsigned char*>(roomStore.data()),
                                  roomRecords * kRecordSize);
    std::span<const Data> first = reader.nextRecords(room);
    ASSERT_FALSE(first.empty());
    std::string firstBytes(reinterpret_cast<const char*>(first.data()), first.size() * kRecordSize);
    files.fail(FakeFileSystem::Op::Read);
    // What the first read left of a record is handed out first, where the
    // reads are not cut at a record's end.
    std::span<const Data> next = reader.nextRecords(room);
    while (!next.empty() && !reader.failed()) next = reader.nextRecords(room);
    EXPECT_TRUE(next.empty()) << roomRecords;
    EXPECT_TRUE(reader.failed()) << roomRecords;
    EXPECT_EQ(firstBytes, bytes.substr(0, firstBytes.size())) << roomRecords;
  }
}

}  // namespace
}  // namespace mis::test
