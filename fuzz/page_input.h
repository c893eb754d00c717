#pragma once

// The input layout of the page target, shared by the target (which takes an
// input apart) and the seed maker (which puts sample files together).
//
//   byte 0     the run: bits 0-2 the page (0 users, 1 bbslist, 2 lastcall,
//              3 nodelist, 4 history, 5-7 all); bit 3 set keeps the paths
//              and prefixes of both records as given (otherwise they are
//              overwritten with the fixed layout below); bits 4-5 the TZ
//              variable (see kZones)
//   bytes 1-3  the clock's date: 1980 + b1 % 60, month 1 + b2 % 12,
//              day 1 + b3 % 28
//   then five chunks, separated by kSeparator: the settings record, the
//   system record in short form, the data file, the page template and the
//   row template. Missing chunks are empty; the row template takes
//   everything after the fourth separator.
//
// The system record's short form holds only the stretches of the record
// that the program reads (kSystemSpans), one after the other; the bytes in
// between are zero. It keeps the fuzzer's mutations on bytes that matter
// instead of on 8 KB that nothing reads. Widen the spans when the system
// record gains a field outside them.
//
// The fixed layout is the sample BBS's: the current directory /bbs holds
// webtally.cfg, BBS/RENEGADE.DAT, the data files under BBS/DATA/ and
// MULTNODE.DAT under BBS/NODES/, the templates under TEMPLATES/ and an empty
// WWW/ for the pages; drive C: is mapped to /bbs.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webtally::fuzz {

inline constexpr std::string_view kSeparator = "\n--wt--\n";
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::uint8_t kFreePathsBit = 0x08;
inline constexpr int kZoneShift = 4;

inline constexpr std::array<const char*, 4> kZones = {nullptr, "EST05EDT", "CET-1", "PST08"};

// [begin, end) byte ranges of the system record that the short form keeps.
inline constexpr std::array<std::pair<std::size_t, std::size_t>, 2> kSystemSpans = {{{0, 700}, {5900, 6400}}};
inline constexpr std::size_t kSystemRecordSize = 9473;

struct PageKindNames {
  const char* word;      // the command word
  const char* prefix;    // the template and page prefix of the fixed layout
  const char* dataFile;  // the data file's name
  bool nodeDirectory;    // the data file lives under BBS/NODES/
};

inline constexpr std::array<PageKindNames, 5> kKinds = {{
    {"users", "USERS", "USERS.DAT", false},
    {"bbslist", "BBSLIST", "BBSLIST.DAT", false},
    {"lastcall", "LASTCALL", "LASTON.DAT", false},
    {"nodelist", "NODELIST", "MULTNODE.DAT", true},
    {"history", "HISTORY", "HISTORY.DAT", false},
}};

struct PageInput {
  std::uint8_t run = 0;
  std::array<std::uint8_t, 3> date{};
  std::string settings;
  std::string systemShort;
  std::string data;
  std::string pageTemplate;
  std::string rowTemplate;

  // The page index 0..4, or -1 for "all".
  int kind() const { return (run & 7) < 5 ? run & 7 : -1; }
  bool freePaths() const { return (run & kFreePathsBit) != 0; }
  const char* zone() const { return kZones[(run >> kZoneShift) & 3]; }
};

inline PageInput decodePageInput(std::string_view bytes) {
  PageInput in;
  if (bytes.size() < kHeaderSize) return in;
  in.run = static_cast<std::uint8_t>(bytes[0]);
  for (std::size_t i = 0; i < 3; ++i) in.date[i] = static_cast<std::uint8_t>(bytes[1 + i]);
  std::string_view rest = bytes.substr(kHeaderSize);
  std::string* chunks[] = {&in.settings, &in.systemShort, &in.data, &in.pageTemplate, &in.rowTemplate};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t at = i < 4 ? rest.find(kSeparator) : std::string_view::npos;
    if (at == std::string_view::npos) {
      chunks[i]->assign(rest);
      break;
    }
    chunks[i]->assign(rest.substr(0, at));
    rest.remove_prefix(at + kSeparator.size());
  }
  return in;
}

inline std::string encodePageInput(const PageInput& in) {
  std::string out;
  out.push_back(static_cast<char>(in.run));
  for (std::uint8_t b : in.date) out.push_back(static_cast<char>(b));
  for (const std::string* chunk : {&in.settings, &in.systemShort, &in.data, &in.pageTemplate}) {
    out += *chunk;
    out += kSeparator;
  }
  out += in.rowTemplate;
  return out;
}

// The whole system record from its short form.
inline std::string expandSystemRecord(std::string_view shortForm) {
  std::string record(kSystemRecordSize, '\0');
  std::size_t from = 0;
  for (const auto& [begin, end] : kSystemSpans) {
    const std::size_t n = std::min(end - begin, shortForm.size() - std::min(from, shortForm.size()));
    record.replace(begin, n, shortForm.substr(std::min(from, shortForm.size()), n));
    from += end - begin;
  }
  return record;
}

// The short form of a whole system record.
inline std::string shortenSystemRecord(std::string_view record) {
  std::string out;
  for (const auto& [begin, end] : kSystemSpans) {
    if (begin < record.size()) out += record.substr(begin, std::min(end, record.size()) - begin);
  }
  return out;
}

}  // namespace webtally::fuzz
