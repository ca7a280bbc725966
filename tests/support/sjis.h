// Expected bytes for tests, written as readable UTF-8 and converted to code
// page 932 by the C library's iconv, a converter independent of the
// program's own.
#ifndef TALLYWEAVE_TESTS_SUPPORT_SJIS_H_
#define TALLYWEAVE_TESTS_SUPPORT_SJIS_H_

#include <string>
#include <string_view>

namespace tw::testing {

// `utf8` in code page 932; aborts the test binary on a character that has
// no code page 932 form.
std::string Sjis(std::string_view utf8);

// Lines joined with CR LF after each one.
std::string CrLfLines(std::initializer_list<std::string_view> utf8_lines);

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_SJIS_H_
