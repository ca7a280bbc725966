// The plain reading of an output statement: carried out item by item from
// the layout's text, by the walk that checks layouts when the program is
// built, instead of from its compiled form. The compiled form must agree
// with it byte for byte; the layout tests and the fields fuzz target hold
// the two side by side.
#ifndef TALLYWEAVE_TESTS_SUPPORT_LAYOUT_TEXT_H_
#define TALLYWEAVE_TESTS_SUPPORT_LAYOUT_TEXT_H_

#include <span>
#include <string_view>

#include "layout/output.h"

namespace tw::testing {

void RunLayoutText(std::string_view layout, std::span<const Value> values, ByteSink& sink);

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_LAYOUT_TEXT_H_
