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
  if (marks[0] == 0) return false;  // the version has no such marks
  const std::int32_t birth = user(row).number(F::birthDate);
  return std::find(marks.begin(), marks.end(), birth) != marks.end();
}

Filled stamp(const RowInput& row, std::string& out, F field) {
  appendStamp(out, user(row).number(field), StampStyle::date, row.zoneOffsetHours);
  return Filled::plain;
}

constexpr std::array<TagDef, 8> kTags = {{
    {"<!--username-->",
     [](const RowInput& row, std::string& out) -> Filled { return appendName(out, user(row).text(F::userName)); }},
    {"<!--realname-->",
     [](const RowInput& row, std::string& out) -> Filled { return appendName(out, user(row).text(F::realName)); }},
    {"<!--location-->", htmlField<&BbsLayouts::users, F::location>},
    {"<!--birthdate-->",
     [](const RowInput& row, std::string& out) -> Filled {
       return noBirthDate(row) ? Filled::plain : stamp(row, out, F::birthDate);
     }},
    {"<!--age-->",
     [](const RowInput& row, std::string& out) -> Filled {
       if (noBirthDate(row)) return Filled::plain;
       appendInt(out, ageOn(user(row).number(F::birthDate), row.today));
       return Filled::plain;
     }},
    {"<!--laston-->", [](const RowInput& row, std::string& out) -> Filled { return stamp(row, out, F::lastOnTime); }},
    {"<!--sex-->",
     [](const RowInput& row, std::string& out) -> Filled {
       return appendHtmlChar(out, static_cast<std::uint8_t>(user(row).number(F::sex)));
     }},
    {"<!--sexlong-->",
     [](const RowInput& row, std::string& out) -> Filled {
       out += user(row).number(F::sex) == 'M' ? std::string_view("Male") : std::string_view("Female");
       return Filled::plain;
     }},
}};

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
    .tags = kTags,
};

}  // namespace webtally
