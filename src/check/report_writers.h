// The three audiences of a check, one writer each, all reading the same
// CheckOutcome and nothing else:
//
// - PersonReport: text for the person at the console, table by table, each
//   cause once with its places listed up to a few and counted beyond, so
//   that the output of a table of ten thousand lines fits on a screen or
//   two.
// - PlacesReport (--places): one line per place of every finding, for
//   scripts: "<cause>\t<table letter, or - for the run>\t<line, 0 for a
//   whole table>\t<kind id>"; after corrected copies "answer\t<letter>\t
//   <name>"; last "summary\t<causes>\t<1 when tallyweave stops, else 0>".
//   Names are escaped (\xNN for a control byte, a tab and a backslash) so
//   that no name can make a line of its own.
// - DataReport (--json): one JSON document for a front end such as the
//   page: the tables, each cause with its kind, places, counts and its text
//   in the person's language, the verdict's figures and the copies.
#ifndef TALLYWEAVE_CHECK_REPORT_WRITERS_H_
#define TALLYWEAVE_CHECK_REPORT_WRITERS_H_

#include <cstdint>

#include "check/findings.h"
#include "check/outcome.h"
#include "check/user_text.h"
#include "platform/platform.h"

namespace tw {

class PersonReport {
 public:
  explicit PersonReport(UserText& out) : out_(out) {}

  // Everything up to the verdict.
  void WriteFindings(const CheckOutcome& outcome);
  // What became of the corrected copies.
  void WriteCopies(const CheckOutcome& outcome);
  // The lines under a finding's sentence: the columns or characters it
  // names, and its places.
  void WriteFindingDetail(const CheckOutcome& outcome, Scope scope, const ShownFinding& shown);
  // The line of the findings of a group after its first `shown`.
  void WriteMore(const CheckOutcome& outcome, const FindingGroup& group, std::int32_t shown);

 private:
  void WriteTable(const CheckOutcome& outcome, std::int32_t table);
  void WriteGroup(const CheckOutcome& outcome, const FindingGroup& group);
  void WriteFinding(const CheckOutcome& outcome, Scope scope, const ShownFinding& shown);
  void WritePlaces(const CheckOutcome& outcome, const ShownFinding& shown);
  void WriteColumns(const ColumnRoles& roles);
  void WriteCharacters(const UnencodableCharacters& characters);
  void WriteReportName(const CheckOutcome& outcome);
  void WriteVerdict(const CheckOutcome& outcome);

  UserText& out_;
};

class PlacesReport final : public PlaceListener {
 public:
  explicit PlacesReport(Platform& platform) : platform_(platform) {}

  void PlaceFound(std::int32_t cause, Kind kind, const Place& place) override;
  // The answers, when copies were written, and the summary.
  void WriteEnd(const CheckOutcome& outcome);

 private:
  Platform& platform_;
};

// Writes `outcome` as one JSON document to `sink`; texts in the person's
// language, file names decoded from `file_names`.
void WriteDataReport(TextSink& sink, TextEncoding file_names, bool english,
                     const CheckOutcome& outcome);

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_REPORT_WRITERS_H_
