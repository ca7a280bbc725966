/*
 * Turns a platform error into the words of a failure report, and an open that succeeded into a
 * unit's connection. RefusalOf sorts the error, RefusalText words it, and the two functions below
 * hand that text to Fail, which ends the run. ReportFile::Create calls RefuseFileOfOtherUnit
 * before it opens anything, so a clash with the other unit's file is found while that file is
 * still untouched.
 */
#include "textio/file_unit.h"

namespace tw {

Refusal RefusalOf(SysError error) {
  switch (error.kind) {
    case ErrorKind::kNotFound:
      return Refusal::kNoSuchFile;
    case ErrorKind::kPermission:
      return Refusal::kPermissionDenied;
    case ErrorKind::kIsDirectory:
      return Refusal::kIsDirectory;
    case ErrorKind::kNotRegular:
      return Refusal::kNotRegularFile;
    case ErrorKind::kInUse:
      return Refusal::kInUse;
    // Only the report's open meets a name that is taken: a link that
    // leads nowhere, since opening it found no file.
    case ErrorKind::kExists:
      return Refusal::kLinkToNothing;
    // A read-only medium, for one, ends up here and is told in the platform's words.
    default:
      return Refusal::kPlatformText;
  }
}

ReasonText RefusalText(Platform& platform, SysError error, std::string_view name) {
  ReasonText text;
  switch (RefusalOf(error)) {
    case Refusal::kNoSuchFile:
      return text.Append("File '").Append(name).Append("' does not exist");
    case Refusal::kPermissionDenied:
      return text.Append("Permission denied trying to open file '").Append(name).Append("'");
    case Refusal::kIsDirectory:
      return text.Append("'").Append(name).Append("' is a directory");
    case Refusal::kNotRegularFile:
      return text.Append("'").Append(name).Append("' is not a regular file");
    case Refusal::kInUse:
      return text.Append("File '").Append(name).Append("' is in use by another run or program");
    case Refusal::kLinkToNothing:
      return text.Append("'").Append(name).Append("' is a link to a missing file");
    case Refusal::kPlatformText:
      break;
  }
  return text.Append(platform.ErrorText(error));
}

FileUnit ConnectOrFail(Platform& platform, FailureReport& failures, Unit unit,
                       std::string_view name, const OpenResult& opened, Access granted,
                       SourcePlace place) {
  // Nothing returns after Fail: the lines below rely on it ending the run, or a refused open's
  // handle would be connected.
  if (!opened.error.ok()) {
    failures.Fail(unit, {}, RefusalText(platform, opened.error, name).view(), place);
  }
  FileUnit connected;
  connected.handle = opened.handle;
  connected.access = granted;
  // A name longer than the array is cut to fit and gets no terminator; name_length counts the
  // bytes copied, so name_view() stays within them.
  connected.name_length = name.copy(connected.name.data(), connected.name.size());
  return connected;
}

void RefuseFileOfOtherUnit(Platform& platform, FailureReport& failures, Unit unit,
                           std::string_view name, const FileUnit& other, SourcePlace place) {
  if (!other.connected()) return;
  // Until the open succeeds, the unit is connected to nothing, so the
  // report names no file.
  const std::string_view no_file;
  const IdentifyResult named = platform.IdentifyPath(name);
  if (named.error.kind == ErrorKind::kNotFound) return;
  if (!named.error.ok()) {
    failures.Fail(unit, no_file, RefusalText(platform, named.error, name).view(), place);
  }
  // The other file is identified by its handle, since its stored name may be cut. Comparing
  // identities instead of names also catches one file reached by two paths.
  const IdentifyResult open = platform.IdentifyFile(other.handle);
  if (!open.error.ok()) failures.Fail(unit, no_file, open.error, place);
  if (named.id == open.id)
    failures.Fail(unit, no_file, "File already opened in another unit", place);
}

}  // namespace tw
