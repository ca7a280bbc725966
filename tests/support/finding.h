// How a fuzz target reports a broken promise: its words on standard error,
// after the context the target has noted for the input at hand (so that a
// finding can be read without a debugger), then an abort, which libFuzzer
// takes as a finding.
#ifndef TALLYWEAVE_TESTS_SUPPORT_FINDING_H_
#define TALLYWEAVE_TESTS_SUPPORT_FINDING_H_

#include <string>

namespace tw::testing {

// What a failed check prints before its own words; the target clears it for
// every input.
std::string& FindingContext();

// Adds a line `label: "bytes"` to the context, the bytes outside printable
// ASCII escaped as \xHH.
void AddContext(const std::string& label, const std::string& bytes);

[[noreturn]] void Fault(const char* what);

inline void Check(bool ok, const char* what) {
  if (!ok) Fault(what);
}

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_FINDING_H_
