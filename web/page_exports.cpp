// What the page's workers call: start a run, put files in and take them
// out, check tables, turn typed text into CP932, learn the tables' letters.
// The run's worker and the check's worker each have a module of their own.
// Names and arguments are raw bytes in the module's memory, placed there by
// the worker (which allocates them with malloc and frees them afterwards).
// In the run's worker a table's bytes are written straight into the one
// buffer that the file then keeps; in the check's worker they stay in the
// browser and are read on demand.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "check/check.h"
#include "encoding/cp932.h"
#include "run/run.h"
#include "tables/record_store.h"
#include "web_platform.h"

// What the run tells the page as it goes (RunObserver), in the page's
// script. Names are the CP932 bytes the run opens.
// clang-format off
EM_JS(void, tw_page_table_named, (const char* name, int size), {
  Module.page.tableNamed(HEAPU8.slice(name, name + size));
});
EM_JS(void, tw_page_tables_ended, (), { Module.page.tablesEnded(); });
EM_JS(void, tw_page_report_created, (const char* name, int size), {
  Module.page.reportCreated(HEAPU8.slice(name, name + size));
});
EM_JS(void, tw_page_report_written, (const char* name, int name_size, const char* bytes, int size), {
  Module.page.reportWritten(HEAPU8.slice(name, name + name_size), HEAPU8.slice(bytes, bytes + size));
});
// The run's first console read hands control back to the page long before
// the run is over, so the page cannot take the status from the call that
// started it.
EM_JS(void, tw_page_run_ended, (int status), { Module.page.runEnded(status); });
// clang-format on

namespace {

// More options than the check has.
constexpr std::size_t kMostOptions = 8;

tw::web::PageOutside& TheOutside() {
  static tw::web::PageOutside outside;
  return outside;
}

// The files of this worker: the run's tables and reports, or the check's
// tables (outside) and corrected copies.
tw::web::MemoryFiles& TheFiles() {
  static tw::web::MemoryFiles files(TheOutside());
  return files;
}

tw::web::WebPlatform& TheRunsPlatform() {
  static tw::web::WebPlatform platform(TheFiles());
  return platform;
}

tw::web::CheckPlatform& TheChecksPlatform() {
  static tw::web::CheckPlatform platform(TheFiles());
  return platform;
}

int Size(std::string_view bytes) { return static_cast<int>(bytes.size()); }

// The run, as the page hears of it.
class PageRun final : public tw::RunObserver {
 public:
  void TableNamed(std::string_view /*letter*/, std::string_view name) override {
    tw_page_table_named(name.data(), Size(name));
  }
  void TablesEnded() override { tw_page_tables_ended(); }
  void ReportCreated(std::string_view name, bool /*created*/) override {
    tw_page_report_created(name.data(), Size(name));
  }
  void ReportWritten(std::string_view name) override {
    const std::string* bytes = TheFiles().Find(name);
    if (bytes == nullptr) return;
    tw_page_report_written(name.data(), Size(name), bytes->data(), Size(*bytes));
  }
  void RunEnded(int status) override { tw_page_run_ended(status); }
};

std::string_view Bytes(const char* data, int size) {
  return std::string_view(data, static_cast<std::size_t>(size));
}

// The bytes of the file being added, until it is named.
std::string& StagedFile() {
  static std::string staged;
  return staged;
}

// Zero-separated texts as views into `bytes`, at most `views.size()`;
// returns how many.
std::size_t SplitAtZeros(std::string_view bytes, std::span<std::string_view> views) {
  std::size_t count = 0;
  while (!bytes.empty() && count < views.size()) {
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    views[count++] = bytes.substr(0, end);
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
  }
  return count;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tw_web_run() {
  static PageRun run;
  tw::RunTallyWeave(TheRunsPlatform(), run);
}

// Adding a file takes two calls: the buffer for its `size` bytes, which the
// worker fills, then its name. Null when there is no memory for it.
EMSCRIPTEN_KEEPALIVE char* tw_web_stage_file(int size) {
  std::string& staged = StagedFile();
  try {
    staged = std::string();
    staged.resize(static_cast<std::size_t>(size));
    return staged.data();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Names the staged file, replacing a file of that name. 1 when the file was
// put in place, 0 when there was no memory for it.
EMSCRIPTEN_KEEPALIVE int tw_web_put_staged_file(const char* name, int name_size) {
  return TheFiles().Put(Bytes(name, name_size), std::exchange(StagedFile(), {})) ? 1 : 0;
}

// Names a file that stays in the browser, of `size` bytes, which the
// worker reads on demand under `key`; replaces a file of that name. 1 when
// it was named, 0 when there was no memory for the name.
EMSCRIPTEN_KEEPALIVE int tw_web_put_outside_file(const char* name, int name_size, int key,
                                                 double size) {
  return TheFiles().PutOutside(Bytes(name, name_size), static_cast<std::uint64_t>(key),
                               static_cast<std::uint64_t>(size))
             ? 1
             : 0;
}

EMSCRIPTEN_KEEPALIVE void tw_web_remove_file(const char* name, int name_size) {
  TheFiles().Remove(Bytes(name, name_size));
}

// Checks the tables `listed` (names in the order A, B, ..., each ended by a
// zero byte; the first kTableCount of them), as tallyweave-check --json does
// with the options `options` (each ended by a zero byte, such as
// "--english" or "--fix"): its findings go to the page's check panel as one
// JSON document. The page chooses the tables: the ones the run was given,
// then, while it may ask for more, the listed ones it was not. Returns the
// check's exit status, or -1 when there is no table to check.
EMSCRIPTEN_KEEPALIVE int tw_web_check(const char* options, int options_size, const char* listed,
                                      int listed_size) {
  constexpr std::size_t kTables = static_cast<std::size_t>(tw::kTableCount);
  std::array<std::string_view, 1 + kMostOptions + 1 + kTables> arguments;
  arguments[0] = "--json";
  std::size_t count =
      1 + SplitAtZeros(Bytes(options, options_size), std::span(arguments.data() + 1, kMostOptions));
  // The names follow "--": a file may be named like an option.
  arguments[count++] = "--";
  const std::size_t table_count =
      SplitAtZeros(Bytes(listed, listed_size), std::span(arguments.data() + count, kTables));
  if (table_count == 0) return -1;
  count += table_count;
  return tw::RunCheck(TheChecksPlatform(), TheChecksPlatform(), std::span(arguments.data(), count));
}

// The letters of the tables the run takes, A first: tw_web_table_count()
// bytes.
EMSCRIPTEN_KEEPALIVE const char* tw_web_table_letters() { return tw::kTableLetters.data(); }
EMSCRIPTEN_KEEPALIVE int tw_web_table_count() { return tw::kTableCount; }

// The program's own conversion of typed text (`size` bytes of UTF-8) to the
// CP932 bytes that a console on Windows passes on, into `out`, which has
// room for `size` bytes: the page names the files it is given and passes
// the answers typed this way. Returns the bytes written, or -1 minus that
// count when a character had no code and became '?'.
EMSCRIPTEN_KEEPALIVE int tw_web_typed_cp932(const char* utf8, int size, char* out) {
  const tw::TypedCp932 typed = tw::Utf8ToCp932Typed(
      std::u8string_view(reinterpret_cast<const char8_t*>(utf8), static_cast<std::size_t>(size)),
      out);
  const int written = static_cast<int>(typed.size);
  return typed.exact ? written : -1 - written;
}

}  // extern "C"
