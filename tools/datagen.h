// Makes data files: the sample class, the tests' fixtures and the
// benchmark's large files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace mis::datagen {

// A record with the given fields; text is cut to the field's width and the
// rest zero-filled.
Data record(int32_t serial, std::string_view number, std::string_view name, bool male,
            int16_t score);

// The sample class of twelve students, some with GBK names.
std::vector<Data> sampleClass();

// Which names random records get: ASCII and GBK names mixed at random (three
// in ten GBK), or names of one kind only.
enum class Names { Mixed, Ascii, Gbk };

// `count` records with serials 1..count and varied numbers, names, genders
// and scores 0..100, the same for the same seed.
std::vector<Data> randomRecords(size_t count, uint32_t seed = 1, Names names = Names::Mixed);

// The data file's bytes for `records`.
std::string encode(const std::vector<Data>& records);

// Writes `records` as a data file; false on any error.
bool writeDataFile(const std::string& path, const std::vector<Data>& records);

// Writes `count` random records in blocks, without holding them all.
bool writeRandomDataFile(const std::string& path, size_t count, uint32_t seed = 1,
                         Names names = Names::Mixed);

}  // namespace mis::datagen
