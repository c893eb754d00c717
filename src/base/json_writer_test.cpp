/*
 * Checks the JSON writer by comparing its whole output, byte for byte, with expected texts. The
 * escaping and container tests go through a helper that runs a callback on a fresh writer without
 * indentation, finishes the document and returns a copy of its text. The tests of indentation, of
 * an unclosed container and of output taken in pieces drive a writer directly, since they depend
 * on its level setting or on its state between calls.
 */
#include "base/json_writer.h"

#include <gtest/gtest.h>

namespace webtally {
namespace {

// The document `write` makes, on one line.
template <typename Write>
std::string flat(Write write) {
  JsonWriter json(0);
  write(json);
  // finish() appends the final line end, so it has to run before text() is read; that is why the
  // expected texts end in "\n".
  EXPECT_TRUE(json.finish());
  return std::string(json.text());
}

TEST(JsonWriter, TextsAreEscapedIntoValidJson) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string json;
  };
  // Each rejected byte gives its own U+FFFD (EF BF BD), because decoding resumes one byte later:
  // the cut E2 94 fails at E2, then 94 fails as a lead byte, giving two. Texts holding NUL need
  // the explicit length, or the string would end there.
  const Case cases[] = {
      {"plain", "Toronto, ON", R"("Toronto, ON")"},
      {"empty", std::string(), R"("")"},
      {"quote and backslash", R"(say "hi" \o/)", R"("say \"hi\" \\o/")"},
      {"line ends and tab", "a\r\nb\tc", R"("a\r\nb\tc")"},
      {"other control characters", std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
      {"NUL", std::string("a\0b", 3), R"("a\u0000b")"},
      {"valid UTF-8 kept", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80\""},
      {"a lone continuation byte", "a\x80z", "\"a\xef\xbf\xbdz\""},
      {"a cut sequence at the end", "a\xe2\x94", "\"a\xef\xbf\xbd\xef\xbf\xbd\""},
      {"an overlong form", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"a surrogate", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(flat([&](JsonWriter& json) { json.string(c.utf8); }), c.json + "\n");
  }
}

TEST(JsonWriter, Cp437TextsBecomeTheirGlyphs) {
  struct Case {
    const char* name;
    std::string cp437;
    std::string json;
  };
  const Case cases[] = {
      {"ASCII, with a quote and a backslash", R"(a"b\c)", R"("a\"b\\c")"},
      // Bytes below 32 are the code page's pictures, not control characters.
      {"low bytes", std::string("\x01\x0d\x0a\x1b", 4), "\"\xe2\x98\xba\xe2\x99\xaa\xe2\x97\x99\xe2\x86\x90\""},
      {"DEL", "\x7f", "\"\xe2\x8c\x82\""},
      {"high bytes", "\x82\xc4\xff", "\"\xc3\xa9\xe2\x94\x80\xc2\xa0\""},
      {"NUL bytes left out", std::string("a\0\0b", 4), R"("ab")"},
      {"empty", std::string(), R"("")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(flat([&](JsonWriter& json) { json.cp437String(c.cp437); }), c.json + "\n");
  }
}

TEST(JsonWriter, ValuesAndContainers) {
  EXPECT_EQ(flat([](JsonWriter& json) {
              json.beginObject();
              json.key("n");
              json.number(-2147483648LL);
              json.key("list");
              json.beginArray();
              json.boolean(true);
              json.boolean(false);
              json.null();
              json.beginObject();
              json.endObject();
              json.beginArray();
              json.endArray();
              json.endArray();
              json.endObject();
            }),
            "{\"n\":-2147483648,\"list\":[true,false,null,{},[]]}\n");

  // One level is still open here, so finish() returns false, though it writes its line end all the
  // same.
  JsonWriter json(1);
  json.beginArray();
  EXPECT_FALSE(json.finish());  // left open
}

// Members of the first levels are set on lines of their own, deeper ones
// stay together: one record a line.
TEST(JsonWriter, IndentsTheFirstLevels) {
  // The object and the "users" array are levels 1 and 2, so their members get own lines; the
  // records inside are level 3 and also lose the blank after the colon.
  JsonWriter json(2);
  json.beginObject();
  json.key("schema");
  json.number(1);
  json.key("users");
  json.beginArray();
  for (const char* name : {"Ann", "Bo"}) {
    json.beginObject();
    json.key("user");
    json.string(name);
    json.key("n");
    json.number(1);
    json.endObject();
  }
  json.endArray();
  json.key("none");
  // Closing breaks the line only after a member, so an empty array stays "[]" even at an indented
  // level.
  json.beginArray();
  json.endArray();
  json.endObject();
  EXPECT_TRUE(json.finish());
  EXPECT_EQ(json.text(),
            "{\n"
            "  \"schema\": 1,\n"
            "  \"users\": [\n"
            "    {\"user\":\"Ann\",\"n\":1},\n"
            "    {\"user\":\"Bo\",\"n\":1}\n"
            "  ],\n"
            "  \"none\": []\n"
            "}\n");
}

// A document handed on in pieces, cleared after each, is the same document.
TEST(JsonWriter, PiecesHandedOnMakeTheWholeDocument) {
  JsonWriter json(1);
  std::string pieces;
  json.beginArray();
  for (int n = 0; n < 5000; ++n) {
    json.beginObject();
    json.key("n");
    json.number(n);
    json.endObject();
    // clear() drops the text but keeps the open containers, so record 1000 still starts with its
    // comma. The last clear comes after record 4999, leaving just "\n]\n" for the final piece.
    if (n % 1000 == 999) {
      pieces += json.text();
      json.clear();
    }
  }
  json.endArray();
  EXPECT_TRUE(json.finish());
  pieces += json.text();
  std::string whole = "[";
  for (int n = 0; n < 5000; ++n) whole += std::string(n == 0 ? "" : ",") + "\n  {\"n\":" + std::to_string(n) + "}";
  EXPECT_EQ(pieces, whole + "\n]\n");
}

}  // namespace
}  // namespace webtally
