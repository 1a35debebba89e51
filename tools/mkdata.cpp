// mkdata: writes data files for mis.
//   mkdata class FILE            the sample class of twelve students
//   mkdata random COUNT FILE [SEED]
//                                COUNT generated records, serials 1..COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datagen.h"

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  bool ok = false;
  if (what == "class" && argc == 3) {
    ok = mis::datagen::writeDataFile(argv[2], mis::datagen::sampleClass());
  } else if (what == "random" && (argc == 4 || argc == 5)) {
    size_t count = std::strtoull(argv[2], nullptr, 10);
    uint32_t seed = argc == 5 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 1;
    ok = mis::datagen::writeRandomDataFile(argv[3], count, seed);
  } else {
    std::fprintf(stderr, "usage: mkdata class FILE | mkdata random COUNT FILE [SEED]\n");
    return 2;
  }
  if (!ok) std::perror("mkdata");
  return ok ? 0 : 1;
}
