/*
 * Builds the report's fixed lines from literals converted by Sjis and from arguments that are
 * padded by byte count and appended unconverted, so dates, answers and report names must already
 * be in the report's encoding.
 */
#include "support/expected_blocks.h"

#include "support/sjis.h"

namespace tw::testing {
namespace {

// `text` blank-filled on the left or right to `width` bytes.
std::string RightAligned(const std::string& text, std::size_t width) {
  // The subtraction is unsigned, so `text` must not be longer than `width`; for a count in 7
  // columns that means at most 9999999.
  return std::string(width - text.size(), ' ') + text;
}
std::string LeftAligned(std::string_view text, std::size_t width) {
  std::string field(text);
  // Also cuts a longer text to `width` bytes.
  field.resize(width, ' ');
  return field;
}

// `text` after one blank.
std::string Indented(std::string_view text) { return std::string(1, ' ').append(text); }

}  // namespace

std::string ReportHeaderBlock(std::string_view date_text, std::string_view report_name) {
  return CrLfLines({" TALLYWEAVE [ 151127 ]"}) + " DATE : " + LeftAligned(date_text, 30) + "\r\n" +
         Sjis(" OUTPUT (A のファイル)：") + std::string(report_name) + "\r\n" +
         CrLfLines({" " + std::string(62, '=')});
}

std::string ReportFileLine(std::string_view letter, std::string_view answer) {
  return Sjis(Indented(letter) + " のファイル： ") + LeftAligned(answer, 30) + "\r\n";
}

std::string ReportCountLine(std::string_view letter, int count) {
  return Sjis(Indented(letter) + " 受験者：") + RightAligned(std::to_string(count), 7) + "\r\n";
}

std::string ColumnHeader() {
  return Sjis("NO,氏名,個別記号,A番号,A点,B番号,B点,C番号,C点,D番号,D点,試験回数");
}

}  // namespace tw::testing
