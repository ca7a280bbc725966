// The whole run, from the banner to the closing prompt.
#ifndef TALLYWEAVE_RUN_RUN_H_
#define TALLYWEAVE_RUN_RUN_H_

#include "textio/platform.h"

namespace tw {

// Runs the dialogue on `platform` and returns the exit status: 0 after the
// closing prompt, 1 after one of the program's own input-error messages, 2
// after a failure report. Every file is closed before it returns.
int RunTallyWeave(Platform& platform);

}  // namespace tw

#endif  // TALLYWEAVE_RUN_RUN_H_
