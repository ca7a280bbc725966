/*
 * Keeps files, console and failures in memory behind the platform's calls. A name leads to a node
 * number, the node holds the bytes and the settings that make calls fail, and a handle holds a
 * node number with its own position and access. Because handles refer to nodes and not to names,
 * publishing, linking or removing a name leaves open handles working. Calls that open an existing
 * file end in Open, which looks for a set refusal before it looks at the file.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/errno_kinds.h"

namespace tw::testing {

SysError PosixError(int code) { return SysErrorFromErrno(code); }

FakePlatform::FakePlatform() = default;

FakePlatform::File& FakePlatform::AddFile(const std::string& name, std::string bytes) {
  const std::uint64_t node = next_node_++;
  // An existing name moves to the new node; its other aliases and open handles stay with the old
  // one.
  names_[name] = node;
  File& file = nodes_[node];
  file.bytes = std::move(bytes);
  file.node = node;
  return file;
}

void FakePlatform::AddDirectory(const std::string& name) { AddFile(name).directory = true; }

void FakePlatform::Link(const std::string& existing, const std::string& alias) {
  // Both names now share one node, so bytes written through one are read through the other and
  // IdentifyPath gives equal results. `existing` must be present, or at() throws.
  names_[alias] = names_.at(existing);
}

const FakePlatform::File& FakePlatform::file(const std::string& name) const {
  return nodes_.at(names_.at(name));
}

FakePlatform::File* FakePlatform::FindNode(std::uint64_t node) {
  const auto it = nodes_.find(node);
  return it == nodes_.end() ? nullptr : &it->second;
}

IoResult FakePlatform::ReadStandardInput(std::span<char> buffer) {
  ++console_reads_;
  largest_console_request_ = std::max(largest_console_request_, buffer.size());
  std::size_t end = console_input_.size();
  // Bytes before the error position are delivered first: with 10 bytes of input and an error at 4,
  // one large read returns 4 bytes and the next returns EIO. An error set exactly at the end of
  // the input replaces the end-of-input result; one set further on is not reached.
  if (console_error_at_ && *console_error_at_ < end) end = *console_error_at_;
  if (console_position_ >= end) {
    if (console_error_at_ && console_position_ >= *console_error_at_) return {0, PosixError(EIO)};
    return {0, {}};
  }
  const std::size_t count = std::min(buffer.size(), end - console_position_);
  console_input_.copy(buffer.data(), count, console_position_);
  console_position_ += count;
  return {count, {}};
}

std::optional<SysError> FakePlatform::Refusal(const std::string& name, Access access) const {
  // A refusal for the whole name wins over one for a single kind of access.
  if (const auto refused = refusals_.find(name); refused != refusals_.end()) return refused->second;
  if (const auto refused = access_refusals_.find({name, access});
      refused != access_refusals_.end()) {
    return refused->second;
  }
  return std::nullopt;
}

OpenResult FakePlatform::OpenFile(std::string_view name_view, Access access, bool create) {
  const std::string name(name_view);
  // The refusal is checked before adding, so a refused open leaves no new file behind; a dangling
  // link's target is not created either.
  if (create && Refusal(name, access) == std::nullopt && !name.empty() && !Exists(name) &&
      dangling_links_.count(name) == 0) {
    AddFile(name);
  }
  return Open(name, access, /*alone=*/false);
}

OpenResult FakePlatform::OpenFileExclusively(std::string_view name_view, Access access) {
  const std::string name(name_view);
  // Refused and absent names fall through to Open, which reports them. A file opened by ordinary
  // means does not count as held, since HeldAlone looks only for handles with `alone` set.
  if (Refusal(name, access) == std::nullopt && Exists(name)) {
    const File& file = nodes_.at(names_.at(name));
    if (file.special) return {kNoFile, {ErrorKind::kNotRegular, EINVAL}, 0};
    if (HeldAlone(file.node)) return {kNoFile, {ErrorKind::kInUse, EWOULDBLOCK}, 0};
  }
  return Open(name, access, /*alone=*/true);
}

OpenResult FakePlatform::Open(const std::string& name, Access access, bool alone) {
  if (const auto refused = Refusal(name, access)) return {kNoFile, *refused, 0};
  if (name.empty() || !Exists(name)) return {kNoFile, PosixError(ENOENT), 0};
  const std::uint64_t node = names_.at(name);
  const File& file = nodes_.at(node);
  if (file.directory) return {kNoFile, PosixError(EISDIR), 0};
  const bool wants_read = access != Access::kWrite;
  const bool wants_write = access != Access::kRead;
  if ((wants_read && !file.readable) || (wants_write && !file.writable)) {
    return {kNoFile, PosixError(EACCES), 0};
  }
  const FileHandle handle = next_handle_++;
  handles_[handle] = Handle{node, 0, access, alone};
  return {handle, {}, file.bytes.size()};
}

bool FakePlatform::HeldAlone(std::uint64_t node) const {
  return std::any_of(handles_.begin(), handles_.end(), [node](const auto& entry) {
    return entry.second.node == node && entry.second.alone;
  });
}

OpenResult FakePlatform::CreateNewFile(std::string_view name_view) {
  const std::string name(name_view);
  if (const auto refused = Refusal(name, Access::kWrite)) return {kNoFile, *refused, 0};
  if (name.empty()) return {kNoFile, PosixError(ENOENT), 0};
  if (Exists(name) || dangling_links_.count(name) != 0) return {kNoFile, PosixError(EEXIST), 0};
  File& made = AddFile(name);
  // The limit is kept by name because the node does not exist until now.
  if (const auto limit = new_file_limits_.find(name); limit != new_file_limits_.end()) {
    made.write_limit = limit->second;
  }
  const FileHandle handle = next_handle_++;
  // Held alone, so OpenFileExclusively on the same name returns kInUse until this handle is
  // closed.
  handles_[handle] = Handle{names_.at(name), 0, Access::kWrite, /*alone=*/true};
  return {handle, {}, 0};
}

void FakePlatform::WriteStandardOutput(std::string_view bytes) {
  if (output_failure_) {
    // The first failure is kept; later text is dropped without replacing it.
    if (output_error_.ok()) output_error_ = *output_failure_;
    return;
  }
  stdout_.append(bytes);
}

OpenResult FakePlatform::OpenRegularFile(std::string_view name_view) {
  const std::string name(name_view);
  if (Refusal(name, Access::kRead) == std::nullopt && Exists(name) &&
      nodes_.at(names_.at(name)).special) {
    return {kNoFile, {ErrorKind::kNotRegular, EINVAL}, 0};
  }
  return Open(name, Access::kRead, /*alone=*/false);
}

OpenResult FakePlatform::CreatePartialFile(std::string_view name) {
  const OpenResult created = CreateNewFile(name);
  if (created.error.ok()) partial_ = std::string(name);
  return created;
}

SysError FakePlatform::PublishFile(std::string_view partial, std::string_view name_view) {
  const std::string name(name_view);
  // An existing file is not replaced: a taken name, even a dangling link, gives EEXIST and leaves
  // the partial name in place.
  if (Exists(name) || dangling_links_.count(name) != 0) return PosixError(EEXIST);
  const auto found = names_.find(std::string(partial));
  if (found == names_.end()) return PosixError(ENOENT);
  names_[name] = found->second;
  names_.erase(found);
  partial_.clear();
  return {};
}

SysError FakePlatform::RemoveFile(std::string_view name) {
  const auto found = names_.find(std::string(name));
  partial_.clear();
  if (found == names_.end()) return PosixError(ENOENT);
  names_.erase(found);
  return {};
}

IdentifyResult FakePlatform::IdentifyPath(std::string_view name) {
  const auto found = names_.find(std::string(name));
  if (found == names_.end()) return {{}, PosixError(ENOENT)};
  const File& file = nodes_.at(found->second);
  if (file.identify_error) return {{}, *file.identify_error};
  // The first part is the same for every file, so the node number alone tells files apart.
  return {{1, found->second}, {}};
}

IdentifyResult FakePlatform::IdentifyFile(FileHandle handle) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return {{}, PosixError(EBADF)};
  const File& file = nodes_.at(found->second.node);
  if (file.identify_error) return {{}, *file.identify_error};
  return {{1, found->second.node}, {}};
}

SysError FakePlatform::CloseFile(FileHandle handle) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return PosixError(EBADF);
  const File& file = nodes_.at(found->second.node);
  // The handle is gone even when a close error is returned, so closing it again gives EBADF.
  handles_.erase(found);
  return file.close_error.value_or(SysError{});
}

IoResult FakePlatform::ReadFile(FileHandle handle, std::span<char> buffer) {
  largest_file_request_ = std::max(largest_file_request_, buffer.size());
  Handle& open = handles_.at(handle);
  File& file = *FindNode(open.node);
  if (open.access == Access::kWrite) return {0, PosixError(EBADF)};
  std::size_t end = file.bytes.size();
  if (file.read_error_at && *file.read_error_at < end) end = *file.read_error_at;
  if (open.position >= end) {
    if (file.read_error_at && open.position >= *file.read_error_at) return {0, PosixError(EIO)};
    return {0, {}};
  }
  const std::size_t count = std::min(buffer.size(), end - open.position);
  file.bytes.copy(buffer.data(), count, open.position);
  open.position += count;
  return {count, {}};
}

IoResult FakePlatform::WriteFile(FileHandle handle, std::string_view bytes) {
  Handle& open = handles_.at(handle);
  File& file = *FindNode(open.node);
  if (open.access == Access::kRead) return {0, PosixError(EBADF)};
  std::size_t count = bytes.size();
  bool full = false;
  // With a limit of 10, writing 5 bytes at position 8 stores 2 and returns that count with ENOSPC;
  // a write ending exactly at the limit succeeds.
  if (file.write_limit && open.position + count > *file.write_limit) {
    count = *file.write_limit > open.position ? *file.write_limit - open.position : 0;
    full = true;
  }
  // Only grows the file, so bytes after an overwritten stretch survive. A position left past the
  // end by TruncateFile gives a gap of NULs.
  if (file.bytes.size() < open.position + count) file.bytes.resize(open.position + count);
  file.bytes.replace(open.position, count, bytes.substr(0, count));
  open.position += count;
  if (full) return {count, PosixError(ENOSPC)};
  return {count, {}};
}

SysError FakePlatform::TruncateFile(FileHandle handle, std::uint64_t size) {
  File& file = *FindNode(handles_.at(handle).node);
  if (file.truncate_fails) return PosixError(EIO);
  file.bytes.resize(static_cast<std::size_t>(size));
  return {};
}

// The view points at strerror's own text, which a later call may overwrite, so it must be copied
// to be kept.
std::string_view FakePlatform::ErrorText(SysError error) { return std::strerror(error.code); }

}  // namespace tw::testing
