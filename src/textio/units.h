// Unit numbers of the text I/O layer and the ends of a run.
#ifndef TALLYWEAVE_TEXTIO_UNITS_H_
#define TALLYWEAVE_TEXTIO_UNITS_H_

namespace tw {

// Channels, by the numbers that failure reports show.
enum class Unit : int {
  kStandardError = 0,
  kTable = 1,       // the input channel: one input table at a time
  kReport = 2,      // the report channel
  kConsoleIn = 5,   // standard input
  kConsoleOut = 6,  // standard output
};

// Exit statuses of a run.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitInputError = 1;  // the program's own input errors
inline constexpr int kExitFailure = 2;     // a failure report

// Thrown by whatever ends the run, caught once at the top, which closes
// every unit and returns the status. Nothing else catches it.
struct RunEnd {
  int status;
};

// Ends the run after one of the program's own messages.
[[noreturn]] inline void EndRun(int status) { throw RunEnd{status}; }

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_UNITS_H_
