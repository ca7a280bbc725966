#include "check/columns.h"

#include <algorithm>

#include "encoding/cp932_decode.h"

namespace tw {
namespace {

// Rows of the table are read as the check judges them: Shift_JIS.
constexpr TableEncoding kCp932 = TableEncoding::kCp932;

bool IsKana(char32_t c) {
  return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FC) ||
         (c >= 0xFF66 && c <= 0xFF9F) || c == 0x3000 || c == ' ' || c == 0x30FB;
}

bool KanaAlone(std::string_view text) {
  bool any = false;
  while (!text.empty()) {
    const Cp932Character character = DecodeCp932(text);
    if (!IsKana(character.code_point)) return false;
    any = any || character.code_point != ' ';
    text.remove_prefix(character.length);
  }
  return any;
}

// A share of at least `numerator`/`denominator` of `whole`.
bool AtLeast(std::int32_t part, std::int32_t whole, std::int32_t numerator,
             std::int32_t denominator) {
  return whole > 0 && part * denominator >= whole * numerator;
}

std::size_t IndexOf(Role role) { return static_cast<std::size_t>(role); }

}  // namespace

ColumnTitle MakeTitle(std::int8_t column, std::string_view text, bool from_header) {
  ColumnTitle title;
  title.column = column;
  title.from_header = from_header;
  std::size_t size = 0;
  while (size < text.size()) {
    const std::size_t length = DecodeCp932(text.substr(size)).length;
    if (size + length > title.text.size()) break;
    size += length;
  }
  std::copy_n(text.begin(), size, title.text.begin());
  title.size = static_cast<std::uint8_t>(size);
  return title;
}

void ColumnSurvey::Feed(const TableRow& row) {
  if (enough()) return;
  const Cells& cells = row.cells;
  std::size_t visible = 0;
  for (std::size_t c = 0; c < cells.count; ++c) {
    if (!WithoutInvisibleEnds(cells.at(c).text, kCp932).text.empty()) ++visible;
  }
  if (visible < 2) return;  // a blank line, a title, a class heading
  if (IsHeaderRow(cells, kCp932)) {
    // The first header is the table's; later ones head its parts.
    if (!header_looked_for_) FeedHeader(row);
    return;
  }
  if (visible >= 3) header_looked_for_ = true;  // values have begun
  FeedValues(row);
}

void ColumnSurvey::FeedHeader(const TableRow& row) {
  header_looked_for_ = true;
  has_header_ = true;
  header_line_ = row.first_line;
  header_cells_ = row.cells.count;
  for (std::size_t c = 0; c < row.cells.count; ++c) {
    const std::string_view text = WithoutInvisibleEnds(row.cells.at(c).text, kCp932).text;
    words_[c] = HeaderWordOf(text, kCp932);
    header_titles_[c] = MakeTitle(static_cast<std::int8_t>(c), text, true);
  }
}

void ColumnSurvey::FeedValues(const TableRow& row) {
  const Cells& cells = row.cells;
  // A footer's sums (平均, 合計) are no values of the columns.
  for (std::size_t c = 0; c < cells.count; ++c) {
    if (IsFooter(WithoutInvisibleEnds(cells.at(c).text, kCp932).text, kCp932)) return;
  }
  ++value_rows_;
  cells_ = std::max(cells_, static_cast<std::int32_t>(cells.count));
  for (std::size_t c = 0; c < cells.count; ++c) {
    const std::string_view text = WithoutInvisibleEnds(cells.at(c).text, kCp932).text;
    if (text.empty()) continue;
    ColumnStats& stats = stats_[c];
    if (stats.filled == 0) stats.example = MakeTitle(static_cast<std::int8_t>(c), text, false);
    ++stats.filled;
    const PersonNumber number = ReadNumber(text, kCp932);
    if (number.kind == NumberKind::kAbsent) ++stats.absences;
    // A number with a unit is no plain number here: 1組 tells a class.
    if (number.kind == NumberKind::kNumber && !number.unit) {
      ++stats.numbers;
      if (number.integral) {
        ++stats.integers;
        if (stats.has_last && number.value > stats.last) ++stats.rising;
        stats.last = number.value;
        stats.has_last = true;
        stats.largest = std::max(stats.largest, number.value);
      }
    }
    if (number.kind == NumberKind::kText && !number.has_digit) {
      ++stats.words;
      if (KanaAlone(text)) ++stats.kana;
    }
    const auto hash = static_cast<std::uint32_t>(HashOfBytes(text));
    const auto end = stats.seen.begin() + std::min<std::ptrdiff_t>(stats.distinct, 32);
    if (stats.distinct < 32 && std::find(stats.seen.begin(), end, hash) == end) {
      stats.seen[static_cast<std::size_t>(stats.distinct)] = hash;
      ++stats.distinct;
    }
  }
}

// Names: text without digits, mostly different from row to row (a column
// of 男 and 女 is no column of names).
bool ColumnSurvey::NameLike(std::size_t c) const {
  const ColumnStats& stats = stats_[c];
  if (!AtLeast(stats.filled, value_rows_, 1, 2) || !AtLeast(stats.words, stats.filled, 3, 5)) {
    return false;
  }
  const std::int32_t looked = std::min(stats.filled, 32);
  return looked < 4 || AtLeast(stats.distinct, looked, 1, 2);
}

// Exam numbers: whole numbers, each its own, rising down the table or of
// four digits or more.
bool ColumnSurvey::ExamNumberLike(std::size_t c) const {
  const ColumnStats& stats = stats_[c];
  if (!AtLeast(stats.filled, value_rows_, 1, 2) || !AtLeast(stats.integers, stats.filled, 4, 5)) {
    return false;
  }
  const std::int32_t looked = std::min(stats.filled, 32);
  if (!AtLeast(stats.distinct, looked, 9, 10)) return false;
  return stats.largest >= 1000 || stats.integers < 3 ||
         AtLeast(stats.rising, stats.integers - 1, 7, 10);
}

// Scores: numbers, and words for an absence; some may be empty.
bool ColumnSurvey::ScoreLike(std::size_t c) const {
  const ColumnStats& stats = stats_[c];
  return AtLeast(stats.filled, value_rows_, 1, 2) &&
         AtLeast(stats.numbers + stats.absences, stats.filled, 7, 10);
}

// Fills the roles `meant` leaves open (kNoCell) from what the columns hold.
void ColumnSurvey::ByContents(ColumnMap& meant, bool header) const {
  const auto columns = static_cast<std::size_t>(std::max<std::int32_t>(cells_, header_cells_));
  auto& name = meant.column[IndexOf(Role::kName)];
  if (name == kNoCell) {
    // The first column of names, kana alone only where there is no other.
    for (int pass = 0; pass < 2 && name == kNoCell; ++pass) {
      for (std::size_t c = 0; c < columns; ++c) {
        const bool kana = AtLeast(stats_[c].kana, stats_[c].words, 1, 2);
        if (!meant.uses(c) && NameLike(c) && (pass == 1 || !kana) &&
            (!header || words_[c] == HeaderWord::kNone)) {
          name = c;
          break;
        }
      }
    }
  }
  auto& exam = meant.column[IndexOf(Role::kExamNumber)];
  if (exam == kNoCell) {
    for (std::size_t c = 0; c < columns; ++c) {
      if (!meant.uses(c) && ExamNumberLike(c) && (!header || words_[c] == HeaderWord::kNone)) {
        exam = c;
        break;
      }
    }
  }
  auto& score = meant.column[IndexOf(Role::kScore)];
  if (score == kNoCell) {
    // The fourth column when it holds scores, else the last that does.
    const std::size_t fourth = IndexOf(Role::kScore);
    if (fourth < columns && !meant.uses(fourth) && ScoreLike(fourth) &&
        (!header || words_[fourth] == HeaderWord::kNone)) {
      score = fourth;
    } else {
      for (std::size_t c = columns; c-- > 0;) {
        if (!meant.uses(c) && ScoreLike(c) && (!header || words_[c] == HeaderWord::kNone)) {
          score = c;
          break;
        }
      }
    }
  }
  auto& code = meant.column[IndexOf(Role::kCode)];
  if (code == kNoCell) {
    // The third column when nothing else is meant there; without a header,
    // else the first column left that holds no scores (3A, 1組, a date).
    const std::size_t third = IndexOf(Role::kCode);
    if (third < columns && !meant.uses(third) &&
        (!header || words_[third] == HeaderWord::kNone || words_[third] == HeaderWord::kCode)) {
      code = third;
    }
    for (std::size_t c = 0; c < columns && code == kNoCell && !header; ++c) {
      if (!meant.uses(c) && stats_[c].filled > 0 && !ScoreLike(c)) code = c;
    }
  }
}

ColumnTitle ColumnSurvey::TitleOf(std::size_t column) const {
  if (column == kNoCell) return {};
  if (has_header_ && column < header_cells_ && header_titles_[column].size > 0) {
    return header_titles_[column];
  }
  ColumnTitle title = stats_[column].example;
  title.column = static_cast<std::int8_t>(column);
  return title;
}

TableColumns ColumnSurvey::Result() const {
  TableColumns result;
  result.header_line = header_line_;
  result.cells = std::max<std::int32_t>(cells_, static_cast<std::int32_t>(header_cells_));
  if (value_rows_ == 0 && !has_header_) return result;  // nothing to read columns from

  ColumnMap meant;
  meant.column.fill(kNoCell);
  if (has_header_) {
    std::size_t second_number = kNoCell;
    for (std::size_t c = 0; c < header_cells_; ++c) {
      const auto take = [&](Role role) {
        auto& column = meant.column[IndexOf(role)];
        if (column == kNoCell) column = c;
      };
      switch (words_[c]) {
        case HeaderWord::kExamNumber:
          if (meant.has(Role::kExamNumber)) {
            if (second_number == kNoCell) second_number = c;
          } else {
            take(Role::kExamNumber);
          }
          break;
        case HeaderWord::kName:
          take(Role::kName);
          break;
        case HeaderWord::kCode:
          take(Role::kCode);
          break;
        case HeaderWord::kScore:
        case HeaderWord::kSubject:
        case HeaderWord::kSession:
          if (result.subject_count < result.subjects.size()) {
            result.subjects[result.subject_count] = header_titles_[c];
          }
          ++result.subject_count;
          take(Role::kScore);
          break;
        case HeaderWord::kNone:
        case HeaderWord::kFurigana:
        case HeaderWord::kOther:
          break;
      }
    }
    // A second number (学籍番号 beside 番号) tells pupils apart where no
    // column is named for it.
    if (!meant.has(Role::kCode)) meant.column[IndexOf(Role::kCode)] = second_number;
    ByContents(meant, /*header=*/true);
    // A role still open stands where tallyweave takes it, when the header's
    // word there says nothing and no other role is meant there.
    for (std::size_t r = 0; r < kRoleCount; ++r) {
      if (meant.column[r] == kNoCell && r < header_cells_ && words_[r] == HeaderWord::kNone &&
          !meant.uses(r)) {
        meant.column[r] = r;
      }
    }
  } else {
    // Without a header, tallyweave's order stands unless the contents say
    // otherwise: the names stand in another column, another column holds
    // the exam numbers that the first does not (1組 is a class), or the rows
    // have fewer than four cells.
    const std::size_t first = IndexOf(Role::kExamNumber);
    const std::size_t second = IndexOf(Role::kName);
    bool names_elsewhere = false;
    bool numbers_elsewhere = false;
    for (std::size_t c = 0; c < static_cast<std::size_t>(cells_); ++c) {
      if (c != second && NameLike(c)) names_elsewhere = true;
      if (c != first && ExamNumberLike(c)) numbers_elsewhere = true;
    }
    const bool name_in_place = NameLike(second) || !names_elsewhere;
    const bool numbers_first = ExamNumberLike(first) || !numbers_elsewhere;
    if (name_in_place && numbers_first && cells_ >= static_cast<std::int32_t>(kRoleCount)) {
      return result;
    }
    if (NameLike(IndexOf(Role::kName))) meant.column[IndexOf(Role::kName)] = IndexOf(Role::kName);
    ByContents(meant, /*header=*/false);
  }

  result.meant = meant;
  ColumnRoles& roles = result.roles;
  roles.columns = result.cells;
  for (std::size_t r = 0; r < kRoleCount; ++r) {
    roles.taken[r] = TitleOf(r < static_cast<std::size_t>(result.cells) ? r : kNoCell);
    roles.taken[r].column = static_cast<std::int8_t>(r);
    roles.meant[r] = TitleOf(meant.column[r]);
  }
  if (result.subject_count >= 2) {
    result.layout = TableColumns::Layout::kSubjects;
    return result;
  }
  const bool in_place = [&] {
    if (result.cells < static_cast<std::int32_t>(kRoleCount)) return false;
    for (std::size_t r = 0; r < kRoleCount; ++r) {
      const std::size_t column = meant.column[r];
      // No code of its own: tallyweave's third column does for one.
      if (column != r && !(r == IndexOf(Role::kCode) && column == kNoCell)) return false;
    }
    return true;
  }();
  if (in_place) {
    result.meant = ColumnMap{};
    return result;
  }
  result.layout = TableColumns::Layout::kOther;
  result.copy_reorders =
      meant.has(Role::kExamNumber) && meant.has(Role::kName) && meant.has(Role::kScore);
  roles.copy_reorders = result.copy_reorders;
  return result;
}

}  // namespace tw
