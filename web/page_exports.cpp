// What the page's script calls: start a run, put files in and take them out.
// Names and contents are raw bytes in the module's memory, placed there by
// the page (which allocates them with malloc and frees them afterwards).
#include <emscripten.h>

#include <string_view>

#include "run/run.h"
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
  const int status = tw::RunTallyWeave(ThePlatform());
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

}  // extern "C"
