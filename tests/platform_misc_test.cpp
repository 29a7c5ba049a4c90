// Small platform services whose edge behaviour the game relies on.
#include <gtest/gtest.h>

#include "platform/localization.h"
#include "platform/math.h"
#include "platform/resources.h"
#include "platform/time.h"
#include "tests/harness.h"

namespace {

TEST(Random, RangesAndRepeatability) {
  sw::Random::Seed(42);
  for (int i = 0; i < 20000; ++i) {
    int v = sw::Random::Int(2, 4);
    ASSERT_TRUE(v == 2 || v == 3) << "the upper bound is excluded";
    float f = sw::Random::Float(-1, 1);
    ASSERT_TRUE(f >= -1 && f <= 1);
  }
  EXPECT_EQ(sw::Random::Int(0, 0), 0) << "an empty range gives its start";
  EXPECT_EQ(sw::Random::Int(5, 3), 5);
  float hl = sw::Random::Float(3, 1);
  EXPECT_TRUE(hl >= 1 && hl <= 3) << "a range given high to low draws between the two";
  sw::Random::Seed(9);
  float a = sw::Random::Value();
  sw::Random::Seed(9);
  EXPECT_EQ(a, sw::Random::Value());
}

TEST(MathHelpers, ClampTestsTheLowBoundFirstAndMoveTowardsNeverOvershoots) {
  EXPECT_EQ(sw::Clamp(-3.0f, 0.0f, -1.0f), 0.0f);  // lo > hi gives lo
  EXPECT_EQ(sw::Clamp(7.0f, 0.0f, 5.0f), 5.0f);
  sw::Vec3 p = sw::MoveTowards({0, 0, 0}, {1, 0, 0}, 0.4f);
  EXPECT_FLOAT_EQ(p.x, 0.4f);
  EXPECT_EQ(sw::MoveTowards({0.9f, 0, 0}, {1, 0, 0}, 0.4f), (sw::Vec3{1, 0, 0}));
  EXPECT_EQ(sw::MoveTowards(0.9f, 1.0f, 0.4f), 1.0f);
  EXPECT_EQ(-7 / 2, -3) << "integer division truncates toward zero";
}

TEST(Resources, FolderSpritesComeInNameOrderAndPixelsAreReadable) {
  seaward::test::Fresh();
  auto digits = sw::Resources::LoadAllSprites("Digits");
  ASSERT_EQ(digits.size(), 11u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(digits[i]->name, std::to_string(i));
  EXPECT_EQ(digits[10]->name, "m");
  auto chars = sw::Resources::LoadAllSprites("Characters");
  ASSERT_FALSE(chars.empty());
  EXPECT_EQ(chars[0]->name, "0walter-up");
  auto tex = sw::Resources::LoadTexture("ShareImg");
  ASSERT_TRUE(tex);
  EXPECT_GT(tex->width, 0);
  EXPECT_EQ(tex->GetPixel(tex->width / 2, tex->height / 2).a, 1.0f);
  EXPECT_EQ(sw::Resources::LoadSprite("Nope/none"), nullptr);
}

TEST(Localization, TextByKeyPerLanguageAndNoneWhenMissing) {
  sw::Localization::Clear();
  sw::Localization::Set("zh-CHS", "AUDIOON", "声音：开");
  sw::Localization::Set("en", "AUDIOON", "Sound: on");
  sw::Localization::SetLanguage("zh-CHS");
  EXPECT_EQ(sw::Localization::Get("AUDIOON").value_or(""), "声音：开");
  sw::Localization::SetLanguage("en");
  EXPECT_EQ(sw::Localization::Get("AUDIOON").value_or(""), "Sound: on");
  EXPECT_FALSE(sw::Localization::Get("NOPE").has_value());
  sw::Localization::SetLanguage("fr");
  EXPECT_FALSE(sw::Localization::Get("AUDIOON").has_value());
  sw::Localization::Clear();
}

}  // namespace
