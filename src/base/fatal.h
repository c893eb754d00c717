#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/console_text.h"
#include "base/problem.h"

namespace webtally {

// Ends the run with a message in light red, a grey blank and an empty line,
// and exit status 255: a failure (see Failure) thrown where the code it
// happens in cannot give it back as a value.
[[noreturn]] inline void fatalError(const std::string& message) {
  throw FailureThrown(Failure{.problem = {ConsoleText(message)}});
}

}  // namespace webtally
