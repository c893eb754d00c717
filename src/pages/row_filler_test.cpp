/*
 * Checks the exact bytes RowFiller appends for the rows of five page kinds. The tests with fixed
 * expectations write values at set byte offsets of a record, fill a small template from it and
 * compare the whole output, CR LF included, so a wrong offset, case rule or escape shows as a text
 * difference. The record functions return a fresh record on each call, so a case can change a byte
 * without touching another case. The last test has no expected texts: it gives generated templates
 * and records to two fillers, one per FillMethod, and requires equal output.
 */
#include "pages/row_filler.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/record_builder.h"

namespace webtally {
namespace {

using Record = TestRecord;

// Moments used below, as stored (seconds since 1970, UTC).
constexpr std::int32_t k1970July4 = 15897600;          // 07-04-1970 00:00
constexpr std::int32_t k1999July4At1507 = 931100820;   // 07-04-1999 15:07
// Early enough in the UTC day that a zone of -5 hours moves it to 9:30pm on 07-03-1999, so a date
// worked out without the zone would be noticed.
constexpr std::int32_t k1999July4At0230 = 931055400;   // 07-04-1999 02:30
constexpr std::int32_t k2004July3AtNoon = 1088856000;  // 07-03-2004 12:00

// What the colour code |04 becomes. The font tag stays open: the expected texts have no closing
// tag after the value or at the end of the line.
const std::string kRed = "<font color=#990000>";

// Builds a new filler for one record with the default FillMethod, so lines are split and joined
// wherever they allow it. The default settings keep y2kLayouts(), whose offsets the records here
// follow; a record laid out otherwise needs settings that name its layouts, as in
// TagsOfTheLaterRecords.
std::string fillOnce(const PageKind& kind, std::vector<std::string> rowLines, const Record& record,
                     std::int64_t recordIndex = 1, TagSettings settings = {0, "07-04-2004"}) {
  RowFiller filler(kind, std::move(rowLines), settings);
  std::string out;
  filler.fill(record.view(), recordIndex, out);
  return out;
}

// A user record in the 512-byte layout. The odd capitals are deliberate input: both names must
// come out in proper case, while the location is shown as stored.
Record johnSmith() {
  Record user(512);
  user.text(0, "JOHN SMITH")
      .text(37, "jOHN q. PUBLIC")
      .text(105, "toronto, ON")
      .s32(293, k1970July4)
      .s32(301, k2004July3AtNoon)
      .u8(394, 'M');
  return user;
}

TEST(RowFillerTest, UserTags) {
  EXPECT_EQ(fillOnce(kUsersPage, {"<!--username--> (<!--age-->)"}, johnSmith()), "John Smith (34)\r\n");
  // The age goes up on the birthday itself: with a birth date of 07-04-1970 the user is 34 on
  // 07-04-2004 but still 33 one day earlier.
  EXPECT_EQ(fillOnce(kUsersPage, {"<!--age-->"}, johnSmith(), 1, {0, "07-03-2004"}), "33\r\n");
  EXPECT_EQ(fillOnce(kUsersPage,
                     {"<!--username-->;<!--realname-->;<!--location-->;<!--birthdate-->;<!--age-->;"
                      "<!--laston-->;<!--sex-->;<!--sexlong-->"},
                     johnSmith()),
            "John Smith;John Q. Public;toronto, ON;07-04-1970;34;07-03-2004;M;Male\r\n");
}

// On the users page the short form shows the stored byte, escaped, and the long form compares it
// with a capital M only, so a blank or a small m gives Female. Node rows treat other letters
// differently, as NodeTags shows.
TEST(RowFillerTest, OnlyAnUpperCaseMIsMale) {
  struct Case {
    const char* name;
    std::uint8_t sex;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"M", 'M', "M Male"},
      {"F", 'F', "F Female"},
      {"lower-case m", 'm', "m Female"},
      {"blank", ' ', "  Female"},
      {"markup character", '<', "&lt; Female"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Record user = johnSmith();
    user.u8(394, c.sex);
    EXPECT_EQ(fillOnce(kUsersPage, {"<!--sex--> <!--sexlong-->"}, user), c.expected + "\r\n");
  }
}

// Replacing works tag by tag, so a value that spelled a tag could be filled in by a later step.
// Escaping its "<" before it enters the line prevents that, and both name orders are tried. A "|"
// is not escaped, which is why a stored colour code still takes effect.
TEST(RowFillerTest, TextValuesAreHtmlText) {
  struct Case {
    const char* name;
    std::string userName;
    std::string location;
    std::string expected;
  };
  // Bytes 0x82 and 0x94 are e acute and o umlaut in code page 437 and come out as the numeric
  // entities 233 and 246. An apostrophe does not start a new word for proper case, so O'NEIL
  // becomes O'neil.
  const std::vector<Case> cases = {
      {"a name that is a later tag shows as text", "<!--location-->", "Paris", "&lt;!--location--&gt; Paris"},
      {"a name that is an earlier tag shows as text", "X", "<!--username-->", "X &lt;!--username--&gt;"},
      {"markup in a location", "X", "<b>Leeds</b> & York", "X &lt;b&gt;Leeds&lt;/b&gt; &amp; York"},
      {"code page 437 letters, proper case on ASCII only", "ANDR\x82 O'NEIL", "K\x94ln",
       "Andr&#233; O&#39;neil K&#246;ln"},
      {"colour code in a value becomes a font tag", "X", "|04Toronto", "X " + kRed + "Toronto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Record user = johnSmith();
    user.text(0, c.userName).text(105, c.location);
    EXPECT_EQ(fillOnce(kUsersPage, {"<!--username--> <!--location-->"}, user), c.expected + "\r\n");
  }
}

// None of the three lines holds a "|", so they form one block: their five pieces merge into three,
// the first running from the opening row tag over its line end to the first name. The second
// record goes through the same filler and must not show the first one's name.
TEST(RowFillerTest, EveryRowLineOncePerRecord) {
  Record jane = johnSmith();
  jane.text(0, "jane doe");
  RowFiller filler(kUsersPage, {"<tr>", "<td><!--username--></td><td><!--username--></td>", "</tr>"},
                   {0, "07-04-2004"});
  // Text already in the string must survive, as fill only appends. Its trailing "|" belongs to the
  // caller and is not looked at as the start of a colour code.
  std::string out = "kept|";
  filler.fill(johnSmith().view(), 1, out);
  filler.fill(jane.view(), 2, out);
  EXPECT_EQ(out,
            "kept|<tr>\r\n<td>John Smith</td><td>John Smith</td>\r\n</tr>\r\n"
            "<tr>\r\n<td>Jane Doe</td><td>Jane Doe</td>\r\n</tr>\r\n");

  // An empty row template is one empty line.
  EXPECT_EQ(fillOnce(kUsersPage, {""}, johnSmith()), "\r\n");
}

// Unlike user names, these names keep their stored capitals. Both lines start out as one block;
// the "|" in the description makes fillBlock cut the output back to where the record began and
// fill both lines again one by one, so the first line must still appear just once.
TEST(RowFillerTest, BbsListTagsAsStored) {
  Record bbs(603);
  bbs.text(8, "the CAVE")
      .text(39, "jOHN")
      .text(70, "telnet://cave.example:23")
      .text(131, "http://cave.example/?a=1&b=2")
      .text(192, "555-0100")
      .text(213, "Renegade")
      .text(231, "|09Best \"warez\"")
      .text(292, "since '94");
  EXPECT_EQ(fillOnce(kBbsListPage,
                     {"<!--bbsname-->;<!--sysopname-->;<!--telneturl-->;<!--websiteurl-->",
                      "<!--bbsphone-->;<!--bbssoftware-->;<!--bbsdesc-->;<!--bbsdesc2-->"},
                     bbs, 0),
            "the CAVE;jOHN;telnet://cave.example:23;http://cave.example/?a=1&amp;b=2\r\n"
            "555-0100;Renegade;<font color=#0000FF>Best &quot;warez&quot;;since &#39;94\r\n");
}

TEST(RowFillerTest, TelnetLinkIsATelnetUrlWhateverWasStored) {
  struct Case {
    const char* name;
    std::string stored;
    std::string link;
  };
  const std::vector<Case> cases = {
      {"host and port", "cave.example:2323", "telnet://cave.example:2323"},
      {"already a telnet URL", "telnet://cave.example", "telnet://cave.example"},
      {"the scheme in capitals", "TELNET://cave.example", "TELNET://cave.example"},
      {"a scheme cut short", "telnet:/cave.example", "telnet://telnet:/cave.example"},
      {"another scheme stays inside the telnet URL", "javascript:alert(1)", "telnet://javascript:alert(1)"},
      {"markup is text", "\"><b>", "telnet://&quot;&gt;&lt;b&gt;"},
      {"nothing stored", "", "telnet://"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Record bbs(603);
    bbs.text(70, c.stored);
    EXPECT_EQ(fillOnce(kBbsListPage, {"<!--telnetlink-->"}, bbs, 0), c.link + "\r\n");
  }
}

// The numbers are chosen to show how the fields are read: node 200 would turn negative if its byte
// were taken as signed, and call number -5 would turn huge if its four bytes were taken as
// unsigned.
Record janeCall() {
  Record call(128);
  call.u8(0, 200)
      .text(1, "jane DOE")
      .text(38, "ottawa")
      .s32(69, -5)
      .s32(77, 33600)
      .s32(81, k1999July4At0230)
      .s32(85, k1999July4At1507)
      .u8(89, 1);
  return call;
}

TEST(RowFillerTest, LastCallerTags) {
  const std::string row =
      "<!--bbsnode-->;<!--username-->;<!--location-->;<!--callnum-->;<!--callspeed-->;"
      "<!--logontime-->;<!--logofftime-->;<!--newuser-->";
  // Stamps are shown in the zone given, date and time of the same moment.
  EXPECT_EQ(fillOnce(kLastCallersPage, {row}, janeCall(), 0, {-5, "07-04-2004"}),
            "200;Jane Doe;ottawa;-5;33600;07-03-1999 @ 9:30pm;07-04-1999 @ 10:07am;*\r\n");
  // With a zone of 0 the stamps appear at their UTC times. Today's date is left empty because
  // these two tags do not depend on it.
  EXPECT_EQ(fillOnce(kLastCallersPage, {"<!--logontime-->;<!--logofftime-->"}, janeCall(), 0, {0, ""}),
            "07-04-1999 @ 2:30am;07-04-1999 @ 3:07pm\r\n");
}

// The "|" stands right before a tag, so convertFixedCodes leaves it and the codes are looked for
// after the values are in. Node 12 gives |12, which is a code; node 3 gives |3 or |3*, which lacks
// a second digit; node 200 gives |200, where 20 is no code and the text stays.
TEST(RowFillerTest, NewUserMarkAndCodesFormedWithValues) {
  struct Case {
    const char* name;
    std::uint8_t nodeNumber;
    std::uint8_t newUser;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"one digit is no code; not a new user", 3, 0, "|3"},
      {"new user", 3, 1, "|3*"},
      {"any non-zero byte marks a new user", 3, 0xFF, "|3*"},
      {"a two-digit node number completes a colour code", 12, 0, "<font color=#FF0000>"},
      {"a three-digit node number is no code", 200, 0, "|200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Record call = janeCall();
    call.u8(0, c.nodeNumber).u8(89, c.newUser);
    EXPECT_EQ(fillOnce(kLastCallersPage, {"|<!--bbsnode--><!--newuser-->"}, call), c.expected + "\r\n");
  }
}

// A node in use: the 16-bit user number at offset 0 is not zero. The description starts with a
// colour code, so a row that shows it is filled line by line rather than as a block.
Record bobOnNode() {
  Record node(198);
  node.u16(0, 5)
      .text(2, "BOB")
      .text(39, "halifax")
      .u8(70, 'F')
      .u8(71, 42)
      .s32(72, k1999July4At1507)
      .text(77, "|04lurking")
      .u8(98, 0);
  return node;
}

// The node number comes from the record's index plus one, not from the record. A missing age, sex
// or logon time leaves its tag in the row, while a missing location, long sex or description
// becomes empty text.
TEST(RowFillerTest, NodeTags) {
  const std::string row =
      "<!--nodenum-->;<!--username-->;<!--location-->;<!--userage-->;<!--sex-->;<!--sexlong-->;"
      "<!--logontime-->;<!--userdesc-->";
  struct Case {
    const char* name;
    Record node;
    std::int64_t index;
    std::string expected;
  };
  // User number 0x0100 has a low byte of zero, so it fails if only one byte is tested for an empty
  // node. The empty node keeps Bob's other fields in the record, yet none may be shown; with no
  // description there is no "|", so its row also covers tags that stay within a block.
  const std::vector<Case> cases = {
      {"node in use", bobOnNode(), 0, "1;Bob;halifax;42;F;Female;3:07pm;" + kRed + "lurking"},
      {"record 41 is node 42", bobOnNode(), 41, "42;Bob;halifax;42;F;Female;3:07pm;" + kRed + "lurking"},
      {"male user aged 255", bobOnNode().u8(70, 'M').u8(71, 255), 0,
       "1;Bob;halifax;255;M;Male;3:07pm;" + kRed + "lurking"},
      {"user number in the high byte only", bobOnNode().u16(0, 0x0100), 0,
       "1;Bob;halifax;42;F;Female;3:07pm;" + kRed + "lurking"},
      {"empty node hides the last user's data", bobOnNode().u16(0, 0), 2,
       "3;- Empty -;;<!--userage-->;<!--sex-->;;<!--logontime-->;"},
      {"no age, no sex, no logon time", bobOnNode().u8(70, 'X').u8(71, 0).s32(72, 0), 0,
       "1;Bob;halifax;<!--userage-->;<!--sex-->;;<!--logontime-->;" + kRed + "lurking"},
      {"a negative logon time is none", bobOnNode().s32(72, -1), 0,
       "1;Bob;halifax;42;F;Female;<!--logontime-->;" + kRed + "lurking"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fillOnce(kNodesPage, {row}, c.node, c.index), c.expected + "\r\n");
  }
}

// The ten counters are signed 32-bit values, four bytes apart from offset 25 to 61, and differ
// from each other so that two swapped offsets would show. The lowest value is written as a
// subtraction because 2147483648 does not fit a 32-bit int before the minus applies.
TEST(RowFillerTest, HistoryTags) {
  Record day(65);
  day.text(0, "07/04/99<")
      .s32(25, 12)
      .s32(29, 3)
      .s32(33, -1)
      .s32(37, 4)
      .s32(41, 5)
      .s32(45, 6)
      .s32(49, 7)
      .s32(53, 8)
      .s32(57, 2147483647)
      .s32(61, -2147483647 - 1);
  EXPECT_EQ(fillOnce(kHistoryPage,
                     {"<!--bbsdate-->;<!--callers-->;<!--newusers-->;<!--msgposts-->;<!--email-->;"
                      "<!--feedback-->;<!--errors-->;<!--uploads-->;<!--downloads-->;<!--uploadsk-->;"
                      "<!--downloadsk-->"},
                     day, 0),
            "07/04/99&lt;;12;3;-1;4;5;6;7;8;2147483647;-2147483648\r\n");
}

// A line with a tag the kind does not know cannot be split, so it is filled by replacing and must
// come back unchanged. Tag names are matched by case: USERNAME and sysopName are left alone on
// pages that do have username and sysopname.
TEST(RowFillerTest, TagsOfOtherKindsStay) {
  struct Case {
    const char* name;
    const PageKind& kind;
    Record record;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"users", kUsersPage, johnSmith(),
       "<!--bbsname--><!--callnum--><!--nodenum--><!--bbsdate--><!--totalcalls--><!--USERNAME-->"},
      {"bbslist", kBbsListPage, Record(603).text(8, "Cave"),
       "<!--username--><!--lastupdate--><!--location--><!--sysopName-->"},
      {"lastcall", kLastCallersPage, janeCall(), "<!--realname--><!--sex--><!--age--><!--nodenum-->"},
      {"nodelist", kNodesPage, bobOnNode(), "<!--realname--><!--age--><!--logofftime--><!--bbsnode-->"},
      {"history", kHistoryPage, Record(65).s32(25, 9), "<!--username--><!--bbsname--><!--liststats-->"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fillOnce(c.kind, {c.line}, c.record), c.line + "\r\n");
  }
}

// Renegade 1.19 and later: other offsets, and values the older records do
// not have.
TEST(RowFillerTest, TagsOfTheLaterRecords) {
  // RowFiller dereferences the layouts pointer in its constructor, so it must not be null. The
  // same settings serve each case below, whatever its page kind.
  const TagSettings later{0, "07-04-2004", &v119Layouts()};
  struct Case {
    const char* name;
    const PageKind& kind;
    std::string line;
    Record record;
    std::string expected;
  };
  // Two stored values, one day (86400 seconds) apart, both mean that there is no birth date; date
  // and age then become empty text instead of leaving their tags. A logoff time of 0 reads
  // "online" with these layouts only, and the history date is a stamp here rather than text.
  const std::vector<Case> cases = {
      {"a user", kUsersPage, "<!--username-->;<!--birthdate-->;<!--age-->;<!--laston-->;<!--sexlong-->",
       Record(562).text(0, "ANN").s32(418, k1970July4).s32(426, k2004July3AtNoon).u8(400, 'F'),
       "Ann;07-04-1970;34;07-03-2004;Female"},
      {"no birth date", kUsersPage, "[<!--birthdate-->][<!--age-->]", Record(562).s32(418, -2145916799), "[][]"},
      {"the other no birth date", kUsersPage, "[<!--birthdate-->][<!--age-->]", Record(562).s32(418, -2146003199),
       "[][]"},
      {"a caller still on", kLastCallersPage, "<!--logontime--> to <!--logofftime-->",
       Record(128).s32(81, k1999July4At1507).s32(85, 0), "07-04-1999 @ 3:07pm to online"},
      {"a caller gone", kLastCallersPage, "<!--logofftime-->", Record(128).s32(85, k1999July4At0230),
       "07-04-1999 @ 2:30am"},
      {"a node", kNodesPage, "<!--username-->/<!--userage-->/<!--userdesc-->",
       Record(228).u16(0, 3).text(2, "BOB").u8(71, 40).text(77, "Reading messages in the general area"),
       "Bob/40/Reading messages in the general area"},
      {"a day stored as its first second", kHistoryPage, "<!--bbsdate-->: <!--callers-->/<!--downloadsk-->",
       Record(132).s32(0, k1970July4 + 1).s32(8, 12).s32(44, 99), "07-04-1970: 12/99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fillOnce(c.kind, {c.line}, c.record, 1, later), c.expected + "\r\n");
  }
  // Y2K's records keep showing a logoff time of 0 as the moment it is.
  EXPECT_EQ(fillOnce(kLastCallersPage, {"<!--logofftime-->"}, Record(128)), "01-01-1970 @ 12:00am\r\n");
}

}  // namespace
}  // namespace webtally

namespace webtally {
namespace {

// Lines put together from pieces of tags, whole tags, colour-code pieces
// and markup, filled for records of random bytes: splitting lines at their
// tags must give exactly the bytes of replacing tag after tag, whatever the
// line holds (broken tags, comments, nested tags, codes spanning a value).
TEST(RowFillerTest, SplitLinesFillLikeReplacingTagAfterTag) {
  // The tags listed here only steer which lines are generated. The fillers take theirs from the
  // page kind, so a tag left out of a list is tested less without any failure to show it.
  struct Kind {
    const PageKind& kind;
    std::size_t recordSize;
    std::vector<std::string> tags;
  };
  const std::vector<Kind> kinds = {
      {kUsersPage, 512, {"username", "realname", "location", "birthdate", "age", "laston", "sex", "sexlong"}},
      {kBbsListPage,
       603,
       {"bbsname", "sysopname", "telneturl", "telnetlink", "websiteurl", "bbsphone", "bbssoftware", "bbsdesc",
        "bbsdesc2"}},
      {kLastCallersPage,
       128,
       {"bbsnode", "username", "location", "callnum", "callspeed", "logontime", "logofftime", "newuser"}},
      {kNodesPage, 198, {"nodenum", "username", "location", "userage", "sex", "sexlong", "logontime", "userdesc"}},
      {kHistoryPage,
       65,
       {"bbsdate", "callers", "newusers", "msgposts", "email", "feedback", "errors", "uploads", "downloads", "uploadsk",
        "downloadsk"}},
  };
  std::uint64_t seed = 12345;
  // A linear congruential generator with a fixed seed, so each run makes the same lines and
  // records. The shift drops the low bits, which repeat after short periods. `n` must not be 0,
  // and one added call changes everything generated after it.
  auto next = [&seed](std::uint64_t n) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return (seed >> 33) % n;
  };
  for (const Kind& kind : kinds) {
    std::vector<std::string> pieces = {"<!--",
                                       "-->",
                                       "<",
                                       "!--",
                                       "|",
                                       "|0",
                                       "4",
                                       "|12",
                                       "|15",
                                       "1",
                                       "||",
                                       "<td>",
                                       " ",
                                       "x",
                                       "\"",
                                       "<!-- note -->",
                                       "<!--liststats-->",
                                       "<!--bbsname-->"};
    // Whole tags go in twice to be drawn more often. The halves make broken tags, and now and then
    // a real one when they meet: for username, the opening with "user" followed by "name" with the
    // closing.
    for (const std::string& tag : kind.tags) {
      pieces.push_back("<!--" + tag + "-->");
      pieces.push_back("<!--" + tag + "-->");
      pieces.push_back(tag);
      pieces.push_back("<!--" + tag.substr(0, tag.size() / 2));
      pieces.push_back(tag.substr(tag.size() / 2) + "-->");
    }
    for (int round = 0; round < 3000; ++round) {
      std::vector<std::string> lines;
      // One to four lines of zero to eleven pieces each, so empty lines and blocks of several
      // lines both occur.
      for (std::uint64_t l = 0, count = 1 + next(4); l < count; ++l) {
        std::string line;
        for (std::uint64_t p = 0, parts = next(12); p < parts; ++p) line += pieces[next(pieces.size())];
        lines.push_back(line);
      }
      // Random bytes, many of them zero (empty texts), with short texts
      // often made of tag and code pieces so that values meet the text
      // around them.
      std::vector<std::uint8_t> bytes(kind.recordSize);
      for (auto& b : bytes) b = next(3) == 0 ? 0 : static_cast<std::uint8_t>(next(256));
      // The bound keeps more than 16 bytes between the write position and the end of the record,
      // room for a text of up to 15. Steps of 1 to 40 bytes ignore field borders, so texts may
      // overlap and only some land where a field begins.
      for (std::size_t at = 0; at + 16 < bytes.size(); at += 1 + next(40)) {
        if (next(2) == 0) continue;
        TestRecordWriter(bytes).cutText(at, 15, pieces[next(pieces.size())]);
      }
      // Gives zones from -12 to 12. The cast comes before the subtraction because an unsigned
      // result below 12 would wrap around.
      const TagSettings settings{static_cast<int>(next(25)) - 12, "07-04-2004"};
      RowFiller fastest(kind.kind, lines, settings, FillMethod::fastest);
      RowFiller replacing(kind.kind, lines, settings, FillMethod::replacing);
      std::string byPieces;
      std::string byReplacing;
      // Twice in a row: values must not linger from one record to the next.
      for (int twice = 0; twice < 2; ++twice) {
        fastest.fill(bytes, round, byPieces);
        replacing.fill(bytes, round, byReplacing);
        // Changes the first byte so that the second fill sees a different record: a last caller's
        // node 12 becomes 86. A value kept from the first fill would then show in the split
        // output.
        bytes[0] ^= 0x5A;
      }
      // Compared by hand so that the message can show the template lines along with both outputs.
      // ADD_FAILURE does not end the test, so the return stops it at the first difference.
      if (byPieces != byReplacing) {
        std::string shown;
        for (const std::string& line : lines) shown += line + "\n";
        ADD_FAILURE() << "kind " << kind.kind.word << " round " << round << ", lines:\n"
                      << shown << "split:     " << byPieces << "\nreplacing: " << byReplacing;
        return;
      }
    }
  }
}

}  // namespace
}  // namespace webtally
