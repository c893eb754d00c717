/*
 * Runs short scripts of calls on an EncodingConsole and compares the exact bytes it has built with
 * a literal. The table test gives each case a new console, so no colour state leaks from one case
 * to the next. The last test keeps one console across finish() to show that the chosen attribute
 * outlives the terminal reset.
 */
#include "terminal/encoding_console.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

// Sends the text byte by byte through putChar, so 7, 8, 10 and 13 in it act as controls; the cast
// makes code page 437 bytes above 127 explicit.
void write(Console& c, const std::string& text) {
  for (char ch : text) c.putChar(static_cast<std::uint8_t>(ch));
}

TEST(EncodingConsole, ProducesTerminalBytes) {
  struct Case {
    const char* name;
    bool colour;
    std::function<void(EncodingConsole&)> run;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"code page 437 as UTF-8", false,
       [](EncodingConsole& c) {
         // 0xDA becomes three UTF-8 bytes and 0x81 two, so with A and the line end seven bytes are
         // expected.
         write(c, "A\xDA\x81");
         c.lineEnd();
       },
       "A\u250C\u00FC\n"},
      {"control characters and a dropped NUL", false,
       [](EncodingConsole& c) {
         for (std::uint8_t ch : {13, 10, 8, 7, 0}) c.putChar(ch);
       },
       "\r\n\b\a"},
      {"ESC is shown as its glyph, never sent raw", true, [](EncodingConsole& c) { c.putChar(27); }, "\x1b[37m\u2190"},
      {"putGlyph shows the characters putChar acts on, and NUL as a blank", true,
       [](EncodingConsole& c) {
         for (std::uint8_t ch : {13, 10, 8, 7, 0}) c.putGlyph(ch);
       },
       "\x1b[37m\u266A\u25D9\u25D8\u2022 "},
      {"colour off sends no sequences, not even at finish", false,
       [](EncodingConsole& c) {
         c.setForeground(31);
         c.setBackground(4);
         write(c, "hi");
         c.finish();
       },
       "hi"},
      {"first character states only its foreground", true, [](EncodingConsole& c) { write(c, "ab"); }, "\x1b[37mab"},
      {"sequence only when the attribute changes", true,
       [](EncodingConsole& c) {
         // The second setForeground(12) leaves the attribute equal to the one last sent, so b
         // follows a directly.
         c.setForeground(12);
         c.putChar('a');
         c.setForeground(12);
         c.putChar('b');
         c.setForeground(7);
         c.putChar('c');
       },
       "\x1b[91mab\x1b[37mc"},
      {"an attribute nothing was written in is never sent", true,
       [](EncodingConsole& c) {
         c.setForeground(14);
         c.setBackground(4);
         c.setForeground(7);
         c.setBackground(0);
         c.putChar('a');
       },
       "\x1b[37ma"},
      {"no sequence before control characters or line ends", true,
       [](EncodingConsole& c) {
         // No glyph is written, so no colour goes out and finish() has nothing to reset.
         c.setForeground(12);
         c.putChar(13);
         c.lineEnd();
         c.finish();
       },
       "\r\n"},
      {"white on red", true,
       [](EncodingConsole& c) {
         // The second sequence carries only 40, since foreground 15 was already sent with x.
         c.setForeground(15);
         c.setBackground(4);
         c.putChar('x');
         c.setBackground(0);
         c.putChar('y');
       },
       "\x1b[97;41mx\x1b[40my"},
      {"blink on and off", true,
       [](EncodingConsole& c) {
         // 28 is 16 + 12: the 16 turns blink on and 12 is the colour, so going to 12 sends only
         // 25.
         c.setForeground(28);
         c.putChar('x');
         c.setForeground(12);
         c.putChar('y');
       },
       "\x1b[91;5mx\x1b[25my"},
      {"finish resets once and forgets the foreground", true,
       [](EncodingConsole& c) {
         c.putChar('a');
         c.finish();
         c.finish();
         c.putChar('b');
         c.finish();
       },
       "\x1b[37ma\x1b[0m\x1b[37mb\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncodingConsole console(c.colour);
    c.run(console);
    // Must come before takeBytes(), which empties the buffer.
    EXPECT_EQ(console.pendingBytes(), c.expected.size());
    EXPECT_EQ(console.takeBytes(), c.expected);
    EXPECT_EQ(console.pendingBytes(), 0u);
  }
}

TEST(EncodingConsole, FinishKeepsTheConsoleAttribute) {
  EncodingConsole console(true);
  console.setForeground(30);
  console.setBackground(2);
  console.putChar('a');
  console.finish();
  // 30 splits into foreground 14 and blink (16).
  EXPECT_EQ(console.attribute(), (TextAttribute{14, 2, true}));
  console.putChar('b');
  EXPECT_EQ(console.takeBytes(), "\x1b[93;42;5ma\x1b[0m\x1b[93;42;5mb");
}

}  // namespace
}  // namespace webtally
