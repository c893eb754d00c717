// Builds whole pages from fuzzed BBS files on the in-memory file system, as
// "webtally <page>" would: settings, system record, one data file and the
// two templates come from the input (see page_input.h). A run may end in
// any ProcessExit, which is how the program reports bad data; a crash, a
// sanitizer report, any other exception or a hang is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/process_exit.h"
#include "bbsdata/byte_fields.h"
#include "bbsdata/settings_record.h"
#include "fuzz_check.h"
#include "page_input.h"
#include "pages/template_expansion.h"
#include "run/run_sequence.h"
#include "support/fake_environment.h"
#include "support/fake_full_screen.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "terminal/screen.h"

namespace webtally::fuzz {
namespace {

constexpr const char* kCurrentDirectory = "/bbs";

std::string settingsFile(const PageInput& in) {
  SettingsRecord settings;
  for (std::size_t i = 0; i < in.settings.size() && i < SettingsRecord::kSize; ++i) {
    settings.bytes()[i] = static_cast<std::uint8_t>(in.settings[i]);
  }
  if (!in.freePaths()) {
    settings.setText(SettingsField::renegadePath, "BBS\\");
    settings.setText(SettingsField::outputPath, "WWW\\");
    settings.setText(SettingsField::templatePath, "TEMPLATES\\");
    const SettingsField prefixes[] = {SettingsField::userPrefix, SettingsField::bbsListPrefix,
                                      SettingsField::lastCallersPrefix, SettingsField::nodeListPrefix,
                                      SettingsField::historyPrefix};
    for (std::size_t k = 0; k < kKinds.size(); ++k) settings.setText(prefixes[k], kKinds[k].prefix);
  }
  const auto& bytes = settings.bytes();
  // A short settings chunk stays short: the short-file failure is a path too.
  const std::size_t size =
      in.settings.size() < SettingsRecord::kSize && in.freePaths() ? in.settings.size() : SettingsRecord::kSize;
  return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

std::string systemFile(const PageInput& in) {
  std::string record = expandSystemRecord(in.systemShort);
  if (!in.freePaths()) {
    std::vector<std::uint8_t> bytes(record.begin(), record.end());
    writeCountedString(bytes, 0, 60, "BBS\\DATA\\");
    writeCountedString(bytes, 5910, 60, "BBS\\NODES\\");
    record.assign(bytes.begin(), bytes.end());
  }
  return record;
}

void addKindFiles(MemoryFileSystem& fs, const PageInput& in, const PageKindNames& names) {
  fs.addFile(std::string(names.nodeDirectory ? "BBS/NODES/" : "BBS/DATA/") + names.dataFile, in.data);
  fs.addFile(std::string("TEMPLATES/") + names.prefix + ".hta", in.pageTemplate);
  fs.addFile(std::string("TEMPLATES/") + names.prefix + ".htt", in.rowTemplate);
}

}  // namespace
}  // namespace webtally::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace webtally;
  using namespace webtally::fuzz;
  const fuzz::PageInput in = decodePageInput(std::string_view(reinterpret_cast<const char*>(data), size));
  const int kind = in.kind();

  FakeEnvironment env({{"WEBTALLY_DRIVE_C", kCurrentDirectory}});
  if (in.zone() != nullptr) env.set("TZ", in.zone());
  MemoryFileSystem fs(env, kCurrentDirectory);
  FixedClock clock({1980 + in.date[0] % 60, 1 + in.date[1] % 12, 1 + in.date[2] % 28});
  Screen screen;
  FakeFullScreen fullScreen;

  fs.addFile("webtally.cfg", settingsFile(in));
  fs.addFile("BBS/RENEGADE.DAT", systemFile(in));
  fs.addDirectory("WWW");
  if (kind < 0) {
    for (const PageKindNames& names : kKinds) addKindFiles(fs, in, names);
  } else {
    addKindFiles(fs, in, kKinds[static_cast<std::size_t>(kind)]);
  }

  const std::string word = kind < 0 ? "all" : kKinds[static_cast<std::size_t>(kind)].word;
  const RunEnd end = runWebtally({word}, Services{screen, fs, env, clock, fullScreen});
  if (end.status != 0) {
    reportEnd(screen, end);
    return 0;
  }

  // A run that ended normally with every file in place has written its
  // pages, each starting with the header line.
  if (!in.freePaths()) {
    const std::string header = pageHeaderLine() + "\r\n";
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
      if (kind >= 0 && static_cast<std::size_t>(kind) != k) continue;
      const auto page = fs.contents(std::string("WWW/") + kKinds[k].prefix + ".htm");
      check(page.has_value(), "a page run that returned normally wrote its page");
      check(page->compare(0, header.size(), header) == 0, "a page starts with the header line");
    }
  }
  return 0;
}
