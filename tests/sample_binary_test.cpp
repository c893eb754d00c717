// Runs webtally on the sample BBS that webtally-setup writes, as a user
// trying the program would, and checks the pages in general terms: the
// sample's content may grow, so only its lasting features are relied on.

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_runner.h"
#include "page_expectations.h"
#include "sample_pages.h"

namespace fs = std::filesystem;

namespace {

using webtally::testing_pages::kHeader;

const char* const kPageWideTags[] = {
    "<!--bbsname-->",    "<!--bbsphone-->",  "<!--sysopname-->",  "<!--lastupdate-->",     "<!--totalcalls-->",
    "<!--totalusers-->", "<!--totaltime-->", "<!--totalposts-->", "<!--totaldl-->",        "<!--totalul-->",
    "<!--daysonline-->", "<!--liststats-->", "<!--onlinenow-->",  "<!--lastupdatetime-->", "<!--asof-->",
};

TEST(SampleBbs, AllBuildsFiveWellFormedPagesTheTopListsAndTheFrontPage) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "sample";
  const RunResult made =
      runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--today", "2026-06-15", dir.string()}, tmp.path().string());
  ASSERT_EQ(made.status, 0) << made.out << made.err;

  const RunResult r =
      runBinary(WEBTALLY_BINARY, {"all"}, dir.string(), {{"TZ", "UTC0"}}, {"CLICOLOR_FORCE", "NO_COLOR"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  std::size_t doneLines = 0;
  for (std::size_t at = r.out.find("... done.\n"); at != std::string::npos; at = r.out.find("... done.\n", at + 1)) {
    ++doneLines;
  }
  EXPECT_EQ(doneLines, 7u) << r.out;  // the five pages, the top lists and the front page

  for (const char* name :
       {"USERS.htm", "BBSLIST.htm", "LASTCALL.htm", "NODELIST.htm", "HISTORY.htm", "TOP.htm", "INDEX.htm"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir / "WWW" / name;
    ASSERT_TRUE(fs::is_regular_file(path));
    const std::string page = readFile(path);
    EXPECT_EQ(page.substr(0, kHeader.size() + 15), kHeader + "<!DOCTYPE html>");
    for (const char* tag : kPageWideTags) EXPECT_EQ(page.find(tag), std::string::npos) << tag;
  }

  // The sample has a caller who typed a script into their location.
  const std::string users = readFile(dir / "WWW" / "USERS.htm");
  EXPECT_EQ(users.find("<script"), std::string::npos);
  EXPECT_NE(users.find("&lt;script"), std::string::npos);

  EXPECT_NE(readFile(dir / "WWW" / "NODELIST.htm").find("- Empty -"), std::string::npos);

  // The top callers begin with the busiest user after the sysop's record 0.
  const std::string top = readFile(dir / "WWW" / "TOP.htm");
  EXPECT_NE(top.find("<td class=\"n rank\">1</td>\r\n"
                     "<td class=\"lead\"><span class=\"ans\">Night Owl</span> <span class=\"quiet ans\">Tampa, "
                     "FL</span></td>\r\n"
                     "<td class=\"n\">2754 <span class=\"quiet\">calls</span></td>"),
            std::string::npos)
      << top;
  EXPECT_EQ(top.find("<!--toplist"), std::string::npos);
  EXPECT_EQ(top.find("<!--monthsince-->"), std::string::npos);
  // The month's counts are the program's own state, kept in the state
  // directory: the published one holds the pages alone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "WWW"), fs::directory_iterator()), 7);
}

// Every file under `dir` with its bytes, to tell that a run changed nothing.
std::map<std::string, std::string> treeOf(const fs::path& dir) {
  // Keyed by full path, so two snapshots compare equal only if the same names exist with the same
  // bytes. Times and permissions are not recorded: a file rewritten with identical content counts
  // as unchanged.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    // Directories get a fixed text in place of content, so that an added or removed empty
    // directory also makes the snapshots differ.
    tree[entry.path().string()] = entry.is_regular_file() ? readFile(entry.path()) : "(directory)";
  }
  return tree;
}

// A page or feed file written over an old one that shares some or all of
// its first bytes comes out byte for byte as one written where there was
// none, on one thread and on several: the old file lends it the bytes it
// shares, and an old file that is the same is left as it is.
TEST(SampleBbs, FilesOverOldOnesSharingTheirFirstBytesComeOutAsNewOnes) {
  struct Case {
    const char* name;
    std::string (*old)(std::string bytes);
  };
  const Case cases[] = {
      {"the same file", [](std::string bytes) { return bytes; }},
      {"a byte changed in the first block",
       [](std::string bytes) {
         bytes[5] ^= 0x01;
         return bytes;
       }},
      {"a byte changed near the end",
       [](std::string bytes) {
         bytes[bytes.size() - 20] ^= 0x01;
         return bytes;
       }},
      {"the old file its first two thirds", [](std::string bytes) { return bytes.substr(0, bytes.size() * 2 / 3); }},
      {"the old file longer", [](std::string bytes) { return bytes + "<!-- and more -->\r\n"; }},
  };
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  const auto fresh = sample_pages::freshSample(dir);
  for (const char* threads : {"1", "4"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + threads + " threads");
      for (const auto& [name, bytes] : fresh) writeFile(dir / "WWW" / name, c.old(bytes));
      for (const char* word : {"all", "json"}) {
        const RunResult r = runBinary(WEBTALLY_BINARY, {word}, dir.string(),
                                      {{"TZ", "UTC0"}, {"WEBTALLY_THREADS", threads}}, sample_pages::kNoColourForcing);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
      }
      sample_pages::expectOutput(dir, fresh);
    }
  }
}

TEST(SampleBbs, TheTryItLineWorksTypedWhereTheUserStands) {
  // Started by a name with a directory, webtally-setup is not on the PATH,
  // and neither is the webtally beside it: the line names that one.
  if (const auto missing = posixFilesMissing()) GTEST_SKIP() << "no POSIX shell to type the command into: " << *missing;
  TempDir tmp;
  const RunResult made = runBinary(WEBTALLY_SETUP_BINARY, {"sample", "my board"}, tmp.path().string());
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  const std::string webtally = (fs::path(WEBTALLY_SETUP_BINARY).parent_path() / "webtally").string();
  const std::string command = "cd 'my board' && " + webtally + " all";
  EXPECT_EQ(made.out, "Sample BBS written to my board\nTry it: " + command + "\n");

  const RunResult r = runBinary("/bin/sh", {"-c", command}, tmp.path().string(), {}, {"CLICOLOR_FORCE", "NO_COLOR"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  // The five pages, the top lists and their front page.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path() / "my board" / "WWW"), fs::directory_iterator()), 7);
}

// Each layout gets its own temporary directory, so no files of one layout can lie beside those of
// the next and influence its check.
TEST(SampleBbs, CheckPassesOnEverySampleLayoutAndChangesNothing) {
  for (const char* layout : {"y2k", "1.19", "y2k-bbs"}) {
    SCOPED_TRACE(layout);
    TempDir tmp;
    const fs::path dir = tmp.path() / "sample";
    const RunResult made =
        runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--layout", layout, dir.string()}, tmp.path().string());
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    // Taken after setup has finished and before the check starts; any earlier and the sample's own
    // files would show up as changes.
    const auto before = treeOf(dir);

    const RunResult r = runBinary(WEBTALLY_BINARY, {"check"}, dir.string(), {}, {"CLICOLOR_FORCE", "NO_COLOR"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("problem: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("every page would be built.\n"), std::string::npos) << r.out;
    EXPECT_EQ(treeOf(dir), before);
  }
}

TEST(SampleBbs, CheckFailsOnAMistypedTagAndNamesTheTemplate) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "sample";
  ASSERT_EQ(runBinary(WEBTALLY_SETUP_BINARY, {"sample", dir.string()}, tmp.path().string()).status, 0);
  writeFile(dir / "TEMPLATES" / "USERS.htt", "<tr>\r\n<td><!--usrname--></td><!--nothingnear-->\r\n");

  const RunResult r = runBinary(WEBTALLY_BINARY, {"CHECK"}, dir.string(), {}, {"CLICOLOR_FORCE", "NO_COLOR"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  // Problems go to standard error, so that they show with the rest hidden.
  // With the tag it was likely meant to be, where one is that near.
  EXPECT_NE(r.err.find("problem: USERS.htt line 2: <!--usrname--> is no tag of a users row: it would stay in the "
                       "page (did you mean <!--username-->?)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("problem: USERS.htt line 2: <!--nothingnear--> is no tag of a users row: it would stay in the "
                       "page\n"),
            std::string::npos)
      << r.err;
  // Real paths are told from the root, as in every message.
  const std::string rowTemplate = (fs::canonical(dir) / "TEMPLATES" / "USERS.htt").string();
  EXPECT_NE(r.out.find("row template   " + rowTemplate + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("2 problems found.\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("problem"), std::string::npos) << r.out;
}

TEST(SampleBbs, OptionsSetTheRecordCountsAndTheListedLengths) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "big";
  // The arguments mix both spellings of an option, "--users 300" and "--callers=250", so both
  // forms are exercised in one run.
  const RunResult made = runBinary(WEBTALLY_SETUP_BINARY,
                                   {"sample", "--users", "300", "--callers=250", "--days", "120", "--bbses", "40",
                                    "--nodes", "255", "--shown-callers", "100", "--shown-days=7", dir.string()},
                                   tmp.path().string());
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  // Record sizes: users 512, BBS list 603, last callers 128, history 65, nodes 198.
  EXPECT_EQ(fs::file_size(dir / "BBS" / "DATA" / "USERS.DAT"), 300u * 512);
  // A file holds nothing but its records, so its size proves the count: 250 callers of 128 bytes
  // make 32000 bytes.
  EXPECT_EQ(fs::file_size(dir / "BBS" / "DATA" / "LASTON.DAT"), 250u * 128);
  EXPECT_EQ(fs::file_size(dir / "BBS" / "DATA" / "HISTORY.DAT"), 120u * 65);
  EXPECT_EQ(fs::file_size(dir / "BBS" / "DATA" / "BBSLIST.DAT"), 40u * 603);
  EXPECT_EQ(fs::file_size(dir / "BBS" / "NODES" / "MULTNODE.DAT"), 255u * 198);
  // webtally.cfg: last callers listed at 363, days of history at 365, 16-bit little-endian.
  const std::string cfg = readFile(dir / "webtally.cfg");
  ASSERT_EQ(cfg.size(), 522u);
  // The length 4 is passed because the expected bytes contain zeros, at which a plain literal
  // would end. 0x64 is the 100 of --shown-callers and 0x07 the 7 of --shown-days, each with its
  // low byte first.
  EXPECT_EQ(cfg.substr(363, 4), std::string("\x64\x00\x07\x00", 4));

  const RunResult r = runBinary(WEBTALLY_BINARY, {"all"}, dir.string(), {{"TZ", "UTC0"}});
  ASSERT_EQ(r.status, 0) << r.out;
  // The last-callers page lists exactly 100 calls: one row per call number.
  const std::string lastCalls = readFile(dir / "WWW" / "LASTCALL.htm");
  std::size_t rows = 0;
  // The pattern leaves out the closing bracket so that rows with attributes count too. The file
  // holds 250 calls, so a count near 100 shows that the configured limit was applied, not that the
  // data ran out.
  for (std::size_t at = lastCalls.find("<tr"); at != std::string::npos; at = lastCalls.find("<tr", at + 1)) ++rows;
  EXPECT_GE(rows, 100u);
  EXPECT_LE(rows, 102u);  // plus the table's heading rows
}

// Each --layout writes the files of its Renegade, which the settings
// tool then tells apart by the size of RENEGADE.DAT.
TEST(SampleBbs, LayoutOptionWritesTheFilesOfEachRenegade) {
  struct File {
    const char* path;
    std::uintmax_t bytes;
  };
  struct Case {
    const char* layout;
    std::vector<File> files;
    std::vector<const char*> absent;
    const char* boardFiles;
  };
  // 15 users, 8 boards, 18 calls, 60 days and 4 nodes.
  const Case cases[] = {
      {"y2k",
       {{"BBS/RENEGADE.DAT", 9473},
        {"BBS/DATA/USERS.DAT", 15 * 512},
        {"BBS/DATA/BBSLIST.DAT", 8 * 603},
        {"BBS/DATA/LASTON.DAT", 18 * 128},
        {"BBS/DATA/HISTORY.DAT", 60 * 65},
        {"BBS/NODES/MULTNODE.DAT", 4 * 198}},
       {"BBS/DATA/BBSLIST.BBS", "BBS/DATA/MULTNODE.DAT"},
       "Board files: RENEGADE.DAT is 9473 bytes: Renegade Y2K.\n"},
      {"1.19",
       {{"BBS/RENEGADE.DAT", 11473},
        {"BBS/DATA/USERS.DAT", 16 * 562},  // the new-user template, then the 15 users
        {"BBS/DATA/BBSLIST.DAT", 8 * 595},
        {"BBS/DATA/LASTON.DAT", 18 * 128},
        {"BBS/DATA/HISTORY.DAT", 60 * 132},
        {"BBS/DATA/MULTNODE.DAT", 4 * 228}},
       {"BBS/DATA/BBSLIST.BBS", "BBS/NODES"},
       "Board files: RENEGADE.DAT is 11473 bytes: Renegade 1.19 to 1.40.\n"},
      {"y2k-bbs",
       {{"BBS/RENEGADE.DAT", 9473},
        {"BBS/DATA/USERS.DAT", 15 * 512},
        {"BBS/DATA/BBSLIST.BBS", 8 * 256},
        {"BBS/DATA/LASTON.DAT", 18 * 128},
        {"BBS/DATA/HISTORY.DAT", 60 * 65},
        {"BBS/NODES/MULTNODE.DAT", 4 * 198}},
       {"BBS/DATA/BBSLIST.DAT", "BBS/DATA/MULTNODE.DAT"},
       "Board files: RENEGADE.DAT is 9473 bytes: Renegade Y2K.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    TempDir tmp;
    const fs::path dir = tmp.path() / "sample";
    const RunResult made =
        runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--layout", c.layout, dir.string()}, tmp.path().string());
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    for (const File& f : c.files) {
      SCOPED_TRACE(f.path);
      ASSERT_TRUE(fs::is_regular_file(dir / f.path));
      EXPECT_EQ(fs::file_size(dir / f.path), f.bytes);
    }
    for (const char* path : c.absent) EXPECT_FALSE(fs::exists(dir / path)) << path;

    const RunResult settings = runBinary(
        WEBTALLY_SETUP_BINARY,
        {"settings", "--renegade", "BBS", "--output", "WWW", "--templates", "TEMPLATES", "--force"}, dir.string());
    EXPECT_EQ(settings.status, 0) << settings.err;
    // Where the data directories of RENEGADE.DAT are: Y2K's sample keeps
    // MULTNODE.DAT in a directory of its own.
    const auto directoryLine = [&](const std::string& label, const std::string& name) {
      return "The " + label + " BBS\\" + name + "\\ is read from " + (fs::canonical(dir) / "BBS" / name).string() +
             ", found as stored.\n";
    };
    std::string directories = directoryLine("data directory", "DATA");
    if (fs::exists(dir / "BBS/NODES")) directories += directoryLine("node data directory", "NODES");
    EXPECT_EQ(settings.out, "wrote webtally.cfg\n" + std::string(c.boardFiles) + directories);
  }
}

TEST(SetupTool, RefusesWhatItCannotDoAndWritesNothing) {
  TempDir tmp;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "say what to do: sample or settings (see webtally-setup --help)"},
      {{"samples", "x"},
       "unknown use 'samples' (did you mean sample?): sample or settings (see webtally-setup --help)"},
      {{"smaple", "x"}, "unknown use 'smaple' (did you mean sample?): sample or settings (see webtally-setup --help)"},
      {{"\xc3\xa9\tx"}, "unknown use '\xc3\xa9\\tx': sample or settings (see webtally-setup --help)"},
      {{"sample", "--shown-callers", "0", "x"}, "--shown-callers wants a whole number from 1 to 100, not '0'"},
      {{"sample", "--colour", "1", "x"}, "unknown option '--colour' (see --help)"},
      {{"sample", "--calers", "1", "x"}, "unknown option '--calers' (did you mean --callers?) (see --help)"},
      {{"sample", "--layout", "1.40", "x"}, "--layout wants y2k, 1.19 or y2k-bbs, not '1.40'"},
      {{"settings", "--renegade", "x", "--output", "x"},
       "settings: --templates must be given (see webtally-setup settings --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = runBinary(WEBTALLY_SETUP_BINARY, c.args, tmp.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "webtally-setup: " + c.message + "\n");
    EXPECT_TRUE(fs::is_empty(tmp.path()));
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"sample", "--help"}, {"settings", "--help"}}) {
    SCOPED_TRACE(args.back());
    const RunResult r = runBinary(WEBTALLY_SETUP_BINARY, args, tmp.path().string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: webtally-setup ", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// A second sample over the first keeps the settings and templates a sysop
// may have changed while trying it, unless forced.
TEST(SetupTool, SampleKeepsSettingsAndTemplatesUnlessForced) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "sample";
  // All runs share these arguments, the date included, so a forced run must write the same bytes
  // as the first; the comparison at the end of the loop relies on that.
  const std::vector<std::string> args = {"sample", "--today", "2026-06-15", dir.string()};
  ASSERT_EQ(runBinary(WEBTALLY_SETUP_BINARY, args, tmp.path().string()).status, 0);
  struct Case {
    const char* name;
    fs::path changed;
  };
  const std::vector<Case> cases = {
      {"the settings", dir / "webtally.cfg"},
      {"a template", dir / "TEMPLATES" / "HISTORY.htt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The original bytes are saved before the file is overwritten. The forced run at the end of
    // each case restores them, so the next case starts from an unaltered sample.
    const std::string before = readFile(c.changed);
    writeFile(c.changed, "mine");
    const RunResult kept = runBinary(WEBTALLY_SETUP_BINARY, args, tmp.path().string());
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.out, "");
    EXPECT_NE(kept.err.find(" is there already; --force replaces it\n"), std::string::npos) << kept.err;
    EXPECT_EQ(readFile(c.changed), "mine");

    std::vector<std::string> forced = args;
    // Inserted behind the word "sample", which has to stay first, and ahead of the other options
    // and the directory.
    forced.insert(forced.begin() + 1, "--force");
    EXPECT_EQ(runBinary(WEBTALLY_SETUP_BINARY, forced, tmp.path().string()).status, 0);
    EXPECT_EQ(readFile(c.changed), before);
  }
}

// A sysop's first steps on a BBS that has no webtally.cfg and no templates
// yet: the settings come from the tool, the templates from its samples,
// and webtally runs on them at once.
TEST(SetupTool, SettingsFromScratchRunStraightAway) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  ASSERT_EQ(
      runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--today", "2026-06-15", dir.string()}, tmp.path().string()).status,
      0);
  fs::remove(dir / "webtally.cfg");
  fs::remove_all(dir / "TEMPLATES");
  const std::map<std::string, std::string> drive = {{"WEBTALLY_DRIVE_R", (dir / "BBS").string()}};

  const std::vector<std::string> args = {"settings", "--renegade",       "r:",   "--output",
                                         "www",      "--templates",      "Tpl",  "--shown-days",
                                         "5",        "--history-prefix", "DAYS", "--copy-templates"};
  const RunResult made = runBinary(WEBTALLY_SETUP_BINARY, args, dir.string(), drive);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  // A bare name ends in the system's own separator.
  const std::string own(1, static_cast<char>(fs::path::preferred_separator));
  EXPECT_NE(made.out.find("made directory Tpl" + own + "\n"), std::string::npos) << made.out;
  EXPECT_NE(made.out.find("copied Tpl" + own + "USERS.hta\n"), std::string::npos) << made.out;
  EXPECT_NE(made.out.find("wrote webtally.cfg\nBoard files: RENEGADE.DAT is 9473 bytes: Renegade Y2K.\n"),
            std::string::npos)
      << made.out;
  EXPECT_EQ(made.out.find("note:"), std::string::npos) << made.out;

  // webtally.cfg: directories at 0, 121 and 242 with a separator added,
  // lengths at 363 and 365, prefixes from 367 on.
  const std::string cfg = readFile(dir / "webtally.cfg");
  ASSERT_EQ(cfg.size(), 522u);
  EXPECT_EQ(cfg.substr(0, 4), std::string("\x03r:", 3) + own);
  EXPECT_EQ(cfg.substr(121, 5), std::string("\x04www", 4) + own);
  EXPECT_EQ(cfg.substr(242, 5), std::string("\x04Tpl", 4) + own);
  EXPECT_EQ(cfg.substr(363, 4), std::string("\x0a\x00\x05\x00", 4));
  EXPECT_EQ(cfg.substr(367, 6), "\x05USERS");
  EXPECT_EQ(cfg.substr(491, 5),
            "\x04"
            "DAYS");

  // The history templates were copied under the history page's prefix.
  EXPECT_TRUE(fs::is_regular_file(dir / "Tpl" / "DAYS.hta"));
  EXPECT_FALSE(fs::exists(dir / "Tpl" / "HISTORY.hta"));
  const RunResult r = runBinary(WEBTALLY_BINARY, {"all"}, dir.string(), {{"TZ", "UTC0"}, *drive.begin()});
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* page : {"USERS.htm", "BBSLIST.htm", "LASTCALL.htm", "NODELIST.htm", "DAYS.htm"}) {
    EXPECT_TRUE(fs::is_regular_file(dir / "WWW" / page)) << page;
  }

  // A second run keeps what is there unless told otherwise.
  const std::string written = readFile(dir / "webtally.cfg");
  writeFile(dir / "Tpl" / "USERS.hta", "my own");
  const RunResult again = runBinary(WEBTALLY_SETUP_BINARY, args, dir.string(), drive);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "webtally-setup: webtally.cfg is here already; --force replaces it\n");
  EXPECT_EQ(readFile(dir / "webtally.cfg"), written);

  std::vector<std::string> forced = args;
  forced[8] = "7";
  forced.push_back("--force");
  const RunResult replaced = runBinary(WEBTALLY_SETUP_BINARY, forced, dir.string(), drive);
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(readFile(dir / "webtally.cfg").substr(365, 1), "\x07");
  EXPECT_NE(readFile(dir / "Tpl" / "USERS.hta"), "my own");
}

}  // namespace
