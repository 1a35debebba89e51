// floor: the least work any loader that lists its records can do, the
// yardstick the benchmark holds mis against. It reads the whole data file in
// one go into one array of records, formats every record line as mis prints
// it into one buffer and writes that buffer in large blocks.
//
//   floor FILE    lists the records of FILE on standard output
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

namespace {

// The data file's 28-byte record as it lies in the file on a little-endian
// machine, so the file is read straight into the array.
struct Record {
  int32_t serial;
  char number[11];
  char name[10];
  uint8_t gender;
  int16_t score;
};
static_assert(sizeof(Record) == 28 && offsetof(Record, score) == 26);
static_assert(std::endian::native == std::endian::little);

constexpr size_t kLineMax = 64;
constexpr size_t kWriteBlock = 1 << 20;

// Left uninitialised: the floor touches no byte it does not need.
template <class T>
std::unique_ptr<T[]> uninitialised(size_t n) {
  return std::unique_ptr<T[]>(new T[n]);
}

bool readAll(int fd, char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = read(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

char* putText(char* p, const char* field, size_t width) {
  size_t n = strnlen(field, width);
  std::memcpy(p, field, n);
  p[n] = '\t';
  return p + n + 1;
}

bool writeAll(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, data, std::min(size, kWriteBlock));
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor FILE\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  size_t count = static_cast<size_t>(st.st_size) / sizeof(Record);
  auto records = uninitialised<Record>(count);
  if (!readAll(fd, reinterpret_cast<char*>(records.get()), count * sizeof(Record))) {
    std::perror(argv[1]);
    return 1;
  }
  close(fd);

  auto out = uninitialised<char>(count * kLineMax);
  char* p = out.get();
  for (const Record& r : std::span(records.get(), count)) {
    p = std::to_chars(p, p + 12, r.serial).ptr;
    *p++ = '\t';
    p = putText(p, r.number, sizeof r.number);
    p = putText(p, r.name, sizeof r.name);
    std::memcpy(p, r.gender ? "\xC4\xD0\t" : "\xC5\xAE\t", 3);
    p = std::to_chars(p + 3, p + 9, r.score).ptr;
    *p++ = '\n';
  }
  return writeAll(out.get(), static_cast<size_t>(p - out.get())) ? 0 : 1;
}
