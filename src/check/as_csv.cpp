/*
 * Turns the bytes of a table in Shift_JIS, UTF-8 or UTF-16 into a Shift_JIS CSV while they are
 * being read. Fill pulls a block from the source and Convert decodes it; Character turns code
 * points into Shift_JIS bytes, Byte finds the cells of tab-separated tables, and Out appends to
 * the buffer that Fill hands out from. Characters and cells cut by the end of a read wait in
 * members for the next one, and FinishInput flushes them. Start must come before the first Fill.
 * AsUtf8Line goes the other way, for one line.
 */
#include "check/as_csv.h"

#include <algorithm>

#include "encoding/cp932.h"
#include "encoding/cp932_decode.h"

namespace tw {
namespace {

// Compared with decoded code points, so one value serves UTF-8 and both byte orders of UTF-16.
constexpr char32_t kByteOrderMarkCharacter = 0xFEFF;

}  // namespace

// Keeps pointers to the source, the choices and the noted characters, so these must outlive the
// conversion; the format is copied. The state carried between reads is reset, which lets one
// object convert one table after another.
void AsCsvSource::Start(ByteSource& source, const SurveyedFormat& format,
                        const CodeChoices& choices, UnencodableCharacters* unencodable,
                        char replacement) {
  source_ = &source;
  replacement_ = replacement;
  format_ = format;
  choices_ = &choices;
  unencodable_ = unencodable;
  input_ended_ = false;
  error_ = {};
  line_ = 1;
  after_cr_ = false;
  first_character_ = true;
  pending_size_ = 0;
  high_surrogate_ = 0;
  cell_state_ = CellState::kStart;
  cell_size_ = 0;
  cell_needs_quotes_ = false;
  output_begin_ = output_end_ = 0;
}

// Converts blocks until the output can fill `buffer` or the input ends. A block may yield nothing
// while its bytes wait in a held cell, so the loop goes on; for a buffer that is not empty, a
// count of 0 without an error means the end of the table.
IoResult AsCsvSource::Fill(std::span<char> buffer) {
  // The output grows by at most three bytes a byte read, and a cell kept
  // back comes out doubled at most.
  constexpr std::size_t kRoomNeeded = 3 * sizeof input_ + 2 * sizeof cell_ + 8;
  // With 8192 bytes of input and a cell of 4096 this is 24576 + 8192 + 8 = 32776 bytes, out of the
  // 65536 of the output.
  static_assert(sizeof output_ >= kRoomNeeded);
  while (output_end_ - output_begin_ < buffer.size() && !input_ended_) {
    if (output_begin_ > 0) {
      std::copy(output_.begin() + static_cast<std::ptrdiff_t>(output_begin_),
                output_.begin() + static_cast<std::ptrdiff_t>(output_end_), output_.begin());
      output_end_ -= output_begin_;
      output_begin_ = 0;
    }
    // Room is short only when more than 32760 bytes are waiting, so stopping here gives a short
    // read but not an empty one.
    if (output_.size() - output_end_ < kRoomNeeded) break;
    const IoResult read = source_->Fill(input_);
    if (!read.error.ok()) error_ = read.error;
    if (read.bytes == 0 || !read.error.ok()) {
      // An error ends the input just as the end of the file does: what was held back is still
      // written.
      FinishInput();
      break;
    }
    Convert(std::string_view(input_.data(), read.bytes));
  }
  const std::size_t count = std::min(buffer.size(), output_end_ - output_begin_);
  std::copy_n(output_.begin() + static_cast<std::ptrdiff_t>(output_begin_), count, buffer.begin());
  output_begin_ += count;
  // Bytes converted before a read error go out first; the error is returned once none are left,
  // and again on later calls.
  if (count == 0 && !error_.ok()) return {0, error_};
  return {count, {}};
}

void AsCsvSource::FinishInput() {
  input_ended_ = true;
  // A character cut by the end of the file is no character.
  if (pending_size_ > 0 || high_surrogate_ != 0) Character(0);
  pending_size_ = 0;
  high_surrogate_ = 0;
  // A last line without a line end leaves its cell open; '\0' ends it without writing a separator.
  if (cell_state_ != CellState::kStart) EndCell('\0');
}

void AsCsvSource::Convert(std::string_view bytes) {
  switch (format_.format) {
    case TableFormat::kCsv:
      // Already Shift_JIS: the bytes skip decoding and the code choices, and go straight to the
      // separator stage.
      for (const char byte : bytes) Byte(byte);
      return;
    case TableFormat::kUtf8:
      ConvertUtf8(bytes);
      return;
    case TableFormat::kUtf16Le:
    case TableFormat::kUtf16Be: {
      const bool little = format_.format == TableFormat::kUtf16Le;
      for (const char byte : bytes) {
        // Units are put together byte by byte, so a unit split between two reads needs no special
        // case.
        pending_[pending_size_++] = byte;
        if (pending_size_ < 2) continue;
        const auto first = static_cast<unsigned char>(pending_[0]);
        const auto second = static_cast<unsigned char>(pending_[1]);
        pending_size_ = 0;
        // The bytes 42 30 give 0x3042 in little-endian order and 0x4230 in big-endian order.
        const std::uint16_t unit = little ? static_cast<std::uint16_t>(first | (second << 8))
                                          : static_cast<std::uint16_t>((first << 8) | second);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          // A high surrogate waits for its partner. If another one comes instead, the first was no
          // character and is replaced.
          if (high_surrogate_ != 0) Character(0);
          high_surrogate_ = unit;
          continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          if (high_surrogate_ == 0) {
            Character(0);
          } else {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            Character(0x10000 + ((high_surrogate_ - 0xD800u) << 10) + (unit - 0xDC00u));
          }
          high_surrogate_ = 0;
          continue;
        }
        if (high_surrogate_ != 0) Character(0);
        high_surrogate_ = 0;
        Character(unit);
      }
      return;
    }
    case TableFormat::kXlsx:
    case TableFormat::kOds:
    case TableFormat::kZip:
    case TableFormat::kXls:
      return;  // no text to convert
  }
}

namespace {

// The length a UTF-8 sequence that begins with `lead` must have; 1 for a
// byte that begins none (it is then no character by itself).
std::size_t SequenceLength(unsigned char lead) {
  // C0 and C1 could begin only overlong forms, and F5 and above would pass U+10FFFF, so they count
  // as no lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

void AsCsvSource::ConvertUtf8(std::string_view bytes) {
  if (pending_size_ > 0) {
    // A character the last read cut: its bytes and the first of this read.
    std::array<char, 8> stitched{};
    // At most three bytes are pending, since a complete character is not held back; with four
    // more, `stitched` needs seven of its eight bytes.
    const std::size_t added = std::min<std::size_t>(bytes.size(), 4);
    std::copy_n(pending_.begin(), pending_size_, stitched.begin());
    std::copy_n(bytes.begin(), added,
                stitched.begin() + static_cast<std::ptrdiff_t>(pending_size_));
    const std::string_view held(stitched.data(), pending_size_ + added);
    std::size_t at = 0;
    // Runs until the held bytes are used up, which takes more than one turn if they turn out not
    // to form one character.
    while (at < pending_size_) {
      const std::string_view rest = held.substr(at);
      // Possible only when this read had fewer than four bytes, so `held` contains the whole read
      // and returning loses nothing.
      if (SequenceLength(static_cast<unsigned char>(rest[0])) > rest.size()) {
        // Still cut: a read of fewer bytes than a character.
        std::copy(rest.begin(), rest.end(), pending_.begin());
        pending_size_ = rest.size();
        return;
      }
      const Utf8Character character = DecodeUtf8(rest);
      Character(character.code_point);
      at += character.length;
    }
    // `at` may have gone past the held bytes into this read. With E3 81 held and 82 read, it is 3,
    // so one byte is dropped here.
    bytes.remove_prefix(at - pending_size_);
    pending_size_ = 0;
  }
  while (!bytes.empty()) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
      Character(lead);
      bytes.remove_prefix(1);
      continue;
    }
    if (SequenceLength(lead) > bytes.size()) {
      std::copy(bytes.begin(), bytes.end(), pending_.begin());
      pending_size_ = bytes.size();
      return;
    }
    const Utf8Character character = DecodeUtf8(bytes);
    Character(character.code_point);
    bytes.remove_prefix(character.length);
  }
}

// One character of a text table, 0 for bytes that are no character.
void AsCsvSource::Character(char32_t code_point) {
  const bool first = first_character_;
  first_character_ = false;
  // Dropped before lines are counted or codes looked up. The same character later in the table is
  // treated like other text.
  if (first && code_point == kByteOrderMarkCharacter) return;
  // Lines as a person counts them, for the characters noted.
  if (code_point == '\n' && after_cr_) {
    // The LF of a CR LF: the CR has already counted the line.
    after_cr_ = false;
  } else if (code_point == '\n' || code_point == '\r') {
    ++line_;
    after_cr_ = code_point == '\r';
  } else {
    after_cr_ = false;
  }
  // A code point of 0 is not looked up, so a NUL in the text is replaced too.
  const std::uint32_t code = code_point == 0 ? 0 : choices_->CodeOf(code_point);
  if (code == 0) {
    // Bytes that were no character are noted as U+FFFD, since they have no code point of their
    // own.
    if (unencodable_ != nullptr) unencodable_->Add(code_point == 0 ? 0xFFFD : code_point, line_);
    Byte(replacement_);
  } else if (code > 0xFF) {
    // Lead byte first: U+3042 has the code 0x82A0 and goes out as 82, then A0.
    Byte(static_cast<char>(code >> 8));
    Byte(static_cast<char>(code & 0xFF));
  } else {
    Byte(static_cast<char>(code));
  }
}

// Does not check for room: it relies on Fill having made sure of kRoomNeeded before converting a
// block or finishing the input.
void AsCsvSource::Out(std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(), output_.begin() + static_cast<std::ptrdiff_t>(output_end_));
  output_end_ += bytes.size();
}

// A Shift_JIS byte. Tabs, commas, quotation marks and line ends are never
// part of a double-byte character, so cells are found byte by byte.
void AsCsvSource::Byte(char byte) {
  if (!format_.separated_by_tabs) {
    Out(std::string_view(&byte, 1));
    return;
  }
  switch (cell_state_) {
    case CellState::kStart:
      if (byte == '"') {
        // A quoted cell is kept as written: it was quoted for a reason.
        cell_state_ = CellState::kQuoted;
        Out("\"");
        return;
      }
      // The first byte falls through because it may itself be a tab or a line end, which makes an
      // empty cell.
      cell_state_ = CellState::kPlain;
      [[fallthrough]];
    case CellState::kPlain:
      if (byte == '\t' || byte == '\r' || byte == '\n') {
        EndCell(byte);
        return;
      }
      // The cell is held back because the opening mark must go out before its first byte, and
      // whether one is needed shows only later.
      if (byte == ',' || byte == '"') cell_needs_quotes_ = true;
      if (cell_size_ == cell_.size()) {
        // Too long to hold back: written as it stands.
        Out(std::string_view(cell_.data(), cell_size_));
        cell_size_ = 0;
      }
      cell_[cell_size_++] = byte;
      return;
    case CellState::kQuoted:
      Out(std::string_view(&byte, 1));
      // This mark may close the cell or be the first of a doubled pair; the next byte decides.
      // Tabs and line ends before that are part of the cell.
      if (byte == '"') cell_state_ = CellState::kQuoteInQuoted;
      return;
    case CellState::kQuoteInQuoted:
      if (byte == '"') {
        Out("\"");
        cell_state_ = CellState::kQuoted;
        return;
      }
      if (byte == '\t' || byte == '\r' || byte == '\n') {
        EndCell(byte);
        return;
      }
      Out(std::string_view(&byte, 1));  // after the closing mark: kept
      return;
  }
}

// Writes a held plain cell, then the separator. Quoted cells went out as they were read, so just
// the separator is left for them. The plain cell a,"b comes out as "a,""b".
void AsCsvSource::EndCell(char ending) {
  if (cell_state_ == CellState::kPlain) {
    const std::string_view cell(cell_.data(), cell_size_);
    if (cell_needs_quotes_) {
      Out("\"");
      for (const char& byte : cell) {
        Out(byte == '"' ? std::string_view("\"\"") : std::string_view(&byte, 1));
      }
      Out("\"");
    } else {
      Out(cell);
    }
  }
  cell_size_ = 0;
  cell_needs_quotes_ = false;
  cell_state_ = CellState::kStart;
  if (ending == '\t') {
    Out(",");
  } else if (ending != '\0') {
    // The LF of a CR LF arrives here as the end of an empty cell, so it adds nothing but itself.
    Out(std::string_view(&ending, 1));
  }
}

std::size_t AsUtf8Line(std::string_view prefix, std::string_view line, std::span<char> out) {
  std::size_t size = std::min(prefix.size(), out.size());
  std::copy_n(prefix.begin(), size, out.begin());
  std::array<char, 4> character{};
  while (!line.empty()) {
    const Cp932Character decoded = DecodeCp932(line);
    std::size_t length = 0;
    // Tested before the decoded value, so that the mark becomes U+FFFD and not a DEL character.
    if (line.front() == kNoShiftJisMark) {
      length = EncodeUtf8(U'\uFFFD', character.data());
    } else if (decoded.code_point != 0) {
      length = EncodeUtf8(decoded.code_point, character.data());
    } else {
      // No character of Shift_JIS, so none the table held either: as it is.
      length = std::min(decoded.length, line.size());
      std::copy_n(line.begin(), length, character.begin());
    }
    // Stops before a character that does not fit, rather than writing part of it.
    if (size + length > out.size()) break;
    std::copy_n(character.begin(), length, out.begin() + static_cast<std::ptrdiff_t>(size));
    size += length;
    line.remove_prefix(std::min(decoded.length, line.size()));
  }
  return size;
}

}  // namespace tw
