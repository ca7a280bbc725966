// tallyweave-check: says, before the merge, where tallyweave will read a
// table differently from what a person sees in it. The whole check lives
// in check.cpp; this only hands it the arguments.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "check/check.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // At most the tables tallyweave takes and a few options make sense; the
  // check refuses more tables, so the rest need not be kept.
  std::array<std::string_view, 16> arguments;
  std::size_t count = 0;
  for (int i = 1; i < argc && count < arguments.size(); ++i) arguments[count++] = argv[i];
  return tw::RunCheck(tw::SystemPlatform(), tw::SystemPersonConsole(),
                      std::span(arguments.data(), count));
}
