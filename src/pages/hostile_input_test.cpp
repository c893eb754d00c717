// Hostile values in the BBS files, and pathological templates and data
// files. Every page here is built on an in-memory BBS through generatePage,
// as a run builds it. The checks: a value reaches the page only as text
// that decodes back to the bytes stored, the template's own text stays as
// written around it, nothing is read from outside a record, a data file
// that changes under the run lists what it held when the listing began or
// ends in the documented error, and large templates take time linear in
// their size.

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/process_exit.h"
#include "base/text_utils.h"
#include "page_expectations.h"
#include "pages/generate_page.h"
#include "sample/sample_templates.h"
#include "support/fake_environment.h"
#include "support/fake_full_screen.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/page_run.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "terminal/screen.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

using Record = TestRecord;

using testing_pages::kHeader;

// --- Records ---------------------------------------------------------------

// Each page's data file, the size of its records and its template prefix.
struct PageFiles {
  std::size_t recordSize;
  std::string dataFile;  // host path
  std::string dosName;   // as the program asks for it
  std::string prefix;
};

PageFiles filesOf(const PageKind& kind) {
  if (&kind == &kUsersPage) return {512, "/dos/c/RG/DATA/USERS.DAT", "C:\\RG\\DATA\\USERS.DAT", "USERS"};
  if (&kind == &kBbsListPage) return {603, "/dos/c/RG/DATA/BBSLIST.DAT", "C:\\RG\\DATA\\BBSLIST.DAT", "BBSLIST"};
  if (&kind == &kLastCallersPage) return {128, "/dos/c/RG/DATA/LASTON.DAT", "C:\\RG\\DATA\\LASTON.DAT", "LASTCALL"};
  if (&kind == &kNodesPage) return {198, "/dos/c/RG/NODES/MULTNODE.DAT", "C:\\RG\\NODES\\MULTNODE.DAT", "NODES"};
  return {65, "/dos/c/RG/DATA/HISTORY.DAT", "C:\\RG\\DATA\\HISTORY.DAT", "HIST"};
}

// A record of `kind` that is listed, with `text` in the counted string at
// `offset`.
std::string listedRecord(const PageKind& kind, std::size_t offset, const std::string& text) {
  Record r(filesOf(kind).recordSize);
  if (&kind == &kNodesPage) r.u16(0, 1);  // someone is on the node
  r.text(offset, text);
  return r.bytes();
}

// A data file listing `records`; users get the sysop's record 0 first.
std::string dataFileOf(const PageKind& kind, const std::vector<std::string>& records) {
  std::string bytes = &kind == &kUsersPage ? std::string(512, '\0') : std::string();
  for (const auto& r : records) bytes += r;
  return bytes;
}

// --- The BBS ---------------------------------------------------------------

// Reads from a string the test holds.
class HeldFile : public InputFile {
 public:
  explicit HeldFile(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t size() override { return bytes_.size(); }
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
    return n;
  }

 private:
  const std::string& bytes_;
};

// Runs a hook after every read of the file it wraps.
class HookedFile : public InputFile {
 public:
  HookedFile(std::unique_ptr<InputFile> inner, std::function<void()> afterRead, std::function<void()> afterSize)
      : inner_(std::move(inner)), afterRead_(std::move(afterRead)), afterSize_(std::move(afterSize)) {}
  std::uint64_t size() override {
    const std::uint64_t n = inner_->size();
    if (afterSize_) afterSize_();
    return n;
  }
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    const std::size_t n = inner_->readAt(offset, out);
    afterRead_();
    return n;
  }

 private:
  std::unique_ptr<InputFile> inner_;
  std::function<void()> afterRead_;
  std::function<void()> afterSize_;
};

// The memory file system as the program sees it, with two additions: files
// held by the test are read straight from its strings (the memory file
// system copies a whole file on every read, which would make a large
// template cost time quadratic in its size), and a hook can run after each
// read of one file.
class TestFileSystem : public FileSystem {
 public:
  explicit TestFileSystem(MemoryFileSystem& memory) : memory_(memory) {}

  // `dosName` as the program asks for it.
  void hold(const std::string& dosName, std::string bytes) { held_[dosName] = std::move(bytes); }
  void hookReads(const std::string& dosName, std::function<void()> afterRead) {
    hooked_ = dosName;
    afterRead_ = std::move(afterRead);
  }
  // A hook that runs after each look at the size of one file: the moment
  // between a reader's size and its read.
  void hookSizes(const std::string& dosName, std::function<void()> afterSize) {
    hooked_ = dosName;
    afterSize_ = std::move(afterSize);
    if (!afterRead_) afterRead_ = [] {};
  }

  bool fileExists(const std::string& name) override { return held_.count(name) != 0 || memory_.fileExists(name); }
  bool directoryExists(const std::string& name) override { return memory_.directoryExists(name); }
  std::unique_ptr<InputFile> openRead(const std::string& name) override {
    if (auto it = held_.find(name); it != held_.end()) return std::make_unique<HeldFile>(it->second);
    auto file = memory_.openRead(name);
    if (name == hooked_) return std::make_unique<HookedFile>(std::move(file), afterRead_, afterSize_);
    return file;
  }
  std::optional<FileIdentity> identity(const std::string& name) override { return memory_.identity(name); }
  std::optional<FileStamp> stamp(const std::string& name) override { return memory_.stamp(name); }
  std::unique_ptr<OutputFile> createReplacing(const std::string& name, LinkHandling links) override {
    return memory_.createReplacing(name, links);
  }
  void renameFile(const std::string& name, const std::string& newName) override { memory_.renameFile(name, newName); }
  void deleteFile(const std::string& name) override { memory_.deleteFile(name); }
  void createDirectory(const std::string& name) override { memory_.createDirectory(name); }

 private:
  MemoryFileSystem& memory_;
  std::map<std::string, std::string> held_;
  std::string hooked_;
  std::function<void()> afterRead_;
  std::function<void()> afterSize_;
};

// A BBS with every data file and template in place, nothing listed yet:
//   data files under C:\RG\DATA\, the node file under C:\RG\NODES\,
//   templates under C:\RG\TPL\, pages into C:\RG\WWW\.
// BBS "Cave", phone "555", sysop "Bob"; today is 07-04-2004; the last ten
// calls and days are listed.
struct Bbs {
  FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/dos/c"}}};
  MemoryFileSystem memory{env, "/bbs"};
  TestFileSystem fs{memory};
  FixedClock clock{{2004, 7, 4}};
  Screen screen;
  FakeFullScreen fullScreen;
  PageRun ctx{screen, fs, env, clock, rgBoardSettings(10), SystemRecord{}, "C:\\RG\\TPL\\"};

  Bbs() {
    TestRecordWriter(ctx.system.bytes())
        .text(renegade_files::kY2kSystem.dataPath, "C:\\RG\\DATA\\")
        .text(renegade_files::kY2kSystem.bbsName, "Cave")
        .text(renegade_files::kY2kSystem.bbsPhone, "555")
        .text(renegade_files::kY2kSystem.sysopName, "Bob")
        .text(renegade_files::kY2kNodeDataPath, "C:\\RG\\NODES\\");
    memory.addDirectory("/dos/c/RG/WWW");
    for (const PageKind* kind : pageKinds()) {
      data(*kind, dataFileOf(*kind, {}));
      templates(*kind, "<!--liststats-->", "");
    }
  }

  void data(const PageKind& kind, std::string bytes) { memory.addFile(filesOf(kind).dataFile, std::move(bytes)); }
  void templates(const PageKind& kind, std::string page, std::string row) {
    memory.addFile("/dos/c/RG/TPL/" + filesOf(kind).prefix + ".hta", std::move(page));
    memory.addFile("/dos/c/RG/TPL/" + filesOf(kind).prefix + ".htt", std::move(row));
  }
  // Templates the program reads from strings held by the file system.
  void heldTemplates(const PageKind& kind, std::string page, std::string row) {
    templates(kind, "", "");
    fs.hold("C:\\RG\\TPL\\" + filesOf(kind).prefix + ".hta", std::move(page));
    fs.hold("C:\\RG\\TPL\\" + filesOf(kind).prefix + ".htt", std::move(row));
  }

  // Builds the page; gives the end of the run it fails with, if any.
  std::optional<Failure> run(const PageKind& kind) {
    const PageOutcome outcome = generatePage(ctx.input(), kind);
    if (outcome.kind != PageOutcome::Kind::failed) return std::nullopt;
    return outcome.failure;
  }

  std::string pagePath(const PageKind& kind) const { return "/dos/c/RG/WWW/" + filesOf(kind).prefix + ".htm"; }
  std::string page(const PageKind& kind) const { return memory.contents(pagePath(kind)).value_or("<no page>"); }
  std::vector<std::string> outputFiles() const {
    std::vector<std::string> found;
    for (const auto& path : memory.filePaths()) {
      if (path.rfind("/dos/c/RG/WWW/", 0) == 0) found.push_back(path);
    }
    return found;
  }
};

// --- Reading a value back from a page --------------------------------------

// What HTML text on a page stands for, as code page 437 bytes, or why it is
// not plain text: a raw markup character, a byte outside printable ASCII, or
// an "&" that starts no character reference.
struct Decoded {
  std::string bytes;
  std::string problem;
};

Decoded decodeHtmlText(const std::string& shown) {
  static const std::map<std::string, char> named = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}};
  Decoded d;
  for (std::size_t i = 0; i < shown.size() && d.problem.empty(); ++i) {
    const char c = shown[i];
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) {
      d.problem = "byte " + std::to_string(u);
    } else if (c == '<' || c == '>' || c == '"' || c == '\'') {
      d.problem = std::string("raw ") + c;
    } else if (c != '&') {
      d.bytes += c;
    } else {
      const std::size_t semicolon = shown.find(';', i);
      const std::string ref = shown.substr(i + 1, semicolon == std::string::npos ? 0 : semicolon - i - 1);
      const bool numeric = ref.size() >= 2 && ref.size() <= 8 && ref[0] == '#' &&
                           std::all_of(ref.begin() + 1, ref.end(), [](char x) { return x >= '0' && x <= '9'; });
      if (semicolon == std::string::npos) {
        d.problem = "an unended reference";
      } else if (auto it = named.find(ref); it != named.end()) {
        d.bytes += it->second;
      } else if (!numeric) {
        d.problem = "the reference &" + ref + ";";
      } else if (auto byte = unicodeToCp437(static_cast<char32_t>(std::stoul(ref.substr(1))))) {
        d.bytes += static_cast<char>(*byte);
      } else {
        d.problem = "&" + ref + "; which no code page 437 byte shows";
      }
      i = semicolon;
    }
  }
  return d;
}

std::string withoutNul(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
  return s;
}

// The tag (or its value) in a double-quoted attribute, a single-quoted one
// and element content.
std::string inThreePlaces(const std::string& v) { return "<a href=\"" + v + "\" title='" + v + "'>" + v + "</a>"; }

// What inThreePlaces put first, as the page has it; nothing when the page
// does not have that shape.
std::optional<std::string> firstOfThree(const std::string& page) {
  const std::string open = "<a href=\"";
  const std::size_t begin = page.find(open);
  if (begin == std::string::npos) return std::nullopt;
  const std::size_t end = page.find("\" title='", begin + open.size());
  if (end == std::string::npos) return std::nullopt;
  return page.substr(begin + open.size(), end - begin - open.size());
}

// --- Hostile values --------------------------------------------------------

// A text field of a record, or of the system record (shown by a page-wide
// tag, here on the user list's page).
struct TextField {
  const char* name;
  const PageKind& kind;
  bool system;
  std::size_t offset;  // of the length byte
  std::size_t room;    // characters the BBS stores there before the next field
  std::string tag;
  bool properCase;  // names are shown in proper case
};

const std::vector<TextField> kTextFields = {
    {"user name", kUsersPage, false, 0, 36, "<!--username-->", true},
    {"user real name", kUsersPage, false, 37, 36, "<!--realname-->", true},
    {"user location", kUsersPage, false, 105, 30, "<!--location-->", false},
    {"BBS name", kBbsListPage, false, 8, 30, "<!--bbsname-->", false},
    {"BBS sysop", kBbsListPage, false, 39, 30, "<!--sysopname-->", false},
    {"BBS telnet URL", kBbsListPage, false, 70, 60, "<!--telneturl-->", false},
    {"BBS website URL", kBbsListPage, false, 131, 60, "<!--websiteurl-->", false},
    {"BBS phone", kBbsListPage, false, 192, 20, "<!--bbsphone-->", false},
    {"BBS software", kBbsListPage, false, 213, 17, "<!--bbssoftware-->", false},
    {"BBS description", kBbsListPage, false, 231, 60, "<!--bbsdesc-->", false},
    {"BBS description 2", kBbsListPage, false, 292, 60, "<!--bbsdesc2-->", false},
    {"caller name", kLastCallersPage, false, 1, 36, "<!--username-->", true},
    {"caller location", kLastCallersPage, false, 38, 30, "<!--location-->", false},
    {"node user name", kNodesPage, false, 2, 36, "<!--username-->", true},
    {"node location", kNodesPage, false, 39, 30, "<!--location-->", false},
    {"node description", kNodesPage, false, 77, 20, "<!--userdesc-->", false},
    {"history date", kHistoryPage, false, 0, 24, "<!--bbsdate-->", false},
    {"system BBS name", kUsersPage, true, 369, 40, "<!--bbsname-->", false},
    {"system phone", kUsersPage, true, 410, 12, "<!--bbsphone-->", false},
    {"system sysop name", kUsersPage, true, 423, 30, "<!--sysopname-->", false},
};

struct Payload {
  std::string name;
  std::string bytes;
};

std::vector<Payload> payloadsFor(const TextField& field) {
  std::vector<Payload> payloads = {
      {"script element", "<script>alert(1)</script>"},
      {"closing the page's elements", "</a></td></tr></table><b>"},
      {"double-quoted attribute breaker", "\" onmouseover=\"x"},
      {"single-quoted attribute breaker", "' onerror='x"},
      {"backticks", "`x`=`y` onload=`z`"},
      {"entities are not decoded first", "&lt;&#60;&amp;&#x3C;&quot"},
      {"its own tag", field.tag},
      {"the list tag", "<!--liststats-->"},
      {"end of an HTML comment", "--><img src=x>"},
      {"javascript URL", "javascript:alert(1)"},
      {"NUL bytes", std::string("x\0<\0y", 5)},
  };
  // Control and high bytes, in pieces no longer than the smallest field.
  std::string glyphBytes;
  for (int b = 1; b <= 31; ++b) glyphBytes += static_cast<char>(b);
  for (int b = 127; b <= 255; ++b) glyphBytes += static_cast<char>(b);
  for (std::size_t at = 0; at < glyphBytes.size(); at += 12) {
    const std::string piece = glyphBytes.substr(at, 12);
    payloads.push_back({"bytes " + std::to_string(static_cast<unsigned char>(piece.front())) + " to " +
                            std::to_string(static_cast<unsigned char>(piece.back())),
                        piece});
  }
  return payloads;
}

TEST(HostileValuesTest, EveryTextFieldReachesThePageOnlyAsText) {
  const std::string table = "<table><!--liststats--></table>\r\n</html>";
  for (const TextField& field : kTextFields) {
    for (const Payload& payload : payloadsFor(field)) {
      SCOPED_TRACE(std::string(field.name) + " holding " + payload.name);
      // The BBS stores no more than the field holds.
      const std::string stored = payload.bytes.substr(0, field.room);
      Bbs bbs;
      if (field.system) {
        TestRecordWriter(bbs.ctx.system.bytes()).text(field.offset, stored);
        bbs.templates(field.kind, "<html>\r\n<p>" + inThreePlaces(field.tag) + "</p>\r\n" + table,
                      "<tr><td><!--username--></td></tr>");
      } else {
        bbs.data(field.kind, dataFileOf(field.kind, {listedRecord(field.kind, field.offset, stored)}));
        bbs.templates(field.kind, "<html>\r\n" + table, "<tr><td>" + inThreePlaces(field.tag) + "</td></tr>");
      }
      ASSERT_FALSE(bbs.run(field.kind).has_value());

      const std::string page = bbs.page(field.kind);
      const auto shown = firstOfThree(page);
      ASSERT_TRUE(shown.has_value()) << page;
      // The template's text is all there, around the same text three times.
      const std::string expectedPage =
          field.system
              ? kHeader + "<html>\r\n<p>" + inThreePlaces(*shown) + "</p>\r\n<table></table>\r\n</html>\r\n"
              : kHeader + "<html>\r\n<table><tr><td>" + inThreePlaces(*shown) + "</td></tr>\r\n</table>\r\n</html>\r\n";
      EXPECT_EQ(page, expectedPage);
      const Decoded decoded = decodeHtmlText(*shown);
      EXPECT_EQ(decoded.problem, "") << *shown;
      EXPECT_EQ(decoded.bytes, withoutNul(field.properCase ? properCase(stored) : stored)) << *shown;
    }
  }
}

TEST(HostileValuesTest, EveryByteAsASexCharacter) {
  struct Case {
    const char* name;
    const PageKind& kind;
  };
  for (const Case& c : {Case{"user", kUsersPage}, Case{"node", kNodesPage}}) {
    for (int b = 0; b <= 255; ++b) {
      SCOPED_TRACE(std::string(c.name) + " byte " + std::to_string(b));
      Bbs bbs;
      const auto sex = static_cast<std::uint8_t>(b);
      const std::string record =
          &c.kind == &kUsersPage ? Record(512).u8(394, sex).bytes() : Record(198).u16(0, 1).u8(70, sex).bytes();
      bbs.data(c.kind, dataFileOf(c.kind, {record}));
      bbs.templates(c.kind, "<!--liststats-->", inThreePlaces("<!--sex-->"));
      ASSERT_FALSE(bbs.run(c.kind).has_value());
      const std::string page = bbs.page(c.kind);
      if (&c.kind == &kNodesPage && b == 'X') {
        // A node without a sex leaves the tag as an invisible comment.
        EXPECT_EQ(page, kHeader + inThreePlaces("<!--sex-->") + "\r\n\r\n");
        continue;
      }
      const auto shown = firstOfThree(page);
      ASSERT_TRUE(shown.has_value()) << page;
      EXPECT_EQ(page, kHeader + inThreePlaces(*shown) + "\r\n\r\n");
      const Decoded decoded = decodeHtmlText(*shown);
      EXPECT_EQ(decoded.problem, "") << *shown;
      EXPECT_EQ(decoded.bytes, b == 0 ? "" : std::string(1, static_cast<char>(b)));
    }
  }
}

// webtally does not judge the URLs it is given: a javascript: link stays as
// written (the sample templates' Content-Security-Policy keeps it from
// running), but it cannot leave its attribute, and the control characters a
// browser would drop from a URL show as glyphs, so they cannot hide a scheme.
TEST(HostileValuesTest, UrlFieldsGoIntoLinksAsTheTextStored) {
  struct Case {
    const char* name;
    std::string stored;
    std::string inLink;
  };
  const std::vector<Case> cases = {
      {"javascript URL", "javascript:alert(1)", "javascript:alert(1)"},
      {"leading space and mixed case", " JavaScript:alert(1)", " JavaScript:alert(1)"},
      {"a tab inside the scheme", "java\tscript:alert(1)", "java&#9675;script:alert(1)"},
      {"a line feed inside the scheme", "java\nscript:alert(1)", "java&#9689;script:alert(1)"},
      {"a leading control byte", "\x01javascript:x", "&#9786;javascript:x"},
      {"an entity for the colon", "javascript&#58;x", "javascript&amp;#58;x"},
      {"a data URL with markup", "data:text/html,<script>x</script>", "data:text/html,&lt;script&gt;x&lt;/script&gt;"},
      {"breaking out of the attribute", "x\" onclick=\"alert(1)", "x&quot; onclick=&quot;alert(1)"},
      {"an ordinary URL with a query", "https://bbs.example/?a=1&b=2", "https://bbs.example/?a=1&amp;b=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    Record entry(603);
    entry.text(70, c.stored).text(131, c.stored);
    bbs.data(kBbsListPage, entry.bytes());
    bbs.templates(kBbsListPage, "<!--liststats-->",
                  "<a href=\"<!--telneturl-->\">t</a><a href='<!--websiteurl-->'>w</a>");
    ASSERT_FALSE(bbs.run(kBbsListPage).has_value());
    EXPECT_EQ(bbs.page(kBbsListPage),
              kHeader + "<a href=\"" + c.inLink + "\">t</a><a href='" + c.inLink + "'>w</a>\r\n\r\n");
  }
}

// What keeps a javascript: link in a BBS list entry from running: every
// sample page carries a policy that allows no script at all, and no sample
// template holds a script of its own.
TEST(HostileValuesTest, SamplePagesForbidScript) {
  const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  int pageTemplates = 0;
  for (const EmbeddedFile& file : sampleTemplates()) {
    SCOPED_TRACE(std::string(file.name));
    const std::string bytes(file.bytes);
    std::string lower = bytes;
    for (char& ch : lower) ch = lowerCaseChar(ch);
    EXPECT_EQ(lower.find("<script"), std::string::npos);
    EXPECT_EQ(lower.find("javascript:"), std::string::npos);
    if (!file.name.ends_with(".hta")) continue;
    ++pageTemplates;
    const std::size_t at = bytes.find(meta);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = bytes.find('"', at + meta.size());
    ASSERT_NE(end, std::string::npos);
    const std::string policy = bytes.substr(at + meta.size(), end - at - meta.size());
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("script-src"), std::string::npos) << policy;
  }
  EXPECT_EQ(pageTemplates, 7);  // the five pages, the top lists and the front page
}

// --- Values holding tags ---------------------------------------------------

// `tags` as they show when they come from a value.
std::string asText(std::string tags) {
  std::string out;
  for (char c : tags) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return out;
}

TEST(PathologicalInputTest, AValueHoldingEveryTagIsShownOnceAsText) {
  const std::string userTags =
      "<!--username--><!--realname--><!--location--><!--birthdate--><!--age--><!--laston--><!--sex--><!--sexlong-->";
  const std::string bbsTags =
      "<!--bbsname--><!--sysopname--><!--telneturl--><!--websiteurl--><!--bbsphone--><!--bbssoftware-->"
      "<!--bbsdesc--><!--bbsdesc2-->";
  const std::string pageTags =
      "<!--bbsname--><!--bbsphone--><!--sysopname--><!--lastupdate--><!--totalcalls--><!--totalusers-->"
      "<!--totaltime--><!--totalposts--><!--totaldl--><!--totalul--><!--daysonline-->";
  const std::string list = "<!--liststats-->";
  // The tags one after another, with ";" between them.
  auto joined = [](const std::string& tags) {
    std::string out;
    for (std::size_t at = 0; at < tags.size(); at = tags.find("<!--", at + 1)) {
      if (at != 0) out += ';';
      out += tags.substr(at, tags.find("-->", at) + 3 - at);
    }
    return out;
  };

  struct Case {
    const char* name;
    const PageKind& kind;
    std::string value;
    std::string record;  // empty: the value is the system's sysop name
    std::string page;
    std::string row;
    std::string expected;
  };
  const std::string userValue = userTags + list + "<!--bbsname-->";
  const std::string bbsValue = bbsTags + list + "<!--username-->";
  const std::string sysopValue = pageTags + list;
  const std::vector<Case> cases = {
      {"user location", kUsersPage, userValue, Record(512).text(0, "ann").text(105, userValue).u8(394, 'F').bytes(),
       list, joined(userTags), "Ann;;" + asText(userValue) + ";01-01-1970;34;01-01-1970;F;Female\r\n\r\n"},
      {"BBS description 2", kBbsListPage, bbsValue, Record(603).text(8, "Den").text(292, bbsValue).bytes(), list,
       joined(bbsTags), "Den;;;;;;;" + asText(bbsValue) + "\r\n\r\n"},
      // The template's own list tag comes after the value on its line.
      {"system sysop name", kUsersPage, sysopValue, "", joined(pageTags) + list, "<!--username-->",
       "Cave;555;" + asText(sysopValue) + ";07-04-2004;0;0;0;0;0;0;0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.value.size(), 255u);
    Bbs bbs;
    if (c.record.empty()) {
      TestRecordWriter(bbs.ctx.system.bytes()).text(423, c.value);
    } else {
      bbs.data(c.kind, dataFileOf(c.kind, {c.record}));
    }
    bbs.templates(c.kind, c.page, c.row);
    ASSERT_FALSE(bbs.run(c.kind).has_value());
    EXPECT_EQ(bbs.page(c.kind), kHeader + c.expected);
  }
}

// --- Length bytes and record ends ------------------------------------------

TEST(PathologicalInputTest, ALengthByteOf255ReadsOnlyItsOwnRecord) {
  for (const TextField& field : kTextFields) {
    SCOPED_TRACE(field.name);
    Bbs bbs;
    std::string expected;
    if (field.system) {
      // The system record is far longer than any text: all 255 characters.
      auto sys = std::span(bbs.ctx.system.bytes());
      sys[field.offset] = 255;
      for (std::size_t i = 1; i <= 255; ++i) {
        sys[field.offset + i] = static_cast<std::uint8_t>('0' + i % 10);
        expected += static_cast<char>('0' + i % 10);
      }
      bbs.templates(field.kind, "[" + field.tag + "]<!--liststats-->", "");
      expected = kHeader + "[" + expected + "]\r\n";
    } else {
      // Digits everywhere but the bytes that decide whether a record is
      // listed, set so that it is. The length byte says 255 whatever room
      // is left in the record. A record of "x" with an empty text follows,
      // so a read on past the record would show.
      const std::size_t size = filesOf(field.kind).recordSize;
      auto listable = [&field](std::string record) {
        if (&field.kind == &kUsersPage) record[362] = 0;       // not deleted
        if (&field.kind == &kLastCallersPage) record[90] = 0;  // not hidden
        if (&field.kind == &kNodesPage) record[98] = '@';      // not invisible
        return record;
      };
      std::string record(size, '\0');
      for (std::size_t i = 0; i < size; ++i) record[i] = static_cast<char>('0' + i % 10);
      record = listable(record);
      record[field.offset] = static_cast<char>(255);
      std::string next = listable(std::string(size, 'x'));
      next[field.offset] = 0;
      const std::size_t end = std::min(size, field.offset + 1 + 255);
      expected =
          kHeader + "[" + withoutNul(record.substr(field.offset + 1, end - field.offset - 1)) + "]\r\n[]\r\n\r\n";
      bbs.data(field.kind, dataFileOf(field.kind, {record, next}));
      bbs.templates(field.kind, "<!--liststats-->", "[" + field.tag + "]");
    }
    ASSERT_FALSE(bbs.run(field.kind).has_value());
    EXPECT_EQ(bbs.page(field.kind), expected);
  }
}

TEST(PathologicalInputTest, ATrailingPartialRecordIsNeverListed) {
  struct Kind {
    const PageKind& kind;
    std::size_t nameAt;  // a counted string shown by `tag`
    std::string tag;
  };
  const std::vector<Kind> kinds = {
      {kUsersPage, 0, "<!--username-->"}, {kBbsListPage, 8, "<!--bbsname-->"}, {kLastCallersPage, 1, "<!--username-->"},
      {kNodesPage, 2, "<!--username-->"}, {kHistoryPage, 0, "<!--bbsdate-->"},
  };
  for (const Kind& k : kinds) {
    const std::size_t size = filesOf(k.kind).recordSize;
    for (int whole : {0, 2}) {
      for (std::size_t extra : {std::size_t{1}, size / 2, size - 1}) {
        SCOPED_TRACE(filesOf(k.kind).prefix + ": " + std::to_string(whole) + " records and " + std::to_string(extra) +
                     " bytes");
        std::vector<std::string> records;
        std::string rows;
        for (int i = 1; i <= whole; ++i) {
          records.push_back(listedRecord(k.kind, k.nameAt, "R" + std::to_string(i)));
          rows += "R" + std::to_string(i) + "\r\n";
        }
        // Users' record 0 is the sysop's: without whole records, the file
        // is shorter than even that one.
        std::string data = whole == 0 ? std::string() : dataFileOf(k.kind, records);
        // The partial record looks listed and named, if it were read.
        const std::string partial = listedRecord(k.kind, k.nameAt, "PARTIAL");
        data += partial.substr(0, extra);
        Bbs bbs;
        bbs.data(k.kind, data);
        bbs.templates(k.kind, "[<!--liststats-->]", k.tag);
        ASSERT_FALSE(bbs.run(k.kind).has_value());
        EXPECT_EQ(bbs.page(k.kind), kHeader + "[" + rows + "]\r\n");
      }
    }
  }
}

// --- A data file that changes while its page is built ----------------------

TEST(PathologicalInputTest, LastCallersFileChangingWhileListed) {
  // 30,000 calls numbered 0 to 29,999, almost four megabytes: the listing
  // of them all (the widest window, 32767, holds them) reads the file in
  // more than one go, so there are reads after the change.
  constexpr int kCalls = 30000;
  auto calls = [](int first, int count) {
    std::string bytes;
    for (int i = first; i < first + count; ++i) bytes += Record(128).s32(69, i).bytes();
    return bytes;
  };
  auto numbers = [](int first, int last) {
    std::string rows;
    for (int i = first; i <= last; ++i) rows += std::to_string(i) + "\r\n";
    return rows;
  };
  struct Case {
    const char* name;
    std::uint16_t window;
    std::function<void(std::string&)> change;  // done to the file after its first read
    std::string rows;
    int kept;  // for a file that shrinks: the whole calls left; -1 for one that grows
  };
  const std::string grown = calls(kCalls, 600);
  const std::string lastOne = std::to_string(kCalls - 1);
  const std::vector<Case> cases = {
      {"grows: the calls it had are listed", 32767, [&](std::string& f) { f += grown; }, numbers(0, kCalls - 1), -1},
      {"grows: the last ten of the calls it had", 10, [&](std::string& f) { f += grown; },
       numbers(kCalls - 10, kCalls - 1), -1},
      {"grows by a partial record", 32767, [](std::string& f) { f += std::string(64, '\x01'); }, numbers(0, kCalls - 1),
       -1},
      {"shrinks below the calls still to be read", 32767, [](std::string& f) { f.resize(700 * 128); }, "", 700},
      {"shrinks into the middle of a call", 32767, [](std::string& f) { f.resize(700 * 128 + 64); }, "", 700},
      {"is emptied", 32767, [](std::string& f) { f.clear(); }, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    TestRecordWriter(bbs.ctx.settings.bytes()).u16(cfg::lastCallersLength, c.window);  // last callers
    bbs.data(kLastCallersPage, calls(0, kCalls));
    bbs.templates(kLastCallersPage, "<!--liststats-->", "<!--callnum-->");
    bbs.memory.addFile(bbs.pagePath(kLastCallersPage), "yesterday's page");
    int reads = 0;
    bbs.fs.hookReads(filesOf(kLastCallersPage).dosName, [&] {
      if (++reads == 1) c.change(bbs.memory.fileBytes(filesOf(kLastCallersPage).dataFile));
    });
    const auto exit = bbs.run(kLastCallersPage);
    if (c.window == 32767) {
      ASSERT_GE(reads, 2) << "the whole file came in one read: nothing changed under it";
    }
    // The file is read as it stands: never a read past its end.
    ASSERT_FALSE(exit.has_value()) << exit->problem.text.joined();
    if (c.kept < 0) {
      EXPECT_TRUE(bbs.page(kLastCallersPage) == kHeader + c.rows + "\r\n");
    } else {
      // The calls read before it shrank, from the first on, and none of
      // those gone: the list ends where the file now ends or before.
      const std::string page = bbs.page(kLastCallersPage);
      ASSERT_EQ(page.substr(0, kHeader.size() + 3), kHeader + "0\r\n");
      const std::size_t rows = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n')) -
                               static_cast<std::size_t>(std::count(kHeader.begin(), kHeader.end(), '\n')) - 1;
      EXPECT_LT(rows, static_cast<std::size_t>(kCalls));
      EXPECT_TRUE(page.find(numbers(0, static_cast<int>(rows) - 1)) == kHeader.size());
    }
    EXPECT_EQ(bbs.outputFiles(), std::vector<std::string>{bbs.pagePath(kLastCallersPage)});
  }
}

// Renegade 1.19 empties LASTON.DAT at its nightly maintenance, which may
// land between a run's look at the file's size and its read: the calls
// kept so far are listed, never a read past the file's end.
TEST(PathologicalInputTest, LastonDatEmptiedBetweenItsSizeAndItsReadListsWhatIsThere) {
  Bbs bbs;
  bbs.ctx.layouts = &v119Layouts();
  std::string calls;
  for (int i = 1; i <= 5; ++i) calls += Record(128).s32(69, i).s32(81, 1000 + i).bytes();
  bbs.data(kLastCallersPage, calls);
  bbs.templates(kLastCallersPage, "<!--liststats-->", "<!--callnum-->");
  bbs.fs.hookSizes(filesOf(kLastCallersPage).dosName,
                   [&] { bbs.memory.fileBytes(filesOf(kLastCallersPage).dataFile).clear(); });
  const auto exit = bbs.run(kLastCallersPage);
  ASSERT_FALSE(exit.has_value()) << exit->problem.text.joined();
  EXPECT_EQ(bbs.page(kLastCallersPage), kHeader + "\r\n");
}

// --- Large templates -------------------------------------------------------

// The shortest of three runs of `build`, in seconds of processor time,
// which other tests running beside this one hardly change.
double bestOfThree(const std::function<void()>& build) {
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    const std::clock_t start = std::clock();
    build();
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (i == 0 || seconds < best) best = seconds;
  }
  return best;
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(PathologicalInputTest, LargeTemplatesTakeLinearTime) {
  const std::string list = "<!--liststats-->";
  const std::string rows = "Ann\r\nBob\r\n";
  struct Case {
    const char* name;
    std::function<std::string(int)> page;
    std::function<std::string(int)> row;
    std::function<std::string(int)> expected;  // after the header line
  };
  const std::vector<Case> cases = {
      {"a list tag on each of n lines", [&](int n) { return repeated(list + "\r\n", n - 1) + list; },
       [](int) { return "<!--username-->"; }, [&](int n) { return repeated(rows + "\r\n", n); }},
      {"n list tags on one line: the first lists", [&](int n) { return "[" + repeated(list, n) + "]"; },
       [](int) { return "<!--username-->"; }, [&](int n) { return "[" + rows + repeated(list, n - 1) + "]\r\n"; }},
      {"n record tags on one row line", [&](int) { return list; },
       [](int n) { return repeated("<!--username-->|", n); },
       [](int n) { return repeated("Ann|", n) + "\r\n" + repeated("Bob|", n) + "\r\n\r\n"; }},
      {"n page-wide tags on one line", [&](int n) { return repeated("<!--bbsname-->", n) + list; },
       [](int) { return "<!--username-->"; }, [&](int n) { return repeated("Cave", n) + rows + "\r\n"; }},
  };
  constexpr int kSmall = 25000;
  constexpr int kLarge = 100000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double seconds[2] = {};
    for (int size : {kSmall, kLarge}) {
      Bbs bbs;
      bbs.data(kUsersPage,
               dataFileOf(kUsersPage, {Record(512).text(0, "ANN").bytes(), Record(512).text(0, "bob").bytes()}));
      bbs.heldTemplates(kUsersPage, c.page(size), c.row(size));
      seconds[size == kLarge ? 1 : 0] = bestOfThree([&] { ASSERT_FALSE(bbs.run(kUsersPage).has_value()); });
      EXPECT_TRUE(bbs.page(kUsersPage) == kHeader + c.expected(size)) << "n = " << size;
    }
    // Four times the tags take about four times as long; a cost growing
    // with the square of the size would take sixteen. The small run counts
    // as at least 5 ms, since some clocks tick only every millisecond or so
    // and a run of one tick says nothing.
    EXPECT_LT(seconds[1], 8 * std::max(seconds[0], 0.005))
        << seconds[0] << " s for " << kSmall << ", " << seconds[1] << " s for " << kLarge;
  }
}

}  // namespace
}  // namespace webtally
