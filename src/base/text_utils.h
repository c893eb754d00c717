#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace webtally {

// Letter case below concerns the ASCII letters only; every other byte,
// including code page 437 letters above 127, passes unchanged.

// `text` with "a".."z" turned into "A".."Z".
std::string upperCase(const std::string& text);

// "a".."z" become "A".."Z"; any other character is returned unchanged.
constexpr char upperCaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "A".."Z" become "a".."z"; any other character is returned unchanged.
inline char lowerCaseChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Plain signed decimal: a leading "-" for negative values, no leading zeros,
// no spaces, no grouping.
std::string intToText(std::int32_t value);
// The same for any 64-bit value, appended to `out`.
void appendInt(std::string& out, std::int64_t value);

// "00" "01" ... "99": the two digits of n at kDigitPairs + 2 * n.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number at the start of `text`: leading spaces, an optional "+" or "-",
// then decimal digits or "$" and hexadecimal digits of either case. When the
// reading fails at some character it is retried once on the part before it,
// so "12abc" and "12 34" give 12. No number at all gives 0, and so does a
// leading number outside the signed 32-bit range ("$" numbers included:
// "$80000000" is out of range, "-$80000000" is not).
std::int32_t textToInt(const std::string& text);

// The characters from 1-based position `first` to `last`, both included.
// Positions past the end of the text add nothing; a `first` of 0 counts as 1;
// `first` above `last` gives an empty text.
std::string copyRange(const std::string& text, std::size_t first, std::size_t last);

// Names in proper case: every run of non-space characters gets its first
// character upper case and the rest lower case ("mcDONALD" -> "Mcdonald",
// "smith-jones" -> "Smith-jones"); only spaces divide words and they stay
// where they were, except that a text ending in a space that is its only
// character or follows another space gets one more space at its end
// (" " -> "  "). Colour codes that open the text are kept as they are and
// the word starts after them: "|10ACID RAIN" -> "|10Acid Rain", and after a
// run of codes as well ("|B1|14ace" -> "|B1|14Ace"). A code later in the
// text is a word's characters like any other. Runs in time linear in the
// text length.
std::string properCase(const std::string& text);
// The same, appended to `out`.
void appendProperCase(std::string& out, std::string_view text);
// Whether proper case gives `text` one more space at its end: it ends in a
// space that is its only character or follows another space.
inline bool properCaseAddsSpace(std::string_view text) {
  const std::size_t n = text.size();
  return n > 0 && text[n - 1] == ' ' && (n == 1 || text[n - 2] == ' ');
}

// Whether "|" followed by `first` and `second` is a pipe code the console's
// colour writer applies: "|00".."|15", "|30", "|B0".."|B7", "|U1".."|U5",
// letters in either case.
bool isPipeCode(char first, char second);
// How many characters of the run of pipe codes that opens `text` there
// are: 0 when it opens with none.
std::size_t leadingPipeCodesLength(std::string_view text);

// `text` filled with spaces up to `width` visible characters (colour codes
// are kept but not counted). `side` 0 puts the spaces after the text, 1 in
// front of it; any other `side` returns the text unchanged. A text already
// as wide as `width` is returned unchanged, never shortened.
std::string padText(const std::string& text, int width, int side);

// `text` as measured on screen: every "`" is removed with the one character
// after it, then every "|" with the two characters after it (as many as
// exist). Whether the code is recognised is not checked.
std::string stripColourCodes(const std::string& text);

// The 1-based column at which `text` starts so that its visible characters
// are centred on an 80-column line: (80 - visible length) halved, computed
// as an unsigned 16-bit value and kept to its low 8 bits. A text of 79 or
// more visible characters gives 0 or a value above 80, which no screen
// column has.
std::uint8_t centreColumn(const std::string& text);

// How many single-character edits (insert, delete, replace, or swap two
// neighbours) turn `a` into `b`, ASCII letter case ignored: the measure of
// a typing mistake.
std::size_t typingDistance(std::string_view a, std::string_view b);

// A word of the command line as a message shows it: the system's text, so
// valid UTF-8 stays as it is, while a control character (C0, DEL and the
// C1 controls) and a byte that is no UTF-8 become an escape that acts on no
// terminal: "\t", "\n", "\r", else "\x" and two lower-case hexadecimal
// digits per byte ("\xff"). A backslash stays as it is, as paths hold it.
std::string shownArgument(std::string_view text);

// The one of `known` that `typed` most likely was meant to be: one slip
// (typingDistance) away from a word of up to four characters, two from a
// longer one, the closest winning and the first of equals; nothing when
// none is that close.
std::optional<std::string> nearestWord(std::string_view typed, std::span<const std::string> known);

}  // namespace webtally
