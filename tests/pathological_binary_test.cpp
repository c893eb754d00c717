// End-to-end runs of webtally on pathological files on the real file
// system: a page template whose one line is a hundred megabytes long, and
// data files whose sizes are no multiple of their record size. Each run must
// end well with the right page, in time that grows linearly with its input.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_runner.h"
#include "page_expectations.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"

namespace fs = std::filesystem;

namespace {

using webtally::testing_pages::kHeader;

using Record = webtally::TestRecord;
namespace cfg = webtally::renegade_files::cfg;
using webtally::renegade_files::kY2kNodeDataPath;
using webtally::renegade_files::kY2kSystem;

// The program under test is built as this test is: a sanitizer or debug
// build runs many times slower and gets smaller inputs.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WEBTALLY_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(WEBTALLY_TEST_ASAN) || !defined(NDEBUG)
constexpr bool kSlowBuild = true;
#else
constexpr bool kSlowBuild = false;
#endif

// A BBS in a temporary directory with settings and system record; the data
// files and templates are the test's. Pages go to WWW, templates are under
// TPL with the prefixes USR, BBSL, LAST, NODE and HIST, data files under
// BBS/DATA and BBS/NODES. The BBS is "Dark & Realm" with 123456 calls; ten
// last callers and ten days are listed.
class Bbs {
 public:
  Bbs() {
    const std::string settings = Record(cfg::size)
                                     .text(cfg::renegadePath, "BBS\\")
                                     .text(cfg::outputPath, "WWW\\")
                                     .text(cfg::templatePath, "TPL\\")
                                     .u16(cfg::lastCallersLength, 10)
                                     .u16(cfg::historyDays, 10)
                                     .text(cfg::userPrefix, "USR")
                                     .text(cfg::bbsListPrefix, "BBSL")
                                     .text(cfg::lastCallersPrefix, "LAST")
                                     .text(cfg::nodeListPrefix, "NODE")
                                     .text(cfg::historyPrefix, "HIST")
                                     .bytes();
    writeFile(root() / "webtally.cfg", settings);
    writeFile(root() / "BBS/RENEGADE.DAT", Record(kY2kSystem.size)
                                               .text(kY2kSystem.dataPath, "BBS\\DATA\\")
                                               .text(kY2kSystem.bbsName, "Dark & Realm")
                                               .s32(kY2kSystem.totalCalls, 123456)
                                               .text(kY2kNodeDataPath, "BBS\\NODES\\")
                                               .bytes());
    fs::create_directories(root() / "WWW");
  }

  fs::path root() const { return dir_.path(); }

  RunResult run(const std::vector<std::string>& args) const {
    return runBinary(WEBTALLY_BINARY, args, root().string(), {{"TZ", "UTC0"}},
                     {"CLICOLOR_FORCE", "NO_COLOR", "WEBTALLY_DRIVE_C"});
  }

 private:
  TempDir dir_;
};

// The whole of a large file, read in one go (readFile takes a character at
// a time, too slow for a hundred megabytes in a sanitizer build).
std::string readLargeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::string bytes(fs::file_size(path), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

std::string repeated(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(PathologicalFiles, HundredMegabyteTemplateLineTakesLinearTime) {
  // One 64-byte piece holding two page-wide tags, repeated over a single
  // line; the list tag and the rest of the page come at its very end.
  const std::string piece = "<td><!--bbsname--></td><!--totalcalls-->" + std::string(24, '.');
  const std::string filled = "<td>Dark &amp; Realm</td>123456" + std::string(24, '.');
  ASSERT_EQ(piece.size(), 64u);
  const std::size_t largeBytes = kSlowBuild ? std::size_t{16} << 20 : std::size_t{100} << 20;

  double seconds[2] = {};
  for (int run = 0; run < 2; ++run) {
    const std::size_t pieces = (run == 0 ? largeBytes / 4 : largeBytes) / piece.size();
    SCOPED_TRACE(std::to_string(pieces * piece.size()) + " bytes");
    Bbs bbs;
    writeFile(bbs.root() / "BBS/DATA/USERS.DAT",
              Record(512).text(0, "SYSOP").bytes() + Record(512).text(0, "ANN").bytes());
    writeFile(bbs.root() / "TPL/USR.hta", repeated(piece, pieces) + "<!--liststats--></table>\r\nend");
    writeFile(bbs.root() / "TPL/USR.htt", "<tr><!--username--></tr>");

    const double before = childProcessorSeconds();
    const RunResult r = bbs.run({"users"});
    seconds[run] = childProcessorSeconds() - before;
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    const std::string page = readLargeFile(bbs.root() / "WWW/USR.htm");
    const std::string tail = "<tr>Ann</tr>\r\n</table>\r\nend\r\n";
    ASSERT_EQ(page.size(), kHeader.size() + pieces * filled.size() + tail.size());
    EXPECT_EQ(page.compare(0, kHeader.size(), kHeader), 0);
    std::size_t wrong = 0;
    for (std::size_t i = 0, at = kHeader.size(); i < pieces; ++i, at += filled.size()) {
      if (std::memcmp(page.data() + at, filled.data(), filled.size()) != 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << "pieces filled wrongly";
    EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
  }
  // Four times the line takes about four times as long; a cost growing
  // with the square of its length would take sixteen.
  EXPECT_LT(seconds[1], 8 * seconds[0]) << seconds[0] << " s, then " << seconds[1] << " s for four times as much";
}

TEST(PathologicalFiles, DataFilesOfOddSizesListTheirWholeRecords) {
  struct Kind {
    const char* file;
    std::size_t size;
    std::size_t nameAt;  // a counted string that `tag` shows
    const char* prefix;
    const char* tag;
  };
  const std::vector<Kind> kinds = {
      {"BBS/DATA/USERS.DAT", 512, 0, "USR", "<!--username-->"},
      {"BBS/DATA/BBSLIST.DAT", 603, 8, "BBSL", "<!--bbsname-->"},
      {"BBS/DATA/LASTON.DAT", 128, 1, "LAST", "<!--username-->"},
      {"BBS/NODES/MULTNODE.DAT", 198, 2, "NODE", "<!--username-->"},
      {"BBS/DATA/HISTORY.DAT", 65, 0, "HIST", "<!--bbsdate-->"},
  };
  // A record that would be listed, named `name`.
  auto listed = [](const Kind& k, const std::string& name) {
    Record r(k.size);
    if (std::string(k.prefix) == "NODE") r.u16(0, 1);  // someone is on the node
    return r.text(k.nameAt, name).bytes();
  };
  struct Case {
    const char* name;
    int whole;          // whole records, after the users' record 0
    std::size_t extra;  // then this many bytes of one more record; 0: all but one of them
  };
  const std::vector<Case> cases = {
      {"two records and all but one byte of a third", 2, 0},
      {"two records and one byte", 2, 1},
      {"shorter than one record", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    std::map<std::string, std::string> pages;
    for (const Kind& k : kinds) {
      std::string data;
      std::string rows;
      if (c.whole > 0 && std::string(k.prefix) == "USR") data = listed(k, "SYSOP");
      for (int i = 1; i <= c.whole; ++i) {
        data += listed(k, "R" + std::to_string(i));
        rows += "R" + std::to_string(i) + "\r\n";
      }
      data += listed(k, "PARTIAL").substr(0, c.extra == 0 ? k.size - 1 : c.extra);
      writeFile(bbs.root() / k.file, data);
      writeFile(bbs.root() / "TPL" / (std::string(k.prefix) + ".hta"), "[<!--liststats-->]");
      writeFile(bbs.root() / "TPL" / (std::string(k.prefix) + ".htt"), k.tag);
      pages[std::string(k.prefix) + ".htm"] = kHeader + "[" + rows + "]\r\n";
    }
    const RunResult r = bbs.run({"all"});
    EXPECT_EQ(r.status, 0) << r.out;
    // The banner, five "done." and the line end after the run's last text.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4 + 5 + 1) << r.out;
    EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;
    for (const auto& [name, expected] : pages) {
      SCOPED_TRACE(name);
      EXPECT_EQ(readFile(bbs.root() / "WWW" / name), expected);
    }
  }
}

}  // namespace
