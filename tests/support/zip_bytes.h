// Zip archives made in memory for the workbook tests: entries stored or
// deflated, and, for the hostile cases, headers that say what is not so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mis::test {

struct ZipEntry {
  ZipEntry(std::string entryName, std::string entryData, bool deflate = true)
      : name(std::move(entryName)), data(std::move(entryData)), deflated(deflate) {}
  std::string name;
  std::string data;
  bool deflated = true;
  std::optional<uint32_t> declaredSize;  // instead of data.size(), in both headers
  std::optional<uint32_t> crc;           // instead of the data's CRC-32
  uint16_t flags = 0;                    // 1: encrypted
};

std::string zipBytes(const std::vector<ZipEntry>& entries);

}  // namespace mis::test
