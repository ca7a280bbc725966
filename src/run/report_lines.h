// Every report line outside the merged table: the header block, the file
// line of tables B to D, the count line of each table read, and the summary
// block (total and notes).
#ifndef TALLYWEAVE_RUN_REPORT_LINES_H_
#define TALLYWEAVE_RUN_REPORT_LINES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "run/report_name.h"
#include "textio/buffers.h"
#include "textio/report_file.h"

namespace tw {

// Title, DATE, OUTPUT and separator lines, right after the report is created.
void WriteHeaderBlock(ReportFile& report, const ReportName& name, const DateBuffer& date);

// " B のファイル： " and the first 30 bytes of the table's answer.
void WriteFileLine(ReportFile& report, std::string_view table_letter, const FileNameBuffer& answer);

// A table's count; table A's comes after an empty line.
void WriteCountLine(ReportFile& report, std::int32_t table_index, std::string_view table_letter,
                    std::int32_t count);

// The summary block comes in two parts, with the console total between them.
void WriteTotalLine(ReportFile& report, std::int32_t total);
void WriteNotes(ReportFile& report);

}  // namespace tw

#endif  // TALLYWEAVE_RUN_REPORT_LINES_H_
