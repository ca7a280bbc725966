#include "textio/report_file.h"

namespace tw {
namespace {

// The report's file, held for this run alone: the existing one, else a new
// one. A name that is taken (CreateNewFile says so) but leads to no file
// when it is opened is a link to nowhere; following it would create the
// report wherever it points, so it is refused as it stands. (It may also be
// a report that another run made in between, which is opened then.)
// `created_new` tells which of the two it is.
OpenResult OpenOrCreate(Platform& platform, std::string_view name, Access access, Access& granted,
                        bool& created_new) {
  granted = access;
  created_new = false;
  const OpenResult existing = platform.OpenFileExclusively(name, access);
  if (existing.error.kind != ErrorKind::kNotFound) return existing;
  granted = Access::kWrite;
  const OpenResult created = platform.CreateNewFile(name);
  created_new = created.error.ok();
  if (created.error.kind != ErrorKind::kExists) return created;
  granted = access;
  OpenResult again = platform.OpenFileExclusively(name, access);
  if (again.error.kind == ErrorKind::kNotFound) again.error = created.error;
  return again;
}

// The fallbacks of Create(). The error reported is that of the last attempt.
OpenResult OpenWithFallbacks(Platform& platform, std::string_view name, Access& granted,
                             bool& created_new) {
  OpenResult result = OpenOrCreate(platform, name, Access::kReadWrite, granted, created_new);
  const ErrorKind first = result.error.kind;
  if (first != ErrorKind::kPermission && first != ErrorKind::kReadOnlyMedium) return result;

  granted = Access::kRead;
  result = platform.OpenFileExclusively(name, Access::kRead);
  const ErrorKind second = result.error.kind;
  // A missing file is tried write-only too, with creation: the read-only
  // attempt cannot create it, and its "does not exist" would hide why the
  // creation was refused (permission, read-only medium).
  const bool try_write_only = second == ErrorKind::kPermission || second == ErrorKind::kNotFound;
  if (!try_write_only) return result;

  return OpenOrCreate(platform, name, Access::kWrite, granted, created_new);
}

}  // namespace

ReportFile::ReportFile(Platform& platform, FailureReport& failures)
    : platform_(platform), failures_(failures) {}

void ReportFile::Create(std::string_view name, const FileUnit& table, SourcePlace place) {
  unit_ = FileUnit{};
  RefuseFileOfOtherUnit(platform_, failures_, Unit::kReport, name, table, place);
  Access granted = Access::kRead;
  created_ = false;
  const OpenResult opened = OpenWithFallbacks(platform_, name, granted, created_);
  unit_ = ConnectOrFail(platform_, failures_, Unit::kReport, name, opened, granted, place);
  block_size_ = 0;
  bytes_before_block_ = 0;
  broken_ = false;
  // Cut after the hold, not at the open: until then another run may have
  // written the file, a new one too.
  if (granted != Access::kRead) {
    const SysError cut = platform_.TruncateFile(unit_.handle, 0);
    if (!cut.ok()) Fail(cut, place);
  }
}

void ReportFile::WriteStatement(const layout::Program& program, std::span<const Value> values,
                                SourcePlace place) {
  if (unit_.access == Access::kRead) {
    failures_.Fail(Unit::kReport, unit_.name_view(), "Cannot write to file opened for READ", place);
  }
  statement_place_ = place;
  RunCompiledLayout(program, values, *this);
}

void ReportFile::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    bytes = FillBlock(block_, block_size_, bytes);
    // A full block goes to the file at once, so that a failure to write it
    // is reported before anything that follows it is shown.
    if (block_size_ == block_.size()) {
      const SysError error = WriteBlock();
      if (!error.ok()) Fail(error, statement_place_);
    }
  }
}

SysError ReportFile::WriteBlock() {
  if (broken_ || block_size_ == 0) {
    block_size_ = 0;
    return {};
  }
  const IoResult result =
      platform_.WriteFile(unit_.handle, std::string_view(block_.data(), block_size_));
  bytes_before_block_ += block_size_;
  block_size_ = 0;
  if (!result.error.ok()) broken_ = true;
  return result.error;
}

void ReportFile::WriteOut(SourcePlace place) {
  if (!unit_.connected()) return;
  const SysError error = WriteBlock();
  if (!error.ok()) Fail(error, place);
}

int ReportFile::Close(int status) {
  closed_whole_ = false;
  if (!unit_.connected()) return status;
  const bool was_broken = broken_;
  SysError error = WriteBlock();
  // The system may keep written bytes until the close and only then find
  // that they cannot be stored.
  const SysError closed = platform_.CloseFile(unit_.handle);
  if (error.ok()) error = closed;
  if (!error.ok()) {
    failures_.WriteIfFirst(Unit::kReport, unit_.name_view(), error, SourcePlace::Here());
    status = kExitFailure;
  }
  closed_whole_ = error.ok() && !was_broken;
  unit_ = FileUnit{};
  return status;
}

void ReportFile::Fail(SysError error, SourcePlace place) {
  failures_.Fail(Unit::kReport, unit_.name_view(), error, place);
}

}  // namespace tw
