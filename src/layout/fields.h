// Renderers for the data fields of the layout notation.
//
// Numbers are right-aligned in fixed widths with a minus sign and never a
// plus sign; a number too wide for its field becomes a row of asterisks of
// the field's width. Reals are rounded from their exact stored value, ties
// to even, so the same float always gives the same bytes on every platform.
#ifndef TALLYWEAVE_LAYOUT_FIELDS_H_
#define TALLYWEAVE_LAYOUT_FIELDS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "layout/layout.h"

namespace tw {

using FieldBuffer = std::array<char, layout::kMaxFieldWidth>;
// Where a field is rendered: a FieldBuffer, or as many bytes of a larger
// buffer. All of it may be written, whatever the width.
using FieldSpace = std::span<char, layout::kMaxFieldWidth>;

// Iw: decimal digits, '-' in front when negative, right-aligned in `width`
// columns (1 to kMaxFieldWidth). Returns the field: the first `width` bytes
// of `out`.
std::string_view RenderInteger(std::int32_t value, int width, FieldSpace out);

// Fw.d: fixed point with `decimals` digits after the full stop (fewer than
// `width`); "NaN", "Inf" and "-Inf" right-aligned for values that are not
// finite. Returns the field: the first `width` bytes of `out`.
std::string_view RenderReal(float value, int width, int decimals, FieldSpace out);

}  // namespace tw

#endif  // TALLYWEAVE_LAYOUT_FIELDS_H_
