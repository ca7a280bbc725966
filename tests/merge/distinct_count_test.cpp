/*
 * Fills a record store with chosen name and code pairs, indexes it, and checks the number of
 * different keys written to the report and the console. The fixture works on an in-memory
 * platform: a test adds records, calls Run, then reads back the bytes. Run builds the index before
 * the count is written from it, and finishes the channels before the output is inspected. Keys are
 * compared byte by byte as padded fields; exam number and table play no part.
 */
#include "merge/distinct_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "merge/key_index.h"
#include "support/fake_platform.h"
#include "support/padded.h"
#include "support/sjis.h"
#include "textio/channels.h"

namespace tw {
namespace {

using testing::Sjis;

// A key written as raw bytes, so that blanks, zero bytes and the exact
// position of a differing byte are visible in the test.
struct RawKey {
  std::string name;
  std::string code;
};

using testing::Padded;

class DistinctCountTest : public ::testing::Test {
 protected:
  DistinctCountTest() {
    fake_.AddFile("r.csv");
    report_ = &io_.CreateReport("r.csv");
  }

  // Appends at index ntotal and then raises it, so records keep the order of the calls. The
  // store's capacity is not checked here.
  void Add(const RawKey& key, std::int32_t examno = 1, std::int32_t table = 1) {
    const std::int32_t at = counters_.ntotal++;
    store_->name[at] = Padded<NameField>(key.name);
    store_->birth[at] = Padded<CodeField>(key.code);
    store_->examno[at] = examno;
    store_->score[at] = 0.0f;
    store_->tableno[at] = table;
  }

  void Run() {
    index_->Build(*store_, counters_.ntotal);
    WriteDistinctCount(io_.console(), *report_, *index_);
    io_.Finish(kExitNormal);
  }

  std::string report() const { return fake_.file("r.csv").bytes; }

  // Expects the count already padded to seven columns. The report line starts with one blank,
  // where the console line starts with three.
  static std::string ReportLine(const std::string& count_field) {
    return Sjis(" 真の受験者数：") + count_field + Sjis("  (２つ以上志願しても１名と数える)") +
           "\r\n";
  }

  std::unique_ptr<RecordStore> store_ = std::make_unique<RecordStore>();
  std::unique_ptr<KeyIndex> index_ = std::make_unique<KeyIndex>();
  RunCounters counters_;
  // Declared before the channels, which are constructed from it and are destroyed first.
  testing::FakePlatform fake_;
  Channels io_{fake_};
  ReportFile* report_ = nullptr;
};

TEST_F(DistinctCountTest, WritesTheCountToReportAndConsole) {
  const std::string yamada = Sjis("山田太郎");
  Add({yamada, "1986.12.2"}, 20119, 1);
  Add({Sjis("佐藤花子"), "1986.8.2"}, 22020, 2);
  // Same name and code as the first record but another exam number and table: three records, two
  // examinees.
  Add({yamada, "1986.12.2"}, 22020, 3);
  Run();

  EXPECT_EQ(report(), ReportLine("      2"));
  EXPECT_EQ(fake_.console_output(),
            Sjis("   真の受験者数：      2  (２つ以上志願しても１名と数える)") + "\r\n " +
                std::string(40, '-') + "\r\n");
  EXPECT_EQ(counters_.ntotal, 3) << "the count leaves the store as it was";
}

struct CountCase {
  const char* label;
  std::vector<RawKey> keys;
  std::int32_t expected;
};

// GoogleTest names a case in its output by printing the parameter; without
// this it prints the struct byte by byte, uninitialised padding included.
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.label << " (" << c.keys.size() << " records, " << c.expected << " examinees)";
}

class DistinctCountCases : public DistinctCountTest,
                           public ::testing::WithParamInterface<CountCase> {};

TEST_P(DistinctCountCases, CountsEachKeyOnce) {
  std::int32_t examno = 0;
  for (const RawKey& key : GetParam().keys) Add(key, examno--);  // 0, -1, ...: every record counts
  Run();
  // Right-aligns the count in seven columns, so 3 becomes six blanks and "3". A count of more than
  // seven digits would make the unsigned subtraction wrap.
  std::string field = std::to_string(GetParam().expected);
  field.insert(0, 7 - field.size(), ' ');
  EXPECT_EQ(report(), ReportLine(field));
}

// Fills all 24 bytes of a name, so replacing the character at index 23 changes the last stored
// byte and no padding follows it.
const std::string k24 = "abcdefghijklmnopqrstuvwx";

// Interleaved repeats keys that are not neighbours (a, b, a, c, b, a gives 3), which a comparison
// with the previous record alone would miscount. The zero-byte name is built with an explicit
// length, since a plain literal would end at the zero. Labels become test names, so they must be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Keys, DistinctCountCases,
    ::testing::Values(
        CountCase{"EmptyStore", {}, 0}, CountCase{"OneRecord", {{"a", "1"}}, 1},
        CountCase{"OneKeyThreeTimes", {{"a", "1"}, {"a", "1"}, {"a", "1"}}, 1},
        CountCase{"Interleaved",
                  {{"a", "1"}, {"b", "1"}, {"a", "1"}, {"c", "1"}, {"b", "1"}, {"a", "1"}},
                  3},
        CountCase{"SameNameOtherCode", {{"a", "1"}, {"a", "2"}}, 2},
        CountCase{"SameCodeOtherName", {{"a", "1"}, {"b", "1"}}, 2},
        CountCase{"NamesDifferInTheLastByte", {{k24, "1"}, {k24.substr(0, 23) + "y", "1"}}, 2},
        CountCase{"CodesDifferInTheLastByte", {{"a", "123456789x"}, {"a", "123456789y"}}, 2},
        CountCase{"LeadingBlankMakesAnotherName", {{"ab", "1"}, {" ab", "1"}}, 2},
        CountCase{"ZeroByteIsNoBlank", {{"ab", "1"}, {std::string("ab\0", 3), "1"}}, 2},
        CountCase{"BlankNamesAndCodesMatch", {{"", ""}, {"", ""}, {"", "1"}}, 2}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.label; });

TEST_F(DistinctCountTest, CountsOnlyTheRecordsHeld) {
  Add({"a", "1"});
  Add({"b", "1"});
  Add({"c", "1"});  // left over beyond ntotal, as after an earlier use
  // Lowered after the three calls, so the third record stays in the arrays; reading it as well
  // would give 3.
  counters_.ntotal = 2;
  Run();
  EXPECT_EQ(report(), ReportLine("      2"));
}

}  // namespace
}  // namespace tw
