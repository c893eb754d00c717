#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace webtally {

// Decimal text of `n` with a leading "0" when it has one digit: 7 -> "07",
// 12 -> "12", 2004 -> "2004".
std::string twoDigits(unsigned n);

// "MM-DD-YYYY" of the stored moment `t`, with no time-zone shift.
std::string dateText(std::int32_t t);

// "MM-DD-YYYY" of a calendar day of any year: within the 32-bit range the
// dateText of its moments. The year is written in four digits, taken
// modulo 10000 when outside 0..9999, so the text always has ten characters.
std::string dayText(std::chrono::sys_days day);

// "MM-DD-YYYY" of `today` (each part through twoDigits; fields are expected
// to be non-negative).
std::string todayText(const LocalDate& today);

enum class StampStyle : std::uint8_t { date = 1, time = 2, stamp = 3 };

// Appends a page text for the stored moment `t`:
//   date  "07-04-1999" (dateText, never shifted),
//   time  "3:07pm" (12-hour clock of t shifted by `offsetHours`; hour 1..12
//         without a leading zero, minute in two digits, "am" for hours
//         0..11 and "pm" for 12..23),
//   stamp "07-04-1999 @ 3:07pm" (date and time both of t shifted by
//         `offsetHours`: the date is the day the shifted time falls on).
// A date alone is never shifted: it is a day as the board stored it. Any
// other style value appends nothing.
void appendStamp(std::string& out, std::int32_t t, StampStyle style, int offsetHours);

// "MM-DD-YYYY @ h:mmam" of a moment of the local clock: the run's own
// date and time in the style of the pages' stamps.
std::string momentText(const LocalMoment& moment);

// Appends "YYYY-MM-DDTHH:MM:SS+hh:mm" (ISO 8601) of the stored moment `t`,
// a time of the board's clock, which is `clockOffsetSeconds` ahead of UTC
// then. The wall time is `t` shifted as a whole by `offsetHours` hours (so
// its date and its time always agree, as a page's stamp does) and the
// offset written moves with it, so the text names the same instant
// whatever the shift: 12:00 on a clock kept on UTC shifted by -5 hours is
// "07:00:00-05:00". A zero offset is "+00:00".
void appendIsoMoment(std::string& out, std::int32_t t, int offsetHours, int clockOffsetSeconds);

// Appends "+hh:mm" or "-hh:mm" of an offset from UTC in seconds (any
// seconds beyond whole minutes dropped).
void appendUtcOffset(std::string& out, int offsetSeconds);

// Appends "YYYY-MM-DD" of the stored moment `t`, with no time-zone shift:
// a day, as the pages show one.
void appendIsoDay(std::string& out, std::int32_t t);

// The month, day and year of a "MM-DD-YYYY" date text, read as the leading
// numbers of characters 1-2, 4-5 and 7-10 (0 where there is none).
struct DateTextParts {
  std::int32_t month;
  std::int32_t day;
  std::int32_t year;
};
DateTextParts readDateText(const std::string& text);

// The month, day and year of a calendar day: for years 0..9999 what
// readDateText reads from its dayText.
DateTextParts dateParts(std::chrono::sys_days day);

// Age in whole years on the day `today` of someone born on `birth`. The
// birthday counts as reached on the day itself. The result is
// (today.year - birth.year - 1 + reached) modulo 256, so a birth date later
// than today gives 255 for the same year, not a negative age.
std::uint8_t ageBetween(const DateTextParts& birth, const DateTextParts& today);

// ageBetween(readDateText(dateText(birth)), today): dateText's parts read
// back as they were written.
std::uint8_t ageOn(std::int32_t birth, const DateTextParts& today);

}  // namespace webtally
