#pragma once

// The sample's users (USERS.DAT): fifteen handcrafted ones, the sysop
// first, then generated ones.

#include <cstdint>
#include <string>

#include "bbsdata/bbs_layouts.h"
#include "sample/sample_plan.h"
#include "sample/sample_records.h"

namespace webtally {

// How many users are handcrafted.
std::uint32_t handcraftedUserCount();

// User record `index`; its dates are counted back from `moment`.
UserValues sampleUser(const SampleMoment& moment, std::uint32_t index);

// The handcrafted user who gave no birth date, in files that have a value
// for that (BbsLayouts::noDates); in other files they have one.
inline constexpr std::uint32_t kUserWithoutBirthDate = 11;

// The record of USERS.DAT that holds user `index` (the sysop's is 0) in
// files of `layouts`: the next one where record 0 is the new-user template
// (BbsLayouts::userTemplateAtZero), as on a real board of that version.
inline std::uint32_t userRecordOf(std::uint32_t index, const BbsLayouts& layouts) {
  return index + (layouts.userTemplateAtZero ? 1 : 0);
}

// Record `record` of USERS.DAT as files of `layouts` hold it: the new-user
// template where record 0 is one; otherwise the user it holds, as above
// but for a birth date nobody gave where the files can say so.
UserValues sampleUserRecord(const SampleMoment& moment, std::uint32_t record, const BbsLayouts& layouts);

// A made-up person's first and last name, each picked by its number, as
// generated users and the sysops of generated boards have them.
std::string personName(std::uint64_t firstPick, std::uint64_t lastPick);

}  // namespace webtally
