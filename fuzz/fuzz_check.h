#pragma once

#include <cstdio>
#include <cstdlib>

namespace webtally::fuzz {

// Ends the run as a finding when a property the code promises does not
// hold: libFuzzer reports the abort and keeps the input that caused it.
inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace webtally::fuzz
