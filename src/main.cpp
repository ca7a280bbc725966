// TallyWeave merges the score tables of up to four examinations into one
// report. The whole dialogue lives in run/; this only starts it.
#include "run/run.h"
#include "textio/platform.h"

int main() { return tw::RunTallyWeave(tw::SystemPlatform()); }
