#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_expectations.h"
#include "pages/generate_page.h"
#include "pages/kept_callers_step.h"
#include "pages/month_file.h"
#include "support/fake_environment.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/page_run.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "support/screen_text.h"
#include "terminal/screen.h"

namespace webtally {
namespace {

using testing_pages::kHeader;

struct Counted {
  const char* name;
  std::int32_t firstOn;
  std::int32_t calls;
  const char* location = "";
};

// A Y2K user: handle 0, location 105, first on 297, calls 435 (a word).
std::string y2kUser(const Counted& u) {
  return TestRecord(512)
      .text(0, u.name)
      .text(105, u.location)
      .s32(297, u.firstOn)
      .u16(435, static_cast<std::uint16_t>(u.calls))
      .bytes();
}

// A 1.19 user: handle 0, location 105, first on 422, calls 498.
std::string r119User(const Counted& u) {
  return TestRecord(562).text(0, u.name).text(105, u.location).s32(422, u.firstOn).s32(498, u.calls).bytes();
}

constexpr const char* kUsers = "/dos/c/RG/DATA/USERS.DAT";
constexpr const char* kPage = "/dos/c/RG/WWW/TOP.htm";

// A board with the top lists' templates under C:\RG\TPL\ and its users
// under C:\RG\DATA\; webtally.cfg's directory is /bbs.
struct Board {
  FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/dos/c"}}};
  MemoryFileSystem fs{env, "/bbs"};
  FixedClock clock{{2027, 1, 20}};
  Screen screen;
  Screen problems;
  PageRun ctx{screen, fs, env, clock, rgBoardSettings(2), SystemRecord{}, "C:\\RG\\TPL\\"};

  explicit Board(const BbsLayouts& layouts = y2kLayouts()) {
    ctx.layouts = &layouts;
    TestRecordWriter(ctx.system.bytes())
        .text(renegade_files::kY2kSystem.dataPath, "C:\\RG\\DATA\\")
        .text(renegade_files::kY2kNodeDataPath, "C:\\RG\\NODES\\");
    fs.addDirectory("/dos/c/RG/WWW");
    fs.addDirectory("/bbs");
    fs.addFile("/dos/c/RG/TPL/TOP.hta", "<!--monthsince-->|<!--toplist:calls:month-->|<!--toplist:calls-->");
    fs.addFile("/dos/c/RG/TPL/TOP.htt", "<!--rank-->.<!--username-->=<!--value--> <!--unit-->");
  }

  void users(const std::vector<Counted>& list) {
    std::string bytes;
    for (const Counted& u : list) bytes += ctx.layouts == &y2kLayouts() ? y2kUser(u) : r119User(u);
    fs.addFile(kUsers, bytes);
  }

  PageInput input() {
    PageInput in = ctx.input();
    in.problems = &problems;
    in.keptCallers = keptCallersFilesOf(std::string("/state/webtally"), "/bbs/webtally.cfg");
    return in;
  }

  // The month's counters, in the state directory beside the kept callers.
  std::string monthFile() { return monthCountersFileName(input()); }

  std::string build(LocalDate day) {
    clock.set(day);
    const PageInput input = this->input();
    const PageOutcome outcome = generatePage(input, kTopPage);
    EXPECT_EQ(outcome.kind, PageOutcome::Kind::built);
    return fs.contents(kPage).value_or("(no page)");
  }
};

// "1.Ann=4 calls" and so on, one row a line.
std::string rows(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& row : list) out += row + " calls\r\n";
  return out;
}

TEST(TopPageTest, TheMonthsListsCountFromTheMonthsFirstRun) {
  for (const BbsLayouts* layouts : {&y2kLayouts(), &v119Layouts()}) {
    SCOPED_TRACE(std::string(layouts->name));
    Board board(*layouts);
    const Counted sysop{"SYSOP", 1, 500};
    board.users({sysop, {"ANN", 100, 10}, {"BOB", 200, 5}});
    // The first run of the month: its lists count from today, so far nobody.
    EXPECT_EQ(board.build({2027, 1, 20}), kHeader + "01-20-2027||" + rows({"1.Ann=10", "2.Bob=5"}) + "\r\n");

    // Ann called four times, Cat is new.
    board.users({sysop, {"ANN", 100, 14}, {"BOB", 200, 5}, {"CAT", 300, 2}});
    EXPECT_EQ(board.build({2027, 1, 25}), kHeader + "01-20-2027|" + rows({"1.Ann=4", "2.Cat=2"}) + "|" +
                                              rows({"1.Ann=14", "2.Bob=5", "3.Cat=2"}) + "\r\n");

    // A new month begins with its own first run.
    EXPECT_EQ(board.build({2027, 2, 1}), kHeader + "02-01-2027||" + rows({"1.Ann=14", "2.Bob=5", "3.Cat=2"}) + "\r\n");

    // Ann called six times; Bob's record now holds Dan, whose calls count
    // from 0; Cat's total was lowered by the sysop, which counts nothing.
    board.users({sysop, {"ANN", 100, 20}, {"DAN", 400, 3}, {"CAT", 300, 1}});
    EXPECT_EQ(board.build({2027, 2, 3}), kHeader + "02-01-2027|" + rows({"1.Ann=6", "2.Dan=3"}) + "|" +
                                             rows({"1.Ann=20", "2.Dan=3", "3.Cat=1"}) + "\r\n");
    EXPECT_EQ(rowTextTrimmed(board.problems, 1), "");
  }
}

TEST(TopPageTest, ADamagedMonthFileIsSetAsideOnceAndMadeAnew) {
  Board board;
  board.users({{"SYSOP", 1, 1}, {"ANN", 100, 10}});
  const std::vector<std::string> damages = {std::string(100, 'x'), std::string(48, 'y')};
  for (const std::string& damage : damages) {
    SCOPED_TRACE(damage.substr(0, 1));
    board.fs.addFile(board.monthFile(), damage);
    board.problems.clear();
    EXPECT_EQ(board.build({2027, 1, 20}), kHeader + "01-20-2027||" + rows({"1.Ann=10"}) + "\r\n");
    EXPECT_EQ(rowTextTrimmed(board.problems, 1).rfind("warning: " + board.monthFile() + " is damaged (", 0), 0u)
        << rowTextTrimmed(board.problems, 1);
    EXPECT_EQ(board.fs.contents(board.monthFile() + ".bad"), damage);
    EXPECT_EQ(board.fs.contents(board.monthFile()).value_or("").size(), 3 * kMonthRecordSize);
  }
  // One set-aside file, the latest: never a growing series.
  std::vector<std::string> month;
  for (const std::string& path : board.fs.filePaths()) {
    if (path.find("/month-") != std::string::npos) month.push_back(path);
  }
  EXPECT_EQ(month, (std::vector<std::string>{board.monthFile(), board.monthFile() + ".bad"}));
}

TEST(TopPageTest, TagsTheListsDoNotKnowStayAsTheyStand) {
  Board board;
  board.users({{"SYSOP", 1, 1}, {"ANN", 100, 10, "Oslo"}, {"BOB", 200, 12, "Rome"}, {"CAT", 300, 11, "Kyiv"}});
  board.fs.addFile("/dos/c/RG/TPL/TOP.hta",
                   "<!--toplist:caller-->|<!--toplist:calls:week-->|<!--toplist:calls:all:0-->|"
                   "<!--toplist:calls:all:101-->|<!--toplist:CALLS:ALL:2-->|<!--toplist:posts-->");
  board.fs.addFile("/dos/c/RG/TPL/TOP.htt",
                   "<!--rank--> <!--username--> <!--location--> <!--listname-->: <!--realname--> <!--sex-->");
  EXPECT_EQ(board.build({2027, 1, 20}), kHeader +
                                            "<!--toplist:caller-->|<!--toplist:calls:week-->|"
                                            "<!--toplist:calls:all:0-->|<!--toplist:calls:all:101-->|"
                                            "1 Bob Rome calls: <!--realname--> <!--sex-->\r\n"
                                            "2 Cat Kyiv calls: <!--realname--> <!--sex-->\r\n|\r\n");
  // Only month lists read or make the month's file.
  EXPECT_FALSE(board.fs.contents(board.monthFile()).has_value());
}

}  // namespace
}  // namespace webtally
