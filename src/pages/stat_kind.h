#pragma once

namespace webtally {

// The five pages.
enum class StatKind { users, bbsList, lastCall, nodeList, history };

}  // namespace webtally
