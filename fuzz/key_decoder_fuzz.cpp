// Feeds fuzzed terminal bytes to the key decoder with timeouts in between.
//
// Input: the bytes as the terminal would send them, except that 0xFF
// carries the timeouts: 0xFF 0xFF is one byte 0xFF, and 0xFF before any
// other byte (or at the end) is a wait for more bytes that ran out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_check.h"
#include "terminal/key_decoder.h"
#include "terminal/scan_codes.h"

namespace webtally::fuzz {
namespace {

constexpr std::uint8_t kTimeoutMark = 0xFF;
constexpr int kTimeout = -1;

std::vector<int> eventsOf(const std::uint8_t* data, std::size_t size) {
  std::vector<int> events;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != kTimeoutMark) {
      events.push_back(data[i]);
    } else if (i + 1 < size && data[i + 1] == kTimeoutMark) {
      events.push_back(kTimeoutMark);
      ++i;
    } else {
      events.push_back(kTimeout);
    }
  }
  return events;
}

void apply(KeyDecoder& decoder, int event) {
  if (event == kTimeout) {
    decoder.timeout();
    check(!decoder.pendingWaitMs().has_value(), "nothing is pending after a timeout");
  } else {
    decoder.feed(static_cast<std::uint8_t>(event));
  }
  const std::optional<int> wait = decoder.pendingWaitMs();
  check(!wait || *wait == KeyDecoder::kEscapeWaitMs || *wait == KeyDecoder::kSequenceWaitMs,
        "a pending wait is one of the two waits");
}

void drain(KeyDecoder& decoder, std::vector<std::uint8_t>& keys) {
  while (const auto code = decoder.next()) keys.push_back(*code);
}

bool knownScan(std::uint8_t scan) {
  switch (scan) {
    case scan_code::home:
    case scan_code::up:
    case scan_code::pageUp:
    case scan_code::left:
    case scan_code::right:
    case scan_code::end:
    case scan_code::down:
    case scan_code::pageDown:
    case scan_code::insert:
    case scan_code::del:
      return true;
    default:
      return scan >= scan_code::f1 && scan <= scan_code::f10;
  }
}

// Extended keys are 0 and a scan code the decoder knows; Ctrl-C, line feed
// and DEL never reach the caller as keys (they become an interrupt, Enter
// and Backspace).
void checkWellFormed(const std::vector<std::uint8_t>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == 0) {
      check(i + 1 < keys.size() && knownScan(keys[i + 1]), "0 is followed by a known scan code");
      ++i;
      continue;
    }
    check(keys[i] != 3 && keys[i] != 10 && keys[i] != 127, "no Ctrl-C, line feed or DEL as a key");
  }
}

// The keys of plain ASCII typed without any escape sequence, as documented:
// NUL and Ctrl-C give no key, DEL and backspace give 8, a line feed gives
// Enter unless it follows a carriage return.
std::vector<std::uint8_t> plainKeys(const std::vector<int>& events) {
  std::vector<std::uint8_t> keys;
  bool afterCarriageReturn = false;
  for (const int e : events) {
    if (e == kTimeout) continue;
    const bool pairedLineFeed = afterCarriageReturn && e == 10;
    afterCarriageReturn = e == 13;
    if (pairedLineFeed || e == 0 || e == 3) continue;
    keys.push_back(e == 127 ? 8 : e == 10 ? 13 : static_cast<std::uint8_t>(e));
  }
  return keys;
}

}  // namespace
}  // namespace webtally::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace webtally;
  using namespace webtally::fuzz;
  const std::vector<int> events = eventsOf(data, size);

  // Taking the keys as they come and taking them all at the end must give
  // the same keys: reading keys never changes what is decoded.
  KeyDecoder eager;
  KeyDecoder lazy;
  std::vector<std::uint8_t> eagerKeys;
  std::vector<std::uint8_t> lazyKeys;
  bool sawCtrlC = false;
  bool plain = true;
  for (const int e : events) {
    apply(eager, e);
    drain(eager, eagerKeys);
    apply(lazy, e);
    sawCtrlC = sawCtrlC || e == 3;
    plain = plain && (e == kTimeout || (e != 27 && e < 0x80));
  }
  drain(lazy, lazyKeys);
  check(eagerKeys == lazyKeys, "keys do not depend on when they are read");
  checkWellFormed(eagerKeys);
  check(eager.interruptRequested() == sawCtrlC, "Ctrl-C, and only Ctrl-C, requests an interrupt");
  if (plain) check(eagerKeys == plainKeys(events), "plain ASCII decodes byte for byte");

  // After the wait runs out nothing is held back: the next byte typed is
  // the next key.
  eager.timeout();
  drain(eager, eagerKeys);
  check(!eager.pendingWaitMs().has_value(), "nothing is pending after the final timeout");
  eager.feed('x');
  check(eager.next() == std::optional<std::uint8_t>('x'), "a letter after a timeout is the next key");
  check(!eager.next().has_value(), "one letter gives one key");
  return 0;
}
