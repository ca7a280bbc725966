// The check on an in-memory platform: what the end-to-end cases cannot
// set up (a read error, a console window of its own) and the encoding of
// its output, which follows the platform.
#include "check/check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/allocation_count.h"
#include "support/fake_person_console.h"
#include "support/fake_platform.h"
#include "support/marked_platform.h"
#include "support/sjis.h"
#include "support/text.h"

namespace tw {
namespace {

using ::tw::testing::Contains;
using ::tw::testing::FakePlatform;
using ::tw::testing::PosixError;
using ::tw::testing::Sjis;

// A platform whose user reads UTF-8, or whose program has a console window
// of its own.
class UserPlatform : public FakePlatform, public testing::FakePersonConsole {};

int Check(UserPlatform& platform, std::vector<std::string_view> arguments) {
  return RunCheck(platform, platform, arguments);
}

TEST(CheckTest, WritesInTheEncodingThePlatformNames) {
  const std::string table = Sjis("1,山田,3A,\r\n");
  for (const TextEncoding encoding : {TextEncoding::kCp932, TextEncoding::kUtf8}) {
    UserPlatform platform;
    platform.user_encoding = encoding;
    platform.AddFile("a.csv", table);
    EXPECT_EQ(Check(platform, {"a.csv"}), kCheckFindings);
    const std::string expected = "表 A: a.csv\n  a.csv の 1 行目: 得点が空で、";
    EXPECT_TRUE(
        Contains(platform.user_text, encoding == TextEncoding::kUtf8 ? expected : Sjis(expected)))
        << platform.user_text;
    EXPECT_TRUE(platform.console_output().empty());
  }
}

TEST(CheckTest, NamedEncodingGoesOutAsItIs) {
  UserPlatform platform;
  platform.AddFile("a.csv", "1,N,C,80\r\n");
  EXPECT_EQ(Check(platform, {"--encoding=cp932", "--english", "a.csv"}), kCheckClean);
  // Not through the platform's text writer, which would convert it.
  EXPECT_TRUE(platform.user_text.empty());
  EXPECT_TRUE(Contains(platform.console_output(), "No findings"));
}

TEST(CheckTest, WaitsForReturnOnlyInAWindowOfItsOwn) {
  for (const bool own_window : {false, true}) {
    UserPlatform platform;
    platform.own_window = own_window;
    platform.user_encoding = TextEncoding::kUtf8;
    platform.SetConsoleInput("\n");
    platform.AddFile("a.csv", "1,N,C,80\r\n");
    EXPECT_EQ(Check(platform, {"--english", "a.csv"}), kCheckClean);
    EXPECT_EQ(platform.user_text.ends_with("\nPress Return to close this window."), own_window);
    EXPECT_EQ(platform.console_reads() > 0, own_window);
  }
}

TEST(CheckTest, ReadErrorNamesTheFileAndTheLine) {
  UserPlatform platform;
  platform.user_encoding = TextEncoding::kUtf8;
  FakePlatform::File& file = platform.AddFile("a.csv", "1,N,C,80\r\n2,M,C,70\r\n3,L,C,60\r\n");
  file.read_error_at = 12;
  EXPECT_EQ(Check(platform, {"--english", "a.csv", "b.csv"}), kCheckCannotRun);
  EXPECT_TRUE(Contains(platform.user_text, "a.csv: reading failed after line "))
      << platform.user_text;
  EXPECT_EQ(platform.open_handles(), 0);
}

// Dropped files say nothing of --fix: in a window of its own the check asks.
TEST(CheckTest, AsksWhetherToWriteCopiesInAWindowOfItsOwn) {
  for (const bool yes : {false, true}) {
    UserPlatform platform;
    platform.own_window = true;
    platform.user_encoding = TextEncoding::kUtf8;
    platform.SetConsoleInput(yes ? "y\n\n" : "n\n\n");
    platform.AddFile("a.csv", Sjis("1,\"山田\",3A,80\r\n"));
    EXPECT_EQ(Check(platform, {"--english", "a.csv"}), kCheckFindings);
    EXPECT_TRUE(Contains(platform.user_text, "Write the corrected copies? (y/n): "));
    EXPECT_EQ(platform.Exists("a.fixed.csv"), yes);
    if (yes) {
      EXPECT_EQ(platform.file("a.fixed.csv").bytes, Sjis("1,山田,3A,80\r\n"));
    }
  }
}

// A copy is whole or absent: written under a name of its own, published
// only once whole, removed on any failure; the failure is said and ends the
// check with status 2.
TEST(CheckTest, ACopyThatCannotBeWrittenLeavesNothingAndEndsWithStatus2) {
  struct Case {
    const char* what;
    void (*fault)(UserPlatform&);
    std::string_view said;
  };
  const Case cases[] = {
      {"the partial file cannot be made",
       [](UserPlatform& p) { p.RefuseOpen("a.fixed.csv.partial", PosixError(ENOSPC)); },
       "a.fixed.csv cannot be written (No space left on device)."},
      {"the disk fills midway", [](UserPlatform& p) { p.LimitNewFile("a.fixed.csv.partial", 10); },
       "a.fixed.csv cannot be written (No space left on device)."},
  };
  const std::string table = Sjis("1,\"山田\",3A,80\r\n") + std::string(30000, '\n');
  for (const Case& c : cases) {
    UserPlatform platform;
    platform.user_encoding = TextEncoding::kUtf8;
    platform.AddFile("a.csv", table);
    c.fault(platform);
    EXPECT_EQ(Check(platform, {"--english", "--fix", "a.csv"}), kCheckCannotRun) << c.what;
    EXPECT_TRUE(Contains(platform.user_text, c.said)) << c.what << "\n" << platform.user_text;
    EXPECT_FALSE(platform.Exists("a.fixed.csv")) << c.what;
    EXPECT_FALSE(platform.Exists("a.fixed.csv.partial")) << c.what;
    EXPECT_TRUE(platform.partial_file().empty()) << c.what;
    EXPECT_EQ(platform.open_handles(), 0) << c.what;
  }
  // Whole: under its own name, and nothing else left.
  UserPlatform platform;
  platform.AddFile("a.csv", table);
  EXPECT_EQ(Check(platform, {"--english", "--fix", "a.csv"}), kCheckFindings);
  EXPECT_TRUE(platform.Exists("a.fixed.csv"));
  EXPECT_FALSE(platform.Exists("a.fixed.csv.partial"));
}

// A table that is no regular file (a pipe, a FIFO, a device) is not read:
// a pipe read once would leave nothing for tallyweave, a FIFO would wait.
TEST(CheckTest, ATableThatIsNoRegularFileIsRefused) {
  UserPlatform platform;
  platform.AddFile("a.csv", Sjis("1,山田,3A,80\r\n"));
  platform.AddFile("pipe", "2,佐藤,3A,70\n").special = true;
  EXPECT_EQ(Check(platform, {"--english", "a.csv", "pipe"}), kCheckCannotRun);
  EXPECT_TRUE(Contains(platform.user_text, "pipe: cannot be read (it is no regular file"))
      << platform.user_text;
}

// Output that cannot be written is an error, said on standard error.
TEST(CheckTest, OutputThatCannotBeWrittenEndsWithStatus2) {
  for (const std::string_view listing : {"--places", "--json"}) {
    UserPlatform platform;
    platform.AddFile("a.csv", Sjis("1,山田,3A,80\r\n"));
    platform.FailStandardOutput(PosixError(ENOSPC));
    EXPECT_EQ(Check(platform, {"--english", listing, "a.csv"}), kCheckCannotRun) << listing;
    EXPECT_EQ(platform.error_output(), "tallyweave-check: write error: No space left on device\n")
        << listing;
  }
}

// Scripts and front ends read what the check found from fields that no
// wording touches: the two languages, which word every phrase otherwise,
// give the same listing of places and the same data but for its texts.
TEST(CheckTest, PlacesAndDataDoNotDependOnTheWords) {
  const auto output = [](std::vector<std::string_view> arguments) {
    UserPlatform platform;
    platform.AddFile("a.csv", Sjis("受験番号,氏名,組,得点\r\n1,\"山田\",3A,８０\r\n2,佐藤,3B,欠\r\n"
                                   "3,鈴木,3A\r\n"));
    platform.AddFile("b.csv", Sjis("番号,学籍番号,氏名,得点\r\n1,j14104,山田,80\r\n"));
    EXPECT_EQ(Check(platform, arguments), kCheckFindings);
    return platform.console_output();
  };
  const std::string places = output({"--places", "a.csv", "b.csv"});
  EXPECT_EQ(output({"--places", "--english", "a.csv", "b.csv"}), places);
  EXPECT_TRUE(Contains(places, "\tB\t0\tcolumns\n")) << places;
  EXPECT_TRUE(Contains(places, "summary\t")) << places;
  // The data without the texts a person reads.
  const auto fields = [](std::string json) {
    static const std::regex kText(
        R"~("(text|detail|kindName|moreText|problem|language)":"([^"\\]|\\.)*")~");
    return std::regex_replace(json, kText, "\"$1\":\"\"");
  };
  const std::string data = output({"--json", "a.csv", "b.csv"});
  EXPECT_EQ(fields(output({"--json", "--english", "a.csv", "b.csv"})), fields(data));
  EXPECT_TRUE(Contains(data, R"("kind":"columns")")) << data;
  EXPECT_TRUE(Contains(data, R"("kind":"score")")) << data;
}

// Tallyweave stops for a full store only where the tables as they stand
// fill it. A table whose columns it mixes up stores nothing: together with
// it the tables fit, and only its mended copy would fill the store.
TEST(CheckTest, TheStoreOverflowsAsTheTablesStand) {
  const auto places = [](bool first_name_first) {
    std::string a = first_name_first ? "氏名,受験番号,組,得点\r\n" : "受験番号,氏名,組,得点\r\n";
    std::string b;
    for (int i = 1; i <= 3000; ++i) {
      const std::string n = std::to_string(i);
      // A name without digits, which tallyweave would read as a number.
      std::string name = "生徒";
      for (const char digit : n) {
        name += std::string_view("０１２３４５６７８９")
                    .substr(3 * static_cast<std::size_t>(digit - '0'), 3);
      }
      a += first_name_first ? name + "," + n + ",1,50\r\n" : n + "," + name + ",1,50\r\n";
      b += n + ",B" + n + ",1,60\r\n";
    }
    UserPlatform platform;
    platform.AddFile("a.csv", Sjis(a));
    platform.AddFile("b.csv", b);
    Check(platform, {"--places", "a.csv", "b.csv"});
    return platform.console_output();
  };
  const std::string mixed_up = places(true);
  EXPECT_TRUE(Contains(mixed_up, "\tA\t0\tcolumns\n")) << mixed_up;
  EXPECT_FALSE(Contains(mixed_up, "\tstop")) << mixed_up;
  EXPECT_TRUE(Contains(places(false), "\tB\t2001\tstop")) << places(false);
}

// No name makes a line of its own in the listing for scripts: a table named
// with a line break and tabs cannot forge a summary, nor drive a terminal.
TEST(CheckTest, NamesInThePlacesListingAreEscaped) {
  UserPlatform platform;
  const std::string name = "nl\nsummary\t0\t0\n\x1B]0;x\x07.csv";
  platform.AddFile(name, Sjis("1,\"山田\",3A,80\r\n"));
  EXPECT_EQ(Check(platform, {"--places", "--fix", name}), kCheckFindings);
  const std::string& listing = platform.console_output();
  EXPECT_TRUE(
      Contains(listing, "answer\tA\tnl\\x0Asummary\\x090\\x090\\x0A\\x1B]0;x\\x07.fixed.csv\n"))
      << listing;
  EXPECT_EQ(listing.find("\nsummary"), listing.rfind("\nsummary")) << listing;
}

// Everything the check keeps is reserved before it starts: it asks for no
// memory, whatever it finds, and also when it cannot read a table.
TEST(CheckTest, ACheckAsksForNoMemory) {
  const std::vector<std::vector<std::string_view>> runs = {
      {"a.csv", "b.csv"},
      {"--english", "a.csv", "a.csv", "b.csv", "a.TBL.csv"},
      {"--fix", "a.csv", "b.csv"},
      {"a.csv", "missing.csv"},
      {"--help"}};
  for (const std::vector<std::string_view>& arguments : runs) {
    UserPlatform platform;
    platform.user_encoding = TextEncoding::kUtf8;
    platform.AddFile("a.csv",
                     Sjis("受験番号,氏名\r\n1,山田太郎左衛門之助右衛門一,2015.04.01-1,欠席\r\n"
                          "2,\"佐藤,はなこ\",3A,80\r\n,鈴木,3A,70\r\n3,高橋,3A,1e2\r\n"));
    platform.AddFile("b.csv",
                     "\xEF\xBB\xBF"
                     "1,N,C,80\n1,N,C,70\n2,M 5\n");
    platform.AddFile("a.TBL.csv", "");
    testing::MarkedPlatform marked(platform);
    testing::MarkedPersonConsole marked_person(platform);
    const testing::AllocationCount count;
    RunCheck(marked, marked_person, arguments);
    EXPECT_EQ(count.requests(), 0u) << arguments.size();
    EXPECT_FALSE(platform.user_text.empty());
  }
}

}  // namespace
}  // namespace tw
