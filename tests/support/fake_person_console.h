// The person at the console, as the table check sees them, for tests: the
// encodings are set by the test, and the text for the person is kept.
#ifndef TALLYWEAVE_TESTS_SUPPORT_FAKE_PERSON_CONSOLE_H_
#define TALLYWEAVE_TESTS_SUPPORT_FAKE_PERSON_CONSOLE_H_

#include <string>
#include <string_view>

#include "platform/person_console.h"

namespace tw::testing {

class FakePersonConsole : public PersonConsole {
 public:
  TextEncoding user_encoding = TextEncoding::kCp932;
  TextEncoding file_name_encoding = TextEncoding::kCp932;
  bool own_window = false;
  std::string user_text;  // all the text written for the person

  TextEncoding UserTextEncoding() override { return user_encoding; }
  TextEncoding FileNameEncoding() override { return file_name_encoding; }
  void WriteUserText(std::string_view text) override { user_text.append(text); }
  bool OwnsConsoleWindow() override { return own_window; }
};

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_FAKE_PERSON_CONSOLE_H_
