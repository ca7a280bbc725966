// Text for a person: the table check's output in the user's language and
// encoding.
//
// The program's own phrases are written in the source as UTF-8 in both
// languages (Japanese, English) and checked while building: a phrase that
// code page 932 cannot encode does not compile, so every phrase can go out
// in either encoding. A phrase may hold the placeholders {0} to {9}, filled
// with the arguments in the order the language needs.
//
// Table contents and file names are bytes in an encoding of their own;
// they are turned into the output's encoding character by character. A
// control character (C0, DEL, C1 and the bidirectional controls, which
// would drive the user's terminal or reorder how a line reads) and a byte
// that is no character are never written as they are: in table contents
// they are named in words (the first byte of a character that a cut left
// alone, for one), in file names shown as \xNN.
//
// Output is collected in a fixed buffer and handed to the platform in
// whole characters.
#ifndef TALLYWEAVE_CHECK_USER_TEXT_H_
#define TALLYWEAVE_CHECK_USER_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "encoding/cp932.h"
#include "platform/person_console.h"
#include "platform/platform.h"

namespace tw {

namespace user_text_internal {
// Not constexpr: reaching it while a phrase is checked stops the build.
void PhraseNotInCodePage932();
consteval void CheckPhrase(std::u8string_view text) {
  char scratch[2048] = {};
  if (text.size() > sizeof scratch) PhraseNotInCodePage932();
  if (cp932_internal::Convert(text, scratch).fault != cp932_internal::Fault::kNone) {
    PhraseNotInCodePage932();
  }
}
}  // namespace user_text_internal

// One phrase in both languages.
struct Phrase {
  consteval Phrase(const char8_t* japanese_text, const char8_t* english_text)
      : japanese(japanese_text), english(english_text) {
    user_text_internal::CheckPhrase(japanese);
    user_text_internal::CheckPhrase(english);
  }
  std::u8string_view japanese;
  std::u8string_view english;
};

// One argument of a phrase.
class Arg {
 public:
  enum class Kind { kNumber, kFileName, kSystemText, kProgramText, kTableBytes, kPhrase };

  Arg() : kind_(Kind::kNumber) {}
  Arg(std::int64_t number) : kind_(Kind::kNumber), number_(number) {}    // NOLINT
  Arg(int number) : kind_(Kind::kNumber), number_(number) {}             // NOLINT
  Arg(const Phrase& phrase) : kind_(Kind::kPhrase), phrase_(&phrase) {}  // NOLINT
  // A file name or another argument the program was given, in the encoding
  // of file names.
  static Arg FileName(std::string_view bytes) { return Arg(Kind::kFileName, bytes, false); }
  // The platform's own words (an error's text), which come in the encoding
  // of file names too.
  static Arg SystemText(std::string_view bytes) { return Arg(Kind::kSystemText, bytes, false); }
  // The program's own ASCII text made at run time: a table letter, digits.
  static Arg ProgramText(std::string_view ascii) { return Arg(Kind::kProgramText, ascii, false); }
  // Bytes read from a table; `utf8` when the line they come from is UTF-8,
  // else they are CP932.
  static Arg TableBytes(std::string_view bytes, bool utf8) {
    return Arg(Kind::kTableBytes, bytes, utf8);
  }

  Kind kind() const { return kind_; }
  std::int64_t number() const { return number_; }
  std::string_view bytes() const { return bytes_; }
  bool utf8() const { return utf8_; }
  const Phrase& phrase() const { return *phrase_; }

 private:
  Arg(Kind kind, std::string_view bytes, bool utf8) : kind_(kind), bytes_(bytes), utf8_(utf8) {}

  Kind kind_;
  std::int64_t number_ = 0;
  std::string_view bytes_;
  bool utf8_ = false;
  const Phrase* phrase_ = nullptr;
};

// Where text goes once it is put together: the person's console, standard
// output as it is, or a string of a front end's data.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
};

// Text for the person at the console, in the console's own encoding.
class PersonSink final : public TextSink {
 public:
  explicit PersonSink(PersonConsole& person) : person_(person) {}
  void Write(std::string_view text) override { person_.WriteUserText(text); }

 private:
  PersonConsole& person_;
};

// Bytes to standard output as they are, whatever the console would take.
class StandardOutputSink final : public TextSink {
 public:
  explicit StandardOutputSink(Platform& platform) : platform_(platform) {}
  void Write(std::string_view text) override { platform_.WriteStandardOutput(text); }

 private:
  Platform& platform_;
};

// Bytes to standard error, for what must be said even when the output
// cannot be written.
class StandardErrorSink final : public TextSink {
 public:
  explicit StandardErrorSink(Platform& platform) : platform_(platform) {}
  void Write(std::string_view text) override { platform_.WriteStandardError(text); }

 private:
  Platform& platform_;
};

class UserText {
 public:
  // `output` is the encoding written to `sink`, `file_names` that of the
  // names the program was given.
  UserText(TextSink& sink, TextEncoding output, TextEncoding file_names, bool english);
  UserText(const UserText&) = delete;
  UserText& operator=(const UserText&) = delete;
  ~UserText() { Flush(); }

  // The phrase in the chosen language, its placeholders filled. A phrase
  // among the arguments is said with the same arguments, so that a sentence
  // made of parts can name the values of the whole.
  void Say(const Phrase& phrase, std::span<const Arg> args);
  void Say(const Phrase& phrase, std::initializer_list<Arg> args = {}) {
    Say(phrase, std::span<const Arg>(args.begin(), args.size()));
  }
  // Say() followed by a line end.
  void Line(const Phrase& phrase, std::span<const Arg> args) {
    Say(phrase, args);
    EndLine();
  }
  void Line(const Phrase& phrase, std::initializer_list<Arg> args = {}) {
    Say(phrase, args);
    EndLine();
  }
  void EndLine() { Put("\n"); }
  void Flush();
  // From now on nothing is written: the caller speaks in another form.
  void Mute() { muted_ = true; }

  bool english() const { return english_; }

 private:
  void PutProgramText(std::u8string_view utf8);
  void PutArg(const Arg& arg, std::span<const Arg> args);
  void PutNumber(std::int64_t number);
  void PutCp932Bytes(std::string_view bytes, bool in_words);
  void PutUtf8Bytes(std::string_view bytes, bool in_words);
  void PutCodePoint(char32_t code_point);
  void PutEscaped(unsigned char byte);
  void PutUnshowable(std::string_view bytes, char32_t code_point, bool cut_at_end, bool in_words);
  void PutByteInWords(unsigned char byte, bool cut_character);
  void PutControlInWords(char32_t code_point);
  void Put(std::string_view bytes);

  TextSink& sink_;
  TextEncoding output_;
  TextEncoding file_names_;
  bool english_;
  bool muted_ = false;
  std::array<char, 8192> buffer_{};
  std::size_t size_ = 0;
};

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_USER_TEXT_H_
