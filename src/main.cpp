// TallyWeave merges the score tables of up to four examinations into one
// report. The whole dialogue lives in run/; this only starts it.
#include "platform/person_console.h"
#include "platform/platform.h"
#include "run/run.h"

int main() { return tw::RunTallyWeave(tw::SystemPlatform(), tw::SystemPersonConsole()); }
