#include "pages/page_kind.h"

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
    for (const TagDef& tag : kind->tags) {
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

}  // namespace
}  // namespace webtally
