// What the page's worker calls: start a run, put files in and take them
// out, check the tables the run would merge, turn typed text into CP932,
// learn the tables' letters. Names and arguments are raw bytes in the
// module's memory, placed there by the worker (which allocates them with
// malloc and frees them afterwards). A table's bytes are written by the
// worker straight into the one buffer that the file then keeps.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "check/check.h"
#include "encoding/cp932.h"
#include "run/run.h"
#include "run_record.h"
#include "tables/record_store.h"
#include "web_platform.h"

// Tells the page how the run ended. The run's first console read hands
// control back to the page long before the run is over, so the page cannot
// take the status from the call that started it.
EM_JS(void, tw_page_run_ended, (int status), { Module.page.runEnded(status); });

namespace {

// More options than the check has.
constexpr std::size_t kMostOptions = 8;

tw::web::MemoryFiles& TheFiles() {
  static tw::web::MemoryFiles files;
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

// What the run tells the page: the tables it was given, for the check, and
// the report it made, which the check does not see.
class PageRun final : public tw::web::RunRecord {
 public:
  void ReportCreated(std::string_view name, bool created) override {
    if (created) TheChecksPlatform().set_made_by_run(TheFiles().IdentifyPath(name).id);
  }
};

// The run in progress, or the last one. (Before the first run, too, the
// next run is yet to ask for its tables.)
PageRun& TheRun() {
  static PageRun run;
  return run;
}

std::string_view Bytes(const char* data, int size) {
  return std::string_view(data, static_cast<std::size_t>(size));
}

// What the last check found.
tw::CheckSummary& LastCheck() {
  static tw::CheckSummary summary;
  return summary;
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
  TheRun() = PageRun();
  TheChecksPlatform().set_made_by_run(std::nullopt);
  const int status = tw::RunTallyWeave(TheRunsPlatform(), TheRun());
  tw_page_run_ended(status);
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

EMSCRIPTEN_KEEPALIVE void tw_web_remove_file(const char* name, int name_size) {
  TheFiles().Remove(Bytes(name, name_size));
}

// Checks the tables the run has been given and, while it may ask for more,
// the listed files it has not been given (`listed`: names in list order,
// each ended by a zero byte), as tallyweave-check does with the options
// `options` (each ended by a zero byte, such as "--english"); its text goes
// to the page's check panel. Returns the check's exit status, or -1 when
// there is no table to check.
EMSCRIPTEN_KEEPALIVE int tw_web_check(const char* options, int options_size, const char* listed,
                                      int listed_size) {
  std::array<std::string_view, tw::web::kTablesToCheck> tables;
  const std::size_t table_count =
      tw::web::TablesToCheck(TheRun(), Bytes(listed, listed_size), tables);
  if (table_count == 0) return -1;
  std::array<std::string_view, kMostOptions + 1 + tw::web::kTablesToCheck> arguments;
  std::size_t count =
      SplitAtZeros(Bytes(options, options_size), std::span(arguments.data(), kMostOptions));
  // The names follow "--": a file may be named like an option.
  arguments[count++] = "--";
  for (std::size_t t = 0; t < table_count; ++t) arguments[count++] = tables[t];
  LastCheck() = tw::CheckSummary{};
  return tw::RunCheck(TheChecksPlatform(), TheChecksPlatform(), std::span(arguments.data(), count),
                      &LastCheck());
}

// How many findings of the last check a corrected copy mends (--fix).
EMSCRIPTEN_KEEPALIVE int tw_web_check_fixable() { return LastCheck().fixable; }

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
