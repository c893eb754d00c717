/*
 * Tests how record layouts are built, read and written, then the layouts the program uses for the
 * BBS files. The first tests share a small 24-byte layout with a field of each stored kind, and
 * compare what RecordView and RecordWriter do with bytes placed by hand through TestRecord. Two
 * broken tables show what makeLayout refuses. The last tests fix the names and sizes of the real
 * records and the rules by which chooseLayouts picks a version from a requested name or the size
 * of RENEGADE.DAT.
 */
#include "bbsdata/record_layout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bbsdata/bbs_layouts.h"
#include "bbsdata/settings_record.h"
#include "support/record_builder.h"

namespace webtally {
namespace {

// A record kind of the test's own, with a field of every kind.
enum class Probe { byte, word, signedWord, number, name, flag, count };

// Being constexpr, this table is checked while compiling: a field that does not fit stops the
// build. The fields fill bytes 0 to 15, the name taking 10 to 15 (a length byte and five
// characters); bytes 16 to 23 belong to no field, so a write past the name can be seen there.
constexpr RecordLayout<Probe> kProbe = makeLayout<Probe>(  //
    "PROBE.DAT", 24,
    {
        // Written in another order than the ids on purpose.
        {Probe::name, {"name", ValueKind::text, 10, 5}},
        {Probe::byte, {"byte", ValueKind::u8, 0}},
        {Probe::word, {"word", ValueKind::u16, 1}},
        {Probe::signedWord, {"signedWord", ValueKind::s16, 3}},
        {Probe::number, {"number", ValueKind::s32, 5}},
        {Probe::flag, {"flag", ValueKind::flag, 9, 0, 0x20}},
    });

// The name is the table's first row but the fifth id, so copying rows in the order written would
// fail here.
TEST(RecordLayoutTest, FieldsTakeTheSlotsOfTheirIds) {
  EXPECT_EQ(kProbe[Probe::byte].name, "byte");
  EXPECT_EQ(kProbe[Probe::name].offset, 10);
  EXPECT_EQ(kProbe[Probe::flag].bit, 0x20);
}

TEST(RecordLayoutTest, ViewReadsEveryKindOfField) {
  // The values show a wrong width or sign: 200 in a signed byte would be -56, and 0xFFFE and -2
  // are the same two bytes, told apart only by the field's kind. In 0x21 the flag's bit 0x20 has a
  // neighbour set beside it.
  const TestRecord record =
      TestRecord(24).u8(0, 200).u16(1, 0xFFFE).s16(3, -2).s32(5, -123456).u8(9, 0x21).text(10, "Alice");
  const RecordView<Probe> view(record.view(), kProbe);
  EXPECT_EQ(view.number(Probe::byte), 200);
  EXPECT_EQ(view.number(Probe::word), 0xFFFE);
  EXPECT_EQ(view.number(Probe::signedWord), -2);
  EXPECT_EQ(view.number(Probe::number), -123456);
  EXPECT_TRUE(view.flag(Probe::flag));
  EXPECT_EQ(view.text(Probe::name), "Alice");

  // The byte is not 0, so a flag read without its mask would come out true.
  const TestRecord other = TestRecord(24).u8(9, 0xDF);  // every bit but the flag's
  EXPECT_FALSE(RecordView<Probe>(other.view(), kProbe).flag(Probe::flag));
}

TEST(RecordLayoutTest, WriterPutsFieldsWhereTheViewReadsThem) {
  // Filled with 0xAA rather than zeros, so that bytes the writer should leave alone can be told
  // from bytes it cleared.
  std::vector<std::uint8_t> bytes(24, 0xAA);
  RecordWriter<Probe>(bytes, kProbe)
      .number(Probe::byte, 7)
      .number(Probe::word, 0x1234)
      .number(Probe::signedWord, -3)
      .number(Probe::number, 0x01020304)
      .flag(Probe::flag, false)
      .text(Probe::name, "Bob");
  // All 24 bytes are compared, so a stray write anywhere fails. The flag's byte goes from 0xAA to
  // 0xAA & ~0x20 = 0x8A, and the two characters of room after "Bob" keep their 0xAA.
  const TestRecord expected = TestRecord::from(std::string(24, '\xAA'))
                                  .u8(0, 7)
                                  .u16(1, 0x1234)
                                  .s16(3, -3)
                                  .s32(5, 0x01020304)
                                  .u8(9, 0x8A)  // only the flag's bit cleared
                                  .text(10, "Bob");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected.bytes());

  RecordWriter<Probe>(bytes, kProbe).flag(Probe::flag, true).text(Probe::name, "Bartholomew");
  // Setting the bit again gives 0x8A | 0x20 = 0xAA, the byte it started from.
  EXPECT_EQ(bytes[9], 0xAA);
  // Cut to the field's five characters; the byte after the field is kept.
  EXPECT_EQ(RecordView<Probe>(bytes, kProbe).text(Probe::name), "Barth");
  EXPECT_EQ(bytes[16], 0xAA);
}

TEST(RecordLayoutTest, BrokenTablesAreRefused) {
  // Six rows satisfy the static_assert on the number of fields, but `byte` comes twice and `word`
  // not at all; the slot already marked as placed is what gives it away.
  const auto twice = [] {
    return makeLayout<Probe>("X", 24,
                             {{Probe::byte, {"a", ValueKind::u8, 0}},
                              {Probe::byte, {"b", ValueKind::u8, 1}},
                              {Probe::signedWord, {"c", ValueKind::s16, 2}},
                              {Probe::number, {"d", ValueKind::s32, 4}},
                              {Probe::name, {"e", ValueKind::text, 8, 4}},
                              {Probe::flag, {"f", ValueKind::flag, 20, 0, 1}}});
  };
  // Called at run time, makeLayout throws instead of failing to compile. What it throws is a
  // string literal, not a std::exception, so the check accepts any type.
  EXPECT_ANY_THROW(twice());
  // Here the ids are complete and distinct, so the refusal comes from fieldsFit.
  const auto pastTheEnd = [] {
    return makeLayout<Probe>("X", 24,
                             {{Probe::byte, {"a", ValueKind::u8, 0}},
                              {Probe::word, {"b", ValueKind::u16, 1}},
                              {Probe::signedWord, {"c", ValueKind::s16, 3}},
                              {Probe::number, {"d", ValueKind::s32, 5}},
                              {Probe::name, {"e", ValueKind::text, 20, 4}},  // 20 + 1 + 4 > 24
                              {Probe::flag, {"f", ValueKind::flag, 9, 0, 1}}});
  };
  EXPECT_ANY_THROW(pastTheEnd());
}

TEST(BbsLayoutsTest, RecordSizesOfTheFiles) {
  const BbsLayouts& y2k = y2kLayouts();
  const std::vector<std::pair<std::string_view, std::size_t>> sizes = {
      {y2k.system.name, y2k.system.size},
      {y2k.users.name, y2k.users.size},
      {y2k.bbsList.name, y2k.bbsList.size},
      {y2k.lastCallers.name, y2k.lastCallers.size},
      {y2k.nodes.name, y2k.nodes.size},
      {y2k.history.name, y2k.history.size},
      {settingsLayout().name, settingsLayout().size},
  };
  // A record's size also sets where the next one starts, so a wrong size would misplace every
  // record after the first. For webtally.cfg it follows from the last field: offset 491, a length
  // byte and 30 characters end at 522.
  const std::vector<std::pair<std::string_view, std::size_t>> expected = {
      {"RENEGADE.DAT", 9473}, {"USERS.DAT", 512},  {"BBSLIST.DAT", 603},  {"LASTON.DAT", 128},
      {"MULTNODE.DAT", 198},  {"HISTORY.DAT", 65}, {"webtally.cfg", 522},
  };
  EXPECT_EQ(sizes, expected);
}

TEST(BbsLayoutsTest, TheSizeOfRenegadeDatOrTheNameAskedForTellsTheVersion) {
  struct Case {
    std::string_view forced;
    std::uint64_t size;
    std::string_view layouts;
    std::string reason;
    bool unknownName;
  };
  // A known name wins over the size; without one, the size decides, and an unknown size falls back
  // to Y2K. The sizes 9474, 11391 and 11474 lie one byte from known ones, so near misses are not
  // accepted. Names must match exactly, case included: "Y2K" is unknown, and so is "1.40", though
  // the 1.19 layouts cover that version.
  const std::vector<Case> cases = {
      {"", 9473, "y2k", "RENEGADE.DAT is 9473 bytes: Renegade Y2K", false},
      {"", 9474, "y2k", "RENEGADE.DAT is 9474 bytes: unknown size, read as Renegade Y2K's", false},
      {"", 11391, "y2k", "RENEGADE.DAT is 11391 bytes: unknown size, read as Renegade Y2K's", false},
      {"", 11392, "1.19", "RENEGADE.DAT is 11392 bytes: Renegade 1.19 to 1.40", false},
      {"", 11422, "1.19", "RENEGADE.DAT is 11422 bytes: Renegade 1.19 to 1.40", false},
      {"", 11471, "1.19", "RENEGADE.DAT is 11471 bytes: Renegade 1.19 to 1.40", false},
      {"", 11473, "1.19", "RENEGADE.DAT is 11473 bytes: Renegade 1.19 to 1.40", false},
      {"", 11474, "y2k", "RENEGADE.DAT is 11474 bytes: unknown size, read as Renegade Y2K's", false},
      {"", 0, "y2k", "RENEGADE.DAT is 0 bytes: unknown size, read as Renegade Y2K's", false},
      {"1.19", 9473, "1.19", "1.19, as WEBTALLY_LAYOUT asks (RENEGADE.DAT is 9473 bytes: Renegade Y2K)", false},
      {"y2k", 11473, "y2k", "y2k, as WEBTALLY_LAYOUT asks (RENEGADE.DAT is 11473 bytes: Renegade 1.19 to 1.40)", false},
      // A name of no version leaves the choice to the size, and says so.
      {"1.40", 11473, "1.19", "RENEGADE.DAT is 11473 bytes: Renegade 1.19 to 1.40", true},
      {"Y2K", 9473, "y2k", "RENEGADE.DAT is 9473 bytes: Renegade Y2K", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.forced) + " " + std::to_string(c.size));
    const LayoutChoice choice = chooseLayouts(c.forced, c.size);
    EXPECT_EQ(choice.layouts->name, c.layouts);
    EXPECT_EQ(choice.reason, c.reason);
    // Only a name that was given and not recognised counts as unknown; an empty one means no
    // request.
    EXPECT_EQ(choice.unknownName, c.unknownName);
  }
  EXPECT_EQ(boardVersionNames(), "y2k or 1.19");
  // Stops the test on a null pointer, which the next line would otherwise dereference.
  ASSERT_NE(boardVersionNamed("1.19"), nullptr);
  // Compares addresses: the version must point to the shared layouts, not to an equal copy.
  EXPECT_EQ(boardVersionNamed("1.19")->layouts, &v119Layouts());
  EXPECT_EQ(boardVersionNamed(""), nullptr);
}

}  // namespace
}  // namespace webtally
