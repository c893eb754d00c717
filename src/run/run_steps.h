#pragma once

#include <optional>

#include "base/problem.h"
#include "pages/page_input.h"
#include "run/run_context.h"

// The steps of a run that a command building pages takes, for the commands
// that take them more than once (watch).

namespace webtally {

// What a command that needs the board finds first: the board's files read
// by its system record (into `ctx`), and the directory the pages go to.
[[nodiscard]] std::optional<Failure> openBoardAndOutput(RunContext& ctx);

// The failure for an output directory that is not there, with its hint.
Failure missingOutputDirectory(RunContext& ctx);

// What the pages of `ctx` are built with, at the clock's present moment.
PageInput pageInputOf(RunContext& ctx);

}  // namespace webtally
