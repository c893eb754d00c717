#include "terminal/ansi_interpreter.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace webtally {
namespace {

constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kShowSequence = 14;
constexpr std::uint8_t kEscape = 27;

// The collected text (from the '[' on, final included) is kept to the 255
// characters a counted string holds.
constexpr std::size_t kMaxSequenceLength = 255;

// Adding this to a colour number makes Screen::setForeground set the blink bit.
constexpr std::uint8_t kBlinkFlag = 32;

// ANSI colour index (black, red, green, yellow, blue, magenta, cyan, white) to
// PC colour number: the two orders differ in where red and blue sit.
constexpr std::array<std::uint8_t, 8> kAnsiToPcNormal = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<std::uint8_t, 8> kAnsiToPcBright = {8, 12, 10, 14, 9, 13, 11, 15};

// Only these end a sequence. Private-mode finals such as 'h', 'l', 'n' and
// 'R' are deliberately absent: such a sequence keeps collecting until one of
// these arrives and is then carried out with that final.
bool isFinal(std::uint8_t c) {
  constexpr std::string_view kFinals = "ABCDHJKfkmsu";
  return c == kShowSequence || kFinals.find(static_cast<char>(c)) != std::string_view::npos;
}

// The PC colour for an ANSI colour index, with the blink bit when asked for.
std::uint8_t pcColour(const std::array<std::uint8_t, 8>& table, int index, bool blink) {
  return static_cast<std::uint8_t>(table[static_cast<std::size_t>(index)] + (blink ? kBlinkFlag : 0));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The character at 1-based position `position`, or 0 past the end, so that
// reading beyond the text behaves like meeting a non-digit.
char at(const std::string& text, std::size_t position) {
  return position >= 1 && position <= text.size() ? text[position - 1] : '\0';
}

struct Number {
  int value;
  int digits;  // 0 when no number stands at the position
};

// A parameter has one or two digits; a third digit starts the next number,
// so "100" reads as 10 followed by 0.
Number readNumber(const std::string& text, std::size_t position) {
  const char first = at(text, position);
  if (!isDigit(first)) return {0, 0};
  const char second = at(text, position + 1);
  if (!isDigit(second)) return {first - '0', 1};
  return {(first - '0') * 10 + (second - '0'), 2};
}

int numberOr(const std::string& text, std::size_t position, int fallback) {
  const Number n = readNumber(text, position);
  return n.digits == 0 ? fallback : n.value;
}

// One space, then more until the column is a multiple of 8 (8, 16, ... 80),
// so a tab from column 8 advances a full eight and one from column 80 wraps
// and ends at column 8 of the next line.
void writeTab(Screen& screen) {
  do {
    screen.putChar(' ');
  } while (screen.cursorColumn() % 8 != 0);
}

}  // namespace

void AnsiInterpreter::putChar(std::uint8_t c) {
  // Form feed and tab act at once wherever they arrive; inside a sequence
  // they are not collected and the sequence goes on afterwards.
  if (c == kFormFeed) {
    screen_.clear();
    return;
  }
  if (c == kTab) {
    writeTab(screen_);
    return;
  }
  if (c == kEscape) {
    // An ESC inside an unfinished sequence starts a fresh one; the unfinished
    // text is dropped rather than merged with what follows.
    inSequence_ = true;
    justGotEscape_ = true;
    sequenceText_.clear();
    return;
  }
  if (!inSequence_) {
    screen_.putChar(c);
    return;
  }
  if (justGotEscape_ && c != '[') {
    // A lone ESC is not a sequence: the ESC is shown as a character and the
    // one after it is written normally too, so no text is swallowed.
    bold_ = false;
    blink_ = false;
    inSequence_ = false;
    justGotEscape_ = false;
    sequenceText_.clear();
    screen_.putChar(kEscape);
    screen_.putChar(c);
    return;
  }
  justGotEscape_ = false;
  if (sequenceText_.size() >= kMaxSequenceLength) {
    // Runaway sequence (no final within 255 characters): drop it, together
    // with the character that overflowed it, rather than carrying out a
    // truncated one; the characters after that are written normally.
    inSequence_ = false;
    sequenceText_.clear();
    return;
  }
  sequenceText_ += static_cast<char>(c);
  if (c == kCarriageReturn) {
    // Abandoned sequence: nothing is carried out or written.
    inSequence_ = false;
    sequenceText_.clear();
    return;
  }
  if (isFinal(c)) {
    inSequence_ = false;
    execute(sequenceText_);
    sequenceText_.clear();
  }
}

void AnsiInterpreter::execute(const std::string& text) {
  const int column = screen_.cursorColumn();
  const int row = screen_.cursorRow();
  // Position 1 is the '['; the parameters start at position 2.
  switch (static_cast<std::uint8_t>(text.back())) {
    // Moves that would leave the screen are ignored, not clamped to the edge.
    case 'A': {
      const int n = numberOr(text, 2, 1);
      if (row - n >= 1) screen_.goTo(column, row - n);
      break;
    }
    case 'B': {
      const int n = numberOr(text, 2, 1);
      if (row + n <= Screen::kRows) screen_.goTo(column, row + n);
      break;
    }
    case 'C': {
      const int n = numberOr(text, 2, 1);
      if (column + n <= Screen::kColumns) screen_.goTo(column + n, row);
      break;
    }
    case 'D': {
      const int n = numberOr(text, 2, 1);
      if (column - n >= 1) screen_.goTo(column - n, row);
      break;
    }
    case 'H':
    case 'f': {
      const Number r = readNumber(text, 2);
      // The column follows the row's digits (if any) and one separator.
      const std::size_t columnAt = 3 + static_cast<std::size_t>(r.digits);
      const int targetRow = r.digits == 0 ? 1 : r.value;
      const int targetColumn = columnAt < text.size() ? numberOr(text, columnAt, 1) : 1;
      // The screen ignores a row or column of 0 or one beyond its edge.
      screen_.goTo(targetColumn, targetRow);
      break;
    }
    case 'J':
    case 'm':
      attributeSequence(text);
      break;
    case 'K':
    case 'k':
      screen_.clearToEndOfLine();
      break;
    case 's':
      savedColumn_ = column;
      savedRow_ = row;
      break;
    case 'u':
      // Before any save this is (0, 0), which the screen ignores.
      screen_.goTo(savedColumn_, savedRow_);
      break;
    case kShowSequence:
      for (const char ch : text) screen_.putChar(static_cast<std::uint8_t>(ch));
      screen_.lineEnd();
      break;
    default:
      break;
  }
}

void AnsiInterpreter::attributeSequence(const std::string& text) {
  // The final character is not a parameter, hence the strict bound.
  for (std::size_t i = 2; i < text.size(); ++i) {
    const Number n = readNumber(text, i);
    if (n.digits == 0) continue;
    if (n.digits == 2) ++i;
    applyAttribute(n.value);
  }

  // Settle the colours. Bold and blink only shape colours chosen after them
  // in the same sequence (applyAttribute), so here the current colour index
  // is re-applied in bright or blinking form where no colour was given.
  if (resetSeen_) {
    if (!foregroundGiven_ && !backgroundGiven_) {
      screen_.setForeground(7);
      screen_.setBackground(0);
      foregroundIndex_ = 7;
    }
    if (backgroundGiven_ && !foregroundGiven_) {
      screen_.setForeground(7);
      foregroundIndex_ = 7;
    }
    if (bold_ && !foregroundGiven_) screen_.setForeground(pcColour(kAnsiToPcBright, foregroundIndex_, false));
    if (blink_ && !foregroundGiven_) screen_.setForeground(pcColour(kAnsiToPcNormal, foregroundIndex_, true));
    if (blink_ && bold_ && !foregroundGiven_) screen_.setForeground(pcColour(kAnsiToPcBright, foregroundIndex_, true));
    if (foregroundGiven_ && !backgroundGiven_) screen_.setBackground(0);
  }
  // A sequence with no colour-changing attribute (ESC[m, ESC[1m, ESC[7m)
  // shows the current colour in its bright form.
  if (!attributeTouched_) screen_.setForeground(pcColour(kAnsiToPcBright, foregroundIndex_, false));
  if (!foregroundGiven_) {
    if (bold_) {
      screen_.setForeground(pcColour(kAnsiToPcBright, foregroundIndex_, blink_));
    } else if (blink_) {
      screen_.setForeground(pcColour(kAnsiToPcNormal, foregroundIndex_, true));
    }
  }
  resetSeen_ = false;
  attributeTouched_ = false;
  foregroundGiven_ = false;
  backgroundGiven_ = false;
}

void AnsiInterpreter::applyAttribute(int value) {
  if (value == 0) {
    // The colours themselves are reset when the sequence is settled, so that
    // colours given later in the same sequence are kept.
    resetSeen_ = true;
    attributeTouched_ = true;
    bold_ = false;
    blink_ = false;
  } else if (value == 1) {
    bold_ = true;
  } else if (value == 2) {
    // Reached through ESC[2J; in an "m" sequence it clears the screen too.
    screen_.clear();
    attributeTouched_ = true;
  } else if (value == 5) {
    blink_ = true;
    attributeTouched_ = true;
  } else if (value >= 30 && value <= 37) {
    attributeTouched_ = true;
    foregroundGiven_ = true;
    foregroundIndex_ = value - 30;
    screen_.setForeground(pcColour(bold_ ? kAnsiToPcBright : kAnsiToPcNormal, foregroundIndex_, blink_));
  } else if (value >= 40 && value <= 47) {
    attributeTouched_ = true;
    backgroundGiven_ = true;
    screen_.setBackground(pcColour(kAnsiToPcNormal, value - 40, false));
  }
}

}  // namespace webtally
