// The console side of the run: banner and help, prompts, counts, messages.
// Prompts leave their line open so that the answer is typed right behind
// them; the next console line continues from there.
#ifndef TALLYWEAVE_RUN_DIALOGUE_H_
#define TALLYWEAVE_RUN_DIALOGUE_H_

#include <cstdint>
#include <string_view>

#include "textio/console.h"

namespace tw {

void ShowBanner(Console& console);
void PromptForTableA(Console& console);
void PromptForTableB(Console& console);
// Tables C and D may be left out: the prompt says to press Return then.
void PromptForOptionalTable(Console& console, std::string_view table_letter);
void ShowNoDotMessage(Console& console);
void ShowReportName(Console& console, std::string_view report_name);
// A table's count; after tables B to D also the running total.
void ShowTableCount(Console& console, std::int32_t table_index, std::string_view table_letter,
                    std::int32_t count, std::int32_t running_total);
void ShowGrandTotal(Console& console, std::int32_t total);
void ShowClosingPrompt(Console& console);
// After a failure report, in a console window that closes when the program
// ends: says that Return closes it.
void PromptToCloseWindow(Console& console);

}  // namespace tw

#endif  // TALLYWEAVE_RUN_DIALOGUE_H_
