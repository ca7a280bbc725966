/*
 * Gathers context text in one function-local string that grows until a caller clears it, and
 * prints it ahead of the failed check's words before aborting.
 */
#include "support/finding.h"

#include <cstdio>
#include <cstdlib>

namespace tw::testing {

std::string& FindingContext() {
  static std::string context;
  return context;
}

void AddContext(const std::string& label, const std::string& bytes) {
  std::string& context = FindingContext();
  context += label + ": \"";
  // Unsigned, so that byte 0x82 prints as 82 and is not sign-extended.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      context += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      context += escaped;
    }
  }
  context += "\"\n";
}

void Fault(const char* what) {
  std::fprintf(stderr, "%scheck failed: %s\n", FindingContext().c_str(), what);
  std::abort();
}

}  // namespace tw::testing
