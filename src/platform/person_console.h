// What a program that speaks to a person needs of the machine beyond the
// Platform: in which encoding the person's console shows text and file
// names come, a way to write such text, and whether the program has a
// console window of its own. The table check speaks to a person; the
// console program writes CP932 bytes only and asks just whether its
// window is its own.
//
// The real implementation is the same object as the Platform, in the same
// file per operating system; tests use a fake.
#ifndef TALLYWEAVE_PLATFORM_PERSON_CONSOLE_H_
#define TALLYWEAVE_PLATFORM_PERSON_CONSOLE_H_

#include <string_view>

namespace tw {

// How text meant for a person is encoded.
enum class TextEncoding { kCp932, kUtf8 };

class PersonConsole {
 public:
  virtual ~PersonConsole() = default;

  // The encoding that text given to WriteUserText() must be in: the one the
  // user's console shows.
  virtual TextEncoding UserTextEncoding() = 0;
  // The encoding in which file names (command-line arguments) come.
  virtual TextEncoding FileNameEncoding() = 0;
  // Writes text in UserTextEncoding() to standard output.
  virtual void WriteUserText(std::string_view text) = 0;
  // True when the program has a console window of its own that closes when
  // it ends (started by a double-click, or by files dropped on it) and its
  // standard streams are that window, so that it should wait for Return
  // before ending. False for a program started from a console or a script,
  // or whose streams are redirected.
  virtual bool OwnsConsoleWindow() = 0;
};

// The person at the machine the program runs on; lives for the whole run.
PersonConsole& SystemPersonConsole();

}  // namespace tw

#endif  // TALLYWEAVE_PLATFORM_PERSON_CONSOLE_H_
