#include "run/row_threads.h"

#include <charconv>
#include <optional>
#include <string>

namespace webtally {
namespace {

// More threads than this only cost their memory (a block or two each):
// the run's own thread, reading the records and writing the page, is the
// limit long before.
constexpr unsigned kMostThreads = 16;

}  // namespace

RowSharing rowSharingOf(const Environment& env, unsigned processors) {
  RowSharing sharing;
  sharing.threads = processors;
  if (const std::optional<std::string> value = env.get(kThreadsVariable)) {
    unsigned parsed = 0;
    const char* end = value->data() + value->size();
    const auto [at, error] = std::from_chars(value->data(), end, parsed);
    // A number too large for the type asks for the most there may be;
    // anything else (empty, 0, a sign, a word) leaves the processors' count.
    if (error == std::errc() && at == end && parsed >= 1) sharing.threads = parsed;
    if (error == std::errc::result_out_of_range && at == end) sharing.threads = kMostThreads;
  }
  if (sharing.threads < 1) sharing.threads = 1;
  if (sharing.threads > kMostThreads) sharing.threads = kMostThreads;
  return sharing;
}

}  // namespace webtally
