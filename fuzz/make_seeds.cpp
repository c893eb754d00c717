// webtally_fuzz_seeds SAMPLE_DIR OUT_DIR: turns a sample BBS written by
// webtally-setup sample into seed inputs for every fuzz target, one directory per
// target under OUT_DIR. The seeds are made afresh on every fuzzing run, so
// no corpus needs to be kept in the repository.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "page_input.h"

namespace fs = std::filesystem;
using webtally::fuzz::PageInput;

namespace {

// Binary mode keeps CR LF pairs and bytes above 0x7F as they are on disk. A file that cannot be
// opened throws, which ends the whole run through the handler in main; an empty file gives an
// empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One target's seeds: files named seed-1, seed-2 and so on in the target's own directory. The
// names depend only on the order of the add calls, so a rerun writes over the files of the same
// number.
class SeedWriter {
 public:
  // Creating the directory here also makes OUT_DIR when it is missing, and dictionary() relies on
  // that, since it writes straight into OUT_DIR.
  SeedWriter(const fs::path& out, const std::string& target) : dir_(out / target) { fs::create_directories(dir_); }
  void add(const std::string& bytes) {
    std::ostringstream name;
    name << "seed-" << ++count_;
    std::ofstream(dir_ / name.str(), std::ios::binary) << bytes;
  }
  int count() const { return count_; }

  // Writes OUT_DIR/<target>.dict, libFuzzer's dictionary: tokens that the
  // fuzzer inserts whole instead of finding them a byte at a time.
  void dictionary(const std::set<std::string>& tokens) {
    // The dictionary lies beside the seed directory, as in page.dict next to page, so it is not
    // picked up as a seed.
    std::ofstream out(dir_.string() + ".dict", std::ios::binary);
    for (const std::string& token : tokens) {
      out << '"';
      for (const char c : token) {
        // Plain char may be signed; without the cast a byte from 0x80 up would be negative and
        // index outside the hex digits.
        const auto u = static_cast<unsigned char>(c);
        // A bare quote would end the token early and a bare backslash would start an escape, so
        // both go out in hex like the unprintable bytes: a quote, 0x22, becomes \x22.
        if (c == '"' || c == '\\' || u < 0x20 || u >= 0x7F) {
          const char* hex = "0123456789ABCDEF";
          out << "\\x" << hex[u >> 4] << hex[u & 15];
        } else {
          out << c;
        }
      }
      out << "\"\n";
    }
  }

 private:
  fs::path dir_;
  int count_ = 0;
};

// Reads a string stored as a length byte followed by its characters. The length is cut to what is
// left: with 5 bytes, `at` 2 and a length byte of 200, the result is the last 2 bytes. The test
// against the size comes first because the subtraction below it would wrap around for an offset at
// or past the end.
std::string countedAt(const std::string& bytes, std::size_t at) {
  if (at >= bytes.size()) return {};
  const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(bytes[at]), bytes.size() - at - 1);
  return bytes.substr(at + 1, n);
}

// Little-endian and signed: FE FF FF FF gives -2. Bytes past the end count as zero. The value is
// put together unsigned so that shifting into the top bit is well defined.
std::int32_t s32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
    v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// The texts of a counted-string field in every record of a data file.
std::vector<std::string> fieldTexts(const std::string& file, std::size_t recordSize, std::size_t at) {
  std::vector<std::string> texts;
  // Only whole records are read; a shorter rest at the end is ignored. The record size must not be
  // 0, or the loop would never advance.
  for (std::size_t r = 0; r + recordSize <= file.size(); r += recordSize) {
    // Cutting the record out first keeps a large length byte from reaching into the next record.
    const std::string t = countedAt(file.substr(r, recordSize), at);
    if (!t.empty()) texts.push_back(t);
  }
  return texts;
}

// Splits at LF and drops one CR before it; a CR elsewhere stays in the line. Empty lines are kept,
// and a last line without LF counts when it is not empty: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (const char c : text) {
    if (c == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      out.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// The lines of a template that hold tags, which is where the work is.
std::string tagLines(const std::string& text) {
  std::string out;
  for (const std::string& line : lines(text)) {
    if (line.find("<!--") != std::string::npos) out += line + "\r\n";
  }
  return out;
}

// Where a page's records lie and how long one is, for cutting the data at a record boundary.
struct SampleKind {
  const char* dataPath;  // relative to the sample directory
  std::size_t recordSize;
};

void pageSeeds(const fs::path& sample, SeedWriter& out) {
  // Indexed with the same k as kKinds below, so the order must match and there must be an entry
  // for each kind there.
  const SampleKind kinds[] = {{"BBS/DATA/USERS.DAT", 512},
                              {"BBS/DATA/BBSLIST.DAT", 603},
                              {"BBS/DATA/LASTON.DAT", 128},
                              {"BBS/NODES/MULTNODE.DAT", 198},
                              {"BBS/DATA/HISTORY.DAT", 65}};
  // Every tag of the sample's templates, and the separator of the chunks.
  std::set<std::string> tokens = {std::string(webtally::fuzz::kSeparator)};
  for (const auto& entry : fs::directory_iterator(sample / "TEMPLATES")) {
    const std::string text = readFile(entry.path());
    // The search goes on one character after the last opening, so a "<!--" that is never closed
    // does not hide later tags.
    for (std::size_t at = text.find("<!--"); at != std::string::npos; at = text.find("<!--", at + 1)) {
      const std::size_t end = text.find("-->", at);
      // The limit leaves out long comments. For "<!--username-->" the end is found 12 characters
      // in, and the 3 of "-->" are added to give the 15-character token.
      if (end != std::string::npos && end - at < 40) tokens.insert(text.substr(at, end + 3 - at));
    }
  }
  out.dictionary(tokens);

  const std::string settings = readFile(sample / "webtally.cfg");
  const std::string system = webtally::fuzz::shortenSystemRecord(readFile(sample / "BBS/RENEGADE.DAT"));
  for (std::size_t k = 0; k < webtally::fuzz::kKinds.size(); ++k) {
    const std::string prefix = webtally::fuzz::kKinds[k].prefix;
    PageInput in;
    in.run = static_cast<std::uint8_t>(k);
    // The year counts from 1980, the month and day from 0: 1980 + 24, 6 for July, 3 for the 4th.
    in.date = {24, 6, 3};  // 2004-07-04, the day the sample is made for
    in.settings = settings;
    in.systemShort = system;
    in.data = readFile(sample / kinds[k].dataPath);
    in.pageTemplate = readFile(sample / "TEMPLATES" / (prefix + ".hta"));
    in.rowTemplate = readFile(sample / "TEMPLATES" / (prefix + ".htt"));
    out.add(webtally::fuzz::encodePageInput(in));

    // Small forms: a few records and only the tag lines of the page.
    in.data = in.data.substr(0, std::min(in.data.size(), kinds[k].recordSize * 3));
    // From here on `in` keeps the shortened data and page, so the full form has to be added before
    // this point. The row template stays whole.
    in.pageTemplate = tagLines(in.pageTemplate);
    out.add(webtally::fuzz::encodePageInput(in));
    in.run = static_cast<std::uint8_t>(k | webtally::fuzz::kFreePathsBit);
    out.add(webtally::fuzz::encodePageInput(in));
    // The shift binds tighter than the OR, so the zone value lands above the kind. It runs 1, 2,
    // 3, 1, 2 for k from 0 to 4 and is never 0. Building run from k again drops the free paths bit
    // of the seed before.
    in.run = static_cast<std::uint8_t>(k | (1 + k % 3) << webtally::fuzz::kZoneShift);
    out.add(webtally::fuzz::encodePageInput(in));
    if (k == 4) {
      in.run = 5;  // all pages from the same files
      out.add(webtally::fuzz::encodePageInput(in));
    }
  }
}

std::vector<std::string> templateLines(const fs::path& sample) {
  std::vector<std::string> out;
  for (const char* name : {"USERS.htt", "BBSLIST.htt", "LASTCALL.htt", "NODELIST.htt", "HISTORY.htt"}) {
    for (const std::string& line : lines(readFile(sample / "TEMPLATES" / name))) {
      if (!line.empty()) out.push_back(line);
    }
  }
  return out;
}

void colourTextSeeds(const fs::path& sample, SeedWriter& out) {
  // The header: one line end, width 80, spaces after the text.
  const std::string header("\x01\x50\x00\x00", 4);
  const std::string coloured[] = {"`4w`@e`%btally v05-19.4 ",
                                  "`8-----",
                                  "`@can't find BBS\\DATA\\users.dat, skipping...`7 ",
                                  "|15|B1 Setup |U5!|07",
                                  "|b4|u1x|30blink",
                                  "`^warn`& `!`#`$`0",
                                  "|99 |1 `",
                                  "``||`|12"};
  for (const std::string& text : coloured) out.add(header + text);
  // Line ends -2, width 16, side 1: a negative count of line ends, and the text after its padding.
  // The explicit length 4 is needed because the header holds a NUL.
  out.add(std::string("\xFE\x10\x00\x01", 4) + "|12right");
  // F0 FF is the width -16, and 2 is neither of the two pad sides, so the target expects the text
  // back unchanged.
  out.add(std::string("\x00\xF0\xFF\x02", 4) + "`7centre");
  for (const std::string& line : templateLines(sample)) out.add(header + line);
  const std::string users = readFile(sample / "BBS/DATA/USERS.DAT");
  for (const std::string& name : fieldTexts(users, 512, 0)) out.add(header + "`%" + name + "`7");
}

void ansiSeeds(const fs::path& sample, SeedWriter& out) {
  // The form feed's literal is closed before "after" because a hex escape swallows all hex digits
  // that follow it, and "a" is one.
  const std::string sequences[] = {
      "\x1b[2J\x1b[1;33mHello\x1b[0m world",
      "\x1b[10;20HX\x1b[s\x1b[5Ay\x1b[u\x1b[K",
      "\x1b[5;31;44mBlink\x1b[0;1m bold\x1b[m",
      "tab\tstop\t\x0c"
      "after form feed",
      "\x1b[3C\x1b[2D\x1b[B\x1b[A\x1b[f\x1b[25;80Hz",
      "\x1b[?25h\x1b[1\x0e",
      "\x1bX lone escape\r\n",
      "\x1b[40;37m\x1b[0;30m\x1b[1;5;36m",
  };
  for (const std::string& s : sequences) out.add(s);
  for (const std::string& line : templateLines(sample)) out.add(line + "\r\n");
}

// Some literals are split after \xff so that a following letter such as "A" is not read as part of
// the hex escape. "\x1b\xff" then "x" means ESC, a wait that ran out, and the letter x.
void keyDecoderSeeds(const fs::path& sample, SeedWriter& out) {
  // 0xFF marks a timeout in this target's input.
  const std::string keys[] = {
      "\x1b[A\x1b[B\x1b[C\x1b[D",
      "\x1bOA\x1bOH\x1bOF\x1bOP\x1bOS",
      "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
      "\x1b[11~\x1b[15~\x1b[17~\x1b[21~",
      "\x1b[[A\x1b[[E",
      "\x1b[1;5C\x1b[1;2A",
      "a\r\nb\rc\nd\x7f\x08",
      "\x1b\xff"
      "x\x1b",
      "\x1b\x1b[A",
      "\x03",
      "\xc3\xa9\xe2\x96\x91\xe2\x86\x93\xf0\x9f\x98\x80",
      "\x1b[<0;10;5M\x1b[?1;2c\x1b[12;40R",
      "\x1b[1\xff"
      "A",
      "\x19"
      "\x1b"
      "y",
  };
  for (const std::string& k : keys) out.add(k);
  // The sysop typing the sample's names into the editor's fields.
  const std::string settings = readFile(sample / "webtally.cfg");
  // The 0xFF after ESC lets its wait run out, so the y is decoded as a key of its own and not as
  // the rest of a sequence.
  out.add("A" + countedAt(settings, 0) +
          "\r\x1b\xff"
          "y");
  out.add("\x1b[B\x1b[B\r" + countedAt(settings, 242) + "\x1b[D\x1b[3~\r");
}

void dosPathSeeds(const fs::path& sample, SeedWriter& out) {
  // The sample's own tree, under the current directory and as drive C:.
  std::string tree = "=C/cwd\n=D/cwd/BBS/\n";
  for (const auto& entry : fs::recursive_directory_iterator(sample)) {
    // Relative names with forward slashes are what the target's tree expects: without a leading
    // slash it puts them under /cwd, where drive C: is mapped too.
    const std::string rel = fs::relative(entry.path(), sample).generic_string();
    // The trailing slash is what marks a directory; without it the target would enter the name as
    // a file.
    tree += "+" + rel + (entry.is_directory() ? "/" : "") + "\n";
  }
  const std::string settings = readFile(sample / "webtally.cfg");
  const std::string system = readFile(sample / "BBS/RENEGADE.DAT");
  const std::string renegade = countedAt(settings, 0);
  const std::string output = countedAt(settings, 121);
  const std::string templates = countedAt(settings, 242);
  const std::string data = countedAt(system, 0);
  const std::string nodes = countedAt(system, 5910);
  // Differently spelled names for the same file try both the exact and the case-blind match. Drive
  // E: is left unmapped on purpose of the lines above, so its name must resolve to nothing, as
  // must the empty one.
  const std::vector<std::string> queries = {renegade + "renegade.dat",
                                            data + "USERS.DAT",
                                            data + "users.dat",
                                            nodes + "multnode.dat",
                                            templates + "USERS.hta",
                                            output + "USERS.htm",
                                            output,
                                            output + ".",
                                            "C:\\" + data + "HISTORY.DAT",
                                            "c:" + data,
                                            "D:DATA\\LASTON.DAT",
                                            "E:\\X",
                                            "/cwd/" + renegade,
                                            "webtally.cfg",
                                            "BBS\\..\\WWW\\.",
                                            "C:\\\\BBS//DATA\\",
                                            ""};
  std::string all = tree;
  for (const std::string& q : queries) {
    out.add(tree + q + "\n");
    all += q + "\n";
  }
  // The target stops after 256 lines, so the queries at the end are tried only while the tree and
  // all queries fit within that.
  out.add(all);
}

void textNumberSeeds(const fs::path& sample, SeedWriter& out) {
  const std::string users = readFile(sample / "BBS/DATA/USERS.DAT");
  const std::string bbses = readFile(sample / "BBS/DATA/BBSLIST.DAT");
  const std::string days = readFile(sample / "BBS/DATA/HISTORY.DAT");
  for (std::size_t at : {0, 37, 105}) {
    for (const std::string& t : fieldTexts(users, 512, at)) out.add(t);
  }
  for (const std::string& t : fieldTexts(bbses, 603, 39)) out.add(t);
  for (const std::string& t : fieldTexts(days, 65, 0)) out.add(t);
  // The first five whole records are enough here; the number at offset 25 is written out as
  // decimal text.
  for (std::size_t r = 0; r + 65 <= days.size() && r < 65 * 5; r += 65) {
    out.add(std::to_string(s32At(days, r + 25)));
  }
  // Values at and just past the signed 32-bit limits, in hex and decimal: $7FFFFFFF is 2147483647,
  // and 2147483648 is one too many. The rest mix signs, spaces and trailing letters.
  for (const char* t : {"$7FFFFFFF", "-$80000000", "2147483648", "-2147483648", "  -12abc", "+0", "$ff", "12 34",
                        "mcDONALD smith-jones", "  double  spaces  ", " "}) {
    out.add(t);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: webtally_fuzz_seeds SAMPLE_DIR OUT_DIR\n";
    return 2;
  }
  try {
    const fs::path sample = argv[1];
    const fs::path out = argv[2];
    // The name becomes the directory under OUT_DIR and the function fills it.
    struct Target {
      const char* name;
      void (*make)(const fs::path&, SeedWriter&);
    };
    const Target targets[] = {{"page", pageSeeds},        {"colour_text", colourTextSeeds},
                              {"ansi", ansiSeeds},        {"key_decoder", keyDecoderSeeds},
                              {"dos_path", dosPathSeeds}, {"text_numbers", textNumberSeeds}};
    for (const Target& t : targets) {
      // A new writer per target starts the numbering at 1 again. An exception stops the targets
      // still to come but leaves the seeds already written.
      SeedWriter writer(out, t.name);
      t.make(sample, writer);
      std::cout << t.name << ": " << writer.count() << " seeds\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "webtally_fuzz_seeds: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
