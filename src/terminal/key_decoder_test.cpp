/*
 * Feeds byte strings to a KeyDecoder and compares the key codes, the wait it asks for and its
 * interrupt flag with tables of expected values. Bytes go in through feed(), which moves the
 * decoder between its states and queues finished codes, and come out through next() until the
 * queue is empty. Each table row gets a new decoder, because a half-read sequence, a preceding CR
 * or a received Ctrl-C would otherwise carry over into the next row. Time is not measured: a test
 * calls timeout() itself where the wait would have run out.
 */
#include "terminal/key_decoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/scan_codes.h"

namespace webtally {
namespace {

using Codes = std::vector<std::uint8_t>;

// Appends to codes instead of replacing them, so a caller can drain after each read and still end
// up with the whole output in order.
void drain(KeyDecoder& decoder, Codes& codes) {
  while (const auto code = decoder.next()) codes.push_back(*code);
}

// Leaves the decoder in whatever state the last byte put it, so a sequence may be continued by a
// later call. The cast keeps bytes such as 0xC3 in the range 128..255 where char is signed.
void feedAll(KeyDecoder& decoder, const std::string& bytes) {
  for (const char c : bytes) decoder.feed(static_cast<std::uint8_t>(c));
}

// Every byte fed before any code is taken, as when a whole sequence comes in
// one read.
Codes decodeAtOnce(const std::string& bytes) {
  KeyDecoder decoder;
  feedAll(decoder, bytes);
  Codes codes;
  drain(decoder, codes);
  return codes;
}

// Codes taken after every byte, as when each byte comes in a read of its own.
Codes decodeByteByByte(const std::string& bytes) {
  KeyDecoder decoder;
  Codes codes;
  for (const char c : bytes) {
    decoder.feed(static_cast<std::uint8_t>(c));
    drain(decoder, codes);
  }
  return codes;
}

// An extended key as the decoder queues it: two separate codes, 0 first.
Codes ext(std::uint8_t scan) { return {0, scan}; }

// Joins expected codes in key order; a is a copy, so the operands stay unchanged.
Codes operator+(Codes a, const Codes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr std::uint8_t kEsc = 27;

// Covers complete input, where no wait runs out. A dropped sequence is mostly followed by an
// ordinary key such as x, which shows that the decoder is back in its ground state and that no
// byte of the sequence leaked out as a key.
TEST(KeyDecoderTest, DecodesBytesToKeyCodes) {
  namespace K = scan_code;
  struct Case {
    const char* name;
    // A std::string and not a literal pointer, so that a row can hold a NUL by giving its length
    // explicitly.
    std::string bytes;
    Codes codes;
  };
  // Some literals are split because a hex escape takes in all hex digits that follow: "\xff" "a"
  // written as one would be a single escape. For a worked row, C3 A9 gives 3 * 64 + 0x29 = 0xE9,
  // which is code 130. E0 83 A9 reaches the same 0xE9, but a three-byte form must carry at least
  // 0x800, so it is dropped. "ESC [ 21 ; 2 ~" reads 21 as the key number, and 21 - 17 = 4 places
  // after F6 is F10. The rows with 200 digits exceed the 64 bytes the decoder keeps.
  const std::vector<Case> cases = {
      // Plain bytes.
      {"printable ASCII", " az~", {' ', 'a', 'z', '~'}},
      {"DEL is Backspace", "\x7f", {8}},
      {"BS is Backspace", "\x08", {8}},
      {"CR is Enter", "\r", {13}},
      {"LF is Enter", "\n", {13}},
      {"CR LF is one Enter", "\r\n", {13}},
      {"each CR is an Enter", "\r\r", {13, 13}},
      {"LF CR is two Enters", "\n\r", {13, 13}},
      {"LF after another key is an Enter", "\rx\n", {13, 'x', 13}},
      {"Tab and Ctrl+Y pass through", "\t\x19", {9, 25}},
      {"NUL is dropped, never an extended key", std::string("\0a", 2), {'a'}},
      {"CR NUL is one Enter", std::string("\r\0", 2), {13}},

      // CSI cursor keys.
      {"CSI up", "\x1b[A", ext(K::up)},
      {"CSI down", "\x1b[B", ext(K::down)},
      {"CSI right", "\x1b[C", ext(K::right)},
      {"CSI left", "\x1b[D", ext(K::left)},
      {"CSI home", "\x1b[H", ext(K::home)},
      {"CSI end", "\x1b[F", ext(K::end)},
      {"CSI Ctrl+up is up", "\x1b[1;5A", ext(K::up)},
      {"CSI Shift+end is end", "\x1b[1;2F", ext(K::end)},
      {"keys around a sequence", "a\x1b[Bb", Codes{'a'} + ext(K::down) + Codes{'b'}},
      {"keypad centre E dropped", "\x1b[Ex", {'x'}},
      {"keypad centre G dropped", "\x1b[Gx", {'x'}},
      {"modified keypad centre dropped", "\x1b[1;5Ex", {'x'}},

      // SS3.
      {"SS3 up", "\x1bOA", ext(K::up)},
      {"SS3 down", "\x1bOB", ext(K::down)},
      {"SS3 right", "\x1bOC", ext(K::right)},
      {"SS3 left", "\x1bOD", ext(K::left)},
      {"SS3 home", "\x1bOH", ext(K::home)},
      {"SS3 end", "\x1bOF", ext(K::end)},
      {"SS3 F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", ext(K::f1) + ext(K::f2) + ext(K::f3) + ext(K::f4)},
      {"SS3 unknown byte dropped", "\x1bOxy", {'y'}},
      {"SS3 cut short by CR", "\x1bO\r", {13}},
      {"SS3 cut short by ESC", "\x1bO\x1bOA", ext(K::up)},
      {"SS3 cut short by UTF-8", "\x1bO\xc3\xa9", {130}},

      // Tilde forms.
      {"tilde 1 home", "\x1b[1~", ext(K::home)},
      {"tilde 7 home", "\x1b[7~", ext(K::home)},
      {"tilde 2 insert", "\x1b[2~", ext(K::insert)},
      {"tilde 3 delete", "\x1b[3~", ext(K::del)},
      {"tilde 4 end", "\x1b[4~", ext(K::end)},
      {"tilde 8 end", "\x1b[8~", ext(K::end)},
      {"tilde 5 page up", "\x1b[5~", ext(K::pageUp)},
      {"tilde 6 page down", "\x1b[6~", ext(K::pageDown)},
      {"tilde 11..15 F1..F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       ext(K::f1) + ext(K::f2) + ext(K::f3) + ext(K::f4) + ext(K::f5)},
      {"tilde 17..21 F6..F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       ext(K::f6) + ext(K::f7) + ext(K::f8) + ext(K::f9) + ext(K::f10)},
      {"tilde 16 is no key", "\x1b[16~x", {'x'}},
      {"tilde 22 is no key", "\x1b[22~x", {'x'}},
      {"tilde 0 is no key", "\x1b[0~x", {'x'}},
      {"tilde with modifier", "\x1b[3;5~", ext(K::del)},
      {"F10 with modifier", "\x1b[21;2~", ext(K::f10)},
      {"tilde without number dropped", "\x1b[~x", {'x'}},
      {"tilde with only a modifier dropped", "\x1b[;5~x", {'x'}},
      {"huge number dropped", "\x1b[99999999999999999999~x", {'x'}},

      // Linux console.
      {"Linux F1..F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       ext(K::f1) + ext(K::f2) + ext(K::f3) + ext(K::f4) + ext(K::f5)},
      {"Linux unknown letter dropped", "\x1b[[Fx", {'x'}},
      {"Linux form cut short by CR", "\x1b[[\r", {13}},

      // Sequences that are no key.
      {"bracketed paste start", "\x1b[200~x", {'x'}},
      {"device attributes reply", "\x1b[?1;2cx", {'x'}},
      {"mouse report", "\x1b[<0;1;1Mx", {'x'}},
      {"private marker before a cursor key", "\x1b[>1Ax", {'x'}},
      {"intermediate byte", "\x1b[1 Ax", {'x'}},
      {"overlong sequence dropped whole", "\x1b[1;" + std::string(200, '5') + "Ax", {'x'}},

      // Sequences cut short: the interrupting byte is the next key.
      {"CSI cut short by CR", "\x1b[1\r", {13}},
      {"CSI cut short by DEL", "\x1b[1;\x7f", {8}},
      {"CSI cut short by UTF-8", "\x1b[1\xc3\xa9", {130}},
      {"CSI cut short by ESC", "\x1b[1;5\x1b[B", ext(K::down)},
      {"overlong sequence cut short by CR", "\x1b[" + std::string(200, '1') + "\r", {13}},
      {"overlong sequence cut short by ESC", "\x1b[" + std::string(200, '1') + "\x1b[A", ext(K::up)},

      // ESC followed by something else.
      {"ESC ESC is Esc, then a sequence", "\x1b\x1b[A", Codes{kEsc} + ext(K::up)},
      {"three ESCs and a sequence", "\x1b\x1b\x1bOP", Codes{kEsc, kEsc} + ext(K::f1)},
      {"Alt+x dropped as a pair", "\x1bxy", {'y'}},
      {"Alt+digit dropped as a pair",
       "\x1b"
       "1y",
       {'y'}},
      {"Esc then Enter", "\x1b\r", {kEsc, 13}},
      {"Esc then DEL", "\x1b\x7f", {kEsc, 8}},
      {"Esc then Tab", "\x1b\t", {kEsc, 9}},
      {"Esc then UTF-8", "\x1b\xc3\xa9", {kEsc, 130}},
      {"Esc then NUL", std::string("\x1b\0", 2), {kEsc}},

      // UTF-8.
      {"two-byte character", "\xc3\xa9", {130}},
      {"three-byte character", "\xe2\x96\x91", {176}},
      {"no code page 437 glyph",
       "\xe2\x82\xac"
       "a",
       {'a'}},
      {"four-byte character without glyph",
       "\xf0\x9f\x98\x80"
       "a",
       {'a'}},
      {"house glyph would be 127",
       "\xe2\x8c\x82"
       "a",
       {'a'}},
      {"overlong three-byte form",
       "\xe0\x83\xa9"
       "a",
       {'a'}},
      {"overlong four-byte form",
       "\xf0\x80\x83\xa9"
       "a",
       {'a'}},
      {"overlong two-byte lead",
       "\xc1\xa9"
       "a",
       {'a'}},
      {"C0 lead",
       "\xc0\x80"
       "a",
       {'a'}},
      {"surrogate",
       "\xed\xa0\x80"
       "a",
       {'a'}},
      {"beyond U+10FFFF",
       "\xf4\x90\x80\x80"
       "a",
       {'a'}},
      {"F5 lead",
       "\xf5\x80\x80\x80"
       "a",
       {'a'}},
      {"FF byte",
       "\xff"
       "a",
       {'a'}},
      {"stray continuation byte",
       "\xa9"
       "a",
       {'a'}},
      {"cut short by ASCII",
       "\xe2\x96"
       "a",
       {'a'}},
      {"cut short by another character", "\xe2\x96\xc3\xa9", {130}},
      {"cut short by ESC", "\xc3\x1b[A", ext(K::up)},
      {"cut short by DEL", "\xc3\x7f", {8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both feeding orders must agree, since taking codes from the queue must not disturb a
    // sequence that is still being read.
    EXPECT_EQ(decodeAtOnce(c.bytes), c.codes);
    EXPECT_EQ(decodeByteByByte(c.bytes), c.codes) << "fed one byte at a time";
  }
}

// Only a lone ESC turns into a key when the wait runs out; longer beginnings vanish, and the byte
// after them is read afresh. That is why "ESC [", a timeout and then A give the letter A and not
// the up arrow.
TEST(KeyDecoderTest, TimeoutEndsWhatIsPending) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;  // timeout() comes between each two reads
    Codes codes;
  };
  // An empty second read is there only to bring about the timeout() before it. In the ESC ESC row
  // the first 27 is queued by the second ESC, and the other one by the timeout.
  const std::vector<Case> cases = {
      {"lone ESC is Esc", {"\x1b", ""}, {kEsc}},
      {"ESC then A after the wait", {"\x1b", "A"}, {kEsc, 'A'}},
      {"ESC ESC", {"\x1b\x1b", ""}, {kEsc, kEsc}},
      {"unfinished CSI dropped, next key intact", {"\x1b[", "A"}, {'A'}},
      {"unfinished CSI with parameters", {"\x1b[1;5", "x"}, {'x'}},
      {"unfinished SS3", {"\x1bO", "P"}, {'P'}},
      {"unfinished Linux form", {"\x1b[[", "A"}, {'A'}},
      {"overlong sequence", {"\x1b[" + std::string(200, '1'), "A"}, {'A'}},
      {"unfinished UTF-8 dropped",
       {"\xc3",
        "\xa9"
        "a"},
       {'a'}},
      {"unfinished three-byte UTF-8",
       {"\xe2\x96",
        "\x91"
        "a"},
       {'a'}},
      {"nothing pending", {"a", "b"}, {'a', 'b'}},
      {"sequence after the wait decodes", {"\x1b", "\x1b[A"}, Codes{kEsc} + ext(scan_code::up)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    Codes codes;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      // Skipped before the first read, so a row with two reads has exactly one timeout.
      if (i > 0) decoder.timeout();
      feedAll(decoder, c.reads[i]);
      drain(decoder, codes);
    }
    EXPECT_EQ(codes, c.codes);
    // Each row must end with nothing unfinished, or the caller would be told to wait again.
    EXPECT_EQ(decoder.pendingWaitMs(), std::nullopt);
  }
}

// The wait depends on how far the sequence has got: short while a single ESC may be the Esc key,
// long once a second byte has settled that it is not.
TEST(KeyDecoderTest, TellsHowLongToWait) {
  constexpr std::optional<int> kEscape = KeyDecoder::kEscapeWaitMs;
  constexpr std::optional<int> kSequence = KeyDecoder::kSequenceWaitMs;
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<int> wait;
  };
  // After ESC ESC the first has already become a key and the second is pending alone, so the short
  // wait applies again. An overlong CSI still gets the long wait because the decoder stays in it
  // until its final byte.
  const std::vector<Case> cases = {
      {"nothing fed", "", std::nullopt},
      {"after a plain key", "a", std::nullopt},
      {"lone ESC", "\x1b", kEscape},
      {"second ESC", "\x1b\x1b", kEscape},
      {"ESC [", "\x1b[", kSequence},
      {"CSI with parameters", "\x1b[1;5", kSequence},
      {"overlong CSI", "\x1b[" + std::string(200, '1'), kSequence},
      {"ESC O", "\x1bO", kSequence},
      {"ESC [ [", "\x1b[[", kSequence},
      {"first byte of UTF-8", "\xc3", kSequence},
      {"two bytes of a three-byte character", "\xe2\x96", kSequence},
      {"finished sequence", "\x1b[A", std::nullopt},
      {"finished UTF-8", "\xc3\xa9", std::nullopt},
      {"dropped Alt pair", "\x1bx", std::nullopt},
      {"dropped unknown sequence", "\x1b[?1;2c", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    feedAll(decoder, c.bytes);
    // The codes are left in the queue on purpose: decoded keys not yet taken do not affect the
    // wait.
    EXPECT_EQ(decoder.pendingWaitMs(), c.wait);
  }
}

// Ctrl-C must get through from the middle of a sequence too. The unfinished part is discarded and
// the 3 is handled as in the ground state, setting the flag and queuing no code.
TEST(KeyDecoderTest, CtrlCRequestsInterruptWithoutKey) {
  struct Case {
    const char* name;
    std::string bytes;
    Codes codes;
    bool interrupt;
  };
  // The heart is E2 99 A5, which is U+2665 and sits at 3 in code page 437. Codes below 32 that
  // come from UTF-8 are discarded, so it yields neither a key nor an interrupt.
  const std::vector<Case> cases = {
      {"no Ctrl-C", "ab", {'a', 'b'}, false},
      {"between keys",
       "a\x03"
       "b",
       {'a', 'b'},
       true},
      {"cutting a sequence short",
       "\x1b[1\x03"
       "b",
       {'b'},
       true},
      {"after a lone ESC", "\x1b\x03", {kEsc}, true},
      {"cutting UTF-8 short", "\xc3\x03", {}, true},
      {"heart glyph is not Ctrl-C", "\xe2\x99\xa5", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    feedAll(decoder, c.bytes);
    Codes codes;
    drain(decoder, codes);
    EXPECT_EQ(codes, c.codes);
    // Read after all bytes are in: the flag stays set while later keys such as b are decoded.
    EXPECT_EQ(decoder.interruptRequested(), c.interrupt);
  }
}

}  // namespace
}  // namespace webtally
