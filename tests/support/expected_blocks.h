// The report's fixed lines as a test expects them, in code page 932 with
// their CR LF: written once here for every test that looks for them.
#ifndef TALLYWEAVE_TESTS_SUPPORT_EXPECTED_BLOCKS_H_
#define TALLYWEAVE_TESTS_SUPPORT_EXPECTED_BLOCKS_H_

#include <string>
#include <string_view>

namespace tw::testing {

// The header block: title, the date (blank-filled to 30 bytes), the
// report's name and the rule of 62 '='.
std::string ReportHeaderBlock(std::string_view date_text, std::string_view report_name);

// " B のファイル： " and the answer blank-filled to 30 bytes.
std::string ReportFileLine(std::string_view letter, std::string_view answer);

// " A 受験者：" and the count right-aligned in 7 columns.
std::string ReportCountLine(std::string_view letter, int count);

// The column header of the merged table, without a line end.
std::string ColumnHeader();

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_EXPECTED_BLOCKS_H_
