/*
 * Keeps a file system in memory whose calls can be made to fail at a chosen point. Names map to
 * shared nodes and handles index a table of open entries, so a node outlives its name while a
 * handle or another name still holds it. Symbolic links sit in a separate map, and a name is in at
 * most one of the two. Most operations first ask failing(), which counts the call and decides
 * whether it is refused. Names created or renamed are noted as unsynced until their folder is
 * synced.
 */
#include "support/fake_file_system.h"

#include <algorithm>
#include <cstring>

namespace mis::test {

// Binds a fresh node, so handles already open on the old file, and its other hard links, keep the
// old bytes.
void FakeFileSystem::put(const std::string& name, std::string bytes) {
  File file;
  file.bytes = std::move(bytes);
  add(name, std::move(file));
}

void FakeFileSystem::add(const std::string& name, File file) { bind(name, make(std::move(file))); }

// Both names share one node: bytes written through one show through the other, and the link count
// covers both.
void FakeFileSystem::link(const std::string& name, const std::string& other) {
  auto found = names_.find(name);
  if (found != names_.end()) bind(other, found->second);
}

void FakeFileSystem::symlink(const std::string& target, const std::string& link) {
  erase(link);
  links_[link] = target;
}

void FakeFileSystem::addFolder(const std::string& name) {
  File folder;
  folder.kind = FileKind::Folder;
  add(name, std::move(folder));
}

// Follows one link only; a link to a link stops at the second name. The result may refer to the
// argument itself, so it must not outlive it.
const std::string& FakeFileSystem::followed(const std::string& name) const {
  auto link = links_.find(name);
  return link == links_.end() ? name : link->second;
}

const FakeFileSystem::File* FakeFileSystem::find(const std::string& name) const {
  auto found = names_.find(followed(name));
  return found == names_.end() ? nullptr : &found->second->file;
}

std::optional<std::string> FakeFileSystem::bytes(const std::string& name) const {
  const File* file = find(name);
  if (file == nullptr) return std::nullopt;
  return file->bytes;
}

std::vector<std::string> FakeFileSystem::names() const {
  std::vector<std::string> all;
  for (const auto& [name, node] : names_) all.push_back(name);
  for (const auto& [name, target] : links_) all.push_back(name);
  std::sort(all.begin(), all.end());
  return all;
}

// Counts from now: with nth 3 the next two calls of this operation pass and the third fails, after
// which the entry is dropped.
void FakeFileSystem::fail(Op op, int nth) { failing_[op] = {nth, false}; }

void FakeFileSystem::failFrom(Op op, int nth) { failing_[op] = {nth, true}; }

// Counts calls of all operations together, in the order they reach failing().
void FakeFileSystem::failCall(long nth) { failCall_ = nth; }

void FakeFileSystem::afterRead(int nth, std::function<void()> action) {
  readHook_ = nth;
  readAction_ = std::move(action);
}

void FakeFileSystem::cut(const std::string& name, size_t size) {
  auto found = names_.find(name);
  if (found != names_.end() && found->second->file.bytes.size() > size) {
    found->second->file.bytes.resize(size);
  }
}

// Works as unlink does: the name goes at once, while the node and its bytes stay for open handles
// and other names.
void FakeFileSystem::erase(const std::string& name) {
  links_.erase(name);
  auto found = names_.find(name);
  if (found == names_.end()) return;
  --found->second->links;
  names_.erase(found);
}

size_t FakeFileSystem::openFiles() const {
  return static_cast<size_t>(
      std::count_if(open_.begin(), open_.end(), [](const Open& o) { return o.node != nullptr; }));
}

bool FakeFileSystem::failing(Op op) {
  // Both counters move on each call, even if the other one already makes it fail. This one stops
  // at 0 and so fires once.
  bool fails = failCall_ > 0 && --failCall_ == 0;
  auto found = failing_.find(op);
  // An onward entry stays in the map with its count at or below 0, so later calls keep failing.
  if (found != failing_.end() && --found->second.nth <= 0) {
    if (!found->second.onward) failing_.erase(found);
    fails = true;
  }
  if (fails) faults.push_back(op);
  return fails;
}

bool FakeFileSystem::tooLong(const std::string& name) const {
  // Only the part after the last slash counts: "dir/abc" has length 3 here.
  return name.size() - folderLength(name) > kNameMax;
}

bool FakeFileSystem::folderExists(const std::string& name) const {
  size_t length = folderLength(name);
  if (length == 0) return true;
  // For "a/b/c" this looks up "a/b", without the closing slash. A name without a slash lies in the
  // current folder, which always exists.
  const File* folder = find(name.substr(0, length - 1));
  return folder != nullptr && folder->kind == FileKind::Folder;
}

bool FakeFileSystem::folderWritable(const std::string& name) const {
  size_t length = folderLength(name);
  // The folder is dereferenced unchecked, so callers must have had true from folderExists() first.
  return length == 0 ? currentFolderWritable : find(name.substr(0, length - 1))->writable;
}

FakeFileSystem::Node* FakeFileSystem::node(FileHandle file) {
  // A closed slot holds no node, so a stale handle gives null until the slot is used again.
  if (file < 0 || static_cast<size_t>(file) >= open_.size()) return nullptr;
  return open_[static_cast<size_t>(file)].node.get();
}

std::shared_ptr<FakeFileSystem::Node> FakeFileSystem::make(File file) {
  auto made = std::make_shared<Node>();
  made->file = std::move(file);
  // Hard links share the number because they share the node; a replaced file gets a new one, which
  // tells the two apart.
  made->number = nextNumber_++;
  return made;
}

void FakeFileSystem::bind(const std::string& name, std::shared_ptr<Node> node) {
  // Dropping the old binding before counting the new one keeps the count right even when a node is
  // bound again to its own name: 1, 0, 1.
  erase(name);
  ++node->links;
  names_[name] = std::move(node);
}

FileHandle FakeFileSystem::openHandle(std::shared_ptr<Node> node, const std::string& name) {
  // The lowest closed slot is reused, as POSIX does with descriptors, and the position starts
  // again at 0.
  for (size_t i = 0; i < open_.size(); ++i) {
    if (open_[i].node == nullptr) {
      open_[i] = {std::move(node), 0, name};
      return static_cast<FileHandle>(i);
    }
  }
  open_.push_back({std::move(node), 0, name});
  return static_cast<FileHandle>(open_.size() - 1);
}

FileInfo FakeFileSystem::infoOf(const Node& node) const {
  FileInfo info;
  info.kind = node.file.kind;
  info.size = node.file.bytes.size();
  info.links = node.links;
  info.device = 1;
  info.number = node.number;
  info.attributes = node.file.attributes;
  return info;
}

FileHandle FakeFileSystem::openToRead(const std::string& name) {
  if (failing(Op::OpenToRead)) return kNoFile;
  auto found = names_.find(followed(name));
  if (found == names_.end()) return kNoFile;
  // The name stored is the one after following a link, so pathOf() reports the target.
  return openHandle(found->second, found->first);
}

Opened FakeFileSystem::openToWrite(const std::string& linkedName) {
  if (failing(Op::OpenToWrite)) return {kNoFile, OpenError::Refused};
  // Resolved first, so that writing through a link whose target is absent creates the target and
  // leaves the link in place.
  const std::string name = followed(linkedName);
  if (tooLong(name)) return {kNoFile, OpenError::NameTooLong};
  auto found = names_.find(name);
  bool created = found == names_.end();
  if (created) {
    // As O_CREAT would, where the folder exists.
    if (!folderExists(name)) return {kNoFile, OpenError::Missing};
    if (!folderWritable(name)) return {kNoFile, OpenError::Refused};
    put(name, "");
    found = names_.find(name);
  }
  const File& file = found->second->file;
  // A folder, a FIFO without a reader, a file that may not be written.
  if (file.kind == FileKind::Folder || file.kind == FileKind::Pipe || !file.writable) {
    return {kNoFile, OpenError::Refused};
  }
  // An existing file keeps its bytes. Writing starts at 0 and overwrites them, so a shorter new
  // content needs truncate() as well.
  return {openHandle(found->second, name), OpenError::None, created};
}

Opened FakeFileSystem::createTemporary(const std::string& name, bool) {
  if (failing(Op::CreateTemporary)) return {kNoFile, OpenError::Refused};
  // A symbolic link under this name counts as existing even if its target is absent, as with
  // O_EXCL.
  if (names_.count(name) != 0 || links_.count(name) != 0) return {kNoFile, OpenError::Exists};
  if (!folderExists(name)) return {kNoFile, OpenError::Missing};
  if (!folderWritable(name)) return {kNoFile, OpenError::Refused};
  if (tooLong(name)) return {kNoFile, OpenError::NameTooLong};
  auto made = make(File{});
  bind(name, made);
  temporaries_.insert(name);
  unsyncedNames.insert(name);
  return {openHandle(std::move(made), name), OpenError::None, false, true};
}

// Every temporary here has its name from the start.
bool FakeFileSystem::giveName(FileHandle, const std::string&) { return false; }

bool FakeFileSystem::rename(const std::string& from, const std::string& to) {
  auto found = names_.find(from);
  // A missing source returns before failing() is asked, so such a call uses up no planned failure.
  if (found == names_.end() || failing(Op::Rename)) return false;
  const File* there = find(to);
  if (!folderExists(to) || tooLong(to) || (there != nullptr && there->kind == FileKind::Folder)) {
    return false;
  }
  // The node is held here because erase() invalidates the iterator and could drop the last
  // reference to the file.
  std::shared_ptr<Node> moved = found->second;
  erase(from);
  // A file already under the new name loses that name but remains readable through handles opened
  // earlier.
  bind(to, std::move(moved));
  unsyncedNames.erase(from);
  unsyncedNames.insert(to);
  return true;
}

size_t FakeFileSystem::temporaries() const {
  return static_cast<size_t>(
      std::count_if(temporaries_.begin(), temporaries_.end(), [&](const std::string& name) {
        // The set remembers each temporary name ever created; only those still bound count, so a
        // renamed or removed temporary drops out. Backups are left out.
        return names_.count(name) != 0 && name.find(".mis-backup") == std::string::npos;
      }));
}

bool FakeFileSystem::remove(const std::string& name) {
  if (failing(Op::Remove) || names_.count(name) == 0) return false;
  if (names_.at(name)->file.kind == FileKind::Folder) return false;
  erase(name);
  unsyncedNames.erase(name);
  return true;
}

bool FakeFileSystem::syncFolder(const std::string& name) {
  if (failing(Op::SyncFolder)) return false;
  const std::string folder = folderOf(name);
  // Takes a file's name, not the folder's: "d/a" settles "d/a" and "d/b", but not "d/e/x" or "f".
  std::erase_if(unsyncedNames, [&](const std::string& n) { return folderOf(n) == folder; });
  return true;
}

std::string FakeFileSystem::folderOf(const std::string& name) const {
  return name.substr(0, folderLength(name));
}

long FakeFileSystem::read(FileHandle file, unsigned char* buffer, size_t size) {
  Node* n = node(file);
  if (n == nullptr || failing(Op::Read)) return -1;
  size_t& at = open_[static_cast<size_t>(file)].at;
  size_t count = 0;
  if (n->file.kind == FileKind::Device) {
    // A device gives bytes without end.
    count = size;
    std::memset(buffer, 0, count);
  } else if (n->file.kind == FileKind::Regular) {
    // readSize caps each read, so callers meet short reads before the end of the file.
    size = std::min(size, readSize);
    // The position can lie past the end after cut() or truncate(); without the comparison the
    // unsigned difference would wrap.
    count = at < n->file.bytes.size() ? std::min(size, n->file.bytes.size() - at) : 0;
    std::memcpy(buffer, n->file.bytes.data() + at, count);
    at += count;
  } else {
    return -1;
  }
  // Runs after the bytes are copied, so the caller holds the old content while the action changes
  // the file. The action may open files and move the table, so nothing from it is used afterwards.
  if (readHook_ > 0 && --readHook_ == 0) readAction_();
  return static_cast<long>(count);
}

long FakeFileSystem::write(FileHandle file, std::string_view bytes) {
  Node* n = node(file);
  if (n == nullptr || failing(Op::Write)) return -1;
  if (n->file.kind != FileKind::Regular) return static_cast<long>(bytes.size());
  size_t& at = open_[static_cast<size_t>(file)].at;
  // Past the size limit nothing is written, up to it what fits.
  if (at >= sizeLimit) return -1;
  // With a limit of 10 and the position at 8, five bytes are cut to two and 2 is returned; the
  // next write gives -1, like a disk that fills up.
  bytes = bytes.substr(0, sizeLimit - at);
  std::string& content = n->file.bytes;
  // If the file was shortened below the position, the gap is filled with zero bytes.
  if (content.size() < at + bytes.size()) content.resize(at + bytes.size());
  content.replace(at, bytes.size(), bytes);
  at += bytes.size();
  return static_cast<long>(bytes.size());
}

bool FakeFileSystem::truncate(FileHandle file, uint64_t size) {
  Node* n = node(file);
  if (n == nullptr || failing(Op::Truncate) || size > sizeLimit) return false;
  // Growing adds zero bytes. Positions of open handles do not move, so a rewrite from the start
  // needs rewind() too.
  n->file.bytes.resize(size);
  return true;
}

bool FakeFileSystem::rewind(FileHandle file) {
  if (node(file) == nullptr || failing(Op::Rewind)) return false;
  open_[static_cast<size_t>(file)].at = 0;
  return true;
}

LockResult FakeFileSystem::tryLock(FileHandle file) {
  if (node(file) == nullptr || !locks) return LockResult::NoLocks;
  // Busy comes only from a planned failure; a lock held through another handle is not looked at.
  if (failing(Op::Lock)) return LockResult::Busy;
  locked_.insert(file);
  return LockResult::Locked;
}

void FakeFileSystem::unlock(FileHandle file) { locked_.erase(file); }

bool FakeFileSystem::sync(FileHandle file) { return node(file) != nullptr && !failing(Op::Sync); }

bool FakeFileSystem::close(FileHandle file) {
  if (node(file) == nullptr) return false;
  // The slot is freed before the planned failure is asked for, so a close that reports false has
  // still closed the handle.
  open_[static_cast<size_t>(file)].node.reset();
  locked_.erase(file);
  return !failing(Op::Close);
}

std::optional<FileInfo> FakeFileSystem::stat(FileHandle file) {
  Node* n = node(file);
  if (n == nullptr || failing(Op::Stat)) return std::nullopt;
  return infoOf(*n);
}

std::optional<FileInfo> FakeFileSystem::statName(const std::string& name) {
  if (failing(Op::StatName)) return FileInfo{};  // there, but cannot be looked at
  // Checked first because links are not followed here, as with lstat; stat() on a handle describes
  // the opened file.
  if (links_.count(name) != 0) {
    FileInfo link;
    link.kind = FileKind::Link;
    return link;
  }
  auto found = names_.find(name);
  // A name too long is no missing file: the system cannot look it up at all.
  if (found == names_.end()) return tooLong(name) ? std::optional(FileInfo{}) : std::nullopt;
  return infoOf(*found->second);
}

std::optional<std::string> FakeFileSystem::pathOf(FileHandle file) {
  if (node(file) == nullptr) return std::nullopt;
  // The name is the one used at opening; a later rename does not change it.
  return open_[static_cast<size_t>(file)].name;
}

bool FakeFileSystem::copyOwnership(FileHandle target, FileHandle temporary) {
  Node* from = node(target);
  if (from == nullptr || node(temporary) == nullptr || failing(Op::CopyOwnership)) return false;
  // Nothing is copied: the target's own flag decides whether its owner could be kept.
  return from->file.ownerKept;
}

bool FakeFileSystem::copyAttributes(FileHandle target, FileHandle temporary) {
  Node* from = node(target);
  Node* to = node(temporary);
  if (from == nullptr || to == nullptr || failing(Op::CopyAttributes)) return false;
  // A target without attributes has nothing to lose, so this succeeds; the failure below is for
  // attributes that cannot be carried over.
  if (!from->file.attributes) return true;
  if (!from->file.attributesKept) return false;
  to->file.attributes = true;
  return true;
}

size_t FakeFileSystem::folderLength(std::string_view name) {
  size_t slash = name.rfind('/');
  // The slash is included: "a/b/c" gives 4 and "c" gives 0.
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace mis::test
