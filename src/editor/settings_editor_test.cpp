#include "editor/settings_editor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system_commands.h"
#include "support/editor_fixture.h"

namespace webtally {
namespace {

using namespace testing_support;

constexpr int kEnter = 13, kEsc = 27, kBackspace = 8, kCtrlY = 25;

// editSettings on its own, without a session or a file: what it leaves in
// the record and what it answers.
class SettingsEditorTest : public ::testing::Test, protected EditorFixture {};

TEST_F(SettingsEditorTest, AnswerAndRecordAfterLeaving) {
  struct Case {
    const char* name;
    std::string renegadePath;
    std::vector<int> steps;
    bool save;
    std::string renegadePathAfter;
    // The output and template paths, empty before.
    std::string emptyPathAfter;
  };
  // A bare name gets this system's own separator.
  const std::string own(1, ownPathSeparator());
  const std::vector<Case> cases = {
      {"yes adds the backslashes; an empty directory stays empty", "C:\\RG", {kEsc, 'y'}, true, "C:\\RG\\", ""},
      {"a backslash already there is not doubled", "C:\\RG\\", {kEsc, kEnter}, true, "C:\\RG\\", ""},
      {"no adds none", "C:\\RG", {kEsc, 'n'}, false, "C:\\RG", ""},
      {"a host path gets a slash", "/var/www/bbs", {kEsc, 'y'}, true, "/var/www/bbs/", ""},
      {"a slash already there is kept", "/var/www/bbs/", {kEsc, 'y'}, true, "/var/www/bbs/", ""},
      {"typed letters keep their case", "", {'a', 'r', 'G', '/', 'w', kEnter, kEsc, 'y'}, true, "rG/w/", ""},
      {"a bare name", "", {'a', 'R', 'G', kEnter, kEsc, 'y'}, true, "RG" + own, ""},
      {"emptied with Ctrl+Y it stays empty", "C:\\RG\\", {'a', kCtrlY, kEnter, kEsc, 'y'}, true, "", ""},
      // The record holds each edit as it ends; not saving it is up to the
      // caller.
      {"no keeps an edit in the record", "C:\\RG", {'a', kBackspace, 'x', kEnter, kEsc, 'n'}, false, "C:\\Rx", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys = ScriptedKeyboard();
    SettingsRecord settings;
    settings.setText(SettingsField::renegadePath, c.renegadePath);
    play(keys, c.steps);
    EXPECT_EQ(editSettings(ed, settings), c.save);
    EXPECT_TRUE(keys.finished());
    EXPECT_EQ(settings.renegadePath(), c.renegadePathAfter);
    EXPECT_EQ(settings.outputPath(), c.emptyPathAfter);
    EXPECT_EQ(settings.templatePath(), c.emptyPathAfter);
  }
}

}  // namespace
}  // namespace webtally
