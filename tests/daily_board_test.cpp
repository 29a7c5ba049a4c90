// What the player sees of the daily board: nothing at all without one; with one, the settings
// switch, the question asked once after the first daily dive (with a name typed or accepted),
// the standing on the game-over screen, and today's top ten with "race the best" from home's
// daily button. The board here is a fake that answers when the test lets it.
#include "navigation/daily_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/scene_loader.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/device/text_entry.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "run/board.h"
#include "run/daily_dive.h"
#include "run/daily_ghost.h"
#include "run/manager.h"
#include "run/save_keys.h"
#include "run/translator.h"
#include "tests/harness.h"
#include "tests/menus_support.h"

namespace {

using game::Board;
using game::BoardStanding;
using game::DailyDive;
using namespace seaward::test;

const char* const kDay = "2027-01-03";

std::string Said(const std::string& path) {
  sw::Object* o = At(path);
  EXPECT_NE(o, nullptr) << path;
  auto* t = o ? o->GetComponent<sw::Text>() : nullptr;
  return t ? t->text : "<no label>";
}

std::string Words(const char* key) { return game::Translator::Translate(key); }

class BoardMenus : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    Board::SetFake(nullptr);
    Board::SetAddress("");
    game::DailyGhost::RaceNext("");
  }
  // A fresh program, with or without a board that answers as `fake` says.
  void Fresh(bool board = true) {
    Board::SetFake(nullptr);
    Board::SetAddress("");
    fake = Board::Fake{};
    Boot();
    game::ExtInit::forcedLanguage = "en";
    sw::DeviceInfo d = sw::Device::info();
    d.localDateTime = d.utcDateTime = std::string(kDay) + " 09:00:00";
    sw::Device::Set(d);
    if (!board) return;
    Board::SetAddress("http://board.test");
    Board::SetFake(&fake);
  }
  // The game-over screen of a daily dive that reached `metres`.
  void DailyGameOver(int metres = 40) {
    DailyDive::pending = true;
    Load("GAMEPLAY");
    Step(5);
    ASSERT_TRUE(DailyDive::active);
    DailyDive::RunEnded(metres);
    game::SceneLoader::current->GotoScene("GAMEOVER");
    ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEOVER"; }));
  }
  bool Asking() {
    sw::Object* p = At("Canvas/BoardQuestion/Panel");
    return p && p->activeSelf();
  }
  Board::Fake fake;
};

// ---------------------------------------------------------------- without a board

TEST_F(BoardMenus, WithoutOneNothingShowsAndTheDailyButtonPlaysAtOnce) {
  Fresh(false);
  Load("HOME");
  const auto column = [] {
    std::vector<float> ys;
    for (const char* b : {"Music", "Vibrate", "Ghost", "RemoveAds", "Ranking"})
      ys.push_back(At(std::string("Canvas/SettingsPanel/") + b)
                       ->GetComponent<sw::RectTransform>()
                       ->anchoredPosition.y);
    return ys;
  };
  const std::vector<float> asLoaded = column();
  Step(60);
  EXPECT_FALSE(At("Canvas/SettingsPanel/Board")->activeInHierarchy());
  EXPECT_EQ(column(), asLoaded) << "the panel keeps its layout";
  Click("Canvas/Daily");
  EXPECT_FALSE(At("Canvas/DailyBoard/Panel")->activeSelf());
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEPLAY"; }));
  Step(2);
  EXPECT_TRUE(DailyDive::active);

  DailyGameOver();
  Step(120);
  EXPECT_FALSE(Asking()) << "no question without a board";
  EXPECT_EQ(Said("Canvas/Card/Standing"), "");
  EXPECT_FALSE(Board::Asked());
}

// ---------------------------------------------------------------- the settings switch

TEST_F(BoardMenus, TheSwitchShowsWithABoardFitsThePanelAndStartsOff) {
  Load("HOME");
  Step(2);
  ASSERT_TRUE(At("Canvas/SettingsPanel/Board")->activeInHierarchy());
  EXPECT_EQ(Said("Canvas/SettingsPanel/Board/Label/Text"), "Daily board: off");
  EXPECT_FALSE(Board::On());

  // The panel's parts inside its edge, none over another.
  const auto rect = [](const std::string& path) {
    return At("Canvas/SettingsPanel/" + path)->GetComponent<sw::RectTransform>()->CanvasRect();
  };
  const auto apart = [](sw::Rect a, sw::Rect b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
  };
  const sw::Rect whole =
      At("Canvas/SettingsPanel")->GetComponent<sw::RectTransform>()->CanvasRect();
  const std::vector<std::string> parts = {"Title",     "Music",   "Vibrate", "Ghost",  "Board",
                                          "RemoveAds", "Ranking", "About",   "Install"};
  for (size_t i = 0; i < parts.size(); ++i) {
    const sw::Rect r = rect(parts[i]);
    EXPECT_TRUE(r.y >= whole.y && r.y + r.h <= whole.y + whole.h) << parts[i] << " inside";
    for (size_t j = i + 1; j < parts.size(); ++j)
      if (parts[i] != "About" || parts[j] != "Install") {  // one or the other shows
        EXPECT_TRUE(apart(r, rect(parts[j]))) << parts[i] << " and " << parts[j];
      }
  }

  // Turned on before any question: a name it can send under, and no question later.
  Click("Canvas/SettingsPanel/Board");
  EXPECT_TRUE(Board::On());
  EXPECT_TRUE(Board::Asked());
  EXPECT_TRUE(Board::ValidName(Board::Name())) << Board::Name();
  EXPECT_EQ(Board::Name().rfind("Diver ", 0), 0u) << Board::Name();
  EXPECT_EQ(Said("Canvas/SettingsPanel/Board/Label/Text"), "Daily board: on");
  Click("Canvas/SettingsPanel/Board");
  EXPECT_FALSE(Board::On());
  EXPECT_EQ(Said("Canvas/SettingsPanel/Board/Label/Text"), "Daily board: off");
}

// ---------------------------------------------------------------- the question

TEST_F(BoardMenus, AskedOnceAfterTheFirstDailyDiveWithANameToAccept) {
  // An ordinary run's game over does not ask.
  Load("GAMEPLAY");
  Step(5);
  game::SceneLoader::current->GotoScene("GAMEOVER");
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEOVER"; }));
  Step(120);
  EXPECT_FALSE(Asking());

  DailyGameOver();
  ASSERT_TRUE(StepUntil([&] { return Asking(); }, 120));
  EXPECT_TRUE(sw::TextEntry::Active());
  const std::string offered = sw::TextEntry::Text();
  EXPECT_EQ(offered.rfind("Diver ", 0), 0u) << offered;
  EXPECT_TRUE(Board::ValidName(offered));
  EXPECT_EQ(Said("Canvas/BoardQuestion/Panel/Window/Field/Name").rfind(offered, 0), 0u);
  EXPECT_TRUE(fake.submitted.empty()) << "nothing is sent before the player says so";

  // Accepted as offered: on, under that name, and this dive goes too.
  Click("Canvas/BoardQuestion/Panel/Window/Join");
  EXPECT_FALSE(Asking());
  EXPECT_FALSE(sw::TextEntry::Active());
  EXPECT_TRUE(Board::On());
  EXPECT_TRUE(Board::Asked());
  EXPECT_EQ(Board::Name(), offered);
  EXPECT_EQ(fake.submitted, std::vector<std::string>{kDay});

  // The next daily dive is sent once the screen has come (the dive's replay is made as it comes,
  // not as the dive's scene starts to go), once, and nothing asks again.
  fake.submitted.clear();
  DailyDive::pending = true;
  Load("GAMEPLAY");
  Step(5);
  DailyDive::RunEnded(40);
  game::SceneLoader::current->GotoScene("GAMEOVER");
  while (sw::World::Get().activeScene() != "GAMEOVER") {
    ASSERT_TRUE(fake.submitted.empty()) << "sent before the game-over screen";
    Step(1);
  }
  Step(120);
  EXPECT_FALSE(Asking());
  EXPECT_EQ(fake.submitted, std::vector<std::string>{kDay});
  Click("Canvas/Characters");
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "CHARACTERS2"; }));
  Step(60);
  Click("Canvas/Back");
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEOVER"; }));
  Step(60);
  EXPECT_EQ(fake.submitted.size(), 1u) << "the screen shown again sends the dive no more";
}

TEST_F(BoardMenus, ANameTypedIsCheckedAndNotNowLeavesTheBoardOff) {
  DailyGameOver();
  ASSERT_TRUE(StepUntil([&] { return Asking(); }, 120));
  const std::string problem = "Canvas/BoardQuestion/Panel/Window/Problem";
  struct Typing {
    std::string text;
    bool accepted;
    std::string kept;
  };
  const Typing typings[] = {
      {"bad/name", false, ""},
      {"   ", false, ""},
      {" Ann Lee ", true, "Ann Lee"},  // a keyboard's spaces at the ends are dropped
  };
  for (const Typing& t : typings) {
    SCOPED_TRACE(t.text);
    sw::TextEntry::Replace(t.text);  // typed in the frame of the press
    Click("Canvas/BoardQuestion/Panel/Window/Join");
    EXPECT_EQ(Asking(), !t.accepted);
    EXPECT_EQ(Board::On(), t.accepted);
    EXPECT_EQ(Board::Name(), t.kept);
    EXPECT_EQ(Said(problem), t.accepted ? "" : Words("BOARDBADNAME"));
  }

  Fresh();
  DailyGameOver();
  ASSERT_TRUE(StepUntil([&] { return Asking(); }, 120));
  // Typed into the field (a character at a time, one taken back), then declined.
  for (int i = 0; i < 3; ++i) sw::TextEntry::Erase();
  sw::TextEntry::Type("Zoë");
  Step(1);
  EXPECT_NE(Said("Canvas/BoardQuestion/Panel/Window/Field/Name").find("Zoë"), std::string::npos);
  Click("Canvas/BoardQuestion/Panel/Window/NotNow");
  EXPECT_FALSE(Asking());
  EXPECT_FALSE(sw::TextEntry::Active());
  EXPECT_TRUE(Board::Asked());
  EXPECT_FALSE(Board::On());
  EXPECT_TRUE(fake.submitted.empty());
  DailyGameOver();
  Step(120);
  EXPECT_FALSE(Asking()) << "asked once";
  EXPECT_TRUE(fake.submitted.empty());
}

// ---------------------------------------------------------------- the standing

TEST_F(BoardMenus, GameOverShowsTheStandingAsTheBoardTellsIt) {
  Board::SetName("Ann");
  Board::SetOn(true);
  Board::SetAsked();
  DailyGameOver();
  using S = BoardStanding::State;
  struct Case {
    S state;
    int rank, of;
    std::string reason, line;
  };
  const Case cases[] = {
      {S::None, 0, 0, "", ""},
      {S::Sending, 0, 0, "", "sending…"},
      {S::Queued, 0, 0, "", "will be sent when online"},
      {S::Accepted, 12, 340, "", "#12 of 340 today"},
      {S::Refused, 0, 0, "the replay went differently",
       "Not on the board: the replay went differently"},
      {S::Refused, 0, 0,
       "recorded with other game logic or scene data (dev, digest 3a6a; this build "
       "plays 04a6)",
       "Not on the board: recorded with other game logic or scene data"},
  };
  for (const Case& c : cases) {
    fake.standing = {};
    fake.standing.state = c.state;
    fake.standing.rank = c.rank;
    fake.standing.of = c.of;
    fake.standing.reason = c.reason;
    Step(1);
    EXPECT_EQ(Said("Canvas/Card/Standing"), c.line);
  }
  // Switched off, the line says nothing whatever the board last said.
  Board::SetOn(false);
  Step(1);
  EXPECT_EQ(Said("Canvas/Card/Standing"), "");
}

// ---------------------------------------------------------------- today's top ten

class TopTen : public BoardMenus {
 protected:
  void OpenHome() {
    Load("HOME");
    Step(60);
    fake.held = true;
    Click("Canvas/Daily");
    Step(1);
  }
  game::DailyBoardPanel* Panel() {
    return At("Canvas/DailyBoard")->GetComponent<game::DailyBoardPanel>();
  }
  std::string Line(const std::string& row) {
    const std::string at = "Canvas/DailyBoard/Panel/Window/" + row + "/";
    return Said(at + "Rank") + " " + Said(at + "Name") + " " + Said(at + "Height");
  }
  bool Marked(const std::string& row) {
    auto* band = At("Canvas/DailyBoard/Panel/Window/" + row)->GetComponent<sw::Image>();
    return band->enabled();
  }
  bool RaceOpen() {
    return At("Canvas/DailyBoard/Panel/Window/Race")->GetComponent<sw::Button>()->interactable;
  }
  void Answer() {
    fake.held = false;
    Board::Poll();
    Step(1);
  }
  static game::BoardTop Top(int runs, int mine) {
    game::BoardTop t;
    t.ok = true;
    for (int r = 1; r <= runs; ++r)
      t.runs.push_back({r, "Diver " + std::to_string(r), 200 - r, r == mine});
    if (mine > 0) t.mine = {mine, "Ann", 200 - mine, true};
    t.players = runs > mine ? runs : mine;
    return t;
  }
  const std::string status = "Canvas/DailyBoard/Panel/Window/Status";
  const std::string note = "Canvas/DailyBoard/Panel/Window/Note";
};

TEST_F(TopTen, TheDailyButtonOpensTheDaysTopTenWithThePlayersLine) {
  struct Case {
    const char* what;
    int runs, mine;
    bool mineBelow;
  };
  const Case cases[] = {
      {"among the ten", 25, 3, false},
      {"outside them: below the ten", 340, 57, true},
      {"not dived today", 340, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    fake.top = Top(c.runs, c.mine);
    OpenHome();
    EXPECT_EQ(sw::World::Get().activeScene(), "HOME");
    EXPECT_EQ(Panel()->state(), game::DailyBoardPanel::State::Asking);
    EXPECT_EQ(Said(status), "Asking the board…");
    EXPECT_EQ(Line("Row0"), "  ") << "nothing shown before the answer";
    EXPECT_FALSE(RaceOpen());
    Step(30);
    EXPECT_EQ(Said(status), "Asking the board…") << "it waits as long as the board does";
    Answer();
    EXPECT_EQ(Said(status), "");
    EXPECT_EQ(Line("Row0"), "1. Diver 1 199M");
    EXPECT_EQ(Line("Row9"), "10. Diver 10 190M");
    for (int r = 0; r < 10; ++r)
      EXPECT_EQ(Marked("Row" + std::to_string(r)), r + 1 == c.mine) << "row " << r;
    EXPECT_EQ(At("Canvas/DailyBoard/Panel/Window/Mine")->activeSelf(), c.mineBelow);
    if (c.mineBelow) {
      EXPECT_EQ(Line("Mine"), "57. Ann 143M");
    }
    EXPECT_TRUE(RaceOpen());
  }
}

TEST_F(TopTen, AnUnreachableOrEmptyBoardSaysSoAndDiveStillPlays) {
  struct Case {
    const char* what;
    game::BoardTop top;
    std::string line;
  };
  game::BoardTop down;
  down.error = "connection refused";
  const Case cases[] = {
      {"unreachable", down, "The board can't be reached"},
      {"nobody yet", Top(0, 0), "Nobody on today's board yet: be the first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    fake.top = c.top;
    OpenHome();
    Answer();
    EXPECT_EQ(Said(status), c.line);
    EXPECT_EQ(Line("Row0"), "  ");
    EXPECT_FALSE(RaceOpen());
    Click("Canvas/DailyBoard/Panel/Window/Race");
    EXPECT_EQ(Said(note), "") << "nothing to race";
  }
  Click("Canvas/DailyBoard/Panel/Window/Dive");
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEPLAY"; }));
  Step(2);
  EXPECT_TRUE(DailyDive::active);
  EXPECT_FALSE(game::DailyGhost::Racing());
}

TEST_F(TopTen, AnAnswerAfterThePanelClosedIsNotShown) {
  fake.top = Top(5, 0);
  OpenHome();
  Click("Canvas/DailyBoard/Panel/Window/Close");
  Answer();
  EXPECT_FALSE(At("Canvas/DailyBoard/Panel")->activeSelf());
  EXPECT_EQ(Line("Row0"), "  ");
  EXPECT_EQ(sw::World::Get().activeScene(), "HOME");
}

// "race the best": the day's best dive on the board dives beside the player as the ghost, even
// with the ghost switched off (the player asked for this one); a failed fetch stays on home.
TEST_F(TopTen, RaceTheBestStartsTheDailyDiveWithTheBoardsBestAsItsGhost) {
  sw::Prefs::SetInt(game::save::kGhost, 0);
  fake.top = Top(5, 0);
  OpenHome();
  Answer();
  fake.held = true;
  fake.ghostOk = false;
  fake.why = "no such run";
  Click("Canvas/DailyBoard/Panel/Window/Race");
  EXPECT_EQ(Said(note), "Fetching the best dive…");
  Step(20);
  EXPECT_EQ(sw::World::Get().activeScene(), "HOME");
  Answer();
  EXPECT_EQ(Said(note), "The best dive could not be fetched");
  EXPECT_EQ(sw::World::Get().activeScene(), "HOME");

  // A path in the kept form: a step right and a step up each frame from (1, 2).
  std::vector<int32_t> xy;
  for (int i = 0; i < 400; ++i) {
    xy.push_back(1000 + 10 * i);
    xy.push_back(2000 + 20 * i);
  }
  fake.ghostOk = true;
  fake.ghost = game::DailyGhost::Encode(kDay, xy);
  fake.held = true;
  Click("Canvas/DailyBoard/Panel/Window/Race");
  Answer();
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEPLAY"; }));
  Step(1);
  ASSERT_TRUE(DailyDive::active);
  ASSERT_TRUE(game::DailyGhost::Racing());
  game::DailyGhost* ghost = game::DailyGhost::current.get();
  Step(30);
  const size_t i = ghost->steps() - 1;
  EXPECT_NEAR(ghost->object().position().x, xy[2 * i] / 1000.0f, 1e-3f);
  EXPECT_NEAR(ghost->object().position().y, xy[2 * i + 1] / 1000.0f, 1e-3f);

  // The next daily dive is back to the kept ghost (here: none, it is switched off).
  Load("HOME");
  Step(60);
  DailyDive::pending = true;
  Load("GAMEPLAY");
  Step(5);
  EXPECT_FALSE(game::DailyGhost::Racing());
}

}  // namespace
