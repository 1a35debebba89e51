#include "datagen.h"

#include <cstdio>
#include <iterator>
#include <memory>

namespace mis::datagen {

Data record(int32_t serial, std::string_view number, std::string_view name, bool male,
            int16_t score) {
  Data d{};
  d.iSerial = serial;
  setField(d.sStuNum, number);
  setField(d.sStuName, name);
  d.bGender = male ? 1 : 0;
  d.siCScore = score;
  return d;
}

std::vector<Data> sampleClass() {
  return {
      record(1, "2023001", "\xD5\xC5\xCE\xB0", true, 92),   // 张伟
      record(2, "2023002", "\xC0\xEE\xC4\xC8", false, 88),  // 李娜
      record(3, "2023003", "Tom", true, 75),
      record(4, "2023004", "\xCD\xF5\xB7\xBC", false, 67),  // 王芳
      record(5, "2023005", "Alice", false, 100),
      record(6, "2023006", "\xC1\xF5\xD1\xF3", true, 59),  // 刘洋
      record(7, "2023007", "Bob", true, 81),
      record(8, "2023008", "\xB3\xC2\xBE\xB2", false, 94),  // 陈静
      record(9, "2023009", "Emma", false, 70),
      record(10, "2023010", "\xD5\xD4\xC3\xF4", false, 45),  // 赵敏
      record(11, "2023011", "David", true, 60),
      record(12, "2023012", "\xD6\xDC\xBD\xDC", true, 83),  // 周杰
  };
}

namespace {
// A small, fast generator with a fixed sequence per seed.
struct Rng {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
};

// The names of the mix, in its order.
constexpr const char* kNames[] = {"Tom",
                                  "Alice",
                                  "Bob",
                                  "Emma",
                                  "David",
                                  "\xD5\xC5\xCE\xB0",
                                  "\xC0\xEE\xC4\xC8",
                                  "\xCD\xF5\xB7\xBC",
                                  "Grace",
                                  "Henry"};

// The mix's names of one kind (GBK names start with a high byte), in the
// mix's order.
std::vector<const char*> namesOfKind(bool gbk) {
  std::vector<const char*> names;
  for (const char* name : kNames) {
    if ((static_cast<unsigned char>(name[0]) >= 0x80) == gbk) names.push_back(name);
  }
  return names;
}

Data randomRecord(Rng& rng, size_t index, Names names) {
  static const std::vector<const char*> kAscii = namesOfKind(false);
  static const std::vector<const char*> kGbk = namesOfKind(true);
  char number[16];
  std::snprintf(number, sizeof number, "S%08zu", index % 100000000);
  uint32_t r = rng.next();
  const char* name = names == Names::Ascii ? kAscii[r % kAscii.size()]
                     : names == Names::Gbk ? kGbk[r % kGbk.size()]
                                           : kNames[r % std::size(kNames)];
  return record(static_cast<int32_t>(index + 1), number, name, (r >> 8) & 1,
                static_cast<int16_t>((r >> 9) % 101));
}
}  // namespace

std::vector<Data> randomRecords(size_t count, uint32_t seed, Names names) {
  Rng rng{seed};
  std::vector<Data> records;
  records.reserve(count);
  for (size_t i = 0; i < count; ++i) records.push_back(randomRecord(rng, i, names));
  return records;
}

std::string encode(const std::vector<Data>& records) {
  std::string bytes(records.size() * kRecordSize, '\0');
  for (size_t i = 0; i < records.size(); ++i) {
    encodeData(records[i], reinterpret_cast<unsigned char*>(&bytes[i * kRecordSize]));
  }
  return bytes;
}

bool writeDataFile(const std::string& path, const std::vector<Data>& records) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  std::string bytes = encode(records);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return std::fclose(file.release()) == 0 && ok;
}

bool writeRandomDataFile(const std::string& path, size_t count, uint32_t seed, Names names) {
  // Written 64 KiB at a time, as mis writes a file it saves. Written in
  // stdio's usual 4 KiB, a file stays in the page cache in 4 KiB pieces
  // until the system drops it, and every program that reads it then takes
  // longer (a million records: W1 and the benchmark's floor about 4 ms
  // more each, a fifth of their time), which says nothing about either.
  // The buffer outlives the file, which is closed before it.
  std::vector<char> buffer(size_t{1} << 16);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
  Rng rng{seed};
  unsigned char bytes[kRecordSize];
  bool ok = true;
  for (size_t i = 0; i < count && ok; ++i) {
    encodeData(randomRecord(rng, i, names), bytes);
    ok = std::fwrite(bytes, 1, kRecordSize, file.get()) == kRecordSize;
  }
  return std::fclose(file.release()) == 0 && ok;
}

}  // namespace mis::datagen
