#pragma once

#include <string_view>

#include "pages/page_input.h"

namespace webtally {

// The feed's files, in the output directory.
inline constexpr std::string_view kBoardJsonName = "board.json";
inline constexpr std::string_view kUsersJsonName = "users.json";

// Writes board.json (the board's name, totals and counts of nodes in use
// and users listed, its newest moment shown, its nodes, last callers,
// history days and BBS list) and users.json (the listed users), each
// replacing the old file only once it is complete. Both hold what the
// pages list, from the same files and with the same records left out, and
// nothing personal: no real names, birth dates, ages, sex or phone numbers
// of users. A data file the board lacks gives an empty list. The same board
// gives the same bytes: nothing of the run itself is in them. Moments carry
// the UTC offset of the board's clock (PageInput::boardZone); a zone named
// but not read is warned of on the problem console.
void writeJsonFeed(const PageInput& input);

}  // namespace webtally
