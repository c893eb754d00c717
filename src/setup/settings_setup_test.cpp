#include "setup/settings_setup.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "base/text_utils.h"
#include "bbsdata/settings_fields.h"
#include "pages/page_kind.h"
#include "platform/system_commands.h"
#include "sample/sample_templates.h"
#include "support/fake_environment.h"
#include "support/memory_file_system.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"

namespace webtally {
namespace {

// A BBS under /bbs with RENEGADE.DAT in /bbs/RG and an output directory;
// the tool runs in /bbs.
struct SetupFixture {
  FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/bbs"}}};
  MemoryFileSystem fs{env, "/bbs"};
  std::ostringstream log;
  SettingsRequest request;

  SetupFixture() {
    fs.addFile("/bbs/RG/RENEGADE.DAT", std::string(9473, '\0'));
    fs.addDirectory("/bbs/WWW");
    const std::string bytes = expectedSettings();
    std::copy(bytes.begin(), bytes.end(), request.settings.bytes().begin());
  }

  // webtally.cfg as it must be, byte by byte at its offsets: what the
  // request holds.
  static std::string expectedSettings() {
    return renegade_files::bytesOf({.renegadePath = "C:\\RG\\",
                                    .outputPath = "WWW\\",
                                    .templatePath = "C:\\TPL\\",
                                    .lastCallersLength = 12,
                                    .historyDays = 34,
                                    .userPrefix = "U",
                                    .bbsListPrefix = "B",
                                    .lastCallersPrefix = "L",
                                    .nodeListPrefix = "N",
                                    .historyPrefix = "H"});
  }
};

TEST(SettingsSetupTest, WritesTheSettingsFileAndCopiesTheTemplates) {
  SetupFixture f;
  f.request.copyTemplates = true;
  writeSetupSettings(f.fs, f.env, f.request, f.log);
  EXPECT_EQ(f.fs.contents("/bbs/webtally.cfg"), SetupFixture::expectedSettings());
  std::string expectedLog = "made directory C:\\TPL\\\n";
  // Each copy is named after its page's prefix, here the first letter of
  // the sample's name: USERS.hta becomes U.hta, HISTORY.htt H.htt; and its
  // links to the pages go to U.htm, H.htm ... The front page's and the top
  // lists' templates keep their fixed names.
  for (const EmbeddedFile& file : sampleTemplates()) {
    const bool index = file.name.starts_with("INDEX.") || file.name.starts_with("TOP.");
    const std::string name = index ? std::string(file.name)
                                   : std::string(1, file.name[0]) + std::string(file.name.substr(file.name.find('.')));
    std::string expected(file.bytes);
    for (const char* page : {"USERS", "BBSLIST", "LASTCALL", "NODELIST", "HISTORY"}) {
      const std::string from = "href=\"" + std::string(page) + ".htm\"";
      const std::string to = "href=\"" + std::string(1, page[0]) + ".htm\"";
      for (std::size_t at = expected.find(from); at != std::string::npos; at = expected.find(from, at)) {
        expected.replace(at, from.size(), to);
      }
    }
    EXPECT_EQ(f.fs.contents("/bbs/TPL/" + name), expected) << file.name;
    expectedLog += "copied C:\\TPL\\" + name + "\n";
  }
  EXPECT_EQ(f.log.str(), expectedLog + "wrote webtally.cfg\nBoard files: RENEGADE.DAT is 9473 bytes: Renegade Y2K.\n");
  EXPECT_EQ(f.fs.filePaths().size(), 2 + sampleTemplates().size());  // no temporary file left
}

// The links between the copied pages, which the sample templates write
// under the default prefixes.
TEST(SettingsSetupTest, CopiedTemplatesLinkToThePagesUnderTheirPrefixes) {
  struct Case {
    const char* name;
    std::vector<std::pair<SettingsField, std::string>> prefixes;
    // The links of USERS.hta's copy, in the order the sample has them.
    std::vector<std::string> links;
  };
  const std::vector<Case> cases = {
      {"the defaults",
       {},
       {"INDEX.htm", "USERS.htm", "BBSLIST.htm", "LASTCALL.htm", "NODELIST.htm", "HISTORY.htm", "TOP.htm"}},
      {"lower case",
       {{SettingsField::userPrefix, "users"}},
       {"INDEX.htm", "users.htm", "BBSLIST.htm", "LASTCALL.htm", "NODELIST.htm", "HISTORY.htm", "TOP.htm"}},
      // Each link is changed once: USERS.htm is not turned into BBSLIST.htm
      // and then back.
      {"two prefixes swapped",
       {{SettingsField::userPrefix, "BBSLIST"}, {SettingsField::bbsListPrefix, "USERS"}},
       {"INDEX.htm", "BBSLIST.htm", "USERS.htm", "LASTCALL.htm", "NODELIST.htm", "HISTORY.htm", "TOP.htm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupFixture f;
    for (const PageKind* kind : pageKinds()) {
      if (!kind->fixedPrefix.empty()) continue;
      f.request.settings.setText(kind->prefixField, settingDescription(kind->prefixField).defaultText);
    }
    for (const auto& [field, prefix] : c.prefixes) f.request.settings.setText(field, prefix);
    f.request.copyTemplates = true;
    writeSetupSettings(f.fs, f.env, f.request, f.log);
    const std::string copy =
        f.fs.contents("/bbs/TPL/" + f.request.settings.text(SettingsField::userPrefix) + ".hta").value_or("<missing>");
    std::vector<std::string> links;
    for (std::size_t at = copy.find("href=\""); at != std::string::npos; at = copy.find("href=\"", at + 1)) {
      const std::size_t start = at + 6;
      const std::string link = copy.substr(start, copy.find('"', start) - start);
      if (link.ends_with(".htm")) links.push_back(link);
    }
    EXPECT_EQ(links, c.links);
  }
}

TEST(SettingsSetupTest, KeepsWhatIsThereUnlessForced) {
  SetupFixture f;
  f.fs.addFile("/bbs/WEBTALLY.CFG", "old");
  f.fs.addFile("/bbs/TPL/U.hta", "mine");
  f.request.copyTemplates = true;
  try {
    writeSetupSettings(f.fs, f.env, f.request, f.log);
    ADD_FAILURE() << "no refusal";
  } catch (const SetupError& e) {
    EXPECT_STREQ(e.what(), "webtally.cfg is here already; --force replaces it");
  }
  EXPECT_EQ(f.fs.contents("/bbs/WEBTALLY.CFG"), "old");
  EXPECT_EQ(f.fs.contents("/bbs/TPL/U.htt"), std::nullopt);  // nothing copied either

  // Forced, the settings file is replaced under its own name, and so are
  // the templates.
  f.request.force = true;
  writeSetupSettings(f.fs, f.env, f.request, f.log);
  EXPECT_EQ(f.fs.contents("/bbs/WEBTALLY.CFG"), SetupFixture::expectedSettings());
  EXPECT_NE(f.fs.contents("/bbs/TPL/U.hta"), "mine");

  // Without force, a template already there is kept and said so.
  f.fs.addFile("/bbs/TPL/U.hta", "mine");
  f.fs.removeFile("/bbs/WEBTALLY.CFG");
  f.request.force = false;
  f.log.str("");
  writeSetupSettings(f.fs, f.env, f.request, f.log);
  EXPECT_EQ(f.fs.contents("/bbs/TPL/U.hta"), "mine");
  EXPECT_NE(f.log.str().find("kept C:\\TPL\\U.hta (already there; --force replaces it)\n"), std::string::npos)
      << f.log.str();
}

TEST(SettingsSetupTest, NotesDirectoriesWebtallyWillNotFind) {
  SetupFixture f;
  f.request.settings.setText(SettingsField::renegadePath, "C:\\NOPE\\");
  f.request.settings.setText(SettingsField::outputPath, "OUT\\");
  writeSetupSettings(f.fs, f.env, f.request, f.log);
  EXPECT_EQ(f.log.str(),
            "made directory OUT\\\n"
            "wrote webtally.cfg\n"
            "note: there is no RENEGADE.DAT in C:\\NOPE\\ (yet)\n"
            "note: the template directory C:\\TPL\\ does not exist (yet); --copy-templates makes it\n");
  EXPECT_TRUE(f.fs.directoryExists("/bbs/OUT"));

  // On a drive that is not mapped, what the run will say, and its hint.
  SetupFixture unmapped;
  unmapped.request.settings.setText(SettingsField::renegadePath, "d:\\RG\\");
  unmapped.fs.addDirectory("/bbs/TPL");
  writeSetupSettings(unmapped.fs, unmapped.env, unmapped.request, unmapped.log);
  EXPECT_EQ(unmapped.log.str(),
            "wrote webtally.cfg\n"
            "note: can't find d:\\RG\\RENEGADE.DAT\n"
            "  drive D: is not mapped: set WEBTALLY_DRIVE_D to the directory that holds drive D\n");
}

TEST(SettingsSetupTest, ADirectoryIsMadeOnlyInOneThatIsThere) {
  // The refusal says how to make the missing directories, in case they
  // were meant.
  struct Case {
    const char* name;
    SettingsField field;
    std::string value;
    std::string hint;
  };
  const std::vector<Case> cases = {
      {"output", SettingsField::outputPath, "NOPE\\OUT\\",
       "the directory above it is missing: check --output for a typing mistake, or make them all with " +
           *makeDirectoryCommand("NOPE/OUT")},
      {"templates", SettingsField::templatePath, "C:\\NOPE\\TPL\\",
       "the directory above it is missing: check --templates for a typing mistake, or make them all with " +
           *makeDirectoryCommand("/bbs/NOPE/TPL")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupFixture f;
    f.request.settings.setText(c.field, c.value);
    f.request.copyTemplates = true;
    try {
      writeSetupSettings(f.fs, f.env, f.request, f.log);
      ADD_FAILURE() << "no refusal";
    } catch (const ProcessExit& e) {
      EXPECT_EQ(e.status(), dos_error::pathNotFound);
      EXPECT_EQ(e.text(), "Runtime error 3 at mkdir of " + c.value + " (directory not found).");
      EXPECT_EQ(stripColourCodes(e.hint().joined()), c.hint);
    }
    EXPECT_EQ(f.fs.contents("/bbs/webtally.cfg"), std::nullopt);
    EXPECT_FALSE(f.fs.directoryExists("/bbs/TPL"));
  }
}

// After the settings, which Renegade's files webtally will read, as the
// size of the RENEGADE.DAT it will find tells, or WEBTALLY_LAYOUT as for
// the run.
TEST(SettingsSetupTest, TellsWhichRenegadeTheBoardFilesAreOf) {
  struct Case {
    const char* name;
    const char* file;  // as it is on the disk; webtally looks for RENEGADE.DAT
    std::size_t size;
    const char* line;
    const char* layoutVariable = nullptr;  // WEBTALLY_LAYOUT; unset when null
  };
  const Case cases[] = {
      {"Renegade Y2K", "RENEGADE.DAT", 9473, "Board files: RENEGADE.DAT is 9473 bytes: Renegade Y2K.\n"},
      {"Renegade 1.19's newest size", "RENEGADE.DAT", 11473,
       "Board files: RENEGADE.DAT is 11473 bytes: Renegade 1.19 to 1.40.\n"},
      {"another of Renegade 1.19's sizes", "RENEGADE.DAT", 11392,
       "Board files: RENEGADE.DAT is 11392 bytes: Renegade 1.19 to 1.40.\n"},
      {"an odd size", "RENEGADE.DAT", 10000,
       "Board files: RENEGADE.DAT is 10000 bytes: unknown size, read as Renegade Y2K's.\n"},
      {"an empty file", "RENEGADE.DAT", 0,
       "Board files: RENEGADE.DAT is 0 bytes: unknown size, read as Renegade Y2K's.\n"},
      {"a name in small letters", "renegade.dat", 11473,
       "Board files: RENEGADE.DAT is 11473 bytes: Renegade 1.19 to 1.40.\n"},
      {"a version asked for by name", "RENEGADE.DAT", 11392,
       "Board files: 1.19, as WEBTALLY_LAYOUT asks (RENEGADE.DAT is 11392 bytes: Renegade 1.19 to 1.40).\n", "1.19"},
      {"a name of no version", "RENEGADE.DAT", 9473,
       "warning: WEBTALLY_LAYOUT is \"1.40\": use y2k or 1.19; the files are read as RENEGADE.DAT's size tells\n"
       "Board files: RENEGADE.DAT is 9473 bytes: Renegade Y2K.\n",
       "1.40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupFixture f;
    if (c.layoutVariable != nullptr) f.env.set("WEBTALLY_LAYOUT", c.layoutVariable);
    f.fs.removeFile("/bbs/RG/RENEGADE.DAT");
    f.fs.addFile("/bbs/RG/" + std::string(c.file), std::string(c.size, '\0'));
    f.fs.addDirectory("/bbs/TPL");
    writeSetupSettings(f.fs, f.env, f.request, f.log);
    EXPECT_EQ(f.log.str(), "wrote webtally.cfg\n" + std::string(c.line));
  }
}

TEST(SettingsSetupTest, AFailingDiskLeavesTheOldFileOrNone) {
  // Every operation of a forced run over an existing file and templates,
  // failed in turn: webtally.cfg is then its old bytes, and no temporary
  // file is left.
  int operations = 0;
  {
    SetupFixture f;
    f.fs.addFile("/bbs/webtally.cfg", "old");
    f.request.copyTemplates = true;
    f.request.force = true;
    const int before = f.fs.operationCount();
    writeSetupSettings(f.fs, f.env, f.request, f.log);
    operations = f.fs.operationCount() - before;
  }
  ASSERT_GT(operations, 3);
  for (int k = 1; k <= operations; ++k) {
    SCOPED_TRACE("k=" + std::to_string(k));
    SetupFixture f;
    f.fs.addFile("/bbs/webtally.cfg", "old");
    f.request.copyTemplates = true;
    f.request.force = true;
    f.fs.failOperation(k, dos_error::writeError);
    try {
      writeSetupSettings(f.fs, f.env, f.request, f.log);
      ADD_FAILURE() << "no failure";
    } catch (const ProcessExit& e) {
      EXPECT_EQ(e.status(), dos_error::writeError);
    }
    EXPECT_EQ(f.fs.contents("/bbs/webtally.cfg"), "old");
    for (const std::string& path : f.fs.filePaths()) EXPECT_EQ(path.find(".tmp"), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace webtally
