// mkdata: writes data files for mis.
//   mkdata class FILE            the sample class of twelve students
//   mkdata random COUNT FILE [SEED] [ascii|gbk]
//                                COUNT generated records, serials 1..COUNT;
//                                their names ASCII and GBK mixed, or of the
//                                one kind given
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datagen.h"

namespace {
int usage() {
  std::fprintf(stderr, "usage: mkdata class FILE | mkdata random COUNT FILE [SEED] [ascii|gbk]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  bool ok = false;
  if (what == "class" && argc == 3) {
    ok = mis::datagen::writeDataFile(argv[2], mis::datagen::sampleClass());
  } else if (what == "random" && argc >= 4 && argc <= 6) {
    size_t count = std::strtoull(argv[2], nullptr, 10);
    uint32_t seed = argc >= 5 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 1;
    std::string kind = argc == 6 ? argv[5] : "mixed";
    auto names = kind == "ascii" ? mis::datagen::Names::Ascii
                 : kind == "gbk" ? mis::datagen::Names::Gbk
                                 : mis::datagen::Names::Mixed;
    if (kind != "mixed" && names == mis::datagen::Names::Mixed) return usage();
    ok = mis::datagen::writeRandomDataFile(argv[3], count, seed, names);
  } else {
    return usage();
  }
  if (!ok) std::perror("mkdata");
  return ok ? 0 : 1;
}
