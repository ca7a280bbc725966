#include "check/user_text.h"

#include <cstdlib>

#include "encoding/cp932_decode.h"
#include "textio/bytes.h"

namespace tw {

namespace user_text_internal {
void PhraseNotInCodePage932() { std::abort(); }
}  // namespace user_text_internal

namespace {

// The longest piece handed over in one go: a whole character, an escaped
// byte, or a number.
constexpr std::size_t kLongestPiece = 24;

// Characters that a terminal carries out instead of showing (C0, DEL, C1:
// U+009B starts a control sequence, U+009D an operating-system command)
// and those that reorder how a line reads (the bidirectional embeddings,
// overrides and isolates). Text from a table or a file name could use them
// to drive the user's terminal or to disguise a line.
bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) ||
         (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

// Bytes that show as no character are named in words, with their value.
constexpr Phrase kCutCharacter(u8"〔途中で切れた文字の 1 バイト目 0x{0}〕",
                               u8"[the first byte of a cut character, 0x{0}]");
constexpr Phrase kNoCharacter(u8"〔文字にならないバイト 0x{0}〕", u8"[byte 0x{0}, no character]");
constexpr Phrase kControlCharacter(u8"〔制御文字 U+{0}〕", u8"[control character U+{0}]");
constexpr Phrase kLineBreak(u8"〔改行〕", u8"[line break]");

}  // namespace

UserText::UserText(TextSink& sink, TextEncoding output, TextEncoding file_names, bool english)
    : sink_(sink), output_(output), file_names_(file_names), english_(english) {}

void UserText::Put(std::string_view bytes) {
  if (muted_) return;
  if (size_ + bytes.size() > buffer_.size()) Flush();
  bytes.copy(buffer_.data() + size_, bytes.size());
  size_ += bytes.size();
}

void UserText::Flush() {
  if (size_ == 0) return;
  sink_.Write(std::string_view(buffer_.data(), size_));
  size_ = 0;
}

void UserText::PutProgramText(std::u8string_view utf8) {
  if (output_ == TextEncoding::kUtf8) {
    Put(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    return;
  }
  // Every phrase was checked to convert when the program was built.
  char piece[kLongestPiece];
  while (!utf8.empty()) {
    const Utf8Character character =
        DecodeUtf8(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    Put(std::string_view(piece, Utf8ToCp932(utf8.substr(0, character.length), piece)));
    utf8.remove_prefix(character.length);
  }
}

void UserText::PutEscaped(unsigned char byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
  Put(std::string_view(escaped, sizeof escaped));
}

void UserText::PutByteInWords(unsigned char byte, bool cut_character) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const char hex[] = {kHex[byte >> 4], kHex[byte & 0xF]};
  Say(cut_character ? kCutCharacter : kNoCharacter,
      {Arg::ProgramText(std::string_view(hex, sizeof hex))});
}

void UserText::PutControlInWords(char32_t code_point) {
  if (code_point == '\n') {
    Say(kLineBreak);
    return;
  }
  constexpr char kHex[] = "0123456789ABCDEF";
  char hex[4];
  for (int digit = 3; digit >= 0; --digit) hex[3 - digit] = kHex[(code_point >> (4 * digit)) & 0xF];
  Say(kControlCharacter, {Arg::ProgramText(std::string_view(hex, sizeof hex))});
}

void UserText::PutCodePoint(char32_t code_point) {
  char piece[kLongestPiece];
  if (output_ == TextEncoding::kUtf8) {
    Put(std::string_view(piece, EncodeUtf8(code_point, piece)));
    return;
  }
  const std::uint32_t code = code_point < 0x80 ? code_point : cp932_internal::LookUp(code_point);
  if (code > 0xFF) {
    piece[0] = static_cast<char>(code >> 8);
    piece[1] = static_cast<char>(code & 0xFF);
    Put(std::string_view(piece, 2));
  } else if (code != 0) {
    piece[0] = static_cast<char>(code);
    Put(std::string_view(piece, 1));
  } else {
    // No CP932 form: the character's bytes in UTF-8, escaped.
    const std::size_t length = EncodeUtf8(code_point, piece);
    for (std::size_t i = 0; i < length; ++i) PutEscaped(static_cast<unsigned char>(piece[i]));
  }
}

// A character a terminal would carry out, or bytes that make no character:
// named in words in table contents, escaped in file names.
void UserText::PutUnshowable(std::string_view bytes, char32_t code_point, bool cut_at_end,
                             bool in_words) {
  if (!in_words) {
    for (const char byte : bytes) PutEscaped(static_cast<unsigned char>(byte));
  } else if (code_point != 0) {
    PutControlInWords(code_point);
  } else {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      PutByteInWords(static_cast<unsigned char>(bytes[i]), cut_at_end && i == 0);
    }
  }
}

void UserText::PutCp932Bytes(std::string_view bytes, bool in_words) {
  while (!bytes.empty()) {
    const Cp932Character character = DecodeCp932(bytes);
    const std::string_view piece = bytes.substr(0, character.length);
    if (character.code_point == 0 || IsControl(character.code_point)) {
      // A lead byte alone at the end: what a cut leaves of a character.
      const bool cut = bytes.size() == 1 && IsCp932LeadByte(static_cast<unsigned char>(bytes[0]));
      PutUnshowable(piece, character.code_point, cut, in_words);
    } else if (output_ == TextEncoding::kCp932) {
      Put(piece);
    } else {
      PutCodePoint(character.code_point);
    }
    bytes.remove_prefix(character.length);
  }
}

void UserText::PutUtf8Bytes(std::string_view bytes, bool in_words) {
  while (!bytes.empty()) {
    const Utf8Character character = DecodeUtf8(bytes);
    const std::string_view piece = bytes.substr(0, character.length);
    if (character.code_point == 0 || IsControl(character.code_point)) {
      // A sequence that the end of the text cut short.
      const bool cut = character.code_point == 0 && bytes.size() < 4 &&
                       static_cast<unsigned char>(bytes[0]) >= 0xC2;
      PutUnshowable(piece, character.code_point, cut, in_words);
    } else {
      PutCodePoint(character.code_point);
    }
    bytes.remove_prefix(character.length);
  }
}

void UserText::PutNumber(std::int64_t number) {
  FixedText<kLongestPiece> digits;
  Put(digits.Append(static_cast<long long>(number)).view());
}

void UserText::PutArg(const Arg& arg, std::span<const Arg> args) {
  switch (arg.kind()) {
    case Arg::Kind::kNumber:
      PutNumber(arg.number());
      return;
    case Arg::Kind::kPhrase:
      Say(arg.phrase(), args);
      return;
    case Arg::Kind::kProgramText:
      Put(arg.bytes());
      return;
    case Arg::Kind::kFileName:
    case Arg::Kind::kSystemText:
      if (file_names_ == TextEncoding::kUtf8) {
        PutUtf8Bytes(arg.bytes(), /*in_words=*/false);
      } else {
        PutCp932Bytes(arg.bytes(), /*in_words=*/false);
      }
      return;
    case Arg::Kind::kTableBytes:
      if (arg.utf8()) {
        PutUtf8Bytes(arg.bytes(), /*in_words=*/true);
      } else {
        PutCp932Bytes(arg.bytes(), /*in_words=*/true);
      }
      return;
  }
}

void UserText::Say(const Phrase& phrase, std::span<const Arg> args) {
  std::u8string_view text = english_ ? phrase.english : phrase.japanese;
  while (!text.empty()) {
    const std::size_t open = text.find(u8'{');
    const bool placeholder = open != std::u8string_view::npos && open + 2 < text.size() &&
                             text[open + 1] >= u8'0' && text[open + 1] <= u8'9' &&
                             text[open + 2] == u8'}';
    if (!placeholder) {
      PutProgramText(text.substr(0, open == std::u8string_view::npos ? text.size() : open + 1));
      text.remove_prefix(open == std::u8string_view::npos ? text.size() : open + 1);
      continue;
    }
    PutProgramText(text.substr(0, open));
    const auto index = static_cast<std::size_t>(text[open + 1] - u8'0');
    if (index < args.size()) PutArg(args[index], args);
    text.remove_prefix(open + 3);
  }
}

}  // namespace tw
