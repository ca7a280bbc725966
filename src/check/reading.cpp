#include "check/reading.h"

#include <algorithm>
#include <array>

#include "check/user_text.h"
#include "encoding/cp932_decode.h"

namespace tw {
namespace {

bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsFullWidthDigit(char32_t c) { return c >= 0xFF10 && c <= 0xFF19; }
bool IsFullWidthAscii(char32_t c) { return c >= 0xFF01 && c <= 0xFF5E; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A minus sign as an input method types it: the full-width minus, the
// long vowel mark and the mathematical minus sign.
bool IsTypedMinus(char32_t c) { return c == 0xFF0D || c == 0x30FC || c == 0x2212; }

// A dash standing alone in a cell, as teachers mark an absence.
bool IsDash(char32_t c) { return c == '-' || IsTypedMinus(c) || c == 0x2010 || c == 0x2015; }

// The character a person reads in a number: ASCII for the full-width and
// typed forms, else the character itself.
char32_t AsReadInNumber(char32_t c) {
  if (IsTypedMinus(c)) return '-';
  if (IsFullWidthAscii(c)) return c - 0xFF01 + '!';
  return c;
}

// Full-width forms of ASCII as ASCII, and ASCII letters in lower case: how
// words are compared.
char32_t FoldedForWords(char32_t c) {
  if (IsFullWidthAscii(c)) c = c - 0xFF01 + '!';
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  return c;
}

// A short text decoded into code points, for comparing with words.
struct Characters {
  std::array<char32_t, 24> code_point{};
  std::size_t count = 0;
  bool complete = true;  // false when the text had more characters than room

  std::u32string_view view() const { return {code_point.data(), count}; }
};

Characters Decoded(std::string_view text, TableEncoding encoding) {
  Characters result;
  while (!text.empty()) {
    if (result.count == result.code_point.size()) {
      result.complete = false;
      break;
    }
    const TableCharacter character = NextCharacter(text, encoding);
    result.code_point[result.count++] = FoldedForWords(character.code_point);
    text.remove_prefix(character.length);
  }
  return result;
}

// `cell` is `word`, or begins with it: any continuation after a word of
// two or more Japanese characters (得点(100点満点), 平均点), only a
// continuation that is no letter after a one-character or ASCII word (No.,
// not Notes).
bool IsWord(std::u32string_view cell, std::u32string_view word) {
  if (!cell.starts_with(word)) return false;
  if (cell.size() == word.size()) return true;
  const bool ascii = word.front() < 0x80;
  if (!ascii && word.size() >= 2) return true;
  const char32_t next = cell[word.size()];
  return !IsAsciiLetter(next) && (next < 0x3040 || next > 0x9FFF);
}

bool IsOneOf(std::u32string_view cell, std::span<const std::u32string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::u32string_view word) { return IsWord(cell, word); });
}

// Header words, by role, in the order of Role.
constexpr std::u32string_view kExamNumberWords[] = {
    U"受験番号", U"受検番号", U"出席番号", U"学籍番号", U"整理番号", U"番号", U"no", U"id"};
constexpr std::u32string_view kNameWords[] = {U"氏名",     U"名前", U"生徒名", U"生徒氏名",
                                              U"受験者名", U"姓名", U"name"};
constexpr std::u32string_view kCodeWords[] = {U"個別記号", U"記号",  U"組",       U"クラス",
                                              U"学級",     U"年組",  U"生年月日", U"誕生日",
                                              U"担任",     U"class", U"code"};
constexpr std::u32string_view kScoreWords[] = {U"得点", U"点数",  U"点",
                                               U"成績", U"score", U"points"};
constexpr std::span<const std::u32string_view> kHeaderWords[kRoleCount] = {
    kExamNumberWords, kNameWords, kCodeWords, kScoreWords};

// Rows of sums and statistics under the pupils.
constexpr std::u32string_view kFooterWords[] = {U"平均", U"合計",     U"総計",  U"小計",
                                                U"計",   U"最高",     U"最低",  U"受験者数",
                                                U"人数", U"標準偏差", U"中央値"};

// What teachers write in a score cell for a pupil who did not sit.
constexpr std::u32string_view kAbsenceWords[] = {U"欠席", U"欠",   U"欠試", U"未受験", U"未",
                                                 U"病欠", U"公欠", U"なし", U"無"};

bool HeaderRole(std::u32string_view cell, Role& role) {
  for (std::size_t r = 0; r < kRoleCount; ++r) {
    if (IsOneOf(cell, kHeaderWords[r])) {
      role = static_cast<Role>(r);
      return true;
    }
  }
  return false;
}

bool IsAbsenceWord(std::u32string_view cell) {
  if (std::find(std::begin(kAbsenceWords), std::end(kAbsenceWords), cell) !=
      std::end(kAbsenceWords)) {
    return true;
  }
  return !cell.empty() && std::all_of(cell.begin(), cell.end(), IsDash);
}

Characters VisibleCharacters(const Cells& cells, std::size_t column, TableEncoding encoding) {
  return Decoded(WithoutInvisibleEnds(cells.at(column).text, encoding).text, encoding);
}

}  // namespace

TableCharacter NextCharacter(std::string_view bytes, TableEncoding encoding) {
  if (encoding == TableEncoding::kUtf8) {
    const Utf8Character character = DecodeUtf8(bytes);
    return {character.code_point, character.length};
  }
  const Cp932Character character = DecodeCp932(bytes);
  return {character.code_point, character.length};
}

// ---------------------------------------------------------------------------
// The whole table.

void TableSurvey::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  for (std::size_t at = 0; seen_ + at < kByteOrderMark.size() && at < bytes.size(); ++at) {
    if (bytes[at] != kByteOrderMark[seen_ + at]) byte_order_mark_ = false;
  }
  seen_ += bytes.size();
  if (!commas_) commas_ = bytes.find(',') != std::string_view::npos;
  if (!tabs_) tabs_ = bytes.find('\t') != std::string_view::npos;
  last_byte_ = bytes.back();
  if (malformed_) return;  // no longer UTF-8, whatever follows
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    if (continuations_ > 0) {
      if ((b & 0xC0) != 0x80) {
        malformed_ = true;
        return;
      }
      sequence_ = (sequence_ << 6) | (b & 0x3F);
      if (--continuations_ == 0) {
        if (sequence_ < sequence_minimum_ || sequence_ > 0x10FFFF ||
            (sequence_ >= 0xD800 && sequence_ <= 0xDFFF)) {
          malformed_ = true;
          return;
        }
        if (sequence_minimum_ >= 0x800) three_byte_character_ = true;
      }
    } else if (b < 0x80) {
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      continuations_ = 1;
      sequence_ = b & 0x1F;
      sequence_minimum_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      continuations_ = 2;
      sequence_ = b & 0x0F;
      sequence_minimum_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      continuations_ = 3;
      sequence_ = b & 0x07;
      sequence_minimum_ = 0x10000;
    } else {
      malformed_ = true;
      return;
    }
  }
}

TableEncoding TableSurvey::encoding() const {
  if (byte_order_mark_ && seen_ >= kByteOrderMark.size()) return TableEncoding::kUtf8;
  const bool well_formed = !malformed_ && continuations_ == 0;
  return well_formed && three_byte_character_ ? TableEncoding::kUtf8 : TableEncoding::kCp932;
}

// ---------------------------------------------------------------------------
// Cells.

const Cell& Cells::at(std::size_t index) const {
  static const Cell kNoCell;
  return index < count ? cell[index] : kNoCell;
}

void SplitCells(std::string_view row, char separator, Cells& cells) {
  cells.count = 0;
  cells.rest = {};
  cells.quote_open = false;
  std::size_t stored = 0;  // bytes of text_storage in use
  std::size_t at = 0;
  for (;;) {
    if (cells.count == cells.cell.size()) {
      cells.rest = row.substr(at);
      return;
    }
    Cell cell;
    const std::size_t start = at;
    if (at < row.size() && row[at] == '"') {
      // A quoted cell: its text is built in the storage, "" read as ".
      cell.quoted = true;
      const std::size_t text_start = stored;
      const auto keep = [&](char byte) {
        if (stored < cells.text_storage.size()) cells.text_storage[stored++] = byte;
      };
      ++at;
      bool closed = false;
      while (at < row.size() && !closed) {
        const char byte = row[at];
        if (byte == '"') {
          if (at + 1 < row.size() && row[at + 1] == '"') {
            keep('"');
            at += 2;
          } else {
            closed = true;
            ++at;
          }
          continue;
        }
        if (byte == separator) cell.separator_inside = true;
        if (byte == '\n') cell.line_break_inside = true;
        keep(byte);
        ++at;
      }
      if (!closed) cells.quote_open = true;
      // Anything between the closing mark and the separator stays text.
      while (at < row.size() && row[at] != separator) keep(row[at++]);
      cell.text = std::string_view(cells.text_storage.data() + text_start, stored - text_start);
    } else {
      at = std::min(row.find(separator, at), row.size());
      cell.text = row.substr(start, at - start);
    }
    cell.written = row.substr(start, at - start);
    cells.cell[cells.count++] = cell;
    if (at >= row.size()) return;
    ++at;  // the separator
  }
}

namespace {

bool IsAsciiBlank(char byte) { return byte == ' ' || byte == '\t'; }

// The ideographic space: 81 40 in CP932, E3 80 80 in UTF-8.
bool IdeographicSpaceAt(std::string_view text, std::size_t at, TableEncoding encoding) {
  if (encoding == TableEncoding::kCp932) {
    return at + 2 <= text.size() && text[at] == '\x81' && text[at + 1] == '\x40';
  }
  return at + 3 <= text.size() && text[at] == '\xE3' && text[at + 1] == '\x80' &&
         text[at + 2] == '\x80';
}

std::size_t IdeographicSpaceLength(TableEncoding encoding) {
  return encoding == TableEncoding::kCp932 ? 2 : 3;
}

}  // namespace

Visible WithoutInvisibleEnds(std::string_view text, TableEncoding encoding) {
  // Blanks and tabs are never part of a character of more than one byte,
  // and an ideographic space at the start is one; at the end, in CP932,
  // its two bytes could be the tail of another character, so only there
  // the characters are decoded from the start.
  const std::size_t space = IdeographicSpaceLength(encoding);
  std::size_t first = 0;
  while (first < text.size()) {
    if (IsAsciiBlank(text[first])) {
      ++first;
    } else if (IdeographicSpaceAt(text, first, encoding)) {
      first += space;
    } else {
      break;
    }
  }
  std::size_t end = text.size();
  while (end > first) {
    if (IsAsciiBlank(text[end - 1])) {
      --end;
      continue;
    }
    if (end - first < space || !IdeographicSpaceAt(text, end - space, encoding)) break;
    if (encoding == TableEncoding::kCp932) {
      std::size_t at = first;
      while (at + space < end) at += NextCharacter(text.substr(at, end - at), encoding).length;
      if (at + space != end) break;  // the tail of another character
    }
    end -= space;
  }
  return {text.substr(first, end - first), first > 0, end < text.size()};
}

// ---------------------------------------------------------------------------
// Rows.

// Whether a name could be a header or footer word at all: words begin with
// one of a few characters, and nearly every name with another.
bool MayBeAWord(std::u32string_view cell) {
  static constexpr auto kFirsts = [] {
    std::array<char32_t, 64> firsts{};
    std::size_t count = 0;
    const auto add = [&](std::span<const std::u32string_view> words) {
      for (const std::u32string_view word : words) {
        if (std::find(firsts.begin(), firsts.begin() + count, word.front()) ==
            firsts.begin() + count) {
          firsts[count++] = word.front();
        }
      }
    };
    for (const auto words : kHeaderWords) add(words);
    add(kFooterWords);
    return firsts;
  }();
  return !cell.empty() && std::find(kFirsts.begin(), kFirsts.end(), cell.front()) != kFirsts.end();
}

RowReading ReadRow(const Cells& cells, const ColumnMap& columns, TableEncoding encoding) {
  RowReading reading;
  reading.columns = columns;
  const std::string_view exam_cell = cells.at(columns.of(Role::kExamNumber)).text;
  const bool exam_digit = HasDigit(exam_cell, encoding);
  // A header has no digit where the exam number stands.
  std::size_t header_words = 0;
  std::array<bool, kRoleCount> named{};
  ColumnMap named_columns;
  bool visible = false;
  for (std::size_t c = 0; c < cells.count; ++c) {
    if (WithoutInvisibleEnds(cells.at(c).text, encoding).text.empty()) continue;
    visible = true;
    if (exam_digit) break;
    const Characters cell = VisibleCharacters(cells, c, encoding);
    Role role;
    if (!MayBeAWord(cell.view()) || !HeaderRole(cell.view(), role)) continue;
    ++header_words;
    const auto r = static_cast<std::size_t>(role);
    if (!named[r]) {
      named[r] = true;
      named_columns.column[r] = c;
    }
  }
  if (!visible) return reading;
  if (header_words >= 2) {
    reading.kind = RowKind::kHeader;
    reading.names_columns = std::all_of(named.begin(), named.end(), [](bool n) { return n; });
    if (reading.names_columns) reading.columns = named_columns;
    return reading;
  }
  reading.kind = RowKind::kOther;
  const std::string_view name_text =
      WithoutInvisibleEnds(cells.at(columns.of(Role::kName)).text, encoding).text;
  if (name_text.empty()) return reading;
  const char32_t first = FoldedForWords(NextCharacter(name_text, encoding).code_point);
  if (MayBeAWord(std::u32string_view(&first, 1))) {
    const Characters name = Decoded(name_text, encoding);
    Role role;
    if (HeaderRole(name.view(), role) || IsOneOf(name.view(), kFooterWords)) return reading;
  }
  const auto holds_value = [&](Role role_of_cell) {
    const std::size_t column = columns.of(role_of_cell);
    if (HasDigit(cells.at(column).text, encoding)) return true;
    return IsAbsenceWord(VisibleCharacters(cells, column, encoding).view());
  };
  if (exam_digit || holds_value(Role::kExamNumber) || holds_value(Role::kScore)) {
    reading.kind = RowKind::kPupil;
  }
  return reading;
}

// ---------------------------------------------------------------------------
// Numbers.

namespace {

// A number cell with its characters as a person reads them in a number,
// one byte each; characters of no meaning there become kOtherCharacter.
constexpr char kOtherCharacter = '\x01';
constexpr std::size_t kLongestNumberCell = 64;

struct NumberCharacters {
  std::array<char, kLongestNumberCell> byte{};
  std::size_t count = 0;
  bool complete = true;
  bool full_width = false;
  bool typed_minus = false;
  bool has_digit = false;
};

NumberCharacters ReadInNumber(std::string_view text, TableEncoding encoding) {
  NumberCharacters result;
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    const TableCharacter character =
        byte < 0x80 ? TableCharacter{byte, 1} : NextCharacter(text, encoding);
    text.remove_prefix(character.length);
    const char32_t c = character.code_point;
    if (IsFullWidthDigit(c) || c == 0xFF0E) result.full_width = true;
    if (IsTypedMinus(c)) result.typed_minus = true;
    const char32_t read = AsReadInNumber(c);
    if (IsAsciiDigit(read)) result.has_digit = true;
    if (result.count == result.byte.size()) {
      result.complete = false;
      continue;
    }
    result.byte[result.count++] =
        read < 0x80 && read != 0 ? static_cast<char>(read) : kOtherCharacter;
  }
  return result;
}

// The parts of a plain number: sign, digits without the point, how many of
// them stand before the point once the exponent is applied.
struct NumberParts {
  bool negative = false;
  std::array<char, kLongestNumberCell> digit{};
  std::size_t digits = 0;
  long point = 0;
  bool exponent = false;
  std::size_t begin = 0;  // the number's place in its characters
  std::size_t end = 0;
};

bool IsUnitOrBlank(char byte) { return byte == kOtherCharacter || byte == ' ' || byte == '\t'; }

// Parses `s` from `begin`: an optional sign, digits with at most one point,
// an optional exponent. False when that is not all that stands between the
// units around it.
bool ParseNumber(std::string_view s, NumberParts& parts) {
  std::size_t at = 0;
  while (at < s.size() && IsUnitOrBlank(s[at])) ++at;
  std::size_t end = s.size();
  while (end > at && IsUnitOrBlank(s[end - 1])) --end;
  parts.begin = at;
  parts.end = end;
  if (at < end && (s[at] == '-' || s[at] == '+')) parts.negative = s[at++] == '-';
  bool point_seen = false;
  std::size_t before_point = 0;
  for (; at < end; ++at) {
    const char byte = s[at];
    if (IsAsciiDigit(static_cast<unsigned char>(byte))) {
      parts.digit[parts.digits++] = byte;
      if (!point_seen) ++before_point;
    } else if (byte == '.' && !point_seen) {
      point_seen = true;
    } else {
      break;
    }
  }
  if (parts.digits == 0) return false;
  long exponent = 0;
  if (at < end && (s[at] == 'e' || s[at] == 'E')) {
    parts.exponent = true;
    ++at;
    bool exponent_negative = false;
    if (at < end && (s[at] == '-' || s[at] == '+')) exponent_negative = s[at++] == '-';
    std::size_t exponent_digits = 0;
    for (; at < end && IsAsciiDigit(static_cast<unsigned char>(s[at])); ++at) {
      if (exponent < 10000) exponent = exponent * 10 + (s[at] - '0');
      ++exponent_digits;
    }
    if (exponent_digits == 0) return false;
    if (exponent_negative) exponent = -exponent;
  }
  parts.point = static_cast<long>(before_point) + exponent;
  return at == end;
}

double ValueOf(const NumberParts& parts) {
  double value = 0.0;
  for (std::size_t d = 0; d < parts.digits; ++d) value = value * 10.0 + (parts.digit[d] - '0');
  long scale = parts.point - static_cast<long>(parts.digits);
  for (; scale > 0; --scale) value *= 10.0;
  for (; scale < 0; ++scale) value /= 10.0;
  return parts.negative ? -value : value;
}

bool IsIntegral(const NumberParts& parts) {
  for (std::size_t d = 0; d < parts.digits; ++d) {
    if (static_cast<long>(d) >= parts.point && parts.digit[d] != '0') return false;
  }
  return true;
}

}  // namespace

bool HasDigit(std::string_view text, TableEncoding encoding) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (IsAsciiDigit(byte)) return true;
    const TableCharacter character =
        byte < 0x80 ? TableCharacter{byte, 1} : NextCharacter(text, encoding);
    if (IsAsciiDigit(character.code_point) || IsFullWidthDigit(character.code_point)) return true;
    text.remove_prefix(character.length);
  }
  return false;
}

PersonNumber ReadNumber(std::string_view text, TableEncoding encoding) {
  PersonNumber number;
  const std::string_view visible = WithoutInvisibleEnds(text, encoding).text;
  if (visible.empty()) return number;
  // Words for an absence and dashes are no digits; a text that begins with
  // a digit is none of them.
  if (!IsAsciiDigit(static_cast<unsigned char>(visible[0]))) {
    const Characters words = Decoded(visible, encoding);
    if (words.complete && IsAbsenceWord(words.view())) {
      number.kind = NumberKind::kAbsent;
      return number;
    }
  }
  const NumberCharacters read = ReadInNumber(visible, encoding);
  number.has_digit = read.has_digit;
  number.kind = NumberKind::kText;
  NumberParts parts;
  if (!read.complete || !ParseNumber(std::string_view(read.byte.data(), read.count), parts)) {
    return number;
  }
  number.kind = NumberKind::kNumber;
  number.value = ValueOf(parts);
  number.integral = IsIntegral(parts);
  number.full_width = read.full_width;
  number.typed_minus = read.typed_minus;
  number.exponent = parts.exponent;
  return number;
}

std::size_t PlainNumberText(std::string_view text, TableEncoding encoding, std::span<char> out) {
  // The characters of the number in ASCII, every other character in the
  // table's bytes; `mapped` and `read` run in step, one entry a character.
  std::array<std::string_view, kLongestNumberCell> original{};
  const NumberCharacters read = ReadInNumber(text, encoding);
  if (!read.complete) return 0;
  std::size_t characters = 0;
  for (std::string_view rest = text; !rest.empty(); ++characters) {
    const std::size_t length = NextCharacter(rest, encoding).length;
    original[characters] = rest.substr(0, length);
    rest.remove_prefix(length);
  }
  NumberParts parts;
  const bool plain =
      ParseNumber(std::string_view(read.byte.data(), read.count), parts) && parts.exponent;
  std::size_t size = 0;
  const auto put = [&](std::string_view bytes) {
    if (size + bytes.size() > out.size()) return false;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(size));
    size += bytes.size();
    return true;
  };
  for (std::size_t c = 0; c < characters; ++c) {
    if (plain && c == parts.begin) {
      // The number worked out: its digits with the point where the exponent
      // puts it, no leading zeros but one before the point, no trailing
      // zeros after it.
      std::array<char, 2 * kLongestNumberCell + 8> digits{};
      std::size_t n = 0;
      const long point = parts.point;
      const auto digit_at = [&](long k) {
        return k >= 0 && k < static_cast<long>(parts.digits)
                   ? parts.digit[static_cast<std::size_t>(k)]
                   : '0';
      };
      if (point > static_cast<long>(kLongestNumberCell) ||
          point < -static_cast<long>(kLongestNumberCell)) {
        return 0;
      }
      long first = 0;
      while (first < point - 1 && digit_at(first) == '0') ++first;
      if (parts.negative) digits[n++] = '-';
      if (point <= 0) digits[n++] = '0';
      for (long k = first; k < point; ++k) digits[n++] = digit_at(k);
      long last = static_cast<long>(parts.digits);
      while (last > point && digit_at(last - 1) == '0') --last;
      if (last > point) {
        digits[n++] = '.';
        for (long k = point; k < last; ++k) digits[n++] = digit_at(k);
      }
      if (!put(std::string_view(digits.data(), n))) return 0;
      c = parts.end - 1;
      continue;
    }
    const char byte = read.byte[c];
    const bool ascii = byte != kOtherCharacter;
    if (!put(ascii ? std::string_view(&read.byte[c], 1) : original[c])) return 0;
  }
  return size;
}

std::uint64_t PersonKey(std::string_view name, std::string_view code, TableEncoding encoding) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  const auto mix = [&](char32_t c) {
    hash ^= c;
    hash *= 0x100000001B3u;  // FNV-1a, a code point a step
  };
  for (const std::string_view text : {name, code}) {
    std::string_view visible = text;
    while (!visible.empty()) {
      const auto byte = static_cast<unsigned char>(visible[0]);
      const TableCharacter character =
          byte < 0x80 ? TableCharacter{byte, 1} : NextCharacter(visible, encoding);
      const char32_t c = character.code_point;
      // A byte that is no character is taken as itself, apart from every
      // character.
      mix(c == 0                ? 0x110000 + static_cast<unsigned char>(visible[0])
          : IsFullWidthAscii(c) ? c - 0xFF01 + '!'
                                : c);
      visible.remove_prefix(character.length);
    }
    mix(0x110100);  // between the name and the code
  }
  return hash;
}

bool HasFullWidthAscii(std::string_view text, TableEncoding encoding) {
  while (!text.empty()) {
    const TableCharacter character = NextCharacter(text, encoding);
    if (IsFullWidthAscii(character.code_point)) return true;
    text.remove_prefix(character.length);
  }
  return false;
}

}  // namespace tw
