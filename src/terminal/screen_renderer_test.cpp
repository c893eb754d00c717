/*
 * Tests ScreenRenderer by playing its frames into Terminal, a small strict terminal model, and
 * comparing the cells and cursor that result with the Screen they were rendered from. expectedLook
 * turns a model cell into the look it should have in colour or monochrome mode, and expectShows
 * compares the whole screen and the cursor against that. Terminal also counts glyphs and SGR
 * sequences, which lets tests check how little a later frame sends. A renderer remembers what it
 * last sent, so where a test uses a Terminal, each frame has to be fed to it in the order
 * rendered, with none left out.
 */
#include "terminal/screen_renderer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "terminal/screen.h"

namespace webtally {
namespace {

// A cell as the terminal shows it. Colours are PC colours, or -1 for the
// terminal's default colour (after SGR 0, 39 or 49).
struct TerminalCell {
  // The defaults describe the drawing state after SGR 0, so selectGraphicRendition can reset
  // simply by assigning TerminalCell{}.
  std::uint8_t ch = ' ';
  // -1 lies outside the PC colours 0 to 15, so a cell left in the terminal's default colour never
  // compares equal to one whose colour was sent, even if both would look light grey on black.
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool reverse = false;

  // Compares all fields, so a blank cell with the wrong foreground still counts as a mismatch.
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

std::string describe(const TerminalCell& c) {
  return "ch " + std::to_string(c.ch) + " fg " + std::to_string(c.foreground) + " bg " + std::to_string(c.background) +
         (c.blink ? " blink" : "") + (c.reverse ? " reverse" : "");
}

// Makes ESC readable in failure messages; the other bytes are copied unchanged.
std::string printable(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    if (ch == '\x1b') {
      out += "\\e";
    } else {
      out += ch;
    }
  }
  return out;
}

// A UTF-8 terminal with autowrap that understands only what the renderer is
// allowed to send. Anything else, and any write that would depend on the
// autowrap after column 80, fails the test.
class Terminal {
 public:
  Terminal() { scramble(); }

  // Leaves the terminal as some other program might: every cell, the
  // colours, the cursor and its shape are wrong for any screen, so a frame
  // that relies on a default shows up.
  void scramble() {
    // An untouched cell matches no expected look: reverse video is wrong in colour mode, and
    // foreground 5 is wrong in monochrome mode, where the default colour is expected.
    for (auto& row : cells_) row.fill(TerminalCell{'#', 5, 2, true, true});
    // Reverse video is on in the drawing state too, so a frame that sets only colours and blink,
    // without a reset, still draws wrong cells.
    attr_ = TerminalCell{' ', 3, 6, true, true};
    // The glyph and SGR counters are not reset here, so a test that scrambles midway has to
    // compare against a count taken beforehand.
    column_ = 40;
    row_ = 12;
    pendingWrap_ = false;
    cursorVisible_ = true;
    cursorShape_ = 1;
  }

  // Each frame must be complete, because no partial UTF-8 character or escape sequence is carried
  // over to the next call. Each branch moves the offset forward by at least one byte, even after a
  // failure, so the loop ends.
  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      // Plain char may be signed; without the cast a UTF-8 byte such as 0xe2 could be negative and
      // be taken for a control byte below 0x20.
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i);
      } else if (b < 0x20 || b == 0x7f) {
        ADD_FAILURE() << "raw control byte " << int{b} << " at offset " << i;
        ++i;
      } else {
        i = character(bytes, i);
      }
    }
  }

  // Columns and rows count from 1, as in Screen and in the cursor sequence, while the arrays count
  // from 0.
  const TerminalCell& cell(int column, int row) const { return cells_[row - 1][column - 1]; }
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }
  bool pendingWrap() const { return pendingWrap_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }
  // Running totals since construction; tests take the difference around a frame to learn what that
  // frame alone drew.
  int glyphsDrawn() const { return glyphsDrawn_; }
  int glyphsDrawnWithCursorShown() const { return glyphsWithCursorShown_; }
  int sgrSequences() const { return sgrSequences_; }
  const std::set<int>& sgrParameters() const { return sgrParameters_; }

 private:
  // Decodes one UTF-8 character, draws it as its code page 437 byte and returns the offset where
  // parsing goes on.
  std::size_t character(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int length = 0;
    char32_t cp = 0;
    // The smallest code point that needs this many bytes; a lower result is an overlong encoding
    // and is rejected below.
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1;
      // Lead bytes 0xc0 and 0xc1 are left out because they could only begin overlong forms, and
      // those above 0xf4 because they would exceed 0x10ffff.
      cp = lead;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
      cp = lead & 0x1f;
      minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      cp = lead & 0x0f;
      minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      cp = lead & 0x07;
      minimum = 0x10000;
    } else {
      ADD_FAILURE() << "invalid UTF-8 lead byte " << int{lead} << " at offset " << i;
      return i + 1;
    }
    if (i + length > bytes.size()) {
      ADD_FAILURE() << "UTF-8 sequence cut off at offset " << i;
      return bytes.size();
    }
    // Each continuation byte adds six bits. For e2 96 88 the value goes from 0x2 to 0x96 to
    // 0x2588, the full block.
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xc0) != 0x80) {
        ADD_FAILURE() << "invalid UTF-8 continuation at offset " << i + k;
        // Returns the offset of the offending byte itself, so that feed parses it afresh; it may
        // be the start of a new character or an ESC.
        return i + k;
      }
      cp = (cp << 6) | (next & 0x3f);
    }
    if (cp < minimum || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) {
      ADD_FAILURE() << "invalid UTF-8 code point " << static_cast<unsigned long>(cp) << " at offset " << i;
    } else if (const std::optional<std::uint8_t> ch = unicodeToCp437(cp)) {
      put(*ch);
    } else {
      ADD_FAILURE() << "code point " << static_cast<unsigned long>(cp) << " is no code page 437 glyph";
    }
    return i + length;
  }

  // Models delayed wrapping: a glyph in column 80 leaves the cursor there with a wrap pending, and
  // only a further glyph would move to the next row.
  void put(std::uint8_t ch) {
    if (pendingWrap_) {
      ADD_FAILURE() << "character after column 80 relies on autowrap";
      pendingWrap_ = false;
      column_ = 1;
      if (row_ < Screen::kRows) {
        ++row_;
      } else {
        // On the last row the wrap scrolls the screen up and blanks the new bottom row in the
        // current colours. Carrying on like this after the failure keeps later output meaningful.
        for (int r = 0; r + 1 < Screen::kRows; ++r) cells_[r] = cells_[r + 1];
        cells_.back().fill(TerminalCell{' ', attr_.foreground, attr_.background, false, false});
      }
    }
    // attr_ is a whole cell of which only the look matters; its character is replaced for each
    // glyph.
    TerminalCell drawn = attr_;
    drawn.ch = ch;
    cells_[row_ - 1][column_ - 1] = drawn;
    ++glyphsDrawn_;
    // expectShows requires this count to stay 0, so a frame has to hide the cursor before it draws
    // anything.
    if (cursorVisible_) ++glyphsWithCursorShown_;
    if (column_ == Screen::kColumns) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  // Parses one CSI sequence starting at the ESC; returns the offset after it.
  std::size_t escape(std::string_view bytes, std::size_t start) {
    std::size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') {
      ADD_FAILURE() << "ESC not followed by [ at offset " << start;
      // The byte after ESC is not consumed, so feed treats it as ordinary input.
      return i;
    }
    ++i;
    const bool privateMarker = i < bytes.size() && bytes[i] == '?';
    if (privateMarker) ++i;
    // An omitted parameter is stored as -1, to keep it apart from an explicit 0: ";5" gives {-1,
    // 5}, "5;" gives {5, -1}, and no parameters at all give an empty list.
    std::vector<int> params;
    std::string field;
    bool anyParameter = false;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
      anyParameter = true;
      if (bytes[i] == ';') {
        params.push_back(field.empty() ? -1 : std::stoi(field));
        field.clear();
      } else {
        field += bytes[i];
      }
      ++i;
    }
    // The last parameter has no semicolon after it to push it, so it is added here; the flag keeps
    // a bare ESC [ H from gaining one.
    if (anyParameter) params.push_back(field.empty() ? -1 : std::stoi(field));
    // Bytes between the parameters and the final byte, such as the space in the cursor shape
    // sequence "ESC [ 3 SP q".
    std::string intermediates;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2f) intermediates += bytes[i++];
    if (i >= bytes.size() || bytes[i] < 0x40 || bytes[i] > 0x7e) {
      ADD_FAILURE() << "unterminated escape sequence " << printable(bytes.substr(start, i - start));
      return i;
    }
    const char final = bytes[i];
    const std::string_view sequence = bytes.substr(start, i + 1 - start);
    bool understood = false;
    if (final == 'H' && !privateMarker && intermediates.empty()) {
      understood = cursorPosition(params);
    } else if (final == 'm' && !privateMarker && intermediates.empty()) {
      understood = selectGraphicRendition(params);
    } else if ((final == 'h' || final == 'l') && privateMarker && intermediates.empty() && params == std::vector{25}) {
      cursorVisible_ = final == 'h';
      understood = true;
    } else if (final == 'q' && !privateMarker && intermediates == " " && params.size() <= 1) {
      // An omitted shape counts as 0; values above 6 are reported as not understood.
      const int shape = params.empty() || params[0] < 0 ? 0 : params[0];
      cursorShape_ = shape;
      understood = shape <= 6;
    }
    if (!understood) ADD_FAILURE() << "sequence not understood: " << printable(sequence);
    return i + 1;
  }

  // Parameters come row first, then column, and an omitted one means 1. Positions off the screen,
  // including an explicit 0, are refused before the cursor is touched, and escape reports the
  // failure.
  bool cursorPosition(const std::vector<int>& params) {
    if (params.size() > 2) return false;
    const int row = params.empty() || params[0] < 0 ? 1 : params[0];
    const int column = params.size() < 2 || params[1] < 0 ? 1 : params[1];
    if (row < 1 || row > Screen::kRows || column < 1 || column > Screen::kColumns) return false;
    row_ = row;
    column_ = column;
    // An explicit move cancels the pending wrap, which is how a frame may go on after drawing in
    // column 80.
    pendingWrap_ = false;
    return true;
  }

  // Taken by value because an empty list is turned into a single 0, the reset. Parameters apply
  // from left to right, so a reset in front of colours in the same sequence does not undo them.
  bool selectGraphicRendition(std::vector<int> params) {
    // ANSI colour index to PC colour: the mapping swaps bits 0 and 2 and is
    // its own inverse.
    static constexpr std::array<int, 8> kPc = {0, 4, 2, 6, 1, 5, 3, 7};
    ++sgrSequences_;
    if (params.empty()) params.push_back(0);
    for (const int p : params) {
      // Recorded before it is judged, so expectNoColourSent also sees parameters that are refused
      // below.
      sgrParameters_.insert(p);
      if (p == 0 || p == -1) {
        attr_ = TerminalCell{};
      } else if (p == 5 || p == 25) {
        attr_.blink = p == 5;
      } else if (p == 7 || p == 27) {
        attr_.reverse = p == 7;
      } else if (p >= 30 && p <= 37) {
        // For example 31 gives kPc[1] = 4, PC red, and 94 further down gives 8 + kPc[4] = 9, light
        // blue.
        attr_.foreground = kPc[p - 30];
      } else if (p == 39) {
        attr_.foreground = -1;
      } else if (p >= 40 && p <= 47) {
        attr_.background = kPc[p - 40];
      } else if (p == 49) {
        attr_.background = -1;
      } else if (p >= 90 && p <= 97) {
        attr_.foreground = 8 + kPc[p - 90];
      } else {
        // Bold (1) ends up here as well, so bright foregrounds have to be sent as 90 to 97.
        return false;
      }
    }
    return true;
  }

  std::array<std::array<TerminalCell, Screen::kColumns>, Screen::kRows> cells_;
  TerminalCell attr_;
  int column_ = 1;
  int row_ = 1;
  // Set while the cursor rests on column 80 after a glyph was drawn there.
  bool pendingWrap_ = false;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  int glyphsDrawn_ = 0;
  int glyphsWithCursorShown_ = 0;
  int sgrSequences_ = 0;
  std::set<int> sgrParameters_;
};

// What the terminal must show for a model cell.
TerminalCell expectedLook(const Cell& cell, bool colour) {
  // A model cell holding character 0 is expected to appear as a space.
  const std::uint8_t ch = cell.ch == 0 ? ' ' : cell.ch;
  if (colour) return TerminalCell{ch, cell.attr.foreground, cell.attr.background, cell.attr.blink, false};
  // Monochrome keeps only whether the background is black; foreground, blink and the exact
  // background are dropped.
  return TerminalCell{ch, -1, -1, false, cell.attr.background != 0};
}

void expectShows(const Terminal& terminal, const Screen& screen, bool colour) {
  int mismatches = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const TerminalCell expected = expectedLook(screen.cell(c, r), colour);
      const TerminalCell& shown = terminal.cell(c, r);
      if (shown == expected) continue;
      ADD_FAILURE() << "cell (" << c << ", " << r << ") shows " << describe(shown) << ", expected "
                    << describe(expected);
      // Stops after ten mismatches, and then skips the cursor checks, so that a badly wrong frame
      // does not flood the output.
      if (++mismatches == 10) return;
    }
  }
  EXPECT_EQ(terminal.cursorColumn(), screen.cursorColumn());
  EXPECT_EQ(terminal.cursorRow(), screen.cursorRow());
  EXPECT_FALSE(terminal.pendingWrap());
  EXPECT_EQ(terminal.cursorVisible(), screen.cursorVisible());
  // The shape is checked only while the cursor is visible, since a renderer may put off sending it
  // until then.
  if (screen.cursorVisible()) {
    EXPECT_EQ(terminal.cursorShape(), 3) << "blinking underline";
  }
  // The count covers the terminal's whole life, so this holds for all frames fed so far.
  EXPECT_EQ(terminal.glyphsDrawnWithCursorShown(), 0);
}

// Allows only the reset and reverse video on and off. The parameters accumulate, so one call
// covers every frame the terminal was fed.
void expectNoColourSent(const Terminal& terminal) {
  for (const int p : terminal.sgrParameters()) {
    EXPECT_TRUE(p == 0 || p == 7 || p == 27) << "SGR parameter " << p << " in monochrome mode";
  }
}

// Leaves the screen's cursor behind the text and its colours set to `attr`; callers rely on this
// when they clear to the end of the line afterwards.
void writeAt(Screen& s, int column, int row, std::string_view text, TextAttribute attr) {
  s.goTo(column, row);
  // The screen takes blink as 16 added to the foreground: blinking 12 is passed as 28.
  s.setForeground(static_cast<std::uint8_t>(attr.foreground + (attr.blink ? 16 : 0)));
  s.setBackground(attr.background);
  for (char ch : text) s.putChar(static_cast<std::uint8_t>(ch));
}

// Copies the cells row by row, so that a snapshot outlives later changes and two snapshots can be
// compared index by index.
std::vector<Cell> cellsOf(const Screen& s) {
  std::vector<Cell> cells;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) cells.push_back(s.cell(c, r));
  }
  return cells;
}

// Both snapshots must have the same length, as those from cellsOf do.
int changedCells(const std::vector<Cell>& before, const std::vector<Cell>& after) {
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] == after[i] ? 0 : 1;
  return changed;
}

const char* modeName(bool colour) { return colour ? "colour" : "monochrome"; }

constexpr int kAllCells = Screen::kColumns * Screen::kRows;

TEST(ScreenRenderer, FirstFrameDrawsEveryCellOverWhatTheTerminalShowed) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> build;
  };
  const std::vector<Case> cases = {
      {"blank screen", [](Screen&) {}},
      {"every character",
       [](Screen& s) {
         // The screen treats bell, backspace, line feed and carriage return
         // as controls, so those four bytes can never be in a cell.
         s.goTo(1, 2);
         for (int ch = 0; ch < 256; ++ch) {
           if (ch != 7 && ch != 8 && ch != 10 && ch != 13) s.putChar(static_cast<std::uint8_t>(ch));
         }
         s.goTo(1, 25);
         // These are 79 characters, one fewer than the row holds, so the bottom right cell is not
         // written.
         for (int ch = 128; ch < 207; ++ch) s.putChar(static_cast<std::uint8_t>(ch));
       }},
      {"every attribute",
       [](Screen& s) {
         // Covers 2 x 8 x 16 = 256 combinations from row 5 on; the last, i = 255, lands in column
         // 255 % 80 + 1 = 16 of row 255 / 80 + 5 = 8.
         int i = 0;
         for (int blink = 0; blink < 2; ++blink) {
           for (int bg = 0; bg < 8; ++bg) {
             for (int fg = 0; fg < 16; ++fg, ++i) {
               const TextAttribute attr{static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg), blink == 1};
               writeAt(s, i % 80 + 1, i / 80 + 5, std::string(1, static_cast<char>('A' + i % 26)), attr);
             }
           }
         }
       }},
      {"coloured bottom right cell and cursor hidden",
       [](Screen& s) {
         writeAt(s, 1, 25, "bottom line", TextAttribute{14, 1, false});
         s.goTo(80, 25);
         s.setBackground(4);
         // Clearing gives the corner cell its background without writing a character in it. The
         // renderer still has to draw that cell without making the terminal scroll.
         s.clearToEndOfLine();
         s.goTo(80, 24);
         s.clearToEndOfLine();
         s.goTo(30, 10);
         s.setCursorVisible(false);
       }},
  };
  for (const bool colour : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(modeName(colour)) + ": " + c.name);
      Screen screen;
      c.build(screen);
      // A new renderer and a scrambled terminal for each case make this a first frame, which must
      // draw each cell exactly once.
      ScreenRenderer renderer(colour);
      Terminal terminal;
      terminal.feed(renderer.render(screen));
      expectShows(terminal, screen, colour);
      EXPECT_EQ(terminal.glyphsDrawn(), kAllCells);
      if (!colour) expectNoColourSent(terminal);
    }
  }
}

TEST(ScreenRenderer, LaterFramesDrawOnlyChangesAndKeepTheTerminalInStep) {
  struct Step {
    const char* name;
    std::function<void(Screen&)> change;
  };
  const std::vector<Step> steps = {
      {"first frame", [](Screen&) {}},
      {"text in several colours",
       [](Screen& s) {
         writeAt(s, 1, 1, "Callers today", TextAttribute{15, 1, false});
         writeAt(s, 20, 1, "42", TextAttribute{12, 0, true});
         writeAt(s, 3, 7, "files", TextAttribute{0, 7, false});
       }},
      {"one cell changes colour only",
       [](Screen& s) {
         // Column 5 of "Callers today" already holds an "e", so only the attribute differs.
         writeAt(s, 5, 1, "e", TextAttribute{10, 4, false});
       }},
      {"one cell changes character only",
       [](Screen& s) {
         writeAt(s, 20, 1, "9", TextAttribute{12, 0, true});
       }},
      {"cells across a row end",
       [](Screen& s) {
         // Four characters from column 78 run past column 80, so the renderer cannot draw them as
         // one run without moving the cursor.
         writeAt(s, 78, 3, "wxyz", TextAttribute{11, 0, false});
       }},
      {"bottom right cell gets a background",
       [](Screen& s) {
         s.goTo(80, 25);
         s.setBackground(2);
         s.clearToEndOfLine();
         s.goTo(10, 5);
       }},
      {"bottom right and top left only",
       [](Screen& s) {
         // The only changes are at opposite ends of the screen, so a frame that redraws anything
         // in between exceeds the allowed count.
         s.goTo(80, 25);
         s.setBackground(5);
         s.clearToEndOfLine();
         writeAt(s, 1, 1, "*", TextAttribute{7, 0, false});
       }},
      {"screen scrolls",
       [](Screen& s) {
         writeAt(s, 1, 25, "last line", TextAttribute{14, 0, false});
         s.lineEnd();
         s.lineEnd();
       }},
      {"cleared in blue",
       [](Screen& s) {
         s.setBackground(1);
         s.clear();
       }},
      {"cursor hidden and moved",
       [](Screen& s) {
         s.setCursorVisible(false);
         s.goTo(10, 10);
       }},
      {"text written while hidden",
       [](Screen& s) {
         writeAt(s, 10, 10, "busy", TextAttribute{15, 1, true});
       }},
      {"cursor shown again", [](Screen& s) { s.setCursorVisible(true); }},
      {"nothing changes", [](Screen&) {}},
  };
  for (const bool colour : {true, false}) {
    // Screen, renderer and terminal are shared by all steps of a mode: each step builds on the one
    // before, and an error in what the renderer remembers shows up later.
    Screen screen;
    ScreenRenderer renderer(colour);
    Terminal terminal;
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(modeName(colour)) + ": " + step.name);
      // The cells and cursor are noted before the step runs, because the change is made in place.
      const std::vector<Cell> before = cellsOf(screen);
      const int column = screen.cursorColumn();
      const int row = screen.cursorRow();
      const bool visible = screen.cursorVisible();
      step.change(screen);
      const int changed = changedCells(before, cellsOf(screen));

      const int drawnBefore = terminal.glyphsDrawn();
      const std::string frame = renderer.render(screen);
      terminal.feed(frame);
      expectShows(terminal, screen, colour);
      // The first frame draws everything although its step changes nothing, so it is exempt from
      // this limit and from the empty frame check below.
      if (drawnBefore > 0) {
        // An upper bound rather than an exact count, because in monochrome mode a cell can change
        // in the model and still look the same.
        EXPECT_LE(terminal.glyphsDrawn() - drawnBefore, changed);
      }
      if (drawnBefore > 0 && changed == 0 && column == screen.cursorColumn() && row == screen.cursorRow() &&
          visible == screen.cursorVisible()) {
        EXPECT_EQ(frame, "");
      }
    }
    if (!colour) expectNoColourSent(terminal);
  }
}

TEST(ScreenRenderer, InvalidateRedrawsEverythingOverWhatAnotherProgramLeft) {
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(modeName(colour));
    Screen screen;
    writeAt(screen, 1, 1, "Top ten downloaders", TextAttribute{14, 1, false});
    writeAt(screen, 1, 2, "1. SYSOP", TextAttribute{7, 0, true});
    // Backgrounds at the first and the last cell, so that neither the colour
    // nor the reverse video of the earlier frame's end can carry over.
    writeAt(screen, 1, 25, "status", TextAttribute{0, 3, false});
    // Extends background 3 from the end of "status" to the bottom right corner.
    screen.clearToEndOfLine();
    ScreenRenderer renderer(colour);
    Terminal terminal;
    terminal.feed(renderer.render(screen));

    // The model does not change between the two frames, so without invalidate() the second would
    // be empty and the scrambled cells would stay.
    terminal.scramble();
    renderer.invalidate();
    const int drawnBefore = terminal.glyphsDrawn();
    terminal.feed(renderer.render(screen));
    expectShows(terminal, screen, colour);
    EXPECT_EQ(terminal.glyphsDrawn() - drawnBefore, kAllCells);
  }
}

TEST(ScreenRenderer, UnchangedScreenGivesAnEmptyFrame) {
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(modeName(colour));
    Screen screen;
    writeAt(screen, 5, 5, "hello", TextAttribute{12, 3, true});
    ScreenRenderer renderer(colour);
    // Rendering also records the frame as shown, which is what makes the second call return
    // nothing.
    EXPECT_NE(renderer.render(screen), "");
    EXPECT_EQ(renderer.render(screen), "");
  }
}

TEST(ScreenRenderer, MonochromeShowsNonBlackBackgroundsInReverseVideo) {
  struct Case {
    const char* name;
    TextAttribute attr;
    bool reverse;
  };
  const std::vector<Case> cases = {
      {"light grey on black", {7, 0, false}, false},      {"black on black", {0, 0, false}, false},
      {"blinking yellow on black", {14, 0, true}, false}, {"black on light grey", {0, 7, false}, true},
      {"bright white on blue", {15, 1, false}, true},     {"blinking light red on red", {12, 4, true}, true},
      {"light grey on brown", {7, 6, false}, true},
  };
  Screen screen;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Each case gets its own row, so case i is read back from columns 1 to 4 of row i + 1.
    writeAt(screen, 1, static_cast<int>(i) + 1, "text", cases[i].attr);
  }
  ScreenRenderer renderer(false);
  Terminal terminal;
  terminal.feed(renderer.render(screen));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(terminal.cell(c, static_cast<int>(i) + 1).reverse, cases[i].reverse);
  }
  expectNoColourSent(terminal);
}

TEST(ScreenRenderer, MonochromeSkipsColourChangesThatDoNotShow) {
  Screen screen;
  writeAt(screen, 1, 1, "ab", TextAttribute{7, 1, false});
  ScreenRenderer renderer(false);
  // Called only for its effect on the renderer, which now takes this frame as what the terminal
  // shows.
  renderer.render(screen);
  // Other colours, same reverse video: the terminal already shows this.
  writeAt(screen, 1, 1, "ab", TextAttribute{14, 6, true});
  // Backgrounds 1 and 6 are both non-black, and writing the same text at the same place leaves the
  // cursor where it was, so nothing visible differs.
  EXPECT_EQ(renderer.render(screen), "");
}

TEST(ScreenRenderer, ColourIsSentOnlyWhenItChanges) {
  Screen screen;
  ScreenRenderer renderer(true);
  Terminal terminal;
  terminal.feed(renderer.render(screen));
  // One reset and one colour setting for a screen of one attribute.
  EXPECT_LE(terminal.sgrSequences(), 2);

  // The terminal still draws in light grey on black from the last frame.
  writeAt(screen, 1, 1, "A", TextAttribute{7, 0, false});
  int before = terminal.sgrSequences();
  terminal.feed(renderer.render(screen));
  EXPECT_EQ(terminal.sgrSequences(), before);

  writeAt(screen, 1, 2, "BC", TextAttribute{12, 0, false});
  before = terminal.sgrSequences();
  terminal.feed(renderer.render(screen));
  // Both letters share one attribute, so a single sequence in front of them is enough.
  EXPECT_EQ(terminal.sgrSequences(), before + 1);
  expectShows(terminal, screen, true);
}

TEST(ScreenRenderer, CursorOnlyChangesGiveSmallFramesWithoutDrawing) {
  struct Step {
    const char* name;
    std::function<void(Screen&)> change;
  };
  // The first frame had the cursor hidden, so showing it must also set its
  // shape.
  const std::vector<Step> steps = {
      {"shown", [](Screen& s) { s.setCursorVisible(true); }},
      {"moved", [](Screen& s) { s.goTo(61, 20); }},
      {"hidden", [](Screen& s) { s.setCursorVisible(false); }},
      {"moved while hidden", [](Screen& s) { s.goTo(80, 25); }},
      {"shown in the bottom right corner", [](Screen& s) { s.setCursorVisible(true); }},
  };
  for (const bool colour : {true, false}) {
    Screen screen;
    writeAt(screen, 1, 1, "Press any key", TextAttribute{15, 0, false});
    screen.setCursorVisible(false);
    ScreenRenderer renderer(colour);
    Terminal terminal;
    terminal.feed(renderer.render(screen));
    // The steps run in order on one screen, so "shown in the bottom right corner" uses the
    // position set while the cursor was hidden.
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(modeName(colour)) + ": " + step.name);
      step.change(screen);
      const int drawnBefore = terminal.glyphsDrawn();
      const std::string frame = renderer.render(screen);
      terminal.feed(frame);
      expectShows(terminal, screen, colour);
      EXPECT_EQ(terminal.glyphsDrawn(), drawnBefore);
      // Leaves room for setting the shape, moving to a two-digit row and column, and showing the
      // cursor: 5 + 8 + 6 = 19 bytes.
      EXPECT_LE(frame.size(), 20u) << printable(frame);
    }
  }
}

TEST(ScreenRenderer, ShownRowsFitATerminalOfThatHeight) {
  // A session of 24 rows on a terminal of 24: nothing is drawn on, or
  // moved to, a 25th row (the terminal's own row 25 here stands for what
  // such a terminal does not have).
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(modeName(colour));
    Screen screen;
    writeAt(screen, 1, 1, "top", TextAttribute{15, 1, false});
    writeAt(screen, 1, 24, "help line", TextAttribute{7, 0, false});
    writeAt(screen, 1, 25, "not shown", TextAttribute{12, 0, false});
    // Puts the model's cursor below the shown rows; it is expected in the same column of row 24.
    // expectShows cannot be used here, since it compares all rows and the exact cursor row.
    screen.goTo(10, 25);
    ScreenRenderer renderer(colour, 24);
    Terminal terminal;
    terminal.feed(renderer.render(screen));
    EXPECT_EQ(terminal.glyphsDrawn(), Screen::kColumns * 24);
    for (int r = 1; r <= 24; ++r) {
      for (int c = 1; c <= Screen::kColumns; ++c) {
        ASSERT_EQ(terminal.cell(c, r), expectedLook(screen.cell(c, r), colour)) << "cell (" << c << ", " << r << ")";
      }
    }
    // '#' is what scramble left there, so finding it proves that row 25 was not drawn on.
    EXPECT_EQ(terminal.cell(1, 25).ch, '#');
    EXPECT_EQ(terminal.cursorColumn(), 10);
    EXPECT_EQ(terminal.cursorRow(), 24);

    // A change below the shown rows draws nothing.
    writeAt(screen, 1, 25, "still not", TextAttribute{12, 0, false});
    // Puts the cursor back where the last frame had it, so that the hidden row is the only
    // difference.
    screen.goTo(10, 25);
    const int drawn = terminal.glyphsDrawn();
    terminal.feed(renderer.render(screen));
    EXPECT_EQ(terminal.glyphsDrawn(), drawn);
    EXPECT_EQ(terminal.cell(1, 25).ch, '#');
  }
}

}  // namespace
}  // namespace webtally
