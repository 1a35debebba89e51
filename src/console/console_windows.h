// Standard input and output in a Windows console. The console's code page
// decides what happens to text: 936 (GBK, the records' own) passes bytes as
// they are; any other, UTF-8 (65001) above all, is converted to and from GBK
// with the Windows API. Input or output that is no console (a pipe, a file)
// passes bytes unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace mis {

inline constexpr unsigned kGbkCodePage = 936;

// Lines typed at the console, read as UTF-16 (right in every code page, where
// byte reads lose UTF-8 input on some Windows versions) and handed on as bytes
// of `codePage`, each line with the CR LF the console ends it with.
class ConsoleLineInput : public InputSource {
 public:
  ConsoleLineInput(void* consoleHandle, unsigned codePage)
      : handle_(consoleHandle), codePage_(codePage) {}
  long read(char* buffer, size_t size) override;

 private:
  void* handle_;
  unsigned codePage_;
  std::string pending_;
  size_t pos_ = 0;
  wchar_t heldSurrogate_ = 0;  // the first half of a pair split between reads
};

// The program's GBK output converted to `codePage`; characters the code page
// lacks show as "?".
class CodePageOutput : public OutputSink {
 public:
  CodePageOutput(OutputSink& raw, unsigned codePage) : raw_(raw), codePage_(codePage) {}
  ~CodePageOutput() override;
  void write(std::string_view bytes) override;

 private:
  void convert(std::string_view gbk);
  OutputSink& raw_;
  unsigned codePage_;
  std::string carry_;  // a lead byte whose second byte comes with the next write
  std::string converted_;
};

// Record text typed in `codePage`, as GBK; nullopt when it is not valid text
// there or GBK cannot hold it.
class CodePageCodec : public TextCodec {
 public:
  explicit CodePageCodec(unsigned codePage) : codePage_(codePage) {}
  std::optional<std::string> toRecordText(std::string_view typed) const override;

 private:
  unsigned codePage_;
};

}  // namespace mis
