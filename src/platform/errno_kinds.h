// The kinds of refusal that C library error numbers stand for, as the POSIX
// platform reports them (and the in-memory test platform imitates them).
#ifndef TALLYWEAVE_PLATFORM_ERRNO_KINDS_H_
#define TALLYWEAVE_PLATFORM_ERRNO_KINDS_H_

#include <cerrno>

#include "platform/platform.h"

namespace tw {

inline SysError SysErrorFromErrno(int code) {
  switch (code) {
    case ENOENT:
      return {ErrorKind::kNotFound, code};
    case EACCES:
    case EPERM:
      return {ErrorKind::kPermission, code};
    case EROFS:
      return {ErrorKind::kReadOnlyMedium, code};
    case EISDIR:
      return {ErrorKind::kIsDirectory, code};
    case EEXIST:
      return {ErrorKind::kExists, code};
    default:
      return {ErrorKind::kOther, code};
  }
}

}  // namespace tw

#endif  // TALLYWEAVE_PLATFORM_ERRNO_KINDS_H_
