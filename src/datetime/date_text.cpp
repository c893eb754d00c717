#include "datetime/date_text.h"

#include <algorithm>
#include <cstring>

#include "base/text_utils.h"
#include "datetime/unix_time.h"

namespace webtally {
namespace {

// Appends `n` in decimal with at least two digits.
void appendTwoDigits(std::string& out, unsigned n) {
  if (n < 100) {
    out.append(kDigitPairs + 2 * n, 2);
  } else {
    appendInt(out, n);
  }
}

void appendDate(std::string& out, const CalendarDay& date) {
  // Years of the 32-bit range are 1901..2038: four digits, so the whole
  // text is put together in place and appended once.
  char text[10];
  const auto pair = [](char* at, int n) { std::memcpy(at, kDigitPairs + 2 * n, 2); };
  pair(text, date.month);
  text[2] = '-';
  pair(text + 3, date.day);
  text[5] = '-';
  pair(text + 6, date.year / 100);
  pair(text + 8, date.year % 100);
  out.append(text, sizeof text);
}

void appendTime(std::string& out, std::int32_t t, int offsetHours) {
  const TimeOfDay clock = timeOfDay(t, offsetHours);
  int hour = clock.hour;
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  // "h:mmam" or "hh:mmpm", put together in place and appended once.
  char text[7];
  char* at = text;
  if (hour >= 10) *at++ = '1';
  *at++ = static_cast<char>('0' + hour % 10);
  *at++ = ':';
  std::memcpy(at, kDigitPairs + 2 * clock.minute, 2);
  at += 2;
  *at++ = clock.hour >= 12 ? 'p' : 'a';
  *at++ = 'm';
  out.append(text, static_cast<std::size_t>(at - text));
}

// "YYYY-MM-DD" into `at`: years of the 32-bit range have four digits.
void putIsoDate(char* at, const CalendarDay& date) {
  const auto pair = [](char* to, int n) { std::memcpy(to, kDigitPairs + 2 * n, 2); };
  pair(at, date.year / 100);
  pair(at + 2, date.year % 100);
  at[4] = '-';
  pair(at + 5, date.month);
  at[7] = '-';
  pair(at + 8, date.day);
}

}  // namespace

std::string momentText(const LocalMoment& moment) {
  std::string text = todayText(moment.date) + " @ ";
  appendTime(text, moment.time.hour * 3600 + moment.time.minute * 60, 0);
  return text;
}

void appendIsoMoment(std::string& out, std::int32_t t, int offsetHours, int clockOffsetSeconds) {
  const std::int32_t local = storedTime(std::int64_t{t} + std::int64_t{offsetHours} * 3600);
  const int second = static_cast<int>((std::int64_t{local} % 86400 + 86400) % 86400);
  // Put together in place and appended once.
  char text[19];
  putIsoDate(text, dayOf(local));
  const auto pair = [](char* to, int n) { std::memcpy(to, kDigitPairs + 2 * n, 2); };
  text[10] = 'T';
  pair(text + 11, second / 3600);
  text[13] = ':';
  pair(text + 14, second / 60 % 60);
  text[16] = ':';
  pair(text + 17, second % 60);
  out.append(text, sizeof text);
  appendUtcOffset(out, clockOffsetSeconds + offsetHours * 3600);
}

void appendUtcOffset(std::string& out, int offsetSeconds) {
  const int minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
  // Two digits of hours, as ISO 8601 has them; no zone is a day away.
  const int hours = std::min(minutes / 60, 99);
  char text[6];
  text[0] = offsetSeconds < 0 && minutes > 0 ? '-' : '+';
  std::memcpy(text + 1, kDigitPairs + 2 * hours, 2);
  text[3] = ':';
  std::memcpy(text + 4, kDigitPairs + 2 * (minutes % 60), 2);
  out.append(text, sizeof text);
}

void appendIsoDay(std::string& out, std::int32_t t) {
  char text[10];
  putIsoDate(text, dayOf(t));
  out.append(text, sizeof text);
}

// Reads by fixed positions rather than by the dashes, so a malformed text
// still gives numbers (0 for a part without one) instead of an error.
DateTextParts readDateText(const std::string& text) {
  return DateTextParts{textToInt(copyRange(text, 1, 2)), textToInt(copyRange(text, 4, 5)),
                       textToInt(copyRange(text, 7, 10))};
}

std::string twoDigits(unsigned n) {
  std::string text;
  appendTwoDigits(text, n);
  return text;
}

std::string dateText(std::int32_t t) {
  std::string text;
  appendDate(text, dayOf(t));
  return text;
}

std::string dayText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date{day};
  // Floor modulo: a year before 1 (only ever the end of a very long count
  // back) would otherwise come out negative.
  const int year = (static_cast<int>(date.year()) % 10000 + 10000) % 10000;
  std::string text;
  appendTwoDigits(text, static_cast<unsigned>(date.month()));
  text.push_back('-');
  appendTwoDigits(text, static_cast<unsigned>(date.day()));
  text.push_back('-');
  for (int unit = 1000; unit > 0; unit /= 10) text.push_back(static_cast<char>('0' + year / unit % 10));
  return text;
}

DateTextParts dateParts(std::chrono::sys_days day) {
  const std::chrono::year_month_day date{day};
  return DateTextParts{static_cast<std::int32_t>(static_cast<unsigned>(date.month())),
                       static_cast<std::int32_t>(static_cast<unsigned>(date.day())),
                       static_cast<std::int32_t>(static_cast<int>(date.year()))};
}

std::string todayText(const LocalDate& today) {
  return twoDigits(static_cast<unsigned>(today.month)) + "-" + twoDigits(static_cast<unsigned>(today.day)) + "-" +
         twoDigits(static_cast<unsigned>(today.year));
}

void appendStamp(std::string& out, std::int32_t t, StampStyle style, int offsetHours) {
  switch (style) {
    case StampStyle::date:
      appendDate(out, dayOf(t));
      break;
    case StampStyle::time:
      appendTime(out, t, offsetHours);
      break;
    case StampStyle::stamp:
      // The date of the shifted moment, so that date and time belong to
      // the same moment wherever the zone puts it.
      appendDate(out, offsetHours == 0 ? dayOf(t) : shiftedDayOf(t, offsetHours));
      out.append(" @ ", 3);
      appendTime(out, t, offsetHours);
      break;
  }
}

std::uint8_t ageBetween(const DateTextParts& birth, const DateTextParts& today) {
  const bool reached = birth.month < today.month || (birth.month == today.month && birth.day <= today.day);
  // 64 bits keep the difference of two arbitrary 32-bit years exact; the
  // conversion to 8 bits is then the proper modulo 256 (-1 becomes 255).
  const std::int64_t years = std::int64_t{today.year} - birth.year - 1 + (reached ? 1 : 0);
  return static_cast<std::uint8_t>(years & 0xFF);
}

std::uint8_t ageOn(std::int32_t birth, const DateTextParts& today) {
  const CalendarDay date = dayOf(birth);
  return ageBetween({date.month, date.day, date.year}, today);
}

}  // namespace webtally
