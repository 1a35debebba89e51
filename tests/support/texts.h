// Comparing long texts (a session's transcript, a file of megabytes) in a
// test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace mis::test {

// Whether `actual` is `expected`; where it is not, the failure says at which
// byte they first differ and shows a little of each from there, escaped.
// (GoogleTest's own difference of two strings works line by line, and for
// texts of megabytes needs more memory than a machine has.)
inline ::testing::AssertionResult sameText(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = static_cast<size_t>(
      std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()),
                    expected.begin())
          .first -
      actual.begin());
  auto around = [at](std::string_view text) {
    std::string shown;
    for (char c : text.substr(std::min(at, text.size()), 40)) {
      auto u = static_cast<unsigned char>(c);
      if (u >= 0x20 && u < 0x7F && c != '\\') {
        shown.push_back(c);
      } else {
        static const char kHex[] = "0123456789abcdef";
        shown += std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
      }
    }
    return shown;
  };
  return ::testing::AssertionFailure()
         << "texts of " << actual.size() << " and " << expected.size()
         << " bytes first differ at byte " << at << ": \"" << around(actual) << "\" against \""
         << around(expected) << "\"";
}

}  // namespace mis::test
