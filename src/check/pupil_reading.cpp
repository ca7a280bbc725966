/*
 * Sets a person's reading of a row beside the stored record and tells, field by field, whether the
 * report shows the same. ReadPupil turns the cells into visible texts, CP932 forms and numbers,
 * ShownOf takes the record's side from the store, and Compare joins the two. Both sides hold
 * views, so the cells and the store must outlive them.
 */
#include "check/pupil_reading.h"

#include <algorithm>
#include <cmath>

#include "encoding/cp932.h"
#include "layout/fields.h"
#include "merge/merged_rows.h"
#include "textio/bytes.h"

namespace tw::checker_internal {
namespace {

constexpr float PowerOfTen(int exponent) {
  return exponent == 0 ? 1.0f : 10 * PowerOfTen(exponent - 1);
}

// Scores between these fit the report's score field whatever their
// decimals: -99 and 999 for 6 columns with 2 decimals.
constexpr float kScoresPlainlyFitAbove = 1 - PowerOfTen(kScoreWidth - kScoreDecimals - 2);
constexpr float kScoresPlainlyFitBelow = PowerOfTen(kScoreWidth - kScoreDecimals - 1) - 1;

// A cell that is empty, absent or plain text counts as a difference, whatever number was stored.
// The tolerance of half a hundredth absorbs float rounding, so a stored 72.35 matches a written
// 72.35, while 72.345 fails already on its three decimals.
bool ScoreShownAsRead(float score, const PersonNumber& read) {
  if (read.kind != NumberKind::kNumber) return false;
  // Far inside the field's range the rendering need not be looked at.
  const bool plainly_fits = score > kScoresPlainlyFitAbove && score < kScoresPlainlyFitBelow;
  FieldBuffer buffer;
  // Between the limits and the field's real edge the rendering decides: 999.5 lies above 999, yet
  // fits as 999.50.
  if (!plainly_fits &&
      Shown(RenderReal(score, kScoreWidth, kScoreDecimals, buffer)).front() == '*') {
    return false;
  }
  // The report shows two decimals: a score written with more is shown
  // otherwise.
  return read.decimals <= kScoreDecimals &&
         std::fabs(static_cast<double>(score) - read.value) <= 0.005 + 1e-9 * std::fabs(read.value);
}

bool ExamNumberShownAsRead(std::int32_t exam_number, const PersonNumber& read) {
  return read.kind == NumberKind::kNumber && read.integral && FitsExamNumberField(exam_number) &&
         read.value == static_cast<double>(exam_number);
}

// The stored text, as the report shows it (CP932, invisible ends dropped),
// is the person's.
bool TextShownAsRead(std::string_view stored, const Cp932Text& read) {
  // An incomplete conversion holds just the first bytes of the text, so a match with them would
  // prove nothing.
  if (!read.encodable || !read.complete()) return false;
  return stored == read.view() ||
         WithoutInvisibleEnds(stored, TableEncoding::kCp932).text == read.view();
}

}  // namespace

// For a converted text, `result.text` points into `result.converted`, so a copy of the struct
// would still view the original's array.
void ConvertToCp932(std::string_view text, TableEncoding encoding, Cp932Text& result) {
  result.size = 0;
  result.encodable = true;
  if (encoding == TableEncoding::kCp932) {
    result.text = text;
    result.size = text.size();
    return;
  }
  std::size_t kept = 0;
  // Counts bytes past the room too: a conversion of 70 bytes keeps 64 and sets size to 70, which
  // makes complete() false.
  const auto put = [&](char byte) {
    if (kept < result.converted.size()) result.converted[kept++] = byte;
    ++result.size;
  };
  while (!text.empty()) {
    const TableCharacter character = NextCharacter(text, encoding);
    text.remove_prefix(character.length);
    const std::uint32_t code = character.code_point == 0 ? 0 : Cp932CodeOf(character.code_point);
    if (code == 0) {
      result.encodable = false;
      continue;
    }
    // Two-byte codes go lead byte first: 0x82A0 becomes 82 A0.
    if (code > 0xFF) put(static_cast<char>(code >> 8));
    put(static_cast<char>(code));
  }
  result.text = std::string_view(result.converted.data(), kept);
}

void ReadPupil(const Cells& cells, const ColumnMap& columns, TableEncoding encoding,
               PupilReading& pupil) {
  // A column the row lacks yields the shared empty cell, so these pointers are not null even for
  // short rows.
  pupil.exam_cell = &cells.at(columns.of(Role::kExamNumber));
  pupil.name_cell = &cells.at(columns.of(Role::kName));
  pupil.code_cell = &cells.at(columns.of(Role::kCode));
  pupil.score_cell = &cells.at(columns.of(Role::kScore));
  pupil.name = WithoutInvisibleEnds(pupil.name_cell->text, encoding);
  pupil.code = WithoutInvisibleEnds(pupil.code_cell->text, encoding);
  ConvertToCp932(pupil.name.text, encoding, pupil.name_cp932);
  ConvertToCp932(pupil.code.text, encoding, pupil.code_cp932);
  pupil.exam_text = WithoutInvisibleEnds(pupil.exam_cell->text, encoding).text;
  pupil.score_text = WithoutInvisibleEnds(pupil.score_cell->text, encoding).text;
  pupil.exam = ReadNumber(pupil.exam_text, encoding);
  pupil.score = ReadNumber(pupil.score_text, encoding);
}

// `slot` counts from zero and is not checked here; callers pass the record number less one. The
// code is taken from the store's `birth` field.
ShownRecord ShownOf(const RecordStore& store, std::int32_t slot) {
  const auto at = static_cast<std::size_t>(slot);
  return {TrimTrailingBlanks(View(store.name[at])), TrimTrailingBlanks(View(store.birth[at])),
          store.examno[at], store.score[at]};
}

Differences Compare(const PupilReading& pupil, const ShownRecord& shown) {
  return {!TextShownAsRead(shown.name, pupil.name_cp932),
          !TextShownAsRead(shown.code, pupil.code_cp932),
          !ExamNumberShownAsRead(shown.exam_number, pupil.exam),
          !ScoreShownAsRead(shown.score, pupil.score)};
}

bool BeyondAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

std::string_view Shown(std::string_view rendered) {
  // For an all-blank field the search gives npos, which substr would reject by throwing; the
  // minimum turns it into an empty result.
  return rendered.substr(std::min(rendered.find_first_not_of(' '), rendered.size()));
}

bool FitsExamNumberField(std::int32_t exam_number) {
  FieldBuffer buffer;
  return RenderInteger(exam_number, kExamNumberWidth, buffer).front() != '*';
}

}  // namespace tw::checker_internal
