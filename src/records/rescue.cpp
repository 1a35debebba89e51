// A rescue's records written a block at a time, the same on every system.
#include "records/rescue.h"

namespace mis {

namespace {

// A block of records on the stack of whoever writes them.
struct Block {
  Block(WriteBytes writer, void* output) : write(writer), file(output) {}
  WriteBytes write;
  void* file;
  bool ok = true;
  size_t used = 0;
  char bytes[kRecordSize * 1024];
};

bool takeRecord(const Data& record, void* context) {
  Block& block = *static_cast<Block*>(context);
  encodeData(record, reinterpret_cast<unsigned char*>(block.bytes + block.used));
  block.used += kRecordSize;
  if (block.used == sizeof block.bytes) {
    block.ok = block.write(block.file, block.bytes, block.used);
    block.used = 0;
  }
  return block.ok;
}

}  // namespace

bool writeRecordBlocks(const RecordWalk& records, WriteBytes write, void* file) {
  Block block(write, file);
  records.walk(records.store, takeRecord, &block);
  return block.ok && (block.used == 0 || write(file, block.bytes, block.used));
}

}  // namespace mis
