// The whole run, from the banner to the closing prompt.
#ifndef TALLYWEAVE_RUN_RUN_H_
#define TALLYWEAVE_RUN_RUN_H_

#include <string_view>

#include "platform/person_console.h"
#include "platform/platform.h"

namespace tw {

// What a run tells whoever drives it, as it goes: the page shows and checks
// the tables from what it is told here. Each call comes from inside the run
// at the moment it says; none may throw. The calls it does not override do
// nothing.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // The run asks for the file of table `letter`.
  virtual void TableAsked(std::string_view /*letter*/) {}
  // The answer names the file of table `letter`: `name`, as the run opens
  // it next (the answer without its trailing blanks). An open that is
  // refused ends the run.
  virtual void TableNamed(std::string_view /*letter*/, std::string_view /*name*/) {}
  // No more tables are asked for: every table has been read, or the answer
  // for an optional table began with a blank.
  virtual void TablesEnded() {}
  // The report `name` is open for the run's lines; `created` when the run
  // made the file, false when it replaces one that was there.
  virtual void ReportCreated(std::string_view /*name*/, bool /*created*/) {}
  // The report `name` holds every line of the run and was closed without
  // error. Told just before RunEnded(), and only then: a run that stops
  // before the last line, or whose report cannot be written whole, leaves
  // a report cut short, of which nothing is said here.
  virtual void ReportWritten(std::string_view /*name*/) {}
  // The run ended with exit status `status`; every file is closed.
  virtual void RunEnded(int /*status*/) {}
};

// Runs the dialogue on `platform` and returns the exit status: 0 after the
// closing prompt, 1 after one of the program's own input-error messages, 2
// after a failure report. Every file is closed before it returns. The run
// tells `observer` what happens as it goes.
int RunTallyWeave(Platform& platform, RunObserver& observer);
// The same, with nobody told.
int RunTallyWeave(Platform& platform);
// The program's own run, with nobody told. A console window of the
// program's own (`person`.OwnsConsoleWindow(): started by a double-click or
// a drop) closes the moment the program ends, and would take a failure
// report with it: there a run that ends with one then says that Return
// closes the window and waits for it, however that wait ends. Anywhere else
// it is the run above, byte for byte and with the same status.
int RunTallyWeave(Platform& platform, PersonConsole& person);

}  // namespace tw

#endif  // TALLYWEAVE_RUN_RUN_H_
