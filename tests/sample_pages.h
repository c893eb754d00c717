#pragma once

// The sample BBS as the end-to-end tests of failures start from: its files
// and yesterday's pages, so that a run that fails can be seen to leave
// them as they were.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_runner.h"

namespace sample_pages {

inline const char* const kPages[] = {"USERS.htm", "BBSLIST.htm", "LASTCALL.htm", "NODELIST.htm", "HISTORY.htm"};

// Runs leave colour off even where the tests' own terminal forces it.
inline const std::vector<std::string> kNoColourForcing = {"CLICOLOR_FORCE"};

// What each of yesterday's pages holds.
inline std::string yesterdays(const std::string& page) { return "yesterday's " + page + "\r\n"; }

// Yesterday's pages, by name.
inline std::map<std::string, std::string> yesterdaysPages() {
  std::map<std::string, std::string> files;
  for (const char* page : kPages) files[page] = yesterdays(page);
  return files;
}

// Writes the sample BBS into `dir`, with webtally-setup's `options`, and
// yesterday's pages into its WWW.
inline void makeSample(const std::filesystem::path& dir, const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {"sample", "--today", "2026-06-15"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(dir.string());
  const RunResult made = runBinary(WEBTALLY_SETUP_BINARY, args, dir.parent_path().string());
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  for (const char* page : kPages) writeFile(dir / "WWW" / page, yesterdays(page));
}

// Every file in the output directory with its bytes.
inline std::map<std::string, std::string> outputFiles(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "WWW")) {
    files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

// A sample board of 20,000 users in `dir`, whose user list is several
// blocks of rows (rendered on as many threads as are asked for), with its
// pages and feed written where there were none: those files, by name.
inline std::map<std::string, std::string> freshSample(const std::filesystem::path& dir) {
  const RunResult made =
      runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--today", "2026-06-15", "--users", "20000", dir.string()},
                dir.parent_path().string());
  EXPECT_EQ(made.status, 0) << made.out << made.err;
  for (const char* word : {"all", "json"}) {
    const RunResult r = runBinary(WEBTALLY_BINARY, {word}, dir.string(), {{"TZ", "UTC0"}}, kNoColourForcing);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  return outputFiles(dir);
}

// Whether `dir`'s output directory holds exactly `expected`, said file by
// file (the pages are too large to be shown).
inline void expectOutput(const std::filesystem::path& dir, const std::map<std::string, std::string>& expected) {
  const auto written = outputFiles(dir);
  EXPECT_EQ(written.size(), expected.size());  // no temporary file
  for (const auto& [name, bytes] : written) {
    EXPECT_TRUE(expected.count(name) == 1 && expected.at(name) == bytes) << name << " (" << bytes.size() << " bytes)";
  }
}

inline bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace sample_pages
