// Output statements against a second, plain rendering of the same values.
//
// The fuzzer's bytes describe one statement: a sequence of items (texts,
// nH texts, nX moves, line ends, $, Iw, Fw.d, A and Aw fields) and their
// values. The statement is carried out from its text (RunLayoutText) and
// compiled (RunCompiledLayout), and, independently, by the rules written out below; any
// difference in the bytes aborts.
//
// The reference renders a real from the exact decimal expansion of the
// float (every float is an integer times a power of two, so it has one),
// computed digit by digit, then rounded to the field's decimals with ties to
// even. It shares nothing with the program's renderer, which scales the
// float into a 64-bit integer instead.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "layout/fields.h"
#include "layout/layout.h"
#include "layout/output.h"
#include "support/layout_text.h"

namespace {

// Decimal digits of a non-negative integer, most significant first.
using Digits = std::string;

void MultiplyBy(Digits& digits, int factor) {
  int carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    const int product = (*it - '0') * factor + carry;
    *it = static_cast<char>('0' + product % 10);
    carry = product / 10;
  }
  while (carry > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
}

// Adds one unit in the last place, growing a new leading digit if need be.
void Increment(Digits& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

std::string RightAligned(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width)
    return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string ReferenceInteger(std::int32_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  return RightAligned(text, width);
}

std::string ReferenceReal(float value, int width, int decimals) {
  if (std::isnan(value)) return RightAligned("NaN", width);
  if (std::isinf(value)) return RightAligned(value < 0 ? "-Inf" : "Inf", width);

  // |value| = significand x 2^exponent exactly.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  std::uint32_t significand = bits & 0x7FFFFF;
  int exponent = -149;
  if (biased != 0) {
    significand |= 0x800000;
    exponent = static_cast<int>(biased) - 150;
  }

  // The exact expansion as integer digits and fraction digits.
  Digits whole = std::to_string(significand);
  Digits fraction;
  if (exponent >= 0) {
    for (int i = 0; i < exponent; ++i) MultiplyBy(whole, 2);
  } else {
    // significand / 2^k = significand x 5^k / 10^k
    for (int i = 0; i < -exponent; ++i) MultiplyBy(whole, 5);
    const std::size_t places = static_cast<std::size_t>(-exponent);
    if (whole.size() <= places) whole.insert(0, places - whole.size() + 1, '0');
    fraction = whole.substr(whole.size() - places);
    whole.erase(whole.size() - places);
  }

  // Round to `decimals` places, ties to even.
  fraction.resize(std::max(fraction.size(), static_cast<std::size_t>(decimals)), '0');
  const std::string kept = fraction.substr(0, static_cast<std::size_t>(decimals));
  const std::string dropped = fraction.substr(static_cast<std::size_t>(decimals));
  Digits rounded = whole + kept;
  bool up = false;
  if (!dropped.empty()) {
    const bool rest_zero = dropped.find_first_not_of('0', 1) == std::string::npos;
    if (dropped[0] > '5' || (dropped[0] == '5' && !rest_zero)) up = true;
    if (dropped[0] == '5' && rest_zero) up = ((rounded.back() - '0') % 2) != 0;
  }
  if (up) Increment(rounded);
  std::string integer_digits =
      rounded.substr(0, rounded.size() - static_cast<std::size_t>(decimals));
  const std::string decimal_digits =
      rounded.substr(rounded.size() - static_cast<std::size_t>(decimals));
  integer_digits.erase(0, std::min(integer_digits.find_first_not_of('0'), integer_digits.size()));

  // A negative value keeps its sign even when it rounds to zero, and so
  // does -0.0: the sign is the float's own sign bit.
  const int sign = negative ? 1 : 0;
  int blanks = width - sign - static_cast<int>(integer_digits.size()) - 1 - decimals;
  if (blanks < 0) return std::string(static_cast<std::size_t>(width), '*');
  std::string zero;
  if (integer_digits.empty() && blanks >= 1) {
    zero = "0";
    --blanks;
  }
  return std::string(static_cast<std::size_t>(blanks), ' ') + (negative ? "-" : "") + zero +
         integer_digits + "." + decimal_digits;
}

class StringSink : public tw::ByteSink {
 public:
  void Put(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

[[noreturn]] void Mismatch(const char* what, const std::string& layout, const std::string& expected,
                           const std::string& actual) {
  std::fprintf(stderr, "%s differs\nlayout:   [%s]\nexpected: [%s]\nactual:   [%s]\n", what,
               layout.c_str(), expected.c_str(), actual.c_str());
  std::abort();
}

// The statement's lines as the layout rules give them.
class ReferenceStatement {
 public:
  void Text(const std::string& bytes) {
    PutPending();
    out_ += bytes;
  }
  void Move(int columns) { pending_ += columns; }
  void EndLine() {
    pending_ = 0;
    out_ += "\r\n";
  }
  void Field(const std::string& bytes) { Text(bytes); }
  void KeepOpen() { open_ = true; }
  std::string Finish() const { return open_ ? out_ : out_ + "\r\n"; }

 private:
  void PutPending() {
    out_.append(static_cast<std::size_t>(pending_), ' ');
    pending_ = 0;
  }
  std::string out_;
  int pending_ = 0;
  bool open_ = false;
};

// An item's letter in either case, as layouts may write it.
char Letter(FuzzedDataProvider& data, char upper) {
  return data.ConsumeBool() ? upper : static_cast<char>(upper + ('a' - 'A'));
}

void CheckStatement(FuzzedDataProvider& data) {
  std::string layout = "(";
  std::vector<tw::Value> values;
  constexpr int kMostItems = 24;
  // Owns the bytes the values view; reserved so that the views stay valid.
  std::vector<std::string> byte_values;
  byte_values.reserve(kMostItems);
  ReferenceStatement reference;

  const int items = data.ConsumeIntegralInRange(0, kMostItems);
  for (int i = 0; i < items && data.remaining_bytes() > 0; ++i) {
    if (i > 0) layout += data.ConsumeBool() ? "," : " , ";
    switch (data.ConsumeIntegralInRange(0, 8)) {
      case 0: {  // 'text', an apostrophe written twice
        const std::string text = data.ConsumeRandomLengthString(40);
        if (text.empty()) {
          layout += "1x";
          reference.Move(1);
          break;
        }
        layout += '\'';
        for (char c : text) layout += c == '\'' ? std::string("''") : std::string(1, c);
        layout += '\'';
        reference.Text(text);
        break;
      }
      case 1: {  // nH: n bytes taken literally, commas and apostrophes too
        std::string text = data.ConsumeRandomLengthString(20);
        if (text.empty()) text = ",";
        layout += std::to_string(text.size()) + Letter(data, 'H') + text;
        reference.Text(text);
        break;
      }
      case 2: {
        const int columns = data.ConsumeIntegralInRange(1, 60);
        layout += std::to_string(columns) + Letter(data, 'X');
        reference.Move(columns);
        break;
      }
      case 3:
        layout += "/";
        reference.EndLine();
        break;
      case 4:
        layout += "$";
        reference.KeepOpen();
        break;
      case 5: {
        const int width = data.ConsumeIntegralInRange(1, tw::layout::kMaxFieldWidth);
        const std::int32_t value = data.ConsumeIntegral<std::int32_t>();
        layout += Letter(data, 'I') + std::to_string(width);
        values.emplace_back(value);
        reference.Field(ReferenceInteger(value, width));
        break;
      }
      case 6: {
        const int width = data.ConsumeIntegralInRange(1, tw::layout::kMaxFieldWidth);
        const int decimals =
            data.ConsumeIntegralInRange(0, std::min(tw::layout::kMaxDecimals, width - 1));
        const float value = std::bit_cast<float>(data.ConsumeIntegral<std::uint32_t>());
        layout += Letter(data, 'F') + std::to_string(width) + "." + std::to_string(decimals);
        values.emplace_back(value);
        reference.Field(ReferenceReal(value, width, decimals));
        break;
      }
      case 7: {  // A: the whole value
        byte_values.push_back(data.ConsumeRandomLengthString(300));
        layout += Letter(data, 'A');
        values.emplace_back(std::string_view(byte_values.back()));
        reference.Field(byte_values.back());
        break;
      }
      case 8: {  // Aw: cut to w bytes, or right-aligned in w columns
        const int width = data.ConsumeIntegralInRange(1, tw::layout::kMaxByteFieldWidth);
        byte_values.push_back(data.ConsumeRandomLengthString(300));
        const std::string& value = byte_values.back();
        layout += Letter(data, 'A') + std::to_string(width);
        values.emplace_back(std::string_view(value));
        const std::size_t w = static_cast<std::size_t>(width);
        reference.Field(value.size() >= w ? value.substr(0, w)
                                          : std::string(w - value.size(), ' ') + value);
        break;
      }
    }
  }
  layout += ")";

  const std::string expected = reference.Finish();
  StringSink sink;
  tw::testing::RunLayoutText(layout, values, sink);
  if (sink.bytes() != expected) Mismatch("statement", layout, expected, sink.bytes());
  // The same layout compiled, as statements of the program run it.
  const tw::layout::Program program = tw::layout::Program::Compile(layout);
  if (!program.compiled()) return;
  StringSink compiled_sink;
  tw::RunCompiledLayout(program, values, compiled_sink);
  if (compiled_sink.bytes() != expected) {
    Mismatch("compiled statement", layout, expected, compiled_sink.bytes());
  }
}

// The F6.2 field of the merged rows on its own, over every float the
// fuzzer gives, and the integer fields of the rows.
void CheckRowFields(FuzzedDataProvider& data) {
  while (data.remaining_bytes() >= 4) {
    const std::uint32_t bits = data.ConsumeIntegral<std::uint32_t>();
    const float value = std::bit_cast<float>(bits);
    tw::FieldBuffer out;
    const std::string real(tw::RenderReal(value, 6, 2, out));
    const std::string expected = ReferenceReal(value, 6, 2);
    if (real != expected) Mismatch("F6.2", std::to_string(bits), expected, real);
    const std::int32_t integer = std::bit_cast<std::int32_t>(bits);
    for (int width : {1, 3, 4, 5, 6, 7}) {
      const std::string field(tw::RenderInteger(integer, width, out));
      const std::string wanted = ReferenceInteger(integer, width);
      if (field != wanted) Mismatch("I", std::to_string(integer), wanted, field);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  if (data.ConsumeBool()) {
    CheckStatement(data);
  } else {
    CheckRowFields(data);
  }
  return 0;
}
