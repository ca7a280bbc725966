// How a person reads a score table: the teacher who opens it in a
// spreadsheet, not the program that merges it.
//
// tallyweave reads a table by fixed rules (tables/loader.h). A teacher reads
// the same bytes otherwise, and the check compares the two readings line by
// line. The rules of a person's reading, all of them here:
//
// - Encoding: a table is UTF-8 when it begins with a byte order mark, or when
//   it is well-formed UTF-8 and holds a character of three bytes or more (a
//   Japanese text in UTF-8 always does; CP932 half-width katakana can look
//   like two-byte UTF-8). Otherwise it is CP932.
// - Rows and cells: cells are separated by commas, or by tabs in a table that
//   has tabs and no comma at all. A cell that begins with a quotation mark
//   runs to the matching one, "" standing for one mark; commas and line
//   breaks inside it belong to the cell, so such a row can span several
//   lines. A Ctrl-Z at the end of the file is invisible.
// - Blanks, tabs and ideographic spaces (U+3000) at either end of a cell are
//   invisible.
// - Columns: as check/columns.h reads them, from a header's words or the
//   contents. A header row holds at least two header words and does not
//   begin with a number.
// - Pupils: a row is a pupil's when its name cell is neither empty nor a
//   header or footer word, and its exam number or score cell holds a digit
//   or a word for an absence. Everything else (blank lines, titles, headers,
//   footers, class headings) is no pupil.
// - Numbers: full-width digits, the full-width full stop and the minus
//   forms typed with an input method read as their ASCII forms; a unit or
//   note around the number (80点) is no part of it; a plus sign and an
//   exponent (1e2, 1.00E+02) mean what they do in arithmetic. An empty cell
//   or a word for an absence holds no value; any other cell with a digit in
//   it reads as text.
// - Who is who: two pupils are the same when their names and codes are
//   equal once full-width forms of ASCII characters are read as ASCII.
//
// Everything here works on the bytes of one table in its own encoding and
// keeps no state between calls.
#ifndef TALLYWEAVE_CHECK_READING_H_
#define TALLYWEAVE_CHECK_READING_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tw {

enum class TableEncoding { kCp932, kUtf8 };

// The character at the start of `bytes` (not empty) in `encoding`: its code
// point, 0 when the bytes are no character, and the bytes it takes.
struct TableCharacter {
  char32_t code_point = 0;
  std::size_t length = 1;
};
TableCharacter NextCharacter(std::string_view bytes, TableEncoding encoding);

// One cell of a row, as written and as read.
struct Cell {
  std::string_view written;  // the bytes between the separators, quotes and all
  std::string_view text;     // without its quotation marks ("" read as ")
  bool quoted = false;
  bool separator_inside = false;   // quoted, and holding a separator
  bool line_break_inside = false;  // quoted, and holding a line break
};

inline constexpr std::size_t kRowCells = 16;
// Room for the unquoted texts of a row's cells.
inline constexpr std::size_t kRowTextBytes = 2048;

struct Cells {
  std::array<Cell, kRowCells> cell;
  std::size_t count = 0;    // cells kept, at most kRowCells
  std::string_view rest;    // the row after the last cell kept, when there is more
  bool quote_open = false;  // the bytes ended inside a quoted cell
  std::array<char, kRowTextBytes> text_storage;

  // The cell at `index`, or an empty one past the last.
  const Cell& at(std::size_t index) const;
};

// Splits `row` (one line, or several joined by LF) into cells.
void SplitCells(std::string_view row, char separator, Cells& cells);

// A text without the blanks, tabs and ideographic spaces at its ends.
struct Visible {
  std::string_view text;
  bool blank_before = false;
  bool blank_after = false;
};
Visible WithoutInvisibleEnds(std::string_view text, TableEncoding encoding);

// The columns a person reads, by role.
enum class Role { kExamNumber, kName, kCode, kScore };
inline constexpr std::size_t kRoleCount = 4;

// A column no cell stands in: Cells::at() gives an empty cell for it.
inline constexpr std::size_t kNoCell = kRowCells;

struct ColumnMap {
  std::array<std::size_t, kRoleCount> column{0, 1, 2, 3};

  std::size_t of(Role role) const { return column[static_cast<std::size_t>(role)]; }
  bool has(Role role) const { return of(role) != kNoCell; }
  bool is_default() const { return column == ColumnMap{}.column; }
  // Some role is meant in column `c`.
  bool uses(std::size_t c) const {
    return std::find(column.begin(), column.end(), c) != column.end();
  }
};

// What a cell of a header row names, as a teacher reads the word.
enum class HeaderWord : std::uint8_t {
  kNone,        // no word of a header
  kExamNumber,  // 受験番号, 出席番号, 学籍番号, 番号, No, ID ...
  kName,        // 氏名, 名前, なまえ, 生徒名, Name ...
  kFurigana,    // フリガナ, ふりがな, カナ: how the name reads, not the name
  kCode,        // 個別記号, 組, クラス, 学年, 性別, 生年月日, コード ...
  kScore,       // 得点, 点数, 点, 成績, Score ...
  kSubject,     // a subject's name (国語, 数学 ...): its scores
  kSession,     // a test's title (1回目, 前期, 2019年 ...): its scores
  kOther,       // another column a table may have (備考, 科目, 出欠 ...)
};

// The word of a header cell (visible text, in `encoding`).
HeaderWord HeaderWordOf(std::string_view text, TableEncoding encoding);
// Whether a column of this word holds scores.
constexpr bool HoldsScores(HeaderWord word) {
  return word == HeaderWord::kScore || word == HeaderWord::kSubject || word == HeaderWord::kSession;
}
// The text is a word for an absence (欠席, 欠 ...) or dashes alone.
bool IsAbsence(std::string_view text, TableEncoding encoding);
// The text heads a row of sums or statistics (平均, 合計, 最高点 ...).
bool IsFooter(std::string_view text, TableEncoding encoding);

enum class RowKind {
  kBlank,   // no visible cell
  kHeader,  // names the columns
  kPupil,
  kOther,  // a title, a footer, a class heading, a note
};

struct RowReading {
  RowKind kind = RowKind::kBlank;
};

// What a row is to a person, the table's columns being `columns`. A header
// row holds two or more header words and does not begin with a number.
RowReading ReadRow(const Cells& cells, const ColumnMap& columns, TableEncoding encoding);
// The row is a header row (see ReadRow).
bool IsHeaderRow(const Cells& cells, TableEncoding encoding);
// The row holds values of the table: two or more cells to see, and it is
// no header and no footer (a title, a note, a class heading holds one).
bool HoldsValues(const Cells& cells, TableEncoding encoding);

// A number cell as a person reads it.
enum class NumberKind {
  kEmpty,   // nothing visible
  kAbsent,  // a word for an absence (欠席), or a lone dash
  kNumber,
  kText,  // no number: a word, or digits that make no plain number
};

struct PersonNumber {
  NumberKind kind = NumberKind::kEmpty;
  double value = 0.0;         // kNumber only
  bool integral = false;      // kNumber: no digit other than 0 after the point
  std::int32_t decimals = 0;  // kNumber: digits after the point, up to the last that is not 0
  bool has_digit = false;     // an ASCII or full-width digit anywhere
  // Written otherwise than tallyweave reads it, in a way a fix can undo:
  bool full_width = false;   // full-width digits or full stop
  bool typed_minus = false;  // a minus typed with the input method (ー － −)
  bool exponent = false;
  // kNumber: other characters stand around it, a unit or a note (80点, 1組,
  // 約80); a person reads the number, but a column of them is no column of
  // numbers (1組 is a class).
  bool unit = false;
};
PersonNumber ReadNumber(std::string_view text, TableEncoding encoding);

// A digit, ASCII or full-width.
bool HasDigit(std::string_view text, TableEncoding encoding);

// Writes `text` (a number cell of a pupil) into `out` as tallyweave reads
// what a person reads: the full-width and typed forms in ASCII, an exponent
// worked out into plain digits, everything else as it stands. Returns the
// length, or 0 when `out` is too small.
std::size_t PlainNumberText(std::string_view text, TableEncoding encoding, std::span<char> out);

// A hash of bytes (FNV-1a), for telling values apart without keeping them.
std::uint64_t HashOfBytes(std::string_view bytes);
// A hash of a name and a code as stored: the key tallyweave matches by.
std::uint64_t StoredKeyHash(std::string_view name, std::string_view code);

// Who is who: a hash of a name and a code (each without its invisible
// ends) as a person tells pupils apart.
std::uint64_t PersonKey(std::string_view name, std::string_view code, TableEncoding encoding);

// The name or code holds full-width forms of ASCII characters.
bool HasFullWidthAscii(std::string_view text, TableEncoding encoding);

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_READING_H_
