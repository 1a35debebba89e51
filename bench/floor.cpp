// floor: the least work any loader that keeps its records in memory and lists
// them can do, the yardstick the benchmark holds mis against. It reads the
// whole data file with one read into one array of records on 2 MiB pages,
// formats every record line as mis prints it straight into an output buffer,
// also on a 2 MiB page, and writes that buffer each time it fills.
//
//   floor FILE           lists the records of FILE on standard output
//   floor --plain FILE   the same on ordinary 4 KiB pages: the records in one
//                        `new` array, every line into one buffer as large as
//                        the whole listing, written in 1 MiB blocks
//   floor --nodes FILE   the same job built as mis builds it: the file read
//                        in 64 KiB blocks, each record copied into a node of
//                        a record and a pointer (40 bytes) on 2 MiB pages and
//                        linked, its line formatted from the block; what mis
//                        adds to this is its own cost, not its structure's
//
// A fresh 4 KiB page costs a page fault at its first touch, and on a virtual
// machine that fault costs more than the formatting of the records on it; a
// 2 MiB page costs one fault for 512 of them. The plain version is kept to
// show how much of its time went there.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The longest record line is 11 + 1 + 11 + 1 + 10 + 1 + 3 + 6 + 1 = 45 bytes;
// the fields are copied whole, so a line may write a few bytes past its end.
constexpr size_t kLineMax = 64;
constexpr size_t kHugePage = size_t{2} << 20;

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::exit(1);
}

// `bytes` of zero-filled memory on 2 MiB pages where the system gives them.
char* hugePages(size_t bytes) {
  bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  // Map one huge page more, then cut the mapping down to an aligned start.
  void* map =
      mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) die("mmap");
  auto start = reinterpret_cast<uintptr_t>(map);
  uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(map, aligned - start);
  munmap(reinterpret_cast<char*>(aligned) + bytes, start + kHugePage - aligned);
  madvise(reinterpret_cast<char*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(aligned);
}

void readAll(int fd, char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = read(fd, bytes, size);
    if (n <= 0) die("read");
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

void writeAll(const char* data, size_t size, size_t block) {
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, data, size < block ? size : block);
    if (n <= 0) die("write");
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// The length of a text field of 9 to 16 bytes (up to its zero byte, or its
// width) from two word reads: of the bits the expression sets, the lowest
// marks the first zero byte.
size_t firstZero(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  uint64_t zeros = (w - 0x0101010101010101) & ~w & 0x8080808080808080;
  return zeros != 0 ? static_cast<size_t>(std::countr_zero(zeros)) / 8 : 8;
}
template <size_t N>
size_t textLength(const char (&field)[N]) {
  size_t n = firstZero(field);
  return n < 8 ? n : N - 8 + firstZero(field + (N - 8));
}

// 0 to 999: the digits, then their count, so that a score is written with
// no branch on how many digits it has (a column of scores mixes one, two and
// three at random, and such a branch is often guessed wrong).
struct SmallNumber {
  char digits[3];
  uint8_t count;
};
constexpr std::array<SmallNumber, 1000> kSmallNumbers = [] {
  std::array<SmallNumber, 1000> numbers{};
  for (unsigned u = 0; u < numbers.size(); ++u) {
    SmallNumber& n = numbers[u];
    n.count = static_cast<uint8_t>(u >= 100 ? 3 : u >= 10 ? 2 : 1);
    for (unsigned i = n.count, rest = u; i-- > 0; rest /= 10) {
      n.digits[i] = static_cast<char>('0' + rest % 10);
    }
  }
  return numbers;
}();
inline char* writeNumber(char* p, int32_t value) {
  auto u = static_cast<uint32_t>(value);
  if (u < kSmallNumbers.size()) {
    std::memcpy(p, &kSmallNumbers[u], sizeof(SmallNumber));
    return p + kSmallNumbers[u].count;
  }
  return std::to_chars(p, p + 11, value).ptr;
}

// One record line at `p`; returns its end.
inline char* formatLine(char* p, const Record& r) {
  p = std::to_chars(p, p + 11, r.serial).ptr;
  *p++ = '\t';
  // Whole fields in fixed-size copies, then the cursor moves past the text.
  std::memcpy(p, r.number, sizeof r.number);
  p += textLength(r.number);
  *p++ = '\t';
  std::memcpy(p, r.name, sizeof r.name);
  p += textLength(r.name);
  *p++ = '\t';
  std::memcpy(p, r.gender ? "\xC4\xD0\t" : "\xC5\xAE\t", 3);
  p = writeNumber(p + 3, r.score);
  *p++ = '\n';
  return p;
}

// The records of `fd` (`size` bytes), on 2 MiB pages.
void listHuge(int fd, size_t size) {
  size_t count = size / sizeof(Record);
  auto* records = reinterpret_cast<Record*>(hugePages(count * sizeof(Record)));
  readAll(fd, reinterpret_cast<char*>(records), count * sizeof(Record));
  // One 2 MiB page of output, written whenever fewer than a line's bytes are
  // left: it stays in the cache and faults once.
  char* out = hugePages(kHugePage);
  char* full = out + kHugePage - kLineMax;
  char* p = out;
  for (const Record& r : std::span(records, count)) {
    p = formatLine(p, r);
    if (p > full) {
      writeAll(out, static_cast<size_t>(p - out), kHugePage);
      p = out;
    }
  }
  writeAll(out, static_cast<size_t>(p - out), kHugePage);
}

// As mis loads: a block of the file at a time, each record into a node of a
// chain on 2 MiB pages, its line formatted from the block.
void listNodes(int fd, size_t size) {
  struct Node {
    Record record;
    Node* next;
  };
  static_assert(sizeof(Node) == 40);
  size_t count = size / sizeof(Record);
  // The head node, then one per record.
  auto* nodes = reinterpret_cast<Node*>(hugePages((count + 1) * sizeof(Node)));
  static char block[(size_t{1} << 16) / sizeof(Record) * sizeof(Record)];
  char* out = hugePages(kHugePage);
  char* full = out + kHugePage - kLineMax;
  char* p = out;
  Node* last = nodes;
  Node* node = nodes + 1;
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) {
    for (const Record& r : std::span(reinterpret_cast<const Record*>(block),
                                     static_cast<size_t>(n) / sizeof(Record))) {
      node->record = r;
      node->next = nullptr;
      last->next = node;
      last = node++;
      p = formatLine(p, r);
      if (p > full) {
        writeAll(out, static_cast<size_t>(p - out), kHugePage);
        p = out;
      }
    }
  }
  writeAll(out, static_cast<size_t>(p - out), kHugePage);
}

// The same on 4 KiB pages, the whole listing in one buffer.
void listPlain(int fd, size_t size) {
  size_t count = size / sizeof(Record);
  // Left uninitialised: nothing is touched before it is needed.
  auto* records = static_cast<Record*>(std::malloc(count * sizeof(Record) + 1));
  auto* out = static_cast<char*>(std::malloc(count * kLineMax + kLineMax));
  if (records == nullptr || out == nullptr) die("malloc");
  readAll(fd, reinterpret_cast<char*>(records), count * sizeof(Record));
  char* p = out;
  for (const Record& r : std::span(records, count)) p = formatLine(p, r);
  writeAll(out, static_cast<size_t>(p - out), size_t{1} << 20);
  std::free(out);
  std::free(records);
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc == 3 ? argv[1] : "";
  bool plain = std::strcmp(mode, "--plain") == 0;
  bool nodes = std::strcmp(mode, "--nodes") == 0;
  if (argc != 2 && !plain && !nodes) {
    std::fprintf(stderr, "usage: floor [--plain | --nodes] FILE\n");
    return 2;
  }
  const char* name = argv[argc - 1];
  int fd = open(name, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) die(name);
  if (plain) {
    listPlain(fd, static_cast<size_t>(st.st_size));
  } else if (nodes) {
    listNodes(fd, static_cast<size_t>(st.st_size));
  } else {
    listHuge(fd, static_cast<size_t>(st.st_size));
  }
  return 0;
}
