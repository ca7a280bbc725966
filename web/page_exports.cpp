// What the page's script calls: start a run, put files in and take them
// out, check the tables the run would merge. Names and contents are raw
// bytes in the module's memory, placed there by the page (which allocates
// them with malloc and frees them afterwards).
#include <emscripten.h>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "check/check.h"
#include "run/run.h"
#include "run_so_far.h"
#include "web_platform.h"

// Tells the page how the run ended. The run's first console read hands
// control back to the page long before the run is over, so the page cannot
// take the status from the call that started it.
EM_JS(void, tw_page_run_ended, (int status), { Module.page.runEnded(status); });

namespace {

tw::web::WebPlatform& ThePlatform() {
  static tw::web::WebPlatform platform;
  return platform;
}

std::string_view Bytes(const char* data, int size) {
  return std::string_view(data, static_cast<std::size_t>(size));
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tw_web_run() {
  ThePlatform().run().Start();
  const int status = tw::RunTallyWeave(ThePlatform());
  ThePlatform().run().End();
  tw_page_run_ended(status);
}

// 1 when the file was put in place, 0 when there was no memory for it.
EMSCRIPTEN_KEEPALIVE int tw_web_put_file(const char* name, int name_size, const char* bytes,
                                         int size) {
  return ThePlatform().files().Put(Bytes(name, name_size), Bytes(bytes, size)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tw_web_remove_file(const char* name, int name_size) {
  ThePlatform().files().Remove(Bytes(name, name_size));
}

// Checks the tables the run has been given and, while it may ask for more,
// the listed files it has not been given (`listed`: names in list order,
// each ended by a zero byte), as tallyweave-check does; its text goes to the
// page's check panel, in English when `english` is not 0. Returns the
// check's exit status, or -1 when there is no table to check.
EMSCRIPTEN_KEEPALIVE int tw_web_check(int english, const char* listed, int listed_size) {
  std::array<std::string_view, tw::web::kTablesToCheck> tables;
  const std::size_t table_count =
      tw::web::TablesToCheck(ThePlatform().run(), Bytes(listed, listed_size), tables);
  if (table_count == 0) return -1;
  // The names follow "--": a file may be named like an option.
  std::array<std::string_view, tw::web::kTablesToCheck + 2> arguments;
  std::size_t count = 0;
  if (english != 0) arguments[count++] = "--english";
  arguments[count++] = "--";
  for (std::size_t t = 0; t < table_count; ++t) arguments[count++] = tables[t];
  ThePlatform().set_checking(true);
  const int status = tw::RunCheck(ThePlatform(), std::span(arguments.data(), count));
  ThePlatform().set_checking(false);
  return status;
}

}  // extern "C"
