#include "datetime/date_text.h"

#include "console/text_utils.h"
#include "datetime/unix_time.h"

namespace webtally {
namespace {

struct DateParts {
  std::int32_t month;
  std::int32_t day;
  std::int32_t year;
};

// Reads by fixed positions rather than by the dashes, so a malformed text
// still gives numbers (0 for a part without one) instead of an error.
DateParts readDateText(const std::string& text) {
  return DateParts{textToInt(copyRange(text, 1, 2)), textToInt(copyRange(text, 4, 5)),
                   textToInt(copyRange(text, 7, 10))};
}

}  // namespace

std::string twoDigits(unsigned n) {
  std::string text = std::to_string(n);
  if (text.size() == 1) text.insert(0, 1, '0');
  return text;
}

std::string dateText(std::int32_t t) {
  const CalendarDate date = unpackDate(t);
  return twoDigits(static_cast<unsigned>(date.month)) + "-" + twoDigits(static_cast<unsigned>(date.day)) + "-" +
         intToText(date.year);
}

std::string todayText(const LocalDate& today) {
  return twoDigits(static_cast<unsigned>(today.month)) + "-" + twoDigits(static_cast<unsigned>(today.day)) + "-" +
         twoDigits(static_cast<unsigned>(today.year));
}

std::string formatStamp(std::int32_t t, StampStyle style, int offsetHours) {
  const std::string date = dateText(t);
  const TimeOfDay clock = timeOfDay(t, offsetHours);
  const char* suffix = clock.hour >= 12 ? "pm" : "am";
  int hour = clock.hour;
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  const std::string time = intToText(hour) + ":" + twoDigits(static_cast<unsigned>(clock.minute)) + suffix;
  switch (style) {
    case StampStyle::date: return date;
    case StampStyle::time: return time;
    case StampStyle::stamp: return date + " @ " + time;
  }
  return {};
}

std::uint8_t ageFromDateText(const std::string& birthDateText, const std::string& todayText) {
  const DateParts birth = readDateText(birthDateText);
  const DateParts today = readDateText(todayText);
  const bool reached = birth.month < today.month || (birth.month == today.month && birth.day <= today.day);
  // 64 bits keep the difference of two arbitrary 32-bit years exact; the
  // conversion to 8 bits is then the proper modulo 256 (-1 becomes 255).
  const std::int64_t years = std::int64_t{today.year} - birth.year - 1 + (reached ? 1 : 0);
  return static_cast<std::uint8_t>(years & 0xFF);
}

}  // namespace webtally
