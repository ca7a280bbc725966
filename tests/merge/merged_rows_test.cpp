#include "merge/merged_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "merge/distinct_count.h"
#include "merge/key_index.h"
#include "support/expected_blocks.h"
#include "support/fake_platform.h"
#include "support/padded.h"
#include "support/sjis.h"
#include "textio/bytes.h"
#include "textio/channels.h"

namespace tw {
namespace {

using testing::CrLfLines;
using testing::Sjis;

using testing::Padded;

// One stored record; name and code in UTF-8, stored as Shift_JIS.
struct Rec {
  std::string name;
  std::string code;
  std::int32_t table;  // 1 to 4 for A to D
  std::int32_t examno;
  float score;
};

const std::string kColumnHeader = "\r\n\r\n" + testing::ColumnHeader() + "\r\n";

// What a stage leaves behind: the report, the console and the exit status.
struct Outcome {
  std::string report;
  std::string console;
  int status;
};

// Runs `stage` on the console and a report "r.csv" of a fresh in-memory
// platform, as the run does, and closes every unit where the stage ends.
Outcome OnChannels(const std::function<int(Console&, ReportFile&)>& stage) {
  testing::FakePlatform fake;
  Channels io(fake);
  fake.AddFile("r.csv");
  ReportFile& report = io.CreateReport("r.csv");
  int status = kExitNormal;
  try {
    status = stage(io.console(), report);
  } catch (const RunEnd& end) {
    status = end.status;
  }
  io.Finish(status);
  return {fake.file("r.csv").bytes, fake.console_output(), status};
}

class MergedRowsTest : public ::testing::Test {
 protected:
  void Add(const Rec& rec) {
    const std::int32_t at = counters_.ntotal++;
    store_->name[at] = Padded<NameField>(Sjis(rec.name));
    store_->birth[at] = Padded<CodeField>(Sjis(rec.code));
    store_->tableno[at] = rec.table;
    store_->examno[at] = rec.examno;
    store_->score[at] = rec.score;
  }
  void Add(const std::vector<Rec>& recs) {
    for (const Rec& rec : recs) Add(rec);
  }

  Outcome Run() {
    return OnChannels([&](Console& console, ReportFile& report) {
      index_->Build(*store_, counters_.ntotal);
      WriteMergedTable(console, report, *store_, *index_);
      return kExitNormal;
    });
  }

  std::unique_ptr<RecordStore> store_ = std::make_unique<RecordStore>();
  std::unique_ptr<KeyIndex> index_ = std::make_unique<KeyIndex>();
  RunCounters counters_;
};

struct ClengCase {
  std::string name;  // raw bytes
  std::string code;
  std::int32_t name_length;
  std::int32_t code_length;
};

TEST(ClengTest, FindsTheLastByteOtherThanABlank) {
  const ClengCase cases[] = {
      {"", "", 1, 1},                                         // all blanks still give one byte
      {"\x8e\x52\x93\x63", "3A", 4, 2},                       // Shift_JIS bytes are opaque
      {"abcdefghijklmnopqrstuvwx", "0123456789", 24, 10},     // full fields
      {"  ab", " 1", 4, 2},                                   // leading blanks count
      {"a b", "1 2", 3, 3},                                   // inner blanks count
      {"ab\x81\x40", "1\x81\x40", 4, 3},                      // a full-width space is no blank
      {std::string("ab\0", 3), std::string("1\0", 2), 3, 2},  // nor is a zero byte
  };
  for (const ClengCase& c : cases) {
    const TrimmedLengths lengths = cleng(Padded<NameField>(c.name), Padded<CodeField>(c.code));
    EXPECT_EQ(lengths.name, c.name_length) << c.name;
    EXPECT_EQ(lengths.code, c.code_length) << c.code;
  }
}

TEST_F(MergedRowsTest, EmptyStoreWritesTheColumnHeaderOnly) {
  const Outcome out = Run();
  EXPECT_EQ(out.report, kColumnHeader);
  EXPECT_EQ(out.console, "");
  EXPECT_EQ(out.status, kExitNormal);
}

TEST_F(MergedRowsTest, WritesTheExampleRow) {
  Add({{"山田太郎", "1986.12.2", 1, 20119, 282.0f}, {"山田太郎", "1986.12.2", 3, 22020, 75.5f}});
  const Outcome out = Run();
  EXPECT_EQ(out.report, kColumnHeader + CrLfLines({"   1,山田太郎,1986.12.2,  20119,282.00,      0,"
                                                   "  0.00,  22020, 75.50,      0,  0.00,2"}));
  EXPECT_EQ(out.console, "");
}

TEST_F(MergedRowsTest, RowNumberCountsTheRowsWritten) {
  for (int i = 0; i < 11; ++i) Add({"受験者" + std::to_string(i), "x", 1, i + 1, 1.0f});
  Add({{"山田太郎", "3A", 1, 20119, 282.0f}, {"山田太郎", "3A", 3, 22020, 73.5f}});
  const Outcome out = Run();
  const std::string twelfth =
      CrLfLines({"  12,山田太郎,3A,  20119,282.00,      0,  0.00,  22020, 73.50,      0,  0.00,2"});
  ASSERT_GE(out.report.size(), twelfth.size());
  EXPECT_EQ(out.report.substr(out.report.size() - twelfth.size()), twelfth);
}

struct RowCase {
  const char* label;
  std::vector<Rec> records;
  std::vector<std::string_view> rows;  // UTF-8, without CR LF
};

// GoogleTest names a case in its output by printing the parameter; without
// this it prints the struct byte by byte, uninitialised padding included.
void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.label << " (" << c.records.size() << " records, " << c.rows.size() << " rows)";
}

class MergedRowCases : public MergedRowsTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(MergedRowCases, WritesOneRowPerExaminee) {
  Add(GetParam().records);
  const Outcome out = Run();
  std::string expected = kColumnHeader;
  for (const std::string_view row : GetParam().rows) expected += CrLfLines({row});
  EXPECT_EQ(out.report, expected);
  EXPECT_EQ(out.status, kExitNormal);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MergedRowCases,
    ::testing::Values(
        RowCase{"OneRecord",
                {{"佐藤花子", "1986.8.2", 2, 22020, 231.0f}},
                {"   1,佐藤花子,1986.8.2,      0,  0.00,  22020,231.00,      0,  0.00,      0,"
                 "  0.00,1"}},
        RowCase{"TablesAAndDOnly",
                {{"a", "1", 1, 11, 1.5f}, {"a", "1", 4, 44, 4.25f}},
                {"   1,a,1,     11,  1.50,      0,  0.00,      0,  0.00,     44,  4.25,2"}},
        RowCase{"LaterRecordOfOneTableWins",
                {{"a", "1", 2, 21, 10.0f}, {"a", "1", 2, 22, 20.0f}},
                {"   1,a,1,      0,  0.00,     22, 20.00,      0,  0.00,      0,  0.00,2"}},
        RowCase{"FourRecordsFit",
                {{"a", "1", 1, 11, 1.0f},
                 {"a", "1", 2, 21, 2.0f},
                 {"a", "1", 2, 22, 3.0f},
                 {"a", "1", 4, 44, 4.0f}},
                {"   1,a,1,     11,  1.00,     22,  3.00,      0,  0.00,     44,  4.00,4"}},
        RowCase{"BlankNameAndCodeShowOneBlank",
                {{"", "", 1, 1, 0.0f}},
                {"   1, , ,      1,  0.00,      0,  0.00,      0,  0.00,      0,  0.00,1"}},
        RowCase{"FullLengthNameIsWrittenWhole",
                {{"一二三四五六七八九十百千", "0123456789", 1, 1, 0.0f}},
                {"   1,一二三四五六七八九十百千,0123456789,      1,  0.00,      0,  0.00,      0,"
                 "  0.00,      0,  0.00,1"}},
        RowCase{"LeadingBlanksAreWrittenAndMakeAnotherKey",
                {{"  ab", " 1", 1, 1, 0.0f}, {"ab", "1", 2, 2, 0.0f}},
                {"   1,  ab, 1,      1,  0.00,      0,  0.00,      0,  0.00,      0,  0.00,1",
                 "   2,ab,1,      0,  0.00,      2,  0.00,      0,  0.00,      0,  0.00,1"}},
        RowCase{"RowsFollowFirstRecords",
                {{"y", "1", 1, 11, 0.0f},
                 {"z", "1", 2, 21, 0.0f},
                 {"y", "1", 2, 22, 0.0f},
                 {"x", "1", 3, 31, 0.0f},
                 {"z", "1", 3, 32, 0.0f}},
                {"   1,y,1,     11,  0.00,     22,  0.00,      0,  0.00,      0,  0.00,2",
                 "   2,z,1,      0,  0.00,     21,  0.00,     32,  0.00,      0,  0.00,2",
                 "   3,x,1,      0,  0.00,      0,  0.00,     31,  0.00,      0,  0.00,1"}},
        RowCase{"NegativeScoreKeepsItsSign",
                {{"a", "1", 1, 1, -1.0f}},
                {"   1,a,1,      1, -1.00,      0,  0.00,      0,  0.00,      0,  0.00,1"}},
        RowCase{"TooWideValuesBecomeAsterisks",
                {{"a", "1", 1, 10000000, 1000.0f},
                 {"a", "1", 2, -1000000, -100.0f},
                 {"a", "1", 3, 9999999, 999.99f},
                 {"a", "1", 4, -999999, -99.99f}},
                {"   1,a,1,*******,******,*******,******,9999999,999.99,-999999,-99.99,4"}},
        // Exam numbers of 0 or below belong to no one in particular: each such
        // record still joins the row of its own key, with its number as stored.
        RowCase{"ZeroAndNegativeExamNumbersKeepTheirRecords",
                {{"k1", "1", 1, 5, 1.0f},
                 {"k2", "2", 2, 0, 2.0f},
                 {"k3", "3", 3, -7, 3.0f},
                 {"k1", "1", 4, 0, 4.0f},
                 {"k2", "2", 1, -3, 5.0f}},
                {"   1,k1,1,      5,  1.00,      0,  0.00,      0,  0.00,      0,  4.00,2",
                 "   2,k2,2,     -3,  5.00,      0,  2.00,      0,  0.00,      0,  0.00,2",
                 "   3,k3,3,      0,  0.00,      0,  0.00,     -7,  3.00,      0,  0.00,1"}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.label; });

// Where one record of the examinee with too many records is stored.
struct Placement {
  std::int32_t table;
  std::int32_t examno;
};

struct TooManyCase {
  const char* label;
  std::string name;  // CP932 bytes
  std::vector<Placement> records;
  std::string_view examnos;  // the count and the D, C, A, B fields of the error line
  std::string shown_name;    // the name's first ten bytes as the line shows them (CP932)
};

void PrintTo(const TooManyCase& c, std::ostream* os) {
  *os << c.label << " (" << c.records.size() << " records)";
}

class TooManyRecordsTest : public MergedRowsTest,
                           public ::testing::WithParamInterface<TooManyCase> {};

// The examinee in trouble is the second; the first one's row is already in the
// report, and an examinee first seen after it gets no row.
TEST_P(TooManyRecordsTest, EndsWithTheErrorLineBeforeTheRow) {
  const TooManyCase& c = GetParam();
  Add({"先の人", "1", 1, 1, 50.0f});
  for (std::size_t i = 0; i < c.records.size(); ++i) {
    Add({"", "9", c.records[i].table, c.records[i].examno, 0.0f});
    store_->name[counters_.ntotal - 1] = Padded<NameField>(c.name);
    if (i == 0) Add({"後の人", "1", 2, 2, 60.0f});
  }
  const Outcome out = Run();

  EXPECT_EQ(out.status, kExitInputError);
  EXPECT_EQ(out.report, kColumnHeader + CrLfLines({"   1,先の人,1,      1, 50.00,      0,  0.00,"
                                                   "      0,  0.00,      0,  0.00,1"}));
  EXPECT_EQ(out.console, "\r\n\r\n" + Sjis("  >> ERROR 受験回数: ") + std::string(c.examnos) + " " +
                             c.shown_name + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Records, TooManyRecordsTest,
    ::testing::Values(
        TooManyCase{"FourTablesThenOneMore",
                    "ab",  // short: its trailing blanks fill the ten bytes
                    {{1, 11}, {2, 22}, {3, 33}, {4, 44}, {2, 55}},
                    "  5    44    33    11    22",
                    "ab        "},
        TooManyCase{"AllFiveInOneTable",
                    Sjis("山田太郎花子"),  // cut after ten bytes
                    {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}},
                    "  5     0     0     4     0",
                    Sjis("山田太郎花")},
        TooManyCase{"FifthCountsWhateverItsExamNumber",
                    Sjis(" 山田太郎花子"),  // leading blank: the cut falls inside a character,
                    {{1, 11}, {1, -12}, {3, 0}, {4, 1234567}, {2, -1}},
                    "  5******     0   -12     0",
                    Sjis(" 山田太郎") + "?"},  // whose lead byte 0x89 then stands alone
        // Names that would drive the terminal: a title and a
        // clear screen, with ESC and with CSI as one byte.
        TooManyCase{"ControlBytesShowAsQuestionMarks",
                    "\x1b]0;PWNED\x07",
                    {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {1, 5}},
                    "  5     4     3     1     2",
                    "?]0;PWNED?"},
        TooManyCase{"CsiAsOneByteShowsAsAQuestionMark",
                    "\x9b"
                    "2J\x9b"
                    "3J",
                    {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}},
                    "  5     0     0     4     0",
                    "?2J?3J    "}),
    [](const ::testing::TestParamInfo<TooManyCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// The indexed merge against the pairwise rules written out plainly.

bool SameKey(const RecordStore& store, std::int32_t a, std::int32_t b) {
  return store.name[a] == store.name[b] && store.birth[a] == store.birth[b];
}

std::int32_t PlainTrimmedLength(std::string_view field) {
  std::int32_t length = static_cast<std::int32_t>(field.size());
  while (length > 1 && field[length - 1] == ' ') --length;
  return length;
}

// The first ten bytes of a name as the console shows them: a byte that is
// no part of a two-byte character (a lead byte 0x81 to 0x9F or 0xE0 to 0xFC
// before a trail byte 0x40 to 0xFC but 0x7F) and is a control (below 0x20
// but TAB, 0x7F to 0x9F) shows as '?'.
std::string PlainShownName(std::string_view name) {
  std::string shown(name.substr(0, 10));
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(shown[at]); };
  for (std::size_t at = 0; at < shown.size(); ++at) {
    const bool lead = (byte(at) >= 0x81 && byte(at) <= 0x9F) || byte(at) >= 0xE0;
    if (lead && byte(at) <= 0xFC && at + 1 < shown.size() && byte(at + 1) >= 0x40 &&
        byte(at + 1) <= 0xFC && byte(at + 1) != 0x7F) {
      ++at;
    } else if ((byte(at) < 0x20 && byte(at) != '\t') || (byte(at) >= 0x7F && byte(at) <= 0x9F)) {
      shown[at] = '?';
    }
  }
  return shown;
}

// Each record compared with every later one: a record with a later match is a
// duplicate; each record left starts a row and takes every later record of its
// key, the taken ones marked apart from their exam numbers. Returns the exit
// status.
int PlainMergeStage(Console& console, ReportFile& report, const RecordStore& store,
                    std::int32_t total) {
  std::int32_t duplicates = 0;
  for (std::int32_t i = 0; i < total; ++i) {
    for (std::int32_t j = i + 1; j < total; ++j) {
      if (SameKey(store, i, j)) {
        ++duplicates;
        break;
      }
    }
  }
  report.Write(u8"(1x,'真の受験者数：',i7,2x,'(２つ以上志願しても１名と数える)')",
               total - duplicates);
  console.Write(u8"(3x,'真の受験者数：',i7,2x,'(２つ以上志願しても１名と数える)')",
                total - duplicates);
  console.Write(u8"( 1x,40(1h-))");
  report.Write(u8"(//'NO,氏名,個別記号,A番号,A点,B番号,B点,C番号,C点,D番号,D点,試験回数')");

  std::vector<bool> taken(total, false);
  std::int32_t row_number = 0;
  for (std::int32_t key = 0; key < total; ++key) {
    if (taken[key]) continue;
    std::int32_t examno[4] = {};
    float score[4] = {};
    std::int32_t count = 0;
    for (std::int32_t j = key; j < total; ++j) {
      if (taken[j] || !SameKey(store, key, j)) continue;
      if (++count > 4) {
        console.Write(u8"(//2x,'>> ERROR 受験回数: ',i3,4i6,1x,a10)", count, examno[3], examno[2],
                      examno[0], examno[1],
                      std::string_view(PlainShownName(View(store.name[key]))));
        return kExitInputError;
      }
      examno[store.tableno[j] - 1] = store.examno[j];
      score[store.tableno[j] - 1] = store.score[j];
      taken[j] = true;
    }
    const std::string_view name = View(store.name[key]);
    const std::string_view code = View(store.birth[key]);
    report.Write(u8"(i4,1h,,a,1h,,a,4(1h,,i7,1h,f6.2),1h,,i1)", ++row_number,
                 name.substr(0, PlainTrimmedLength(name)), code.substr(0, PlainTrimmedLength(code)),
                 examno[0], score[0], examno[1], score[1], examno[2], score[2], examno[3], score[3],
                 count);
  }
  return kExitNormal;
}

// Random stores built to find the cases that matter: few distinct bytes and
// short keys so that keys repeat, keys that differ from another in one end
// byte only, exam numbers of 0, below 0 and too wide, and keys with more
// than four records.
class StoreGenerator {
 public:
  // Fills `store` with `size` records drawn from `pool_size` distinct keys;
  // with `capped`, no key is drawn more than four times.
  void Fill(RecordStore& store, std::int32_t size, std::int32_t pool_size, bool capped) {
    if (capped) pool_size = std::max(pool_size, size / 4 + 1);
    MakePool(pool_size);
    std::vector<std::int32_t> drawn(pool_size, 0);
    for (std::int32_t at = 0; at < size; ++at) {
      // Squaring a uniform draw favours the front of the pool: many repeats.
      const std::uint32_t r = Below(1000);
      std::int32_t pick = static_cast<std::int32_t>(r * r / 1000000.0 * pool_size);
      while (capped && drawn[pick] == 4) pick = (pick + 1) % pool_size;
      ++drawn[pick];
      store.name[at] = pool_[pick].name;
      store.birth[at] = pool_[pick].code;
      store.tableno[at] = static_cast<std::int32_t>(1 + Below(4));
      store.examno[at] = ExamNumber();
      store.score[at] = Score();
    }
  }

  std::uint32_t Below(std::uint32_t n) { return rng_() % n; }

 private:
  struct Key {
    NameField name;
    CodeField code;
  };

  char Byte() {
    static constexpr char kBytes[] = {' ', 'a', 'b', '\0', '\x82', '\xa0'};
    return kBytes[Below(sizeof kBytes)];
  }

  template <class Field>
  void FillRandom(Field& field) {
    field.fill(' ');
    const std::uint32_t length = Below(field.size() + 1);
    for (std::uint32_t i = 0; i < length; ++i) field[i] = Byte();
  }

  // A copy of `key` changed in one byte at one end of the name or the code,
  // or shifted right behind a leading blank.
  Key NearMiss(Key key) {
    const auto flip = [](char& c) { c = c == 'x' ? 'y' : 'x'; };
    switch (Below(5)) {
      case 0:
        flip(key.name.back());
        break;
      case 1:
        flip(key.name.front());
        break;
      case 2:
        flip(key.code.back());
        break;
      case 3:
        flip(key.code.front());
        break;
      default:
        std::copy_backward(key.name.begin(), key.name.end() - 1, key.name.end());
        key.name.front() = ' ';
    }
    return key;
  }

  void MakePool(std::int32_t pool_size) {
    pool_.clear();
    std::set<std::string> made;
    while (static_cast<std::int32_t>(pool_.size()) < pool_size) {
      Key key;
      if (!pool_.empty() && Below(3) == 0) {
        key = NearMiss(pool_[Below(static_cast<std::uint32_t>(pool_.size()))]);
      } else {
        FillRandom(key.name);
        FillRandom(key.code);
      }
      if (made.insert(std::string(View(key.name)) + std::string(View(key.code))).second) {
        pool_.push_back(key);
      }
    }
  }

  std::int32_t ExamNumber() {
    switch (Below(8)) {
      case 0:
        return 0;
      case 1:
        return -static_cast<std::int32_t>(1 + Below(1000));
      case 2:
        return static_cast<std::int32_t>(9999990 + Below(20));
      case 3:
        return std::numeric_limits<std::int32_t>::min();
      default:
        return static_cast<std::int32_t>(1 + Below(99999));
    }
  }

  float Score() {
    switch (Below(6)) {
      case 0:
        return -1.0f;
      case 1:
        return -0.0f;
      case 2:
        return 1000.0f;
      default:
        return static_cast<float>(Below(100000)) / 100.0f;
    }
  }

  std::mt19937 rng_{20151127};
  std::vector<Key> pool_;
};

// Both stages over one index, as the run calls them.
Outcome RunIndexed(const RecordStore& store, std::int32_t total, KeyIndex& index) {
  return OnChannels([&](Console& console, ReportFile& report) {
    index.Build(store, total);
    WriteDistinctCount(console, report, index);
    WriteMergedTable(console, report, store, index);
    return kExitNormal;
  });
}

Outcome RunPlain(const RecordStore& store, std::int32_t total) {
  return OnChannels([&](Console& console, ReportFile& report) {
    return PlainMergeStage(console, report, store, total);
  });
}

// Where two outputs part, for a readable failure on outputs of many lines.
std::string FirstDifference(const std::string& indexed, const std::string& plain) {
  const auto [at, unused] =
      std::mismatch(indexed.begin(), indexed.end(), plain.begin(), plain.end());
  const std::size_t offset = static_cast<std::size_t>(at - indexed.begin());
  const std::size_t from = offset < 40 ? 0 : offset - 40;
  return "at byte " + std::to_string(offset) + ": indexed \"" + indexed.substr(from, 120) +
         "\" plain \"" + plain.substr(from, 120) + "\"";
}

TEST(MergeStageAgreement, IndexedMergeMatchesPairwiseRulesOnRandomStores) {
  const auto store = std::make_unique<RecordStore>();
  const auto index = std::make_unique<KeyIndex>();  // reused, as in a run
  StoreGenerator generator;
  int ended_early = 0;
  int completed = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const bool at_capacity = trial % 100 >= 98;
    const std::int32_t size =
        at_capacity ? kStoreCapacity : static_cast<std::int32_t>(generator.Below(120));
    const std::int32_t pool = 1 + static_cast<std::int32_t>(generator.Below(size + 1));
    generator.Fill(*store, size, pool, /*capped=*/trial % 2 == 0);
    const Outcome indexed = RunIndexed(*store, size, *index);
    const Outcome plain = RunPlain(*store, size);
    ASSERT_EQ(indexed.status, plain.status) << "trial " << trial;
    ASSERT_TRUE(indexed.report == plain.report)
        << "trial " << trial << " report " << FirstDifference(indexed.report, plain.report);
    ASSERT_TRUE(indexed.console == plain.console)
        << "trial " << trial << " console " << FirstDifference(indexed.console, plain.console);
    (plain.status == kExitNormal ? completed : ended_early) += 1;
  }
  // Both ends must have been compared, or the trials proved little.
  EXPECT_GT(completed, 100);
  EXPECT_GT(ended_early, 50);
}

}  // namespace
}  // namespace tw
