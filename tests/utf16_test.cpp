// The JNI host's texts: UTF-8 to UTF-16 and back, with every kind of bad input.
#include "platform/backends/jni/utf16.h"

#include <gtest/gtest.h>

namespace {

// Each pair must convert exactly both ways. The fish checks surrogate pairs: U+1F41F less 0x10000
// is 0xF41F, which splits into D83D and DC1F.
TEST(Utf16, Utf8InBothDirections) {
  // The last case gives its lengths, since a plain literal would end at the embedded zero.
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"RewardIsContinuePlay", u"RewardIsContinuePlay"},
      {"参数异常或未注册Action:", u"参数异常或未注册Action:"},
      {"é", u"\u00e9"},
      {"🐟", u"\U0001F41F"},
      {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},  // the last character there is
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(sw::Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(sw::Utf16ToUtf8(c.utf16), c.utf8);
  }
}

// A cut-short but valid prefix, such as F0 9F 90, becomes one U+FFFD. In E0 80 AF, 80 cannot
// follow E0, so each byte is replaced alone.
TEST(Utf16, BadUtf8BecomesOneReplacementAPart) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"byte never used", "\xff\xfe", u"\uFFFD\uFFFD"},
      {"cut short at the end", "\xe9\xb1", u"\uFFFD"},
      {"cut short by a letter", "\xf0\x9f\x90x", u"\uFFFDx"},
      {"overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead byte F5", "\xf5\x80", u"\uFFFD\uFFFD"},
      {"good after bad", "\xe9鱼", u"\uFFFD鱼"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only one direction is checked, because U+FFFD no longer holds the bad bytes.
    EXPECT_EQ(sw::Utf8ToUtf16(c.utf8), c.utf16);
  }
}

// After an unpaired first half the next unit must be read afresh: D83D D83D DC1F gives one
// replacement, then the fish.
TEST(Utf16, LoneSurrogatesBecomeReplacements) {
  const std::string r = "\xEF\xBF\xBD";
  // The first literal is split because b is a hex digit and would join the escape.
  struct Case {
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {u"a\xD800"
       u"b",
       "a" + r + "b"},
      {u"\xDC00", r},
      {u"\xD83D", r},            // a pair's first half at the very end
      {u"\xDC1F\xD83D", r + r},  // halves the wrong way round
      {u"\xD83D\xD83D\xDC1F", r + "🐟"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(sw::Utf16ToUtf8(c.utf16), c.utf8);
  }
}

}  // namespace
