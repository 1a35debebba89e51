// The whole program over injectable input, output, terminal, node allocator
// and file system: the outer loop of structure choice, loading and main menu.
// `main` only wires the real ones, so a test or a fuzzer can drive a complete
// session in-process and see it end.
#pragma once

namespace mis {

class InputSource;
class OutputSink;
class Terminal;
class NodeAllocator;
class TextCodec;
class FileSystem;

struct ProgramIo {
  InputSource& in;
  OutputSink& out;
  Terminal& terminal;
  NodeAllocator& nodes;
  FileSystem& files;
  const TextCodec* codec = nullptr;
};

// 0 when the user leaves through "4-Exit", 1 when the input ends first.
int runProgram(const ProgramIo& io);

}  // namespace mis
