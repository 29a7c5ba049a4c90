// A purchase's moment: with the price paid the new diver hops on the stand in a ring of sparkles
// to a chime; short of the price only the tip says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/ext_init.h"
#include "navigation/characters.h"
#include "navigation/dialogs.h"
#include "platform/builtin/components.h"
#include "platform/save/prefs.h"
#include "tests/menus_support.h"

namespace seaward::test {
namespace {

struct HeardAudio final : sw::AudioOut {
  std::vector<std::string> clips;
  void Play(uint64_t, std::shared_ptr<const sw::AudioClip> c, bool, float) override {
    clips.push_back(c ? c->name : "");
  }
  void Stop(uint64_t) override {}
  void SetListenerVolume(float) override {}
};

// Destroyed objects can still be in the world's list, and faded ones may be switched off, so a
// sparkle counts only when it is neither.
int Sparkles() {
  int n = 0;
  for (const auto& o : sw::World::Get().objects())
    n += !o->destroyed() && o->name == "Sparkle" && o->activeInHierarchy();
  return n;
}

TEST(Purchase, PaidItCelebratesShortOfThePriceItOnlyTips) {
  for (const bool paid : {true, false}) {
    SCOPED_TRACE(paid ? "paid" : "short");
    HeardAudio heard;
    Boot();
    sw::AudioSource::SetOutput(&heard);
    const int price = 30;
    // The short pass starts with 29 diamonds for a price of 30, the closest miss there is; the
    // paid pass holds exactly 30.
    sw::Prefs::SetInt("diamonds", paid ? price : price - 1);
    Load("CHARACTERS");
    Step(60);
    game::SelectCharacter::character = "2captain";
    game::SelectCharacter::current->UpdateButton();
    sw::Object* stand = At("Carousel");
    // The scale at rest is read before the click, since the hop changes it and the end of the test
    // compares with it.
    const float rest = stand->localScale.x;
    // Booting and loading may have played clips too; from here only what the purchase plays is
    // counted.
    heard.clips.clear();
    Click("Canvas/Actions/Buy");
    Step(6);
    // Exactly one clip named for the purchase makes this true, so a chime played twice fails the
    // paid pass just as silence does.
    const bool chimed = std::count_if(heard.clips.begin(), heard.clips.end(), [](auto& n) {
                          return n.find("purchase") != std::string::npos;
                        }) == 1;
    EXPECT_EQ(chimed, paid);
    EXPECT_EQ(Sparkles(), paid ? game::SelectCharacter::kSparkles : 0);
    EXPECT_EQ(stand->localScale.x > rest * 1.05f, paid) << "the diver hops";
    game::TipMessage* tips = game::TipMessage::intance.get();
    EXPECT_EQ(tips && tips->tip->object().activeSelf(), !paid);
    if (!paid) {
      EXPECT_EQ(tips->tip->text, "钻石不足!") << "today's tip";
    }
    EXPECT_EQ(sw::Prefs::GetInt("character2captain"), paid ? 1 : 0);
    Step(70);
    EXPECT_EQ(Sparkles(), 0) << "gone once they have faded";
    EXPECT_FLOAT_EQ(stand->localScale.x, rest) << "back on its feet";
    // The output is a local of this pass, so it is detached before it goes out of scope; otherwise
    // the audio would keep a pointer to a dead object.
    sw::AudioSource::SetOutput(nullptr);
  }
}

}  // namespace
}  // namespace seaward::test
