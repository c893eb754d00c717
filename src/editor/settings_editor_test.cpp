/*
 * Runs the settings editor on scripted key presses and checks its answer, the record it leaves
 * behind and the cells it draws. A test fills a record, queues the keys, calls editSettings and
 * compares afterwards; keyboard, screen and editor context come from the fixture. Each script must
 * carry the session to its end: Esc to leave the menu, then an answer to the save question.
 */
#include "editor/settings_editor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system_commands.h"
#include "support/editor_fixture.h"
#include "support/screen_text.h"

namespace webtally {
namespace {

using namespace testing_support;

constexpr int kEnter = 13, kEsc = 27, kBackspace = 8, kCtrlY = 25;
constexpr int kRight = extendedKey(scan_code::right);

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
      // Esc at the question goes back to the menu; asked again, the
      // question starts on Yes.
      {"esc, no, esc, then esc and enter saves", "C:\\RG", {kEsc, kRight, kEsc, kEsc, kEnter}, true, "C:\\RG\\", ""},
      {"esc at the question, then an edit", "C:\\RG", {kEsc, kEsc, 'a', 'x', kEnter, kEsc, 'y'}, true, "C:\\RGx\\", ""},
      {"a typed letter beyond ASCII is stored as UTF-8",
       "/srv/",
       {'a', 130, kEnter, kEsc, 'y'},
       true,
       "/srv/\xc3\xa9/",
       ""},
      {"beside code page 437 it is stored as its byte",
       "C:\\P\x82",
       {'a', 130, kEnter, kEsc, 'y'},
       true,
       "C:\\P\x82\x82\\",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves the whole loop, so the keyboard is made new for each case; keys left
    // unread by a failed case would otherwise run into the next script.
    keys = ScriptedKeyboard();
    SettingsRecord settings;
    settings.setText(SettingsField::renegadePath, c.renegadePath);
    play(keys, c.steps);
    EXPECT_EQ(editSettings(ed, settings), c.save);
    EXPECT_TRUE(keys.finished());
    EXPECT_EQ(settings.renegadePath(), c.renegadePathAfter);
    // Neither path is set above. Saving passes them through endAsDirectory too, where a lone
    // separator would turn an unset path into the root directory.
    EXPECT_EQ(settings.outputPath(), c.emptyPathAfter);
    EXPECT_EQ(settings.templatePath(), c.emptyPathAfter);
  }
}

TEST_F(SettingsEditorTest, TheQuestionTakenBackLeavesTheMenuAsItWas) {
  SettingsRecord settings;
  std::vector<std::string> questionRow;
  // The row is noted as each key is asked for, before that key acts: five keys give five entries,
  // the first from the menu before any question.
  keys.onRead([&](std::size_t) { questionRow.push_back(rowTextTrimmed(screen, 18)); });
  play(keys, {kEsc, kRight, kEsc, kEsc, 'n'});
  EXPECT_FALSE(editSettings(ed, settings));
  const std::string question = "Save Configuration?  Yes  No";
  EXPECT_EQ(questionRow, (std::vector<std::string>{"", question, question, "", question}));
}

TEST_F(SettingsEditorTest, StoredPathsShowAsTheSystemNamesThem) {
  SettingsRecord settings;
  settings.setText(SettingsField::renegadePath,
                   "/srv/\xc3\x9cn\xc3\xaf"
                   "c\xc3\xb8"
                   "d\xc3\xa9/");
  settings.setText(SettingsField::outputPath, "C:\\P\x82GES\\");
  play(keys, {kEsc, 'n'});
  editSettings(ed, settings);
  // The o with a stroke has no place in code page 437 and shows as a plain o, while the other
  // accented letters have codes of their own there. The blank at the end shows that nothing
  // follows the path.
  EXPECT_EQ(cells(5, 28, 41),
            "/srv/\x9an\x8b"
            "cod\x82/ ");
  EXPECT_EQ(cells(6, 28, 37), "C:\\P\x82GES\\ ");
}

TEST_F(SettingsEditorTest, ATypedPathTooLongForItsFieldIsCutBetweenCharacters) {
  // Fifty box-drawing characters take 150 bytes as UTF-8; the field holds
  // 120.
  SettingsRecord settings;
  // The letter a opens the path's item, whose width of 50 takes all the characters. Each is three
  // bytes as UTF-8, so 120 / 3 = 40 fit. Answering n keeps the separator that a save adds out of
  // the comparison.
  std::vector<int> steps = {'a'};
  steps.insert(steps.end(), 50, 0xC4);
  steps.insert(steps.end(), {kEnter, kEsc, 'n'});
  play(keys, steps);
  editSettings(ed, settings);
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += "\xe2\x94\x80";
  EXPECT_EQ(settings.renegadePath(), expected);
}

}  // namespace
}  // namespace webtally
