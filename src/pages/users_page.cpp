/*
 * Turns one user record into the values of a page row's tags and of a feed entry. Each entry of
 * kFields pairs a tag with a function that appends to the row's text, a feed key with a function
 * that fills the entry, or both. kUsersPage hands that table on together with the record size, the
 * first record to list and the test that drops deleted users. The functions keep no state: what
 * they need comes in with the row, or with the record and its layouts.
 */
#include <algorithm>
#include <array>

#include "datetime/date_text.h"
#include "pages/tag_values.h"

namespace webtally {
namespace {

using F = UserField;

UserView user(const RowInput& row) { return UserView(row.record, row.layouts.users); }

// Whether the user gave no birth date: some versions store one of a few
// marks for that.
bool noBirthDate(const RowInput& row) {
  const std::array<std::int32_t, 3>& marks = row.layouts.noDates;
  // Only the first mark is tested. Without this return, marks of {0, 0, 0} would make a stored
  // birth date of 0 count as not given.
  if (marks[0] == 0) return false;  // the version has no such marks
  const std::int32_t birth = user(row).number(F::birthDate);
  return std::find(marks.begin(), marks.end(), birth) != marks.end();
}

// Gives the date for both the birth date and the last call; the feed instead passes on the last
// call's stored number.
Filled stamp(const RowInput& row, std::string& out, F field) {
  appendStamp(out, user(row).number(field), StampStyle::date, row.zoneOffsetHours);
  return Filled::plain;
}

// For the feed functions, which get a record and the layouts but no RowInput.
UserView user(RecordBytes record, const BbsLayouts& layouts) { return UserView(record, layouts.users); }

// The size must match the entries: a larger one would leave empty entries at the end. The feed
// keys here are the ones kFeedOrder lists, so a key is renamed in both places.
constexpr std::array<PublishedField, 9> kFields = {{
    {.feedKey = "number",
     .feed = [](FeedEntry& feed, std::string_view key, std::int64_t index, RecordBytes,
                const BbsLayouts&) { feed.number(key, index); }},
    {.tag = "<!--username-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       return appendName(out, user(row).text(F::userName));
     },
     .feedKey = "user",
     .feed =
         [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
           feed.name(key, fieldText(user(record, layouts), layouts.users, F::userName));
         }},
    {.tag = "<!--realname-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       return appendName(out, user(row).text(F::realName));
     },
     .personal = true},
    {.tag = "<!--location-->",
     .value = htmlField<&BbsLayouts::users, F::location>,
     .feedKey = "location",
     .feed = feedText<&BbsLayouts::users, F::location>},
    {.tag = "<!--birthdate-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       // The marks are tested first, as a mark would otherwise be written out as a date; the tag
       // is then left empty.
       return noBirthDate(row) ? Filled::plain : stamp(row, out, F::birthDate);
     },
     .personal = true},
    {.tag = "<!--age-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       if (noBirthDate(row)) return Filled::plain;
       // Counted to the row's own date, not to a clock read here.
       appendInt(out, ageOn(user(row).number(F::birthDate), row.today));
       return Filled::plain;
     },
     .personal = true},
    {.tag = "<!--laston-->",
     .value = [](const RowInput& row, std::string& out) -> Filled { return stamp(row, out, F::lastOnTime); },
     .feedKey = "lastOn",
     .feed = [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record,
                const BbsLayouts& layouts) { feed.moment(key, user(record, layouts).number(F::lastOnTime)); }},
    {.tag = "<!--sex-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       // The cast keeps the low byte of the number, so 77 gives the character M.
       return appendHtmlChar(out, static_cast<std::uint8_t>(user(row).number(F::sex)));
     },
     .personal = true},
    {.tag = "<!--sexlong-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       // Compares with the capital letter alone (77): 0 or a small m (109) gives the second word.
       out += user(row).number(F::sex) == 'M' ? std::string_view("Male") : std::string_view("Female");
       return Filled::plain;
     },
     .personal = true},
}};

// A user as the feed shows one: handle, location, last call.
constexpr std::array<std::string_view, 4> kFeedOrder = {"number", "user", "location", "lastOn"};

}  // namespace

// The user list: every user but the sysop's record 0 and deleted users.
const PageKind kUsersPage{
    .word = "users",
    .prefixField = SettingsField::userPrefix,
    .fileName = "USERS.DAT",
    .directory = DataDirectory::data,
    .recordSize = [](const BbsLayouts& layouts) { return layouts.users.size; },
    .listing = {.from = 1},
    .listed = [](const BbsLayouts& layouts,
                 RecordBytes record) { return !UserView(record, layouts.users).flag(F::deleted); },
    .progressText = "`%generating userlist... ",
    .skipText = "users.dat, skipping...",
    .fields = kFields,
    .feedOrder = kFeedOrder,
};

}  // namespace webtally
