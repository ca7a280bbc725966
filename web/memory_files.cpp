/*
 * Keeps files as numbered nodes, which hold either the bytes or the key and size of an outside
 * file. Names and open handles each lead to a node by its number, so a name can go to another file
 * while a handle stays with the old one. A node lives as long as it has a name or an open handle:
 * Unname and Close each give up one of the two and erase the node when the other is gone as well.
 * Position, access and the written flag belong to the handle, so two handles on one file move
 * independently.
 */
#include "memory_files.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/errno_kinds.h"

namespace tw::web {
namespace {

// A name holding a zero byte names no file, as on the systems the console
// program runs on; neither does the empty name.
bool NamesNoFile(std::string_view name) {
  // Names are checked here before they enter the map, so lookups such as Find need no check of
  // their own: such a name is simply not there.
  return name.empty() || name.find('\0') != std::string_view::npos;
}

}  // namespace

bool MemoryFiles::Put(std::string_view name, std::string bytes) {
  Node node;
  node.bytes = std::move(bytes);
  return Name(name, std::move(node));
}

bool MemoryFiles::PutOutside(std::string_view name, std::uint64_t key, std::uint64_t size) {
  Node node;
  node.outside = Outside{key, size};
  return Name(name, std::move(node));
}

bool MemoryFiles::Name(std::string_view name, Node node) {
  if (NamesNoFile(name)) return false;
  try {
    // The old name must go first, as emplace leaves an existing entry alone. The new file gets a
    // fresh number, so handles on the old one are not affected.
    Remove(name);
    const std::uint64_t id = next_node_++;
    nodes_[id] = std::move(node);
    names_.emplace(std::string(name), id);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void MemoryFiles::Remove(std::string_view name) {
  const auto found = names_.find(name);
  if (found == names_.end()) return;
  // Comes before the erase, which ends the life of `found`.
  Unname(found->second);
  names_.erase(found);
}

void MemoryFiles::Unname(std::uint64_t node) {
  Node& held = nodes_.at(node);
  held.named = false;
  // With handles still open the node stays, without a name, until Close takes the count to 0.
  if (held.open_count == 0) nodes_.erase(node);
}

// The node and its number stay the same, so open handles and the file's identity do not change. A
// taken `to` is refused first, so renaming a file to its own name gives EEXIST.
SysError MemoryFiles::Rename(std::string_view from, std::string_view to) {
  if (NamesNoFile(to)) return SysErrorFromErrno(ENOENT);
  if (names_.find(to) != names_.end()) return SysErrorFromErrno(EEXIST);
  const auto found = names_.find(from);
  if (found == names_.end()) return SysErrorFromErrno(ENOENT);
  try {
    // The new name is added before the old one is erased: if memory runs out, the file still has
    // its old name.
    names_.emplace(std::string(to), found->second);
  } catch (const std::bad_alloc&) {
    return SysErrorFromErrno(ENOMEM);
  }
  names_.erase(found);
  return {};
}

const std::string* MemoryFiles::Find(std::string_view name) const {
  const auto found = names_.find(name);
  if (found == names_.end()) return nullptr;
  const Node& node = nodes_.at(found->second);
  // The pointer leads into the node, which std::map does not move when other files come and go; it
  // ends with the node.
  return node.outside ? nullptr : &node.bytes;
}

OpenResult MemoryFiles::Open(std::string_view name, Access access, bool create) {
  if (NamesNoFile(name)) return {kNoFile, SysErrorFromErrno(ENOENT), 0};
  try {
    auto found = names_.find(name);
    if (found == names_.end()) {
      if (!create) return {kNoFile, SysErrorFromErrno(ENOENT), 0};
      const std::uint64_t node = next_node_++;
      // Indexing makes the node: empty, named and not yet open.
      nodes_[node];
      found = names_.emplace(std::string(name), node).first;
    }
    Node& node = nodes_.at(found->second);
    // Refused before a handle is made, so the open count needs no undoing.
    if (node.outside && access != Access::kRead) return {kNoFile, SysErrorFromErrno(EACCES), 0};
    const FileHandle handle = next_handle_++;
    handles_[handle] = Handle{found->second, 0, access, std::string(name), false};
    // Counted only once the handle is stored; running out of memory there leaves the count as it
    // was.
    ++node.open_count;
    return {handle, {}, node.outside ? node.outside->size : node.bytes.size()};
  } catch (const std::bad_alloc&) {
    return {kNoFile, SysErrorFromErrno(ENOMEM), 0};
  }
}

OpenResult MemoryFiles::OpenAlone(std::string_view name, Access access) {
  const auto found = names_.find(name);
  if (found != names_.end()) {
    const std::uint64_t node = found->second;
    // Compares nodes, not names: a lone handle on a replaced file does not block the new file of
    // that name. Handles from plain Open do not count, while those from CreateNew do.
    const bool held = std::any_of(handles_.begin(), handles_.end(), [node](const auto& entry) {
      return entry.second.node == node && entry.second.alone;
    });
    if (held) return {kNoFile, {ErrorKind::kInUse, EWOULDBLOCK}, 0};
  }
  OpenResult opened = Open(name, access, false);
  if (opened.error.ok()) handles_.at(opened.handle).alone = true;
  return opened;
}

OpenResult MemoryFiles::CreateNew(std::string_view name) {
  if (NamesNoFile(name)) return {kNoFile, SysErrorFromErrno(ENOENT), 0};
  if (names_.find(name) != names_.end()) return {kNoFile, SysErrorFromErrno(EEXIST), 0};
  try {
    const std::uint64_t node = next_node_++;
    // Counted by hand, since this handle does not come from Open; Close will take it down again.
    nodes_[node].open_count = 1;
    names_.emplace(std::string(name), node);
    const FileHandle handle = next_handle_++;
    handles_[handle] = Handle{node, 0, Access::kWrite, std::string(name), false, true};
    return {handle, {}, 0};
  } catch (const std::bad_alloc&) {
    return {kNoFile, SysErrorFromErrno(ENOMEM), 0};
  }
}

IdentifyResult MemoryFiles::IdentifyPath(std::string_view name) const {
  const auto found = names_.find(name);
  if (found == names_.end()) return {{}, SysErrorFromErrno(ENOENT)};
  // The first number is the same for every file here, so the node number alone tells files apart;
  // it is not given out twice.
  return {{1, found->second}, {}};
}

IdentifyResult MemoryFiles::IdentifyFile(FileHandle file) const {
  const auto found = handles_.find(file);
  if (found == handles_.end()) return {{}, SysErrorFromErrno(EBADF)};
  return {{1, found->second.node}, {}};
}

MemoryFiles::Handle* MemoryFiles::FindHandle(FileHandle file) {
  const auto found = handles_.find(file);
  return found == handles_.end() ? nullptr : &found->second;
}

IoResult MemoryFiles::Read(FileHandle file, std::span<char> buffer) {
  Handle* open = FindHandle(file);
  if (open == nullptr || open->access == Access::kWrite) return {0, SysErrorFromErrno(EBADF)};
  const Node& node = nodes_.at(open->node);
  if (node.outside) {
    if (outside_ == nullptr) return {0, SysErrorFromErrno(EIO)};
    const IoResult read = outside_->Read(node.outside->key, open->position, buffer);
    open->position += read.bytes;
    return read;
  }
  const std::string& bytes = node.bytes;
  // A handle can stand past the end after a cut through another handle. At position 5 of 3 bytes,
  // the subtraction below would wrap round to a huge count.
  if (open->position >= bytes.size()) return {0, {}};
  const std::size_t count = std::min(buffer.size(), bytes.size() - open->position);
  bytes.copy(buffer.data(), count, open->position);
  open->position += count;
  return {count, {}};
}

IoResult MemoryFiles::Write(FileHandle file, std::string_view bytes) {
  Handle* open = FindHandle(file);
  if (open == nullptr || open->access == Access::kRead) return {0, SysErrorFromErrno(EBADF)};
  std::string& held = nodes_.at(open->node).bytes;
  try {
    // Growing first leaves the replace below exactly as many bytes as it writes. Past the end the
    // gap fills with zeros: 2 bytes at position 5 of a 3-byte file make 7, with zeros at 3 and 4.
    if (held.size() < open->position + bytes.size()) held.resize(open->position + bytes.size());
  } catch (const std::bad_alloc&) {
    return {0, SysErrorFromErrno(ENOSPC)};  // what a full disk says to the console program
  }
  held.replace(open->position, bytes.size(), bytes);
  open->position += bytes.size();
  open->written = true;
  return {bytes.size(), {}};
}

SysError MemoryFiles::Truncate(FileHandle file, std::uint64_t size) {
  Handle* open = FindHandle(file);
  if (open == nullptr || open->access == Access::kRead) return SysErrorFromErrno(EBADF);
  try {
    // Growing adds zero bytes. The handle's position does not move, even when it is now past the
    // end.
    nodes_.at(open->node).bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return SysErrorFromErrno(ENOSPC);
  }
  open->written = true;
  return {};
}

MemoryFiles::Closed MemoryFiles::Close(FileHandle file) {
  const auto found = handles_.find(file);
  if (found == handles_.end()) return {};
  const std::uint64_t node_id = found->second.node;
  Node& node = nodes_.at(node_id);
  // Taken out before the handle is erased. The name is the one used at opening, even if the file
  // was renamed since.
  Closed closed{std::move(found->second.name), found->second.written};
  handles_.erase(found);
  if (--node.open_count == 0 && !node.named) nodes_.erase(node_id);
  return closed;
}

// Each number set in this class has a text; others, such as an outside reader may return, fall to
// the default.
std::string_view MemoryFiles::ErrorText(SysError error) {
  switch (error.code) {
    case ENOENT:
      return "No such file or directory";
    case EACCES:
      return "Permission denied";
    case EIO:
      return "Input/output error";
    case EBADF:
      return "Bad file descriptor";
    case ENOMEM:
      return "Cannot allocate memory";
    case ENOSPC:
      return "No space left on device";
    case EEXIST:
      return "File exists";
    case EWOULDBLOCK:
      return "Resource temporarily unavailable";
    default:
      return "Unknown error";
  }
}

}  // namespace tw::web
