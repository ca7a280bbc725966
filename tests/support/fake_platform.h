// An in-memory platform for tests: a file system of named byte strings, a
// scripted console and a fixed clock, with refusals and errors that a test
// can inject at any operation.
#ifndef TALLYWEAVE_TESTS_SUPPORT_FAKE_PLATFORM_H_
#define TALLYWEAVE_TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace tw::testing {

// Error codes as the POSIX platform reports them.
SysError PosixError(int code);

class FakePlatform : public Platform {
 public:
  struct File {
    std::string bytes;
    bool readable = true;
    bool writable = true;
    bool directory = false;
    bool special = false;  // a FIFO, socket or device, no regular file
    std::uint64_t node = 0;
    // Faults: a read reaching this offset fails; a write past this size fails.
    std::optional<std::size_t> read_error_at;
    std::optional<std::size_t> write_limit;
    bool truncate_fails = false;
    // Telling which file this is fails with this error (stat and fstat).
    std::optional<SysError> identify_error;
    // Closing a handle of this file reports this error (the handle is
    // released all the same).
    std::optional<SysError> close_error;
  };

  FakePlatform();

  // Set-up.
  void SetConsoleInput(std::string bytes) { console_input_ = std::move(bytes); }
  // The console input fails with EIO once this many bytes have been read.
  void FailConsoleAfter(std::size_t bytes) { console_error_at_ = bytes; }
  File& AddFile(const std::string& name, std::string bytes = {});
  void AddDirectory(const std::string& name);
  // Two names for one file, as a hard link gives.
  void Link(const std::string& existing, const std::string& alias);
  // A symbolic link that leads to no file: the name is taken, but opening
  // it finds nothing.
  void AddDanglingLink(const std::string& name) { dangling_links_.insert(name); }
  // Every open of `name` fails with `error`.
  void RefuseOpen(const std::string& name, SysError error) { refusals_[name] = error; }
  // A file made at `name` later takes at most `bytes` bytes (ENOSPC after).
  void LimitNewFile(const std::string& name, std::size_t bytes) { new_file_limits_[name] = bytes; }
  // Only opens of `name` for `access` fail with `error`; the others go on
  // as usual, so that the fallbacks from one access to the next show.
  void RefuseOpen(const std::string& name, Access access, SysError error) {
    access_refusals_[{name, access}] = error;
  }
  void SetDateText(std::string text) { date_text_ = std::move(text); }
  // PrepareLocalTime() fails with `error`.
  void FailLocalTime(SysError error) { local_time_error_ = error; }
  // Writes to standard output fail with `error` from now on.
  void FailStandardOutput(SysError error) { output_failure_ = error; }

  // Inspection.
  const std::string& console_output() const { return stdout_; }
  // The partial file not yet published or removed; empty when there is none.
  const std::string& partial_file() const { return partial_; }
  const std::string& error_output() const { return stderr_; }
  bool Exists(const std::string& name) const { return names_.count(name) != 0; }
  const File& file(const std::string& name) const;
  // The file behind `name`, for a fault to be set on it while it is open.
  File& file(const std::string& name) { return nodes_.at(names_.at(name)); }
  int open_handles() const { return static_cast<int>(handles_.size()); }
  int console_reads() const { return console_reads_; }
  // The largest number of bytes asked for by one read.
  std::size_t largest_console_request() const { return largest_console_request_; }
  std::size_t largest_file_request() const { return largest_file_request_; }

  // Platform.
  IoResult ReadStandardInput(std::span<char> buffer) override;
  void WriteStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override { stderr_.append(bytes); }
  SysError StandardOutputError() override { return output_error_; }
  OpenResult OpenFile(std::string_view name, Access access, bool create) override;
  OpenResult OpenFileExclusively(std::string_view name, Access access) override;
  OpenResult CreateNewFile(std::string_view name) override;
  OpenResult OpenRegularFile(std::string_view name) override;
  OpenResult CreatePartialFile(std::string_view name) override;
  SysError PublishFile(std::string_view partial, std::string_view name) override;
  SysError RemoveFile(std::string_view name) override;
  IdentifyResult IdentifyPath(std::string_view name) override;
  IdentifyResult IdentifyFile(FileHandle file) override;
  IoResult ReadFile(FileHandle file, std::span<char> buffer) override;
  IoResult WriteFile(FileHandle file, std::string_view bytes) override;
  SysError TruncateFile(FileHandle file, std::uint64_t size) override;
  SysError CloseFile(FileHandle file) override;
  std::string_view ErrorText(SysError error) override;
  SysError PrepareLocalTime() override { return local_time_error_; }
  std::string_view LocalDateText() override { return date_text_; }

 private:
  struct Handle {
    std::uint64_t node;
    std::size_t position = 0;
    Access access;
    bool alone = false;  // held for this process alone
  };

  File* FindNode(std::uint64_t node);
  // The refusal set up for opens of `name` for `access`, if any.
  std::optional<SysError> Refusal(const std::string& name, Access access) const;
  // Opens an existing file: every check but those of the kind of file.
  OpenResult Open(const std::string& name, Access access, bool alone);
  bool HeldAlone(std::uint64_t node) const;

  std::string console_input_;
  std::size_t console_position_ = 0;
  std::optional<std::size_t> console_error_at_;
  int console_reads_ = 0;
  std::string stdout_;
  std::string stderr_;
  std::map<std::string, std::uint64_t> names_;
  std::set<std::string> dangling_links_;
  std::map<std::uint64_t, File> nodes_;
  std::map<std::string, SysError> refusals_;
  std::map<std::string, std::size_t> new_file_limits_;
  std::map<std::pair<std::string, Access>, SysError> access_refusals_;
  std::size_t largest_console_request_ = 0;
  std::size_t largest_file_request_ = 0;
  std::map<FileHandle, Handle> handles_;
  std::uint64_t next_node_ = 1;
  FileHandle next_handle_ = 3;
  std::string date_text_ = "Mon Dec 14 09:30:00 2026";
  SysError local_time_error_;
  std::optional<SysError> output_failure_;
  SysError output_error_;
  std::string partial_;
};

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_FAKE_PLATFORM_H_
