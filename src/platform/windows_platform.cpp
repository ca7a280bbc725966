// The platform seam on Windows.
//
// File names are the bytes the user typed on a code page 932 console. They
// are converted from code page 932 explicitly and handed to the wide (W)
// calls, so a Shift_JIS name opens the same file as on a Japanese Windows
// whatever the ANSI code page of the machine is. Files are opened with the
// Win32 calls for untranslated bytes; the console goes through the C
// runtime, whose standard output and standard error are switched to binary
// mode so that the CR LF the program writes is not doubled.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string_view>

#include "platform/person_console.h"
#include "platform/platform.h"

namespace tw {
namespace {

// The code page of a Japanese Windows console, in which names are typed.
constexpr UINT kNameCodePage = 932;

// The largest piece handed to one read or write call.
constexpr std::size_t kMaxTransfer = 1u << 30;

SysError ErrorFromCode(DWORD code) {
  const int number = static_cast<int>(code);
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:  // also the empty name and a name that is no CP932
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return {ErrorKind::kNotFound, number};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:  // another program holds the file
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
      return {ErrorKind::kPermission, number};
    case ERROR_WRITE_PROTECT:
      return {ErrorKind::kReadOnlyMedium, number};
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return {ErrorKind::kExists, number};
    default:
      return {ErrorKind::kOther, number};
  }
}

SysError LastError() { return ErrorFromCode(::GetLastError()); }

// Handles of files fit in 32 bits on 64-bit Windows as well (the system
// keeps them so for 32-bit processes), so the seam's int carries them.
FileHandle ToFileHandle(HANDLE handle) { return static_cast<FileHandle>(HandleToLong(handle)); }
HANDLE ToWinHandle(FileHandle file) { return LongToHandle(file); }

// A file name in UTF-16, read as code page 932, in storage of a fixed size.
// Invalid when the bytes are no valid code page 932 text: such a name
// cannot belong to a file made on a Japanese Windows, and guessing at it
// could create a stray file. Invalid too for a zero byte, since the system
// would see only the bytes before it, which name another file, and for a
// name longer than any path.
class WideName {
 public:
  explicit WideName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return;
    if (name.empty()) {  // the conversion would call it an error
      valid_ = true;
      return;
    }
    if (name.size() >= kCapacity) return;
    const int length = static_cast<int>(name.size());
    const int converted = ::MultiByteToWideChar(kNameCodePage, MB_ERR_INVALID_CHARS, name.data(),
                                                length, text_, static_cast<int>(kCapacity) - 1);
    if (converted <= 0) return;
    text_[converted] = L'\0';
    valid_ = true;
  }
  bool valid() const { return valid_; }
  bool empty() const { return text_[0] == L'\0'; }
  const wchar_t* c_str() const { return text_; }

 private:
  // Long paths (\\?\ prefix) reach 32767 characters; one name never needs more.
  static constexpr std::size_t kCapacity = 32768;
  wchar_t text_[kCapacity] = {};
  bool valid_ = false;
};

// Windows refuses to open a directory as a file with "access denied"; the
// caller must hear that it is a directory instead.
SysError OpenError(const WideName& path, DWORD code) {
  if (code == ERROR_ACCESS_DENIED) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return {ErrorKind::kIsDirectory, static_cast<int>(code)};
    }
  }
  return ErrorFromCode(code);
}

// Why a file that this process wants for itself could not be opened: where
// another holds it, the file is in use rather than forbidden.
SysError OpenAloneError(const WideName& path, DWORD code) {
  if (code == ERROR_SHARING_VIOLATION) return {ErrorKind::kInUse, static_cast<int>(code)};
  return OpenError(path, code);
}

// Whether another program holds a byte-range lock on part of the file: its
// reads or writes there would fail midway. Asked by taking a lock over the
// whole file without waiting, and giving it back at once, since a lock kept
// would stop the others who may read the file while this run writes it. A
// file system that keeps no locks answers no.
bool LockedByAnother(HANDLE handle) {
  OVERLAPPED from_start{};
  if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &from_start)) {
    ::UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &from_start);
    return false;
  }
  return ::GetLastError() == ERROR_LOCK_VIOLATION;
}

// Writes every byte to a C runtime descriptor; the first failure is
// returned, for the caller to keep or drop.
SysError WriteAllToDescriptor(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t chunk = bytes.size() < kMaxTransfer ? bytes.size() : kMaxTransfer;
    const int written = ::_write(descriptor, bytes.data(), static_cast<unsigned int>(chunk));
    if (written <= 0) {
      const unsigned long code = _doserrno;
      return ErrorFromCode(code != 0 ? static_cast<DWORD>(code) : ERROR_WRITE_FAULT);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// The partial file, deleted when the console is closed or Ctrl+C ends the
// program before it is published.
wchar_t g_partial_path[32768];
volatile LONG g_partial_set = 0;

BOOL WINAPI RemovePartialOnEnd(DWORD) {
  if (g_partial_set != 0) ::DeleteFileW(g_partial_path);
  return FALSE;  // and the program ends as it would have
}

class WindowsPlatform final : public Platform, public PersonConsole {
 public:
  WindowsPlatform() {
    // CR LF goes out as written; in text mode the runtime would make it
    // CR CR LF. Standard input keeps the runtime's text mode, so a console
    // line ends in LF and Ctrl-Z ends the input, as Windows users expect.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // A drive without a medium must come back as an error to report, not
    // as a dialog box that stops the run.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  }

  IoResult ReadStandardInput(std::span<char> buffer) override {
    const std::size_t wanted = buffer.size() < kMaxTransfer ? buffer.size() : kMaxTransfer;
    const int got = ::_read(::_fileno(stdin), buffer.data(), static_cast<unsigned int>(wanted));
    if (got >= 0) return {static_cast<std::size_t>(got), {}};
    // The runtime keeps the system's own code behind its errno.
    const unsigned long code = _doserrno;
    return {0, ErrorFromCode(code != 0 ? static_cast<DWORD>(code) : ERROR_READ_FAULT)};
  }

  void WriteStandardOutput(std::string_view bytes) override {
    const SysError error = WriteAllToDescriptor(::_fileno(stdout), bytes);
    if (output_error_.ok()) output_error_ = error;
  }
  void WriteStandardError(std::string_view bytes) override {
    WriteAllToDescriptor(::_fileno(stderr), bytes);
  }
  SysError StandardOutputError() override { return output_error_; }

  OpenResult OpenFile(std::string_view name, Access access, bool create) override {
    const WideName path(name);
    if (!path.valid()) return {kNoFile, ErrorFromCode(ERROR_INVALID_NAME), 0};
    // Others may read and write the file while it is open here: a table
    // that is still open in a spreadsheet can be read.
    const HANDLE handle = ::CreateFileW(
        path.c_str(), DesiredAccess(access), FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {kNoFile, OpenError(path, ::GetLastError()), 0};
    return WithSize(handle);
  }

  OpenResult OpenFileExclusively(std::string_view name, Access access) override {
    const WideName path(name);
    if (!path.valid()) return {kNoFile, ErrorFromCode(ERROR_INVALID_NAME), 0};
    // A device is told by its name, so that it is not opened at all.
    if (NamesDevice(path)) return {kNoFile, NotAFile(), 0};
    // Others may read the file while it is open here, not write it.
    const HANDLE handle = ::CreateFileW(path.c_str(), DesiredAccess(access), FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      return {kNoFile, OpenAloneError(path, ::GetLastError()), 0};
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      return {kNoFile, NotAFile(), 0};
    }
    if (LockedByAnother(handle)) {
      ::CloseHandle(handle);
      return {kNoFile, {ErrorKind::kInUse, static_cast<int>(ERROR_LOCK_VIOLATION)}, 0};
    }
    return WithSize(handle);
  }

  OpenResult CreateNewFile(std::string_view name) override {
    return CreateNew(name, FILE_SHARE_READ);
  }

  OpenResult OpenRegularFile(std::string_view name) override {
    const WideName path(name);
    if (!path.valid()) return {kNoFile, ErrorFromCode(ERROR_INVALID_NAME), 0};
    if (NamesDevice(path)) return {kNoFile, NotAFile(), 0};
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {kNoFile, OpenError(path, ::GetLastError()), 0};
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      return {kNoFile, NotAFile(), 0};
    }
    return WithSize(handle);
  }

  OpenResult CreatePartialFile(std::string_view name) override {
    // The handler knows the file before it exists: a Ctrl+C that came
    // between its creation and the handler would leave it behind. The name
    // is the check's own, so a file it might delete in that moment is a
    // partial file left by an earlier check.
    const WideName path(name);
    const std::wstring_view wide(path.c_str());
    if (wide.size() < std::size(g_partial_path)) {
      wide.copy(g_partial_path, wide.size());
      g_partial_path[wide.size()] = L'\0';
      g_partial_set = 1;
      ::SetConsoleCtrlHandler(RemovePartialOnEnd, TRUE);
    }
    // Shared for deletion, so that the handler's DeleteFileW removes it
    // while it is being written: Windows lets it go when the program's
    // handle closes as the program ends. Without that, the deletion fails
    // on the open file and the partial file stays.
    const OpenResult created = CreateNew(name, FILE_SHARE_READ | FILE_SHARE_DELETE);
    if (!created.error.ok()) ForgetPartial();
    return created;
  }

  SysError PublishFile(std::string_view partial, std::string_view name) override {
    const WideName from(partial);
    const WideName to(name);
    if (!from.valid() || !to.valid()) return ErrorFromCode(ERROR_INVALID_NAME);
    // Without MOVEFILE_REPLACE_EXISTING nothing that has the name is
    // replaced.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        return {ErrorKind::kExists, static_cast<int>(code)};
      }
      return ErrorFromCode(code);
    }
    ForgetPartial();
    return {};
  }

  SysError RemoveFile(std::string_view name) override {
    const WideName path(name);
    if (!path.valid()) return ErrorFromCode(ERROR_INVALID_NAME);
    const SysError error =
        ::DeleteFileW(path.c_str()) ? SysError{} : ErrorFromCode(::GetLastError());
    ForgetPartial();
    return error;
  }

  IdentifyResult IdentifyPath(std::string_view name) override {
    const WideName path(name);
    if (!path.valid() || path.empty()) return {{}, ErrorFromCode(ERROR_FILE_NOT_FOUND)};
    // Asking for no access at all meets no sharing conflict, and the backup
    // flag lets a directory be identified too.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {{}, ErrorFromCode(::GetLastError())};
    const IdentifyResult result = IdOfHandle(handle);
    ::CloseHandle(handle);
    return result;
  }

  IdentifyResult IdentifyFile(FileHandle file) override { return IdOfHandle(ToWinHandle(file)); }

  IoResult ReadFile(FileHandle file, std::span<char> buffer) override {
    const std::size_t wanted = buffer.size() < kMaxTransfer ? buffer.size() : kMaxTransfer;
    DWORD got = 0;
    if (!::ReadFile(ToWinHandle(file), buffer.data(), static_cast<DWORD>(wanted), &got, nullptr)) {
      return {0, LastError()};
    }
    return {got, {}};
  }

  IoResult WriteFile(FileHandle file, std::string_view bytes) override {
    const std::size_t total = bytes.size();
    while (!bytes.empty()) {
      const std::size_t chunk = bytes.size() < kMaxTransfer ? bytes.size() : kMaxTransfer;
      DWORD written = 0;
      if (!::WriteFile(ToWinHandle(file), bytes.data(), static_cast<DWORD>(chunk), &written,
                       nullptr)) {
        return {0, LastError()};
      }
      bytes.remove_prefix(written);
    }
    return {total, {}};
  }

  SysError TruncateFile(FileHandle file, std::uint64_t size) override {
    // The file's end is where the file pointer stands; the pointer goes back
    // afterwards, so the next write lands where it would have anyway.
    const HANDLE handle = ToWinHandle(file);
    LARGE_INTEGER here{};
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT)) return LastError();
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
      const SysError error = LastError();
      ::SetFilePointerEx(handle, here, nullptr, FILE_BEGIN);
      return error;
    }
    if (!::SetFilePointerEx(handle, here, nullptr, FILE_BEGIN)) return LastError();
    return {};
  }

  SysError CloseFile(FileHandle file) override {
    if (!::CloseHandle(ToWinHandle(file))) return LastError();
    return {};
  }

  std::string_view ErrorText(SysError error) override {
    // English where the system has it, as in the rest of the failure
    // report; otherwise the system's own language, which on a Japanese
    // Windows comes in code page 932 like everything else on the console.
    const DWORD code = static_cast<DWORD>(error.code);
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    char* const text = error_text_;
    DWORD length =
        ::FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                         sizeof error_text_, nullptr);
    if (length == 0) {
      length = ::FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                text, sizeof error_text_, nullptr);
    }
    if (length == 0) {
      const int written = std::snprintf(text, sizeof error_text_, "Unknown error %lu",
                                        static_cast<unsigned long>(code));
      return std::string_view(text, written > 0 ? static_cast<std::size_t>(written) : 0);
    }
    // System messages end in CR LF; the failure report adds its own end.
    while (length > 0 &&
           (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) {
      --length;
    }
    return std::string_view(text, length);
  }

  SysError PrepareLocalTime() override {
    // Read now rather than at the first local time, when the runtime may
    // find no memory for it and take another zone without a word.
    errno = 0;
    ::_tzset();
    if (errno == ENOMEM) return ErrorFromCode(ERROR_NOT_ENOUGH_MEMORY);
    return {};
  }

  std::string_view LocalDateText() override {
    // The program never sets a locale, so "%c" is the C locale's form:
    // MM/DD/YY HH:MM:SS.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_s(&local, &now) != 0) return {};
    const std::size_t length = std::strftime(date_, sizeof date_, "%c", &local);
    return std::string_view(date_, length);
  }

  // A console takes Unicode through WriteConsoleW whatever its code page;
  // redirected output gets the bytes of a Japanese Windows, CP932.
  TextEncoding UserTextEncoding() override {
    return StandardOutputConsole() != nullptr ? TextEncoding::kUtf8 : TextEncoding::kCp932;
  }
  // Arguments arrive in the ANSI code page, 932 on a Japanese Windows, and
  // OpenFile reads names as code page 932.
  TextEncoding FileNameEncoding() override { return TextEncoding::kCp932; }

  void WriteUserText(std::string_view text) override {
    const HANDLE console = StandardOutputConsole();
    if (console == nullptr) {
      WriteStandardOutput(text);
      return;
    }
    bool failed = false;
    // In pieces that end on a character boundary, through a fixed buffer.
    wchar_t wide[1024];
    while (!text.empty()) {
      std::size_t piece = text.size() < 1000 ? text.size() : 1000;
      while (piece > 0 && piece < text.size() &&
             (static_cast<unsigned char>(text[piece]) & 0xC0) == 0x80) {
        --piece;
      }
      if (piece == 0) piece = text.size() < 1000 ? text.size() : 1000;  // not UTF-8 at all
      const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(piece),
                                               wide, static_cast<int>(std::size(wide)));
      DWORD written = 0;
      if (length > 0 &&
          !::WriteConsoleW(console, wide, static_cast<DWORD>(length), &written, nullptr)) {
        failed = true;
      }
      text.remove_prefix(piece);
    }
    if (failed && output_error_.ok()) output_error_ = ErrorFromCode(::GetLastError());
  }

  // The process is alone on its console when Windows made the console for
  // it: started from Explorer, or with files dropped on it. Started from a
  // command prompt, the prompt shares the console. A program that was
  // given a console of its own but streams from elsewhere (a script's
  // pipes) has nobody at that window to press Return.
  bool OwnsConsoleWindow() override {
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) != 1) return false;
    for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
      if (!IsConsole(::GetStdHandle(stream))) return false;
    }
    return true;
  }

 private:
  // CreateNewFile() that others may also open with `share`.
  OpenResult CreateNew(std::string_view name, DWORD share) {
    const WideName path(name);
    if (!path.valid()) return {kNoFile, ErrorFromCode(ERROR_INVALID_NAME), 0};
    // A device exists already; it is not opened.
    if (NamesDevice(path)) return {kNoFile, ErrorFromCode(ERROR_FILE_EXISTS), 0};
    // CREATE_NEW fails on anything that has the name; a link at the name
    // is the name's own and is not followed. Others may read the file while
    // it is written here, not write it.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      return {kNoFile, OpenAloneError(path, ::GetLastError()), 0};
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      return {kNoFile, ErrorFromCode(ERROR_FILE_EXISTS), 0};
    }
    return {ToFileHandle(handle), {}, 0};
  }

  // Whether a standard handle is a console rather than a file or a pipe.
  static bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
  }

  // The console that standard output writes to, or nullptr when it is
  // redirected to a file or a pipe.
  static HANDLE StandardOutputConsole() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return IsConsole(output) ? output : nullptr;
  }

  static DWORD DesiredAccess(Access access) {
    return access == Access::kReadWrite ? GENERIC_READ | GENERIC_WRITE
           : access == Access::kRead    ? GENERIC_READ
                                        : GENERIC_WRITE;
  }

  // The open file with its size; closed when the size cannot be had.
  static OpenResult WithSize(HANDLE handle) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) {
      const SysError error = LastError();
      ::CloseHandle(handle);
      return {kNoFile, error, 0};
    }
    return {ToFileHandle(handle), {}, static_cast<std::uint64_t>(size.QuadPart)};
  }

  static SysError NotAFile() {
    return {ErrorKind::kNotRegular, static_cast<int>(ERROR_BAD_FILE_TYPE)};
  }

  // Whether the name is that of a device (NUL, CON, COM1, also with a
  // folder or an extension, such as NUL.TBL.csv) or of a pipe: its full
  // path is then in the device namespace, \\.\.
  bool NamesDevice(const WideName& path) {
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(std::size(full_path_)),
                                            full_path_, nullptr);
    if (length == 0 || length >= std::size(full_path_)) return false;
    return std::wstring_view(full_path_, length).starts_with(L"\\\\.\\");
  }

  static IdentifyResult IdOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) return {{}, LastError()};
    const std::uint64_t index =
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return {{info.dwVolumeSerialNumber, index}, {}};
  }

  static void ForgetPartial() {
    if (g_partial_set == 0) return;
    ::SetConsoleCtrlHandler(RemovePartialOnEnd, FALSE);
    g_partial_set = 0;
  }

  char error_text_[512] = {};
  char date_[128] = {};
  wchar_t full_path_[32768] = {};
  SysError output_error_;
};

WindowsPlatform& ThePlatform() {
  static WindowsPlatform platform;
  return platform;
}

}  // namespace

Platform& SystemPlatform() { return ThePlatform(); }

PersonConsole& SystemPersonConsole() { return ThePlatform(); }

}  // namespace tw
