#include "pages/page_kind.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

TEST(PageKindsTest, AllBuildsThePagesInOrder) {
  std::vector<std::string_view> words;
  for (const PageKind* kind : pageKinds()) words.push_back(kind->word);
  EXPECT_EQ(words, (std::vector<std::string_view>{"users", "bbslist", "lastcall", "nodelist", "history", "top"}));
}

// The row filler splits a line at "<!--" and matches tags by their start:
// that gives the bytes of replacing tag after tag only while no tag's name
// holds "-" or ">" and no two tags of a kind are the same.
TEST(PageKindsTest, TagsAreCommentsWhoseNamesCannotOverlap) {
  for (const PageKind* kind : pageKinds()) {
    SCOPED_TRACE(std::string(kind->word));
    std::set<std::string_view> seen;
    for (const TagDef& tag : rowTags(*kind)) {
      SCOPED_TRACE(std::string(tag.tag));
      ASSERT_GT(tag.tag.size(), 7u);
      EXPECT_EQ(tag.tag.substr(0, 4), "<!--");
      EXPECT_EQ(tag.tag.substr(tag.tag.size() - 3), "-->");
      const std::string_view name = tag.tag.substr(4, tag.tag.size() - 7);
      EXPECT_EQ(name.find_first_of("->"), std::string_view::npos);
      EXPECT_TRUE(seen.insert(tag.tag).second) << "a tag twice";
      EXPECT_NE(tag.value, nullptr);
    }
  }
}

TEST(PageKindsTest, NamesAndTextsOfEachKindAreItsOwn) {
  std::set<std::string_view> words, files;
  std::set<SettingsField> fields;
  for (const PageKind* kind : pageKinds()) {
    SCOPED_TRACE(std::string(kind->word));
    EXPECT_TRUE(words.insert(kind->word).second);
    EXPECT_FALSE(kind->progressText.empty());
    // The top lists rank the users of the user list's file, and their
    // prefix is fixed.
    if (kind->fixedPrefix.empty()) {
      EXPECT_TRUE(files.insert(kind->fileName).second);
      EXPECT_TRUE(fields.insert(kind->prefixField).second);
    }
    // A kind either skips a missing data file or ends the run for it, but
    // for an optional page, which is built only where its template is.
    if (!kind->optionalTemplates) {
      EXPECT_NE(kind->skipText.empty(), kind->missingFatal.empty());
    }
  }
}

// What is personal about a caller (a real name, a birth date, an age, a
// sex) is a row tag a sysop's template may ask for, on the pages that
// have had it, and never a member of the feed; the top lists have none.
TEST(PageKindsTest, PersonalFieldsAreRowTagsOnlyAndNeverInTheFeed) {
  const std::map<std::string_view, std::set<std::string_view>> personalTags = {
      {"users", {"<!--realname-->", "<!--birthdate-->", "<!--age-->", "<!--sex-->", "<!--sexlong-->"}},
      {"bbslist", {}},
      {"lastcall", {}},
      {"nodelist", {"<!--userage-->", "<!--sex-->", "<!--sexlong-->"}},
      {"history", {}},
      {"top", {}},
  };
  for (const PageKind* kind : pageKinds()) {
    SCOPED_TRACE(std::string(kind->word));
    std::set<std::string_view> personal, tags;
    for (const PublishedField& field : kind->fields) {
      if (!field.personal) continue;
      personal.insert(field.tag);
      EXPECT_TRUE(field.feedKey.empty()) << field.tag;
    }
    for (const TagDef& tag : rowTags(*kind)) tags.insert(tag.tag);
    EXPECT_EQ(personal, personalTags.at(kind->word));
    for (const std::string_view tag : personal) EXPECT_TRUE(tags.contains(tag)) << tag;

    // Every member the feed's order names is a public field's, in that
    // order.
    const std::vector<const PublishedField*> feed = feedFields(*kind);
    std::vector<std::string_view> keys;
    for (const PublishedField* field : feed) {
      EXPECT_FALSE(field->personal) << field->feedKey;
      keys.push_back(field->feedKey);
    }
    EXPECT_EQ(keys, std::vector<std::string_view>(kind->feedOrder.begin(), kind->feedOrder.end()));
  }
}

// A personal field stays out of the feed even where a kind's order names
// it.
TEST(PageKindsTest, TheFeedLeavesOutAPersonalFieldItsOrderNames) {
  const auto none = [](FeedEntry&, std::string_view, std::int64_t, RecordBytes, const BbsLayouts&) {};
  const std::array<PublishedField, 3> fields = {{
      {.tag = "<!--username-->", .feedKey = "user", .feed = none},
      {.tag = "<!--realname-->", .feedKey = "realName", .feed = none, .personal = true},
      {.feedKey = "number", .feed = none},
  }};
  const std::array<std::string_view, 3> order = {"number", "realName", "user"};
  const PageKind kind{.word = "made up", .fields = fields, .feedOrder = order};
  std::vector<std::string_view> keys;
  for (const PublishedField* field : feedFields(kind)) keys.push_back(field->feedKey);
  EXPECT_EQ(keys, (std::vector<std::string_view>{"number", "user"}));
  EXPECT_EQ(rowTags(kind).size(), 2u);
}

}  // namespace
}  // namespace webtally
