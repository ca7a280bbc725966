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

// Header words as teachers write them, by what they name. A word of two
// or more Japanese characters names its column wherever it stands in the
// cell (生徒氏名, 国語の点); a one-character word only at the cell's start
// (組, 点), and an ASCII word only as a word of its own (No., student_id).
// The lists are looked at in the order of kHeaderWords: furigana before
// names (氏名フリガナ), a column of subjects before numbers (科目番号),
// numbers before names (生徒番号), subjects before scores (国語の点).
constexpr std::u32string_view kFuriganaWords[] = {U"フリガナ", U"ふりがな", U"カナ",     U"かな",
                                                  U"よみ",     U"ヨミ",     U"読み",     U"ﾌﾘｶﾞﾅ",
                                                  U"ｶﾅ",       U"kana",     U"furigana", U"yomi"};
// A column of subjects or tests: its cells name no pupil (科目番号).
constexpr std::u32string_view kSubjectColumnWords[] = {U"科目", U"教科", U"subject", U"course"};
constexpr std::u32string_view kOtherWords[] = {U"備考",  U"出欠",    U"出席", U"メモ",
                                               U"住所",  U"電話",    U"順位", U"note",
                                               U"notes", U"remarks", U"rank"};
constexpr std::u32string_view kExamNumberWords[] = {U"番号", U"受験番", U"受検番", U"出席番", U"番",
                                                    U"no",   U"id",     U"number", U"num"};
constexpr std::u32string_view kNameWords[] = {U"氏名",   U"名前",   U"なまえ", U"ナマエ",   U"姓名",
                                              U"生徒名", U"児童名", U"学生名", U"受験者名", U"生徒",
                                              U"児童",   U"名",     U"name"};
constexpr std::u32string_view kSubjectWords[] = {
    U"国語",      U"数学",    U"算数",    U"英語",        U"理科",    U"社会",    U"音楽",
    U"美術",      U"体育",    U"保健",    U"技術",        U"家庭",    U"現代文",  U"古典",
    U"現国",      U"物理",    U"化学",    U"生物",        U"地学",    U"日本史",  U"世界史",
    U"地理",      U"公民",    U"倫理",    U"政経",        U"政治",    U"情報",    U"書道",
    U"japanese",  U"math",    U"maths",   U"mathematics", U"english", U"science", U"physics",
    U"chemistry", U"biology", U"history", U"geography",   U"music"};
constexpr std::u32string_view kScoreWords[] = {U"得点", U"点数",  U"素点",   U"成績",  U"評点",
                                               U"点",   U"score", U"scores", U"points"};
constexpr std::u32string_view kSessionWords[] = {U"回目", U"前期", U"後期",   U"中間", U"期末",
                                                 U"学期", U"年度", U"テスト", U"試験", U"模試",
                                                 U"追試", U"再試", U"test",   U"exam", U"quiz"};
constexpr std::u32string_view kCodeWords[] = {
    U"個別記号", U"記号",     U"クラス", U"学級", U"学年",   U"年組",     U"くみ",  U"性別",
    U"男女",     U"生年月日", U"誕生日", U"担任", U"コード", U"所属",     U"学科",  U"組",
    U"code",     U"class",    U"gender", U"sex",  U"birth",  U"birthday", U"grade", U"homeroom"};

struct WordList {
  HeaderWord word;
  std::span<const std::u32string_view> words;
};
constexpr WordList kHeaderWords[] = {
    {HeaderWord::kFurigana, kFuriganaWords},     {HeaderWord::kOther, kSubjectColumnWords},
    {HeaderWord::kExamNumber, kExamNumberWords}, {HeaderWord::kName, kNameWords},
    {HeaderWord::kSubject, kSubjectWords},       {HeaderWord::kScore, kScoreWords},
    {HeaderWord::kSession, kSessionWords},       {HeaderWord::kCode, kCodeWords},
    {HeaderWord::kOther, kOtherWords},
};

bool IsJapanese(char32_t c) { return c >= 0x3040 && c <= 0x9FFF; }

// An ASCII word stands alone: no ASCII letter right before or after it.
bool AsciiWordAt(std::u32string_view cell, std::size_t at, std::size_t length) {
  const bool before = at > 0 && IsAsciiLetter(cell[at - 1]);
  const bool after = at + length < cell.size() && IsAsciiLetter(cell[at + length]);
  return !before && !after;
}

bool NamesWord(std::u32string_view cell, std::u32string_view word) {
  if (word.front() < 0x80) {
    for (std::size_t at = cell.find(word); at != std::u32string_view::npos;
         at = cell.find(word, at + 1)) {
      if (AsciiWordAt(cell, at, word.size())) return true;
    }
    return false;
  }
  if (word.size() >= 2) return cell.find(word) != std::u32string_view::npos;
  // One character: at the start, and not the first of a longer word.
  return cell.starts_with(word) && (cell.size() == 1 || !IsJapanese(cell[1]));
}

// A test's title with its number: 1回目, 第2回, 2019年, 3月, 1学期.
bool IsNumberedSession(std::u32string_view cell) {
  std::size_t digits = 0;
  std::size_t at = cell.starts_with(U"第") ? 1 : 0;
  while (at < cell.size() && IsAsciiDigit(cell[at])) {
    ++at;
    ++digits;
  }
  if (digits == 0 || at == cell.size()) return false;
  const std::u32string_view rest = cell.substr(at);
  return rest.starts_with(U"回") || rest.starts_with(U"年") || rest.starts_with(U"月") ||
         rest.starts_with(U"学期") || rest.starts_with(U"期");
}

// The cell is a header word and nothing else but a note in brackets
// (氏名, 氏名（漢字）), not a name that holds one (生徒1).
bool IsHeaderWordAlone(std::u32string_view cell) {
  for (const WordList& list : kHeaderWords) {
    for (const std::u32string_view word : list.words) {
      if (!cell.starts_with(word)) continue;
      if (cell.size() == word.size()) return true;
      const char32_t next = cell[word.size()];
      if (next == U'(' || next == U'（' || next == U'[' || next == U'【' || next == U'.' ||
          next == U':' || next == U'：') {
        return true;
      }
    }
  }
  return false;
}

HeaderWord WordOf(std::u32string_view cell) {
  if (cell.empty()) return HeaderWord::kNone;
  for (const WordList& list : kHeaderWords) {
    for (const std::u32string_view word : list.words) {
      if (NamesWord(cell, word)) return list.word;
    }
  }
  return IsNumberedSession(cell) ? HeaderWord::kSession : HeaderWord::kNone;
}

// Rows of sums and statistics under the pupils.
constexpr std::u32string_view kFooterWords[] = {U"平均", U"合計",     U"総計",  U"小計",
                                                U"計",   U"最高",     U"最低",  U"受験者数",
                                                U"人数", U"標準偏差", U"中央値"};

// What teachers write in a score cell for a pupil who did not sit.
constexpr std::u32string_view kAbsenceWords[] = {U"欠席", U"欠",   U"欠試", U"未受験", U"未",
                                                 U"病欠", U"公欠", U"なし", U"無"};

bool IsAbsenceWord(std::u32string_view cell) {
  if (std::find(std::begin(kAbsenceWords), std::end(kAbsenceWords), cell) !=
      std::end(kAbsenceWords)) {
    return true;
  }
  return !cell.empty() && std::all_of(cell.begin(), cell.end(), IsDash);
}

bool IsFooterWord(std::u32string_view cell) {
  return std::any_of(std::begin(kFooterWords), std::end(kFooterWords),
                     [&](std::u32string_view word) { return NamesWord(cell, word); });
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

HeaderWord HeaderWordOf(std::string_view text, TableEncoding encoding) {
  const Characters cell = Decoded(WithoutInvisibleEnds(text, encoding).text, encoding);
  return WordOf(cell.view());
}

bool IsAbsence(std::string_view text, TableEncoding encoding) {
  const Characters cell = Decoded(WithoutInvisibleEnds(text, encoding).text, encoding);
  return cell.complete && IsAbsenceWord(cell.view());
}

bool IsFooter(std::string_view text, TableEncoding encoding) {
  const Characters cell = Decoded(WithoutInvisibleEnds(text, encoding).text, encoding);
  return IsFooterWord(cell.view());
}

bool IsHeaderRow(const Cells& cells, TableEncoding encoding) {
  std::size_t words = 0;
  bool first = true;
  for (std::size_t c = 0; c < cells.count; ++c) {
    const std::string_view text = WithoutInvisibleEnds(cells.at(c).text, encoding).text;
    if (text.empty()) continue;
    if (first) {
      // A row that begins with a number is a pupil's or a note's, whatever
      // words follow.
      const PersonNumber number = ReadNumber(text, encoding);
      if (number.kind == NumberKind::kNumber && IsAsciiDigit(static_cast<unsigned char>(text[0]))) {
        return false;
      }
      first = false;
    }
    if (HeaderWordOf(text, encoding) != HeaderWord::kNone) ++words;
  }
  return words >= 2;
}

bool HoldsValues(const Cells& cells, TableEncoding encoding) {
  std::size_t visible = 0;
  for (std::size_t c = 0; c < cells.count; ++c) {
    const std::string_view text = WithoutInvisibleEnds(cells.at(c).text, encoding).text;
    if (text.empty()) continue;
    if (IsFooter(text, encoding)) return false;
    ++visible;
  }
  return visible >= 2 && !IsHeaderRow(cells, encoding);
}

RowReading ReadRow(const Cells& cells, const ColumnMap& columns, TableEncoding encoding) {
  RowReading reading;
  const bool visible = std::any_of(
      cells.cell.begin(), cells.cell.begin() + static_cast<std::ptrdiff_t>(cells.count),
      [&](const Cell& cell) { return !WithoutInvisibleEnds(cell.text, encoding).text.empty(); });
  if (!visible) return reading;
  if (IsHeaderRow(cells, encoding)) {
    reading.kind = RowKind::kHeader;
    return reading;
  }
  reading.kind = RowKind::kOther;
  const Characters name = VisibleCharacters(cells, columns.of(Role::kName), encoding);
  if (name.count == 0) return reading;
  // A title or a footer in the name's place: 平均, 合計, a header word.
  if (IsFooterWord(name.view()) || IsHeaderWordAlone(name.view())) return reading;
  const auto holds_value = [&](Role role) {
    const std::size_t column = columns.of(role);
    if (HasDigit(cells.at(column).text, encoding)) return true;
    return IsAbsenceWord(VisibleCharacters(cells, column, encoding).view());
  };
  if (holds_value(Role::kExamNumber) || holds_value(Role::kScore)) {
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

std::int32_t DecimalsOf(const NumberParts& parts) {
  std::int32_t decimals = 0;
  for (std::size_t d = 0; d < parts.digits; ++d) {
    if (static_cast<long>(d) >= parts.point && parts.digit[d] != '0') {
      decimals = static_cast<std::int32_t>(static_cast<long>(d) + 1 - parts.point);
    }
  }
  return decimals;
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
  number.decimals = DecimalsOf(parts);
  number.integral = number.decimals == 0;
  number.full_width = read.full_width;
  number.typed_minus = read.typed_minus;
  number.exponent = parts.exponent;
  const std::string_view read_text(read.byte.data(), read.count);
  number.unit = read_text.substr(0, parts.begin).find(kOtherCharacter) != std::string_view::npos ||
                read_text.substr(parts.end).find(kOtherCharacter) != std::string_view::npos;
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

std::uint64_t HashOfBytes(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001B3u;
  }
  return hash;
}

std::uint64_t StoredKeyHash(std::string_view name, std::string_view code) {
  return HashOfBytes(name) ^ (HashOfBytes(code) * 0x9E3779B97F4A7C15u);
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
