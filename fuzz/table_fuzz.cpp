// Table bytes through line input, the scanner and the loader, each checked
// against a plain model of its rules.
//
// The end of the input chooses how the table reaches the line reader (read
// sizes, a read error at some offset), where extra scans start and whether
// the table repeats (to fill the store); the rest is the table. Three checks:
//   1. LineReader gives exactly the lines of the model splitter, whatever
//      the read sizes, and never takes a read error for the end of input.
//   2. ncomma, the full scanner alan of the test support and the program's
//      first-value scan agree with a model that does its arithmetic in the
//      x87 80-bit long double, an implementation of the extended-precision
//      steps independent of the program's software one.
//   3. loadtable on the table (through the in-memory platform) stores
//      exactly the records, counts and end that the model predicts.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/finding.h"
#include "support/scanner_model.h"
#include "tables/loader.h"
#include "tables/record_store.h"
#include "tables/scanner.h"
#include "textio/channels.h"
#include "textio/line_input.h"

static_assert(LDBL_MANT_DIG == 64, "the model needs the 80-bit extended long double");

namespace {

using Line = tw::LineBuffer;
using tw::testing::alan;
using tw::testing::Check;
using tw::testing::CommaScan;
using tw::testing::Fault;
using tw::testing::FullScan;
using tw::testing::kMaxScannedValues;
using tw::testing::ModelCommas;
using tw::testing::ModelScan;

// --- 1. Line input ---------------------------------------------------------

// The lines of `bytes` as the line input rules give them: LF, CR LF and a
// lone CR end a line; a line longer than the buffer is cut and skipped up to
// its own line end; a last line without a line end still counts.
template <std::size_t N>
std::vector<std::array<char, N>> ModelLines(const std::string& bytes) {
  std::vector<std::array<char, N>> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::array<char, N> line;
    line.fill(' ');
    std::size_t stored = 0;
    bool cut = false;
    for (;;) {
      if (stored == N) {
        cut = true;
        break;
      }
      if (at == bytes.size()) break;
      const char byte = bytes[at++];
      if (byte == '\n') break;
      if (byte == '\r') {
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        break;
      }
      line[stored++] = byte;
    }
    while (cut && at < bytes.size()) {
      const char byte = bytes[at++];
      if (byte == '\n') break;
      if (byte == '\r') {
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        break;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// Hands out the table in pieces of the sizes the fuzzer chose, and fails
// with EIO from `error_at` on.
class ChoppySource : public tw::ByteSource {
 public:
  ChoppySource(const std::string& bytes, std::vector<std::size_t> sizes, std::size_t error_at)
      : bytes_(bytes), sizes_(std::move(sizes)), error_at_(error_at) {}

  tw::IoResult Fill(std::span<char> buffer) override {
    const std::size_t end = std::min(bytes_.size(), error_at_);
    if (at_ >= end) {
      if (at_ >= error_at_) return {0, tw::testing::PosixError(EIO)};
      return {0, {}};
    }
    std::size_t want = sizes_.empty() ? buffer.size() : sizes_[next_++ % sizes_.size()];
    want = std::max<std::size_t>(1, std::min({want, buffer.size(), end - at_}));
    std::memcpy(buffer.data(), bytes_.data() + at_, want);
    at_ += want;
    return {want, {}};
  }

 private:
  const std::string& bytes_;
  std::vector<std::size_t> sizes_;
  std::size_t error_at_;
  std::size_t at_ = 0;
  std::size_t next_ = 0;
};

template <std::size_t N>
void CheckLineReader(const std::string& table, std::size_t storage_size,
                     std::vector<std::size_t> sizes, std::size_t error_at) {
  const bool fails = error_at <= table.size();
  const auto expected = ModelLines<N>(fails ? table.substr(0, error_at) : table);
  ChoppySource source(table, std::move(sizes), error_at);
  std::vector<char> storage(storage_size);
  tw::LineReader reader(storage);
  std::size_t count = 0;
  for (;;) {
    std::array<char, N> line;
    line.fill('?');
    const tw::LineRead read = reader.ReadLine(source, line);
    if (read.outcome == tw::ReadOutcome::kLine) {
      Check(count < expected.size(), "a line beyond the model's lines");
      Check(line == expected[count], "a line differs from the model's");
      ++count;
    }
    if (!read.error.ok()) {
      Check(fails, "an error without a fault");
      return;  // the caller ends the table on an error; nothing is read after it
    }
    if (read.outcome == tw::ReadOutcome::kReadFailure) Fault("read failure without an error");
    if (read.outcome == tw::ReadOutcome::kEndOfFile) {
      Check(!fails, "a read error taken for the end of the table");
      Check(count == expected.size(), "the end came before the model's last line");
      return;
    }
  }
}

// --- 2. Scanner --------------------------------------------------------------

bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void CheckScanner(const Line& line, std::int32_t extra_start) {
  const CommaScan expected_commas = ModelCommas(line);
  std::array<std::int32_t, tw::kMaxCommaPositions> commas;
  std::int32_t comma_count = -1;
  tw::ncomma(line, commas, comma_count);
  Check(comma_count == expected_commas.count, "ncomma count");
  Check(commas == expected_commas.positions, "ncomma positions");

  std::vector<std::int32_t> starts = {0, extra_start};
  for (std::int32_t p : expected_commas.positions) {
    if (p != 0) starts.push_back(p);
  }
  for (std::int32_t start : starts) {
    const FullScan expected = ModelScan(start, line);
    std::int32_t position = start;
    std::array<float, kMaxScannedValues> values;
    values.fill(-1.0f);
    std::int32_t count = -1;
    alan(position, line, values, count);
    Check(count == expected.count, "alan count");
    Check(position == expected.position, "alan position");
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!SameBits(values[i], expected.values[i])) {
        std::fprintf(stderr, "start %d value %zu: %.9g, model %.9g\n", start, i,
                     static_cast<double>(values[i]), static_cast<double>(expected.values[i]));
        Fault("alan value");
      }
    }
    // The program's own scan stops at the first value.
    Check(SameBits(tw::FirstScannedValue(start, line), expected.values[0]), "first scanned value");
  }
}

// --- 3. Loader ---------------------------------------------------------------

// The exam number: the first number to the nearest integer, halves away from
// zero; what does not fit 32 bits gives the lowest 32-bit value.
std::int32_t ModelExamNumber(float first) {
  const double x = first;
  const double rounded = std::trunc(x + std::copysign(0.5, x));
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return INT32_MIN;
  return static_cast<std::int32_t>(rounded);
}

struct ModelRecord {
  std::int32_t examno;
  float score;
  tw::NameField name;
  tw::CodeField code;
};

struct ModelLoad {
  std::vector<ModelRecord> records;
  std::int32_t nrec = 0;
  int status = tw::kExitNormal;  // 1 when a malformed line or a 5001st record ends the run
};

template <std::size_t W>
std::array<char, W> Field(const Line& line, std::int32_t left, std::int32_t right) {
  std::array<char, W> field;
  field.fill(' ');
  for (std::int32_t p = left + 1, i = 0; p < right && i < static_cast<std::int32_t>(W); ++p, ++i) {
    field[static_cast<std::size_t>(i)] = line[static_cast<std::size_t>(p - 1)];
  }
  return field;
}

ModelLoad ModelLoadTable(const std::vector<Line>& lines) {
  ModelLoad load;
  for (const Line& line : lines) {
    const float first = ModelScan(0, line).values[0];
    if (first == 0.0f) continue;
    ++load.nrec;
    const CommaScan commas = ModelCommas(line);
    if (commas.count < 3 || load.nrec > tw::kStoreCapacity) {
      load.status = tw::kExitInputError;
      return load;
    }
    load.records.push_back(
        {ModelExamNumber(first), ModelScan(commas.positions[2], line).values[0],
         Field<tw::kNameLength>(line, commas.positions[0], commas.positions[1]),
         Field<tw::kCodeLength>(line, commas.positions[1], commas.positions[2])});
  }
  return load;
}

void CheckLoader(const std::string& table, const std::vector<Line>& lines) {
  const ModelLoad expected = ModelLoadTable(lines);

  tw::testing::FakePlatform platform;
  platform.AddFile("t.csv", table);
  platform.SetConsoleInput("\n");  // the Return an error message waits for
  static auto store = std::make_unique<tw::RecordStore>();
  tw::RunCounters counters;
  int status = tw::kExitNormal;
  {
    tw::Channels io(platform);
    try {
      tw::TableInput& table = io.OpenTable("t.csv");
      tw::loadtable(io.console(), table, 1, *store, counters);
    } catch (const tw::RunEnd& end) {
      status = end.status;
    }
    status = io.Finish(status);
  }
  Check(status == expected.status, "how loading ended");
  Check(platform.error_output().empty(), "a failure report while loading");
  Check(platform.open_handles() == 0, "a unit left open");
  Check(counters.nrec == expected.nrec, "nrec");
  const auto stored = static_cast<std::int32_t>(expected.records.size());
  Check(counters.ntab[0] == stored, "ntab of table A");
  if (status == tw::kExitNormal) Check(counters.ntotal == counters.nrec, "ntotal");
  for (std::int32_t i = 0; i < stored; ++i) {
    const ModelRecord& want = expected.records[static_cast<std::size_t>(i)];
    Check(store->examno[i] == want.examno, "examno");
    Check(SameBits(store->score[i], want.score), "score");
    Check(store->name[i] == want.name, "name");
    Check(store->birth[i] == want.code, "birth");
    Check(store->tableno[i] == 1, "tableno");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::size_t storage_size =
      data.ConsumeBool() ? 8192 : data.ConsumeIntegralInRange<std::size_t>(1, 100);
  std::vector<std::size_t> sizes;
  for (int n = data.ConsumeIntegralInRange(0, 4); n > 0; --n) {
    sizes.push_back(data.ConsumeIntegralInRange<std::size_t>(1, 200));
  }
  const bool read_error = data.ConsumeIntegralInRange(0, 7) == 0;
  const std::size_t error_at = data.ConsumeIntegral<std::uint16_t>();
  const auto extra_start = data.ConsumeIntegralInRange<std::int32_t>(-2, 82);
  // A short table repeated, so that a store of 5000 records and more is in
  // reach of small inputs.
  const int repeats =
      data.ConsumeIntegralInRange(0, 15) == 0 ? data.ConsumeIntegralInRange(1, 5200) : 1;
  const std::string piece = data.ConsumeRemainingBytesAsString();
  std::string table;
  for (int i = 0; i < repeats && table.size() < (1u << 16); ++i) table += piece;

  // The line reader on the fuzzer's own bytes; repeating them would only
  // repeat the same boundaries.
  const std::size_t fault_at = read_error ? std::min(error_at, piece.size()) : SIZE_MAX;
  CheckLineReader<80>(piece, storage_size, sizes, fault_at);
  CheckLineReader<128>(piece, storage_size, sizes, fault_at);

  const std::vector<Line> lines = ModelLines<80>(table);
  for (std::size_t i = 0; i < lines.size() && i < 64; ++i) CheckScanner(lines[i], extra_start);
  CheckLoader(table, lines);
  return 0;
}
