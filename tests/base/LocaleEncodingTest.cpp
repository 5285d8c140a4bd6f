// Code page 437 text in the locale's encoding: what a program link's
// arguments become.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LocaleEncoding.h"

namespace qor {
namespace {

class LocaleEncodingTest : public ::testing::Test {
 protected:
  ~LocaleEncodingTest() override { SetLocaleCharset("UTF-8"); }
};

TEST_F(LocaleEncodingTest, OutToTheLocale) {
  struct Case {
    const char* charset;
    std::string cp437, expected;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "G\x8ERTNER", "G\xC3\x84RTNER"},
      {"UTF-8", "\xE1 \xC4\xC4 \x15", "\xC3\x9F \xE2\x94\x80\xE2\x94\x80 \x15"},  // ß, box lines, a control byte
      {"utf8", "\x81", "\xC3\xBC"},
      {"ISO-8859-1", "G\x8ERTNER", "G\xC4RTNER"},
      {"ISO-8859-1", "\xC4x\xE1", "?x\xDF"},  // no box lines in Latin-1
      {"ISO-8859-15", "\x9E", "?"},           // the peseta sign
      {"ANSI_X3.4-1968", "G\x8ERTNER", "G?RTNER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    SetLocaleCharset(c.charset);
    EXPECT_EQ(Cp437ToLocale(c.cp437), c.expected);
  }
}

TEST_F(LocaleEncodingTest, TheCharsetNamesUtf8) {
  SetLocaleCharset("UTF-8");
  EXPECT_TRUE(LocaleIsUtf8());
  SetLocaleCharset("ISO-8859-1");
  EXPECT_FALSE(LocaleIsUtf8());
  EXPECT_EQ(LocaleCharset(), "ISO-8859-1");
}

}  // namespace
}  // namespace qor
