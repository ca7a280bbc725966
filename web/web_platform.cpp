#include "web_platform.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/errno_kinds.h"

// The page's side of the seam, in the page's script (tallyweave.html).
// Module.page is the object the page hands to the module when it creates it.
// (The bodies are JavaScript, which clang-format would take for C++.)
// clang-format off

// Waits for the user's next answer and copies up to `capacity` of its bytes
// (CP932, ending in a line feed); 0 at the end of the console input, -1 when
// the page cannot read.
EM_ASYNC_JS(int, tw_page_read_console, (char* buffer, int capacity), {
  return await Module.page.readConsole(buffer, capacity);
});

// stream 1 is standard output, 2 standard error.
EM_JS(void, tw_page_write_console, (int stream, const char* bytes, int size), {
  Module.page.writeConsole(stream, HEAPU8.slice(bytes, bytes + size));
});

// A corrected copy that the check wrote, name and bytes.
EM_JS(void, tw_page_copy_written, (const char* name, int name_size, const char* bytes, int size), {
  Module.page.copyWritten(HEAPU8.slice(name, name + name_size), HEAPU8.slice(bytes, bytes + size));
});

// Up to `capacity` bytes of the page's file `key` from `position` on, into
// `buffer`, from the piece of the file read last: how many (0 at the end of
// the file), -2 when that piece does not hold `position`, -1 when the
// browser cannot read the file.
EM_JS(int, tw_page_read_window, (int key, double position, char* buffer, int capacity), {
  return Module.page.readWindow(key, position, buffer, capacity);
});

// Reads the piece of the page's file `key` that begins at `position`,
// waiting for the browser meanwhile (as a console read does): 0, or -1 when
// the browser cannot read the file.
EM_ASYNC_JS(int, tw_page_fill_window, (int key, double position), {
  return await Module.page.fillWindow(key, position);
});

// The table check's findings, a piece of its JSON document.
EM_JS(void, tw_page_check_data, (const char* bytes, int size), {
  Module.page.checkData(HEAPU8.slice(bytes, bytes + size));
});

// The table check's text for a person, UTF-8.
EM_JS(void, tw_page_check_text, (const char* bytes, int size), {
  Module.page.checkText(HEAPU8.slice(bytes, bytes + size));
});

// The browser's local time as the fields of a struct tm.
EM_JS(void, tw_page_local_time, (int* fields), {
  const now = new Date();
  const values = [now.getSeconds(), now.getMinutes(), now.getHours(), now.getDate(),
                  now.getMonth(), now.getFullYear() - 1900, now.getDay()];
  for (let i = 0; i < values.length; ++i) HEAP32[(fields >> 2) + i] = values[i];
});

// clang-format on

namespace tw::web {

IoResult WebPlatform::ReadStandardInput(std::span<char> buffer) {
  const int got = tw_page_read_console(buffer.data(), static_cast<int>(buffer.size()));
  if (got < 0) return {0, SysErrorFromErrno(EIO)};
  return {static_cast<std::size_t>(got), {}};
}

void WebPlatform::WriteStandardOutput(std::string_view bytes) {
  tw_page_write_console(1, bytes.data(), static_cast<int>(bytes.size()));
}

void WebPlatform::WriteStandardError(std::string_view bytes) {
  tw_page_write_console(2, bytes.data(), static_cast<int>(bytes.size()));
}

SysError CheckPlatform::PublishFile(std::string_view partial, std::string_view name) {
  if (const SysError renamed = WebPlatform::PublishFile(partial, name); !renamed.ok()) {
    return renamed;
  }
  if (const std::string* bytes = files().Find(name); bytes != nullptr) {
    tw_page_copy_written(name.data(), static_cast<int>(name.size()), bytes->data(),
                         static_cast<int>(bytes->size()));
  }
  return {};
}

IoResult PageOutside::Read(std::uint64_t key, std::uint64_t position, std::span<char> buffer) {
  constexpr int kNotInWindow = -2;
  const int file = static_cast<int>(key);
  const double at = static_cast<double>(position);
  const int capacity = static_cast<int>(buffer.size());
  int got = tw_page_read_window(file, at, buffer.data(), capacity);
  if (got == kNotInWindow && tw_page_fill_window(file, at) == 0) {
    got = tw_page_read_window(file, at, buffer.data(), capacity);
  }
  if (got < 0) return {0, SysErrorFromErrno(EIO)};
  return {static_cast<std::size_t>(got), {}};
}

void CheckPlatform::WriteStandardOutput(std::string_view bytes) {
  tw_page_check_data(bytes.data(), static_cast<int>(bytes.size()));
}

void CheckPlatform::WriteUserText(std::string_view text) {
  tw_page_check_text(text.data(), static_cast<int>(text.size()));
}

// The date text the POSIX program writes: strftime's "%c" in the C locale,
// such as "Mon Dec 14 09:30:00 2026", from the browser's local time.
std::string_view WebPlatform::LocalDateText() {
  int fields[7] = {};
  tw_page_local_time(fields);
  std::tm local{};
  local.tm_sec = fields[0];
  local.tm_min = fields[1];
  local.tm_hour = fields[2];
  local.tm_mday = fields[3];
  local.tm_mon = fields[4];
  local.tm_year = fields[5];
  local.tm_wday = fields[6];
  const std::size_t length = std::strftime(date_, sizeof date_, "%c", &local);
  return std::string_view(date_, length);
}

}  // namespace tw::web
