#include "pages/json_feed.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/version.h"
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

namespace cfg = renegade_files::cfg;

// A Renegade Y2K board under C:\RG\ (data in DATA\, nodes in NODES\), the
// feed written into C:\RG\WWW\; no templates, which the feed needs none of.
// The records are built at the offsets of the files' layouts.
struct Board {
  FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/dos/c"}, {"TZ", "EST05"}}};
  MemoryFileSystem fs{env, "/bbs"};
  FixedClock clock{{2004, 7, 4}};
  Screen screen;
  PageRun ctx{screen, fs, env, clock, SettingsRecord{}, SystemRecord{}, "C:\\RG\\TPL\\"};

  // The run's input, with a state directory for the month's top lists.
  PageInput input() const {
    PageInput in = ctx.input();
    in.keptCallers = keptCallersFilesOf(std::string("/state/webtally"), "/bbs/webtally.cfg");
    return in;
  }

  Board() {
    TestRecordWriter(ctx.settings.bytes())
        .text(cfg::outputPath, "C:\\RG\\WWW\\")
        .u16(cfg::lastCallersLength, 10)  // last callers
        .u16(cfg::historyDays, 10);       // days of history
    TestRecordWriter(ctx.system.bytes())
        .text(0, "C:\\RG\\DATA\\")
        .text(369, "|04The \"Cave\"")  // name
        .text(410, "555-0100")         // the board's phone
        .text(423, "Keeper")           // sysop
        .s32(5904, 1234)               // calls
        .s16(5908, 3)                  // users
        .text(5910, "C:\\RG\\NODES\\")
        .u16(6365, 99)    // days online
        .s32(6371, 5000)  // minutes
        .s32(6375, 70)    // posts
        .s32(6379, 80)    // downloads
        .s32(6383, 90);   // uploads
    fs.addDirectory("/dos/c/RG/WWW");
  }

  // A user: handle at 0, real name at 37, location at 105, birth date at
  // 293, last call at 301, flags at 362 (0x02 deleted), sex at 394.
  static TestRecord user(std::string_view handle, std::int32_t lastOn, std::uint8_t flags = 0) {
    TestRecord r(512);
    r.text(0, handle).text(37, "SECRET REALNAME").text(105, "Tampa, FL").s32(293, 86400 * 365).s32(301, lastOn);
    r.u8(362, flags).u8(394, 'F');
    return r;
  }

  std::string file(const char* name) const { return fs.contents(std::string("/dos/c/RG/WWW/") + name).value_or(""); }
};

TEST(JsonFeed, UsersAreTheListedOnesWithNothingPersonal) {
  Board board;
  // Record 0 (the sysop's) and deleted users are not listed. A length byte
  // beyond the field's room reads as much as the field holds and no more:
  // not the real name after it.
  TestRecord hostile = Board::user("", 0);
  hostile.u8(0, 255).raw(1, std::string("a\"b\\c\x01\x0d\x0a\0d|15e\x82", 15)).s32(301, 0);
  board.fs.addFile("/dos/c/RG/DATA/USERS.DAT", Board::user("SYSOP", 1).bytes() +
                                                   Board::user("NIGHT OWL", 1089000000).bytes() +
                                                   Board::user("GONE", 1089000000, 0x02).bytes() + hostile.bytes());
  EXPECT_FALSE(writeJsonFeed(board.input()).has_value());

  const std::string users = board.file("users.json");
  EXPECT_EQ(users,
            "{\n"
            "  \"schema\": 2,\n"
            "  \"users\": [\n"
            "    {\"number\":1,\"user\":\"Night Owl\",\"location\":\"Tampa, FL\","
            "\"lastOn\":\"2004-07-04T23:00:00-05:00\"},\n"
            "    {\"number\":3,\"user\":\"A\\\"b\\\\c\xe2\x98\xba\xe2\x99\xaa\xe2\x97\x99"
            "de\xc3\xa9\",\"location\":\"Tampa, FL\","
            "\"lastOn\":null}\n"
            "  ]\n"
            "}\n");
  for (const char* personal : {"SECRET", "Secret", "realName", "birth", "age", "sex", "\"F\""}) {
    SCOPED_TRACE(personal);
    EXPECT_EQ(users.find(personal), std::string::npos);
    EXPECT_EQ(board.file("board.json").find(personal), std::string::npos);
  }
  // The users listed, beside RENEGADE.DAT's own count (3).
  EXPECT_NE(board.file("board.json").find("\"usersListed\": 2,\n    \"totals\": {\"calls\":1234,\"users\":3,"),
            std::string::npos);
}

TEST(JsonFeed, TextsHoldNoColourCodeEvenWhereRemovingOneFormsAnother) {
  Board board;
  std::string users = Board::user("SYSOP", 1).bytes();
  for (const std::string& text : {std::string("|0|011"), std::string("A|1|015"),
                                  std::string("|\0"
                                              "01X",
                                              5)}) {
    TestRecord r = Board::user("", 1089000000);
    r.u8(0, static_cast<std::uint8_t>(text.size())).raw(1, text);
    r.u8(105, static_cast<std::uint8_t>(text.size())).raw(106, text);
    users += r.bytes();
  }
  board.fs.addFile("/dos/c/RG/DATA/USERS.DAT", users);
  EXPECT_FALSE(writeJsonFeed(board.input()).has_value());
  const std::string feed = board.file("users.json");
  EXPECT_NE(feed.find("{\"number\":2,\"user\":\"A\",\"location\":\"A\","), std::string::npos) << feed;
  EXPECT_NE(feed.find("{\"number\":3,\"user\":\"x\",\"location\":\"X\","), std::string::npos) << feed;
  for (int n = 1; n <= 15; ++n) {
    const std::string code = std::string(n < 10 ? "|0" : "|") + std::to_string(n);
    SCOPED_TRACE(code);
    EXPECT_EQ(feed.find(code), std::string::npos) << feed;
  }
}

// Every top list, empty, as a board without users gives them on the day
// of its first month's run.
const std::string kNoTopLists =
    "  \"topLists\": {\n"
    "    \"monthSince\": \"2004-07-04\",\n"
    "    \"lists\": ["
    "{\"name\":\"calls\",\"title\":\"Top callers\",\"unit\":\"calls\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"posts\",\"title\":\"Top posters\",\"unit\":\"posts\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"email\",\"title\":\"Most e-mail sent\",\"unit\":\"e-mails\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"feedback\",\"title\":\"Most feedback\",\"unit\":\"feedback\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"uploads\",\"title\":\"Top uploaders\",\"unit\":\"files\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"downloads\",\"title\":\"Top downloaders\",\"unit\":\"files\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"uploadkb\",\"title\":\"Top uploaders by KB\",\"unit\":\"KB\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"downloadkb\",\"title\":\"Top downloaders by KB\",\"unit\":\"KB\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"minutes\",\"title\":\"Most time on line\",\"unit\":\"minutes\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"filepoints\",\"title\":\"Most file points\",\"unit\":\"points\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"ratio\",\"title\":\"Best upload/download ratio\",\"unit\":\"to 1\",\"allTime\":[],\"month\":[]},"
    "{\"name\":\"postspercall\",\"title\":\"Most posts per call\",\"unit\":\"per call\",\"allTime\":[],\"month\":[]}"
    "]\n"
    "  }\n";

TEST(JsonFeed, BoardHoldsWhatThePagesList) {
  Board board;
  // Node 1 in use, node 2 empty (an earlier caller's name and logon time
  // left in it), node 3 invisible (flag 0x20 at 98). A node's age (71) and
  // sex (70) are never given.
  const auto node = [](std::uint16_t user, std::string_view name, std::uint8_t flags, std::int32_t logon) {
    return TestRecord(198)
        .u16(0, user)
        .text(2, name)
        .text(39, "Here")
        .u8(70, 'M')
        .u8(71, 42)
        .s32(72, logon)
        .text(77, "Chatting")
        .u8(98, flags)
        .bytes();
  };
  board.fs.addFile(
      "/dos/c/RG/NODES/MULTNODE.DAT",
      node(1, "ANN", 0, 1089000000) + node(0, "OLD CALLER", 0, 1089090000) + node(2, "SPY", 0x20, 1089090000));
  // Three calls, the second hidden (byte 90). The newest moment shown is
  // the last call's logoff: the hidden call and the nodes without a
  // listed caller are later, but not shown.
  const auto call = [](std::string_view name, std::uint8_t hidden, std::int32_t logon, std::int32_t logoff) {
    return TestRecord(128)
        .u8(0, 2)
        .text(1, name)
        .text(38, "There")
        .s32(69, 41)
        .s32(77, 2400)
        .s32(81, logon)
        .s32(85, logoff)
        .u8(89, 1)
        .u8(90, hidden)
        .bytes();
  };
  board.fs.addFile("/dos/c/RG/DATA/LASTON.DAT", call("BO", 0, 1089000000, 0) +
                                                    call("HIDDEN ONE", 1, 1089090000, 1089090000) +
                                                    call("CY", 0, 1089000000, 1089003600));
  // Two days: one stored as its text, one as a text of another form.
  board.fs.addFile("/dos/c/RG/DATA/HISTORY.DAT", TestRecord(65).text(0, "07-03-2004").s32(25, 5).s32(61, 9).bytes() +
                                                     TestRecord(65).text(0, "yesterday").bytes());
  board.fs.addFile("/dos/c/RG/DATA/BBSLIST.DAT",
                   TestRecord(603).text(8, "Other").text(39, "Op").text(70, "telnet://x").text(192, "555").bytes());
  EXPECT_FALSE(writeJsonFeed(board.input()).has_value());

  EXPECT_EQ(
      board.file("board.json"),
      "{\n"
      "  \"schema\": 2,\n"
      "  \"generator\": \"webtally " +
          std::string(kVersionText) +
          "\",\n"
          "  \"layout\": \"y2k\",\n"
          "  \"asOf\": \"2004-07-05T00:00:00-05:00\",\n"
          "  \"bbs\": {\n"
          "    \"name\": \"The \\\"Cave\\\"\",\n"
          "    \"sysop\": \"Keeper\",\n"
          "    \"phone\": \"555-0100\",\n"
          "    \"nodesInUse\": 1,\n"
          "    \"usersListed\": 0,\n"
          "    \"totals\": {\"calls\":1234,\"users\":3,\"minutes\":5000,\"posts\":70,\"downloads\":80,\"uploads\":90,"
          "\"daysOnline\":99}\n"
          "  },\n"
          "  \"nodes\": [\n"
          "    {\"node\":1,\"inUse\":true,\"user\":\"Ann\",\"location\":\"Here\",\"description\":\"Chatting\","
          "\"since\":\"2004-07-04T23:00:00-05:00\"},\n"
          "    {\"node\":2,\"inUse\":false,\"user\":null,\"location\":null,\"description\":null,\"since\":null}\n"
          "  ],\n"
          "  \"lastCallers\": [\n"
          "    {\"node\":2,\"user\":\"Bo\",\"location\":\"There\",\"call\":41,\"speed\":2400,\"newUser\":true,"
          "\"logon\":\"2004-07-04T23:00:00-05:00\",\"logoff\":null,\"online\":false},\n"
          "    {\"node\":2,\"user\":\"Cy\",\"location\":\"There\",\"call\":41,\"speed\":2400,\"newUser\":true,"
          "\"logon\":\"2004-07-04T23:00:00-05:00\",\"logoff\":\"2004-07-05T00:00:00-05:00\",\"online\":false}\n"
          "  ],\n"
          "  \"history\": [\n"
          "    "
          "{\"date\":\"2004-07-03\",\"callers\":5,\"newUsers\":0,\"posts\":0,\"email\":0,\"feedback\":0,\"errors\":0,"
          "\"uploads\":0,\"downloads\":0,\"uploadKbytes\":0,\"downloadKbytes\":9},\n"
          "    "
          "{\"date\":\"yesterday\",\"callers\":0,\"newUsers\":0,\"posts\":0,\"email\":0,\"feedback\":0,\"errors\":0,"
          "\"uploads\":0,\"downloads\":0,\"uploadKbytes\":0,\"downloadKbytes\":0}\n"
          "  ],\n"
          "  \"bbsList\": [\n"
          "    {\"name\":\"Other\",\"sysop\":\"Op\",\"telnet\":\"telnet://x\",\"website\":\"\",\"phone\":\"555\","
          "\"software\":\"\",\"description\":\"\",\"description2\":\"\"}\n"
          "  ],\n" +
          kNoTopLists + "}\n");
  EXPECT_EQ(rowTextTrimmed(board.screen, 1), "generating board.json... done.");
  EXPECT_EQ(rowTextTrimmed(board.screen, 2), "generating users.json... done.");
}

// A moment names the offset of the board's clock: the machine's zone
// unless WEBTALLY_BOARD_ZONE names another, and UTC under a TZ that shifts
// the times shown, whose offset then moves with the shift: the same
// instant either way. A name that is no zone is reported, and left out.
TEST(JsonFeed, MomentsNameTheOffsetOfTheBoardsClock) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> vars;
    const char* logon;
    const char* firstLine;
  };
  const Case cases[] = {
      {"the machine's zone", {}, "2004-07-05T04:00:00+02:00", "generating board.json... done."},
      {"a shifting TZ", {{"TZ", "EST05"}}, "2004-07-04T23:00:00-05:00", "generating board.json... done."},
      {"a TZ of no shift", {{"TZ", "Europe/Berlin"}}, "2004-07-05T04:00:00+02:00", "generating board.json... done."},
      {"named", {{"WEBTALLY_BOARD_ZONE", "-04:00"}}, "2004-07-05T04:00:00-04:00", "generating board.json... done."},
      {"named, with a shifting TZ",
       {{"WEBTALLY_BOARD_ZONE", "+01:00"}, {"TZ", "EST05"}},
       "2004-07-04T23:00:00-04:00",
       "generating board.json... done."},
      {"no zone",
       {{"WEBTALLY_BOARD_ZONE", "Europe/Paris"}},
       "2004-07-05T04:00:00+02:00",
       "warning: WEBTALLY_BOARD_ZONE=Europe/Paris names no zone, so it is not used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.clock.setZoneOffset(7200);
    board.env.unset("TZ");
    for (const auto& [name, value] : c.vars) board.env.set(name, value);
    board.fs.addFile("/dos/c/RG/DATA/LASTON.DAT", TestRecord(128).text(1, "BO").s32(81, 1089000000).bytes());
    EXPECT_FALSE(writeJsonFeed(board.input()).has_value());
    EXPECT_NE(board.file("board.json").find(std::string("\"logon\":\"") + c.logon + "\""), std::string::npos)
        << board.file("board.json");
    EXPECT_NE(board.file("board.json").find(std::string("\"asOf\": \"") + c.logon + "\""), std::string::npos);
    EXPECT_EQ(rowTextTrimmed(board.screen, 1), c.firstLine);
  }
}

// A board without its data files is a normal state: every list is empty.
// The same board gives the same bytes, so a second run replaces nothing.
TEST(JsonFeed, MissingFilesGiveEmptyListsAndTheSameBoardTheSameBytes) {
  Board board;
  EXPECT_FALSE(writeJsonFeed(board.input()).has_value());
  const std::string first = board.file("board.json");
  EXPECT_NE(
      first.find("\"nodes\": [],\n  \"lastCallers\": [],\n  \"history\": [],\n  \"bbsList\": [],\n  \"topLists\""),
      std::string::npos);
  EXPECT_EQ(board.file("users.json"), "{\n  \"schema\": 2,\n  \"users\": []\n}\n");
  EXPECT_NE(first.find("\"asOf\": null,\n"), std::string::npos);
  EXPECT_NE(first.find("\"nodesInUse\": 0,\n    \"usersListed\": 0,\n"), std::string::npos);

  board.clock.set({2004, 7, 5}, {12, 30, 0});
  EXPECT_FALSE(writeJsonFeed(board.input()).has_value());
  EXPECT_EQ(board.file("board.json"), first);
  EXPECT_EQ(board.fs.replacements("/dos/c/RG/WWW/board.json"), 1);
  EXPECT_EQ(board.fs.replacements("/dos/c/RG/WWW/users.json"), 1);
}

}  // namespace
}  // namespace webtally

namespace webtally {
namespace {

TEST(JsonFeed, ListsRenderedOnSeveralThreadsAreTheSameBytes) {
  // Users whose first listed one comes late (record 0 and a run of deleted
  // users first, so that the first blocks list nobody), deleted ones
  // between, and BBS-list entries; made on one thread, then on several
  // with one record a block and with a few records a block.
  struct Case {
    const char* name;
    int deletedFirst;
    int users;
  };
  const std::vector<Case> cases = {
      {"the first user listed is record 1", 0, 40},
      {"the first blocks list nobody", 7, 40},
      {"nobody listed", 40, 40},
  };
  const std::vector<RowSharing> sharings = {
      {.threads = 3, .blockBytes = 1}, {.threads = 4, .blockBytes = 3 * 512}, {.threads = 16, .blockBytes = 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    std::string users = Board::user("SYSOP", 1).bytes();
    std::string bbses;
    for (int i = 1; i < c.users; ++i) {
      const bool deleted = i <= c.deletedFirst || i % 3 == 0;
      users += Board::user("USER" + std::to_string(i), 1089000000 + i * 86400, deleted ? 0x02 : 0).bytes();
      bbses += TestRecord(603).text(8, "BBS " + std::to_string(i)).bytes();  // name
    }
    board.fs.addFile("/dos/c/RG/DATA/USERS.DAT", users);
    board.fs.addFile("/dos/c/RG/DATA/BBSLIST.DAT", bbses);
    // The board's clock on the machine's zone, which learns each day's
    // offsets as it goes (each user was last on on a day of their own):
    // each thread must have its own.
    const auto input = [&] {
      PageInput made = board.ctx.input();
      made.boardZone.zone = BoardZone(board.clock);
      return made;
    };
    EXPECT_FALSE(writeJsonFeed(input()).has_value());
    const std::string oneUsers = board.file("users.json");
    const std::string oneBoard = board.file("board.json");
    ASSERT_NE(oneBoard.find("BBS 39"), std::string::npos);
    for (const RowSharing& sharing : sharings) {
      SCOPED_TRACE(std::to_string(sharing.threads) + " threads, blocks of " + std::to_string(sharing.blockBytes) +
                   " bytes");
      board.ctx.rowSharing = sharing;
      board.fs.removeFile("/dos/c/RG/WWW/users.json");
      board.fs.removeFile("/dos/c/RG/WWW/board.json");
      EXPECT_FALSE(writeJsonFeed(input()).has_value());
      EXPECT_EQ(board.file("users.json"), oneUsers);
      EXPECT_EQ(board.file("board.json"), oneBoard);
    }
  }
}

}  // namespace
}  // namespace webtally

namespace webtally {
namespace {

// A user of the top lists: handle 0, location 105, first on 297, flags 362
// (0x01 locked out, 0x02 deleted), calls 435 and posts 437 (words).
struct Ranked {
  std::string handle;
  std::int32_t firstOn;
  std::uint16_t calls;
  std::uint16_t posts;
  std::uint8_t flags = 0;
};

// "USER12" as the feed shows it: "User12".
std::string properCase(const std::string& handle) {
  std::string cased = handle.substr(0, 1);
  for (const char c : handle.substr(1)) cased += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return cased;
}

std::string rankedUsers(const std::vector<Ranked>& users) {
  std::string bytes;
  for (const Ranked& u : users) {
    bytes += TestRecord(512)
                 .text(0, u.handle)
                 .text(105, "Here")
                 .s32(297, u.firstOn)
                 .u8(362, u.flags)
                 .u16(435, u.calls)
                 .u16(437, u.posts)
                 .bytes();
  }
  return bytes;
}

// The feed's list of the ten best by `value` (of `now`, record 0 and
// deleted or locked-out users left out, values of 0 too, equal values in
// record order), as board.json gives it.
std::string expectedTopList(const std::vector<Ranked>& now, const std::function<std::int64_t(std::size_t)>& value) {
  std::vector<std::size_t> order;
  for (std::size_t i = 1; i < now.size(); ++i) {
    if ((now[i].flags & 0x03) == 0 && value(i) > 0) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return value(a) > value(b); });
  std::string text = "[";
  for (std::size_t rank = 0; rank < order.size() && rank < 10; ++rank) {
    const Ranked& u = now[order[rank]];
    text += std::string(rank > 0 ? "," : "") + "{\"rank\":" + std::to_string(rank + 1) + ",\"user\":\"" +
            properCase(u.handle) + "\",\"location\":\"Here\",\"value\":" + std::to_string(value(order[rank])) + "}";
  }
  return text + "]";
}

// The top lists come from the same pass over USERS.DAT as users.json, on
// one thread or in blocks on several, and the top lists page ranks them in
// blocks too: the same lists as ranking the users apart (ties in record order, record 0, deleted and locked-out users
// and values of 0 left out), and the same month's file as the top lists page writes, on the month's first run and on a
// later one against the file (users who called since, a record reused by a new user, a total lowered, users added since
// the file was made).
TEST(JsonFeed, TopListsOfTheFeedAndTheirPageAreTheSameOnAnyNumberOfThreads) {
  std::vector<Ranked> first;
  first.push_back({"SYSOP", 1, 60000, 60000});
  for (int i = 1; i < 40; ++i) {
    const auto flags = static_cast<std::uint8_t>(i % 11 == 0 ? 0x02 : i % 13 == 0 ? 0x01 : 0);
    first.push_back({"USER" + std::to_string(i), 1000 + i, static_cast<std::uint16_t>(i * 7 % 5 + 2),
                     static_cast<std::uint16_t>(i % 4), flags});
  }
  std::vector<Ranked> later = first;
  for (std::size_t i = 1; i < later.size(); ++i) {
    if (i % 3 == 0) later[i].calls = static_cast<std::uint16_t>(later[i].calls + i % 4);
  }
  later[5] = {"NEWCOMER", 9000, 4, 1};  // a reused record counts from 0
  later[7].calls = 1;                   // lowered by the sysop: counts 0
  for (int i = 40; i < 46; ++i) later.push_back({"LATE" + std::to_string(i), 2000 + i, 3, 2});

  struct Case {
    const char* name;
    bool earlierRun;  // the month's file made on an earlier day of the month
  };
  const Case cases[] = {{"the month's first run", false}, {"a later run of the month", true}};
  const std::vector<RowSharing> sharings = {{.threads = 1},
                                            {.threads = 3, .blockBytes = 1},
                                            {.threads = 4, .blockBytes = 3 * 512},
                                            {.threads = 16, .blockBytes = 5 * 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    const std::string monthFile = monthCountersFileName(board.input());
    std::optional<std::string> monthBefore;
    if (c.earlierRun) {
      board.fs.addFile("/dos/c/RG/DATA/USERS.DAT", rankedUsers(first));
      board.clock.set({2004, 7, 1});
      EXPECT_FALSE(writeJsonFeed(board.input()).has_value());
      monthBefore = board.fs.contents(monthFile);
      ASSERT_TRUE(monthBefore.has_value());
      board.clock.set({2004, 7, 4});
    }
    board.fs.addFile("/dos/c/RG/DATA/USERS.DAT", rankedUsers(later));

    // What the top lists page ranks and writes, apart from the feed.
    board.fs.addFile("/dos/c/RG/TPL/TOP.hta", "<!--toplist:calls:month-->|<!--toplist:calls-->");
    board.fs.addFile("/dos/c/RG/TPL/TOP.htt", "<!--username-->=<!--value-->;");
    EXPECT_EQ(generatePage(board.input(), kTopPage).kind, PageOutcome::Kind::built);
    const std::optional<std::string> monthOfPage = board.fs.contents(monthFile);

    const auto month = [&](std::size_t i) -> std::int64_t {
      if (!c.earlierRun) return 0;
      const bool same = i < first.size() && first[i].handle == later[i].handle;
      return same ? std::max(later[i].calls - first[i].calls, 0) : later[i].calls;
    };
    const std::string callsList =
        std::string("{\"name\":\"calls\",\"title\":\"Top callers\",\"unit\":\"calls\",") +
        "\"allTime\":" + expectedTopList(later, [&](std::size_t i) { return later[i].calls; }) +
        ",\"month\":" + expectedTopList(later, month) + "}";
    const std::string postsAllTime =
        "\"allTime\":" + expectedTopList(later, [&](std::size_t i) { return later[i].posts; });

    std::string oneBoard;
    std::string oneUsers;
    std::string onePage;
    for (const RowSharing& sharing : sharings) {
      SCOPED_TRACE(std::to_string(sharing.threads) + " threads, blocks of " + std::to_string(sharing.blockBytes) +
                   " bytes");
      if (monthBefore) {
        board.fs.addFile(monthFile, *monthBefore);
      } else {
        board.fs.removeFile(monthFile);
      }
      board.fs.removeFile("/dos/c/RG/WWW/users.json");
      board.fs.removeFile("/dos/c/RG/WWW/board.json");
      board.ctx.rowSharing = sharing;
      EXPECT_FALSE(writeJsonFeed(board.input()).has_value());
      const std::string feed = board.file("board.json");
      EXPECT_NE(feed.find(callsList), std::string::npos) << callsList << "\n" << feed;
      EXPECT_NE(feed.find(postsAllTime), std::string::npos) << postsAllTime << "\n" << feed;
      EXPECT_EQ(board.fs.contents(monthFile), monthOfPage);
      if (oneBoard.empty()) {
        oneBoard = feed;
        oneUsers = board.file("users.json");
      }
      EXPECT_EQ(feed, oneBoard);
      EXPECT_EQ(board.file("users.json"), oneUsers);

      // The top lists page ranks in blocks of its own the same way.
      if (monthBefore) {
        board.fs.addFile(monthFile, *monthBefore);
      } else {
        board.fs.removeFile(monthFile);
      }
      board.fs.removeFile("/dos/c/RG/WWW/TOP.htm");
      EXPECT_EQ(generatePage(board.input(), kTopPage).kind, PageOutcome::Kind::built);
      EXPECT_EQ(board.fs.contents(monthFile), monthOfPage);
      if (onePage.empty()) onePage = board.file("TOP.htm");
      EXPECT_EQ(board.file("TOP.htm"), onePage);
    }
  }
}

}  // namespace
}  // namespace webtally
