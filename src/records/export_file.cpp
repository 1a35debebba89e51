#include "records/export_file.h"

#include "console/console.h"

namespace mis {

bool FileWriter::flush() {
  std::string_view rest = buffer_;
  while (ok_ && !rest.empty()) {
    long n = writeSome(rest);
    if (n <= 0) {
      ok_ = false;
      break;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  buffer_.clear();
  return ok_;
}

void reportExport(Console& console, WriteResult result) {
  switch (result) {
    case WriteResult::Written:
      console.printLine("Complete!");
      break;
    case WriteResult::CannotCreate:
      console.errorLine("\aERR: Fail to create the file.");
      break;
    case WriteResult::WriteFailed:
      console.errorLine("\aERR: Fail to write the file.");
      break;
  }
}

}  // namespace mis
