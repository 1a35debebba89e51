// The whole program over injectable input, output, terminal, node allocator,
// file system and rescue: the outer loop of structure choice, loading and
// main menu. `main` only wires the real ones, so a test or a fuzzer can drive
// a complete session in-process and see it end.
#pragma once

#include <cstddef>
#include <string_view>

namespace mis {

class InputSource;
class OutputSink;
class Terminal;
class NodeAllocator;
class TextCodec;
class FileSystem;
class Rescue;

struct ProgramIo {
  InputSource& in;
  OutputSink& out;
  Terminal& terminal;
  NodeAllocator& nodes;
  FileSystem& files;
  const TextCodec* codec = nullptr;
  // What writes the edited records when a hangup ends the session; none
  // when nothing outside can end it.
  Rescue* rescue = nullptr;
  // The terminal takes GBK bytes unconverted, though its set is another.
  bool foreignTerminal = false;
};

// 0 when the user leaves through "4-Exit", 1 when the input ends first.
int runProgram(const ProgramIo& io);

// Whether there are `bytes` of memory in one block, by default enough to set
// the program up and load a first file. Asked with a plain allocation before
// anything else: with no memory at all, not even the exception for a failed
// allocation could be made.
bool enoughMemoryToStart(size_t bytes = size_t{2} << 20);
// What a start without enough memory writes to standard error, before it
// ends with status 1.
inline constexpr std::string_view kNoMemoryToStart = "mis: not enough memory to start\n";

}  // namespace mis
