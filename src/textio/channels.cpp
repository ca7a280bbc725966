/*
 * Builds the channels on one platform and one failure reporter, and passes each file's unit to the
 * other's opening call so that a clash can be refused.
 */
#include "textio/channels.h"

namespace tw {

// Members are built in declaration order, so failures_ and report_ must stay declared ahead of
// console_ and table_, which are constructed from them.
Channels::Channels(Platform& platform)
    : platform_(platform),
      failures_(platform),
      report_(platform, failures_),
      console_(platform, failures_, report_),
      table_(platform, failures_, report_) {}

TableInput& Channels::OpenTable(std::string_view answer, SourcePlace place) {
  table_.Open(answer, report_.unit(), place);
  return table_;
}

ReportFile& Channels::CreateReport(std::string_view name, SourcePlace place) {
  report_.Create(name, table_.unit(), place);
  return report_;
}

void Channels::PrepareDate(SourcePlace place) {
  const SysError error = platform_.PrepareLocalTime();
  if (!error.ok()) failures_.Fail(Unit::kReport, "", error, place);
}

void Channels::DateText(DateBuffer& date) {
  const std::string_view text = platform_.LocalDateText();
  date.fill(' ');
  if (text.size() <= date.size()) text.copy(date.data(), text.size());
}

int Channels::Finish(int status) {
  table_.Close();
  return report_.Close(status);
}

}  // namespace tw
