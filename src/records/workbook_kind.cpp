// A workbook known by its first bytes, whatever its file is called.
#include "records/workbook.h"

namespace mis {
namespace {

constexpr std::string_view kZip = "PK\x03\x04";
constexpr std::string_view kEmptyZip = "PK\x05\x06";
constexpr std::string_view kCompound = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

bool startsWith(std::string_view bytes, std::string_view start) {
  return bytes.substr(0, start.size()) == start;
}

}  // namespace

WorkbookKind workbookKind(std::string_view bytes) {
  if (startsWith(bytes, kZip) || startsWith(bytes, kEmptyZip)) return WorkbookKind::Zip;
  if (startsWith(bytes, kCompound)) return WorkbookKind::Compound;
  return WorkbookKind::None;
}

}  // namespace mis
