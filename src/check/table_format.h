// How a table file was saved, told from its bytes before it is read as
// lines: a CSV in Shift_JIS (what tallyweave reads), a text in UTF-8 or
// UTF-16 (a spreadsheet's "CSV UTF-8" and "Unicode text"), or no text at
// all (a workbook); separated by commas or by tabs; with a byte order mark
// or a Ctrl-Z at its end that a person does not see.
//
// The rules:
// - A workbook begins with its format's signature: a zip file (PK 03 04;
//   .xlsx names its parts "xl/..." and "[Content_Types].xml", .ods holds
//   the OpenDocument spreadsheet's media type), or an OLE2 compound file
//   (D0 CF 11 E0 A1 B1 1A E1: the older .xls).
// - UTF-16 begins with its byte order mark (FF FE little-endian, FE FF
//   big-endian), or, without one, holds NUL bytes, two thirds of them or
//   more at odd offsets (little-endian) or at even ones (big-endian): the
//   high bytes of its ASCII characters. No Shift_JIS or UTF-8 text holds a
//   NUL byte.
// - UTF-8 begins with its byte order mark, or is well-formed UTF-8 holding a
//   character of three bytes or more (a Japanese text in UTF-8 always does;
//   Shift_JIS half-width katakana can look like two-byte UTF-8).
// - Anything else is Shift_JIS.
// - A text is separated by tabs when it has tabs and no comma at all.
#ifndef TALLYWEAVE_CHECK_TABLE_FORMAT_H_
#define TALLYWEAVE_CHECK_TABLE_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/outcome.h"

namespace tw {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr char kCtrlZ = '\x1A';

// Characters that Shift_JIS writes two ways (≒ as 81 E0 and as 87 90,
// 髙 as FA B1 and as EE E0), with the way a table writes them where it is
// not the encoder's own: a table converted to Shift_JIS writes them as
// the tables beside it do, so that one pupil keeps one key.
class CodeChoices {
 public:
  static constexpr std::size_t kMax = 32;

  // The Shift_JIS code of `code_point` (0 for none): the one chosen, else
  // the encoder's.
  std::uint32_t CodeOf(char32_t code_point) const;
  void Choose(char32_t code_point, std::uint16_t code);
  void Add(const CodeChoices& other);
  std::size_t size() const { return count_; }

 private:
  std::array<char32_t, kMax> code_point_{};
  std::array<std::uint16_t, kMax> code_{};
  std::size_t count_ = 0;
};

struct SurveyedFormat {
  TableFormat format = TableFormat::kCsv;
  bool separated_by_tabs = false;
  bool byte_order_mark = false;  // of any text format
  bool ends_with_ctrl_z = false;
  CodeChoices choices;  // a Shift_JIS table's own ways of writing a character
};

// Looks at a whole table, fed its bytes in pieces of any size.
class FormatSurvey {
 public:
  void Feed(std::string_view bytes);
  SurveyedFormat Result() const;

 private:
  void FeedUtf8(std::string_view bytes);
  void FeedUnits(std::string_view bytes);
  void FeedChoices(std::string_view bytes);
  TableFormat WorkbookFormat() const;

  static constexpr std::size_t kHeadBytes = 4096;
  std::array<char, kHeadBytes> head_{};  // the first bytes, for signatures
  std::size_t head_size_ = 0;
  std::uint64_t size_ = 0;
  char last_byte_ = 0;
  bool commas_ = false;
  bool tabs_ = false;
  // NUL bytes at even and at odd offsets.
  std::uint64_t nuls_[2] = {0, 0};
  // Commas and tabs as UTF-16 code units, little- and big-endian, and the
  // byte of a unit that the last piece cut in two.
  bool unit_commas_[2] = {false, false};
  bool unit_tabs_[2] = {false, false};
  bool odd_byte_pending_ = false;
  unsigned char odd_byte_ = 0;
  // UTF-8: the bytes of a character that the last piece cut, and what the
  // text has shown so far.
  std::array<char, 4> carry_{};
  std::size_t carry_size_ = 0;
  bool malformed_ = false;
  bool three_byte_character_ = false;
  // Shift_JIS: a lead byte that the last piece ended with, and the codes of
  // characters written otherwise than the encoder writes them.
  bool lead_pending_ = false;
  char lead_ = 0;
  CodeChoices choices_;
};

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_TABLE_FORMAT_H_
