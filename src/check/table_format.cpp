/*
 * Gathers evidence about a table's encoding while its bytes stream past, then weighs it once the
 * whole table has been fed. Feed must get the pieces in file order, since NUL offsets, UTF-16
 * units and characters cut between pieces all depend on what came before. Each piece goes through
 * separate scans for UTF-16 units, UTF-8 and Shift_JIS codes, because the encoding is still
 * unknown at that point. Result changes nothing and tries workbook signatures first, then UTF-16,
 * then UTF-8, with Shift_JIS as what remains.
 */
#include "check/table_format.h"

#include <algorithm>

#include "encoding/cp932.h"
#include "encoding/cp932_decode.h"

namespace tw {
namespace {

constexpr std::string_view kZipSignature("PK\x03\x04", 4);
constexpr std::string_view kOle2Signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kUtf16LeMark("\xFF\xFE", 2);
constexpr std::string_view kUtf16BeMark("\xFE\xFF", 2);

// The length a UTF-8 sequence that begins with `lead` must have; 0 for a
// byte that begins none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could begin only overlong forms of ASCII, so they count as no lead byte, like the
  // continuation bytes 80 to BF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string_view FormatId(TableFormat format) {
  switch (format) {
    case TableFormat::kCsv:
      return "shift-jis";
    case TableFormat::kUtf8:
      return "utf-8";
    case TableFormat::kUtf16Le:
      return "utf-16le";
    case TableFormat::kUtf16Be:
      return "utf-16be";
    case TableFormat::kXlsx:
      return "xlsx";
    case TableFormat::kOds:
      return "ods";
    case TableFormat::kZip:
      return "zip";
    case TableFormat::kXls:
      return "xls";
  }
  return "shift-jis";
}

std::uint32_t CodeChoices::CodeOf(char32_t code_point) const {
  for (std::size_t c = 0; c < count_; ++c) {
    if (code_point_[c] == code_point) return code_[c];
  }
  return Cp932CodeOf(code_point);
}

void CodeChoices::Choose(char32_t code_point, std::uint16_t code) {
  for (std::size_t c = 0; c < count_; ++c) {
    if (code_point_[c] == code_point) return;  // the first way seen stands
  }
  // When the table is full a further character is dropped, and CodeOf gives the encoder's code for
  // it.
  if (count_ == kMax) return;
  code_point_[count_] = code_point;
  code_[count_++] = code;
}

void CodeChoices::Add(const CodeChoices& other) {
  // Going through Choose lets the entries already here win over those of `other` and keeps the
  // limit of kMax.
  for (std::size_t c = 0; c < other.count_; ++c) Choose(other.code_point_[c], other.code_[c]);
}

void FormatSurvey::Feed(std::string_view bytes) {
  // The scans read bytes[0] and the end takes bytes.back(), so an empty piece must stop here.
  if (bytes.empty()) return;
  const std::size_t kept = std::min(bytes.size(), head_.size() - head_size_);
  std::copy_n(bytes.begin(), kept, head_.begin() + static_cast<std::ptrdiff_t>(head_size_));
  head_size_ += kept;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The parity is that of the offset in the whole table, so size_ may grow only after this loop:
    // after a piece of 3 bytes, a NUL at index 0 counts as odd.
    if (bytes[at] == '\0') ++nuls_[(size_ + at) % 2];
  }
  if (!commas_) commas_ = bytes.find(',') != std::string_view::npos;
  if (!tabs_) tabs_ = bytes.find('\t') != std::string_view::npos;
  FeedUnits(bytes);
  FeedUtf8(bytes);
  FeedChoices(bytes);
  size_ += bytes.size();
  last_byte_ = bytes.back();
}

// Commas and tabs as UTF-16 code units, read both ways.
void FormatSurvey::FeedUnits(std::string_view bytes) {
  std::size_t at = 0;
  const auto unit = [&](unsigned char first, unsigned char second) {
    // Whole units are compared because a lone byte misleads: U+672C is 2C 67 in little-endian and
    // holds no comma. Index 0 is little-endian and 1 big-endian, as `endian` in Result.
    const unsigned little = first | (second << 8);
    const unsigned big = (first << 8) | second;
    unit_commas_[0] |= little == ',';
    unit_tabs_[0] |= little == '\t';
    unit_commas_[1] |= big == ',';
    unit_tabs_[1] |= big == '\t';
  };
  if (odd_byte_pending_) {
    unit(odd_byte_, static_cast<unsigned char>(bytes[0]));
    odd_byte_pending_ = false;
    at = 1;
  }
  for (; at + 1 < bytes.size(); at += 2) {
    unit(static_cast<unsigned char>(bytes[at]), static_cast<unsigned char>(bytes[at + 1]));
  }
  if (at < bytes.size()) {
    odd_byte_pending_ = true;
    odd_byte_ = static_cast<unsigned char>(bytes[at]);
  }
}

// Whether the text is well-formed UTF-8, by the decoder the rest of the
// program uses; a character that the end of a piece cut is carried over.
void FormatSurvey::FeedUtf8(std::string_view bytes) {
  if (malformed_) return;
  const auto take = [&](std::string_view text) {
    const Utf8Character character = DecodeUtf8(text);
    // Zero can stand for failure alone, since bytes below 80, NUL among them, are skipped before
    // they get here.
    if (character.code_point == 0) {
      malformed_ = true;
      return std::size_t{0};
    }
    if (character.code_point >= 0x800) three_byte_character_ = true;
    return character.length;
  };
  if (carry_size_ > 0) {
    // Only a valid lead byte with too few bytes after it is carried, so `need` is larger than
    // carry_size_ and the subtraction cannot wrap. With E3 81 carried, need is 3 and one byte is
    // added.
    const std::size_t need = SequenceLength(static_cast<unsigned char>(carry_[0]));
    const std::size_t added = std::min(need - carry_size_, bytes.size());
    std::copy_n(bytes.begin(), added, carry_.begin() + static_cast<std::ptrdiff_t>(carry_size_));
    carry_size_ += added;
    bytes.remove_prefix(added);
    if (carry_size_ < need) return;  // still cut
    if (take(std::string_view(carry_.data(), carry_size_)) == 0) return;
    carry_size_ = 0;
  }
  while (!bytes.empty()) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
      bytes.remove_prefix(1);
      continue;
    }
    const std::size_t need = SequenceLength(lead);
    // A byte that begins no sequence has need 0 and goes to the decoder at once instead of waiting
    // for more bytes.
    if (need != 0 && bytes.size() < need) {
      std::copy(bytes.begin(), bytes.end(), carry_.begin());
      carry_size_ = bytes.size();
      return;
    }
    const std::size_t length = take(bytes);
    if (length == 0) return;
    bytes.remove_prefix(length);
  }
}

// The characters written with codes the encoder does not choose: they
// have lead bytes 87, ED, EE or FA, so only those are decoded.
void FormatSurvey::FeedChoices(std::string_view bytes) {
  std::size_t at = 0;
  const auto note = [&](char lead, char trail) {
    const char pair[2] = {lead, trail};
    const Cp932Character character = DecodeCp932(std::string_view(pair, 2));
    if (character.code_point == 0 || character.length != 2) return;
    const auto code = static_cast<std::uint16_t>((static_cast<unsigned char>(lead) << 8) |
                                                 static_cast<unsigned char>(trail));
    // 87 90 joins to 0x8790 and is noted only if the encoder gives its character another code.
    if (Cp932CodeOf(character.code_point) != code) choices_.Choose(character.code_point, code);
  };
  if (lead_pending_) {
    lead_pending_ = false;
    // The held lead may be any lead byte, not just the four; the comparison in `note` drops pairs
    // the encoder would write itself.
    note(lead_, bytes[0]);
    at = 1;
  }
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (!IsCp932LeadByte(byte)) {
      ++at;
      continue;
    }
    if (at + 1 == bytes.size()) {
      lead_pending_ = true;
      lead_ = bytes[at];
      return;
    }
    if (byte == 0x87 || byte == 0xED || byte == 0xEE || byte == 0xFA)
      note(bytes[at], bytes[at + 1]);
    // Stepping over both bytes keeps a trail from being taken for a lead: in 82 87 the 87 is a
    // trail.
    at += 2;
  }
}

// kCsv here means that no workbook signature was found. Names in a zip stand uncompressed, so a
// plain search finds them, but only within the first kHeadBytes.
TableFormat FormatSurvey::WorkbookFormat() const {
  const std::string_view head(head_.data(), head_size_);
  if (head.starts_with(kOle2Signature)) return TableFormat::kXls;
  if (!head.starts_with(kZipSignature)) return TableFormat::kCsv;
  if (head.find("application/vnd.oasis.opendocument.spreadsheet") != std::string_view::npos) {
    return TableFormat::kOds;
  }
  if (head.find("[Content_Types].xml") != std::string_view::npos ||
      head.find("xl/") != std::string_view::npos) {
    return TableFormat::kXlsx;
  }
  return TableFormat::kZip;
}

SurveyedFormat FormatSurvey::Result() const {
  SurveyedFormat result;
  result.ends_with_ctrl_z = size_ > 0 && last_byte_ == kCtrlZ;
  const TableFormat workbook = WorkbookFormat();
  if (workbook != TableFormat::kCsv) {
    result.format = workbook;
    return result;
  }
  result.choices = choices_;
  const std::string_view head(head_.data(), head_size_);
  // Without a mark, at least one NUL per eight units is required: 1600 bytes are 800 units and
  // need 100 NULs.
  const std::uint64_t nuls = nuls_[0] + nuls_[1];
  std::size_t endian = 2;  // 0: little, 1: big, 2: no UTF-16
  if (head.starts_with(kUtf16LeMark)) {
    endian = 0;
    result.byte_order_mark = true;
  } else if (head.starts_with(kUtf16BeMark)) {
    endian = 1;
    result.byte_order_mark = true;
  } else if (nuls > 0 && size_ % 2 == 0 && nuls * 8 >= size_ / 2) {
    // Most NULs on one side: the high bytes of ASCII characters. (The low
    // byte of U+3000, the ideographic space between a family and a given
    // name, is a NUL on the other side.)
    if (nuls_[1] * 3 >= nuls * 2) endian = 0;
    // With 80 of 100 NULs at odd offsets, 240 >= 200 picks little-endian and 60 >= 200 fails here.
    // An even split leaves endian at 2.
    if (nuls_[0] * 3 >= nuls * 2) endian = 1;
  }
  if (endian != 2) {
    result.format = endian == 0 ? TableFormat::kUtf16Le : TableFormat::kUtf16Be;
    result.separated_by_tabs = unit_tabs_[endian] && !unit_commas_[endian];
    return result;
  }
  // Single bytes suffice here: Shift_JIS trail bytes start at 40 and UTF-8 ones at 80, so 2C and
  // 09 are real commas and tabs.
  result.separated_by_tabs = tabs_ && !commas_;
  if (head.starts_with(kByteOrderMark)) {
    result.format = TableFormat::kUtf8;
    result.byte_order_mark = true;
  } else if (!malformed_ && carry_size_ == 0 && three_byte_character_) {
    // Bytes left in carry_ mean the text ended inside a character. Plain ASCII shows no three-byte
    // character and stays kCsv.
    result.format = TableFormat::kUtf8;
  }
  return result;
}

}  // namespace tw
