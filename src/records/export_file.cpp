#include "records/export_file.h"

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

}  // namespace mis
