// Reading a data file record by record.
#include "records/data_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "datagen.h"
#include "support/fake_file_system.h"

namespace mis::test {
namespace {

// The records of `reader` until next() says there are no more, as the file
// holds them.
std::string readAll(DataFileReader& reader) {
  std::string read;
  Data record;
  while (reader.next(record)) {
    unsigned char bytes[kRecordSize];
    encodeData(record, bytes);
    read.append(reinterpret_cast<const char*>(bytes), kRecordSize);
  }
  return read;
}

// However the system cuts the reads, the records come whole and in order,
// across the reader's blocks, and the piece of a record at the end of the
// file is left out.
TEST(DataFileReader, TheSameRecordsInAnyCutOfTheReads) {
  const std::string bytes = datagen::encode(datagen::randomRecords(5000, 5));
  for (size_t piece : {size_t{0}, size_t{13}}) {
    for (size_t readSize : {SIZE_MAX, size_t{1000}, size_t{84}, size_t{20}}) {
      FakeFileSystem files;
      files.readSize = readSize;
      files.put("d.dat", bytes + std::string(piece, 'x'));
      DataFileReader reader(files);
      ASSERT_TRUE(reader.open("d.dat"));
      EXPECT_EQ(readAll(reader), bytes) << "piece " << piece << ", reads of " << readSize;
      EXPECT_FALSE(reader.failed());
    }
  }
}

// A read that fails ends the records and says so; what was read before
// stays as it was handed out.
TEST(DataFileReader, AFailedReadEndsTheRecords) {
  const std::string bytes = datagen::encode(datagen::randomRecords(100, 6));
  FakeFileSystem files;
  files.readSize = 1000;
  files.put("d.dat", bytes);
  DataFileReader reader(files);
  ASSERT_TRUE(reader.open("d.dat"));
  files.fail(FakeFileSystem::Op::Read, 2);
  std::string read = readAll(reader);
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(read, bytes.substr(0, 1000 / kRecordSize * kRecordSize));
}

}  // namespace
}  // namespace mis::test
