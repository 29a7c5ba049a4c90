#include "navigation/dialogs.h"

#include "host/ext_init.h"
#include "navigation/key_answers.h"
#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/builtin/ui.h"
#include "platform/device/input.h"
#include "platform/objects/application.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/resources.h"
#include "platform/time/trace.h"
#include "run/game_time.h"

namespace game {

SW_COMPONENT(ExitApp);
SW_COMPONENT(Window);
SW_COMPONENT(GameUI);
SW_COMPONENT(TipMessage);
SW_COMPONENT(TimeCD);
SW_COMPONENT(Continue);
SW_COMPONENT(CloseOnPlay);
void ExitApp::Start() {
  btn = sw::Resources::LoadAllSprites("Button");
  if (noObj)
    if (auto* image = noObj->GetComponent<sw::Image>()) noNormal_ = image->sprite;
}

void ExitApp::Update() {
  // An Escape that closed a panel over the screen is not also a back key press.
  const bool taken = KeyAnswers::EscapeTaken();
  if (!sw::Input::GetKey("Escape") || !exitApp || taken) return;
  // Each opening shows the refusing button as it was drawn, not pressed by the last No.
  if (!exitApp->activeSelf() && noObj && noNormal_)
    if (auto* image = noObj->GetComponent<sw::Image>()) image->sprite = noNormal_;
  exitApp->SetActive(true);
  // A question to answer first: where it is over play, play waits for it.
  GameTime::Hold(Stop::ExitDialog, true);
}

void ExitApp::YseExit() { sw::Application::Quit(); }

void ExitApp::NoClose() {
  if (exitApp) exitApp->SetActive(false);
  GameTime::Hold(Stop::ExitDialog, false);
  if (!noObj || btn.size() < 3) return;
  if (auto* image = noObj->GetComponent<sw::Image>()) image->sprite = btn[2];
}

void Window::Open() {
  if (sw::Object* p = object().parent()) p->SetActive(false);
  if (window) window->SetActive(true);
}

void CloseOnPlay::Update() {
  const bool touch = sw::Input::GetPointerDown() && !sw::Input::IsPointerOverUI();
  const bool key = sw::Input::GetKeyDown("Space") || sw::Input::GetKeyDown("Up") ||
                   sw::Input::GetKeyDown("Left") || sw::Input::GetKeyDown("Right");
  if (touch || key) onClose.Invoke();
}

void GameUI::Awake() { current.Reset(this); }

void GameUI::Start() { SetIsShowBtn(true); }

namespace {
std::string NameOf(const sw::Ref<sw::Object>& o) { return o ? o->name : "null"; }
}  // namespace

void GameUI::SetIsShowBtn(bool isShow) {
  sw::Debug::Log("m_videoGameObj:" + NameOf(videoGameObj) + "m_Achievement :" +
                 NameOf(Achievement) + ",m_Leaderboard :" + NameOf(Leaderboard) +
                 " , m_VideoBackGround :" + NameOf(VideoBackGround));
  if (videoGameObj && Achievement && Leaderboard && VideoBackGround && isShow) SetVideoLoad();
}

void GameUI::SetVideoLoad() { sw::Debug::Log("进入到当前是否显示按钮了"); }

// The services hub stands below the menus: it tells the player its lines through the tip, the
// way it is handed here as the program starts.
[[maybe_unused]] const bool kHubTellsThroughTheTip = [] {
  ExtInit::showTip = [](const std::string& line, float seconds) {
    if (TipMessage* tip = TipMessage::Intance()) tip->Tip(line, seconds);
  };
  return true;
}();

void ShowNotice(const std::string& line) {
  if (TipMessage* tip = TipMessage::Intance()) tip->Say(line);
}

TipMessage* TipMessage::Intance() {
  if (!intance) {
    sw::Object* o = sw::World::Get().CreateObject("TipMessage");
    sw::World::Get().DontDestroyOnLoad(o);
    intance.Reset(o->AddComponent<TipMessage>());
  }
  return intance.get();
}

void TipMessage::Awake() {
  auto& world = sw::World::Get();
  sw::Object* c = world.CreateObject("TipCanvas");
  world.DontDestroyOnLoad(c);
  c->localPosition = {0, 0, 0};
  auto* cv = c->AddComponent<sw::Canvas>();
  // The interface's own reference resolution, so a tip has the same size on every screen as
  // the buttons around it.
  cv->referenceHeight = 1920;
  cv->sortingOrder = 1000;  // over every scene's interface
  canvas.Reset(c);

  sw::Object* t = world.CreateObject("tip");
  t->SetParent(c, false);
  // A band across the screen, inset from its sides whatever its shape, below the middle: clear
  // of the titles and names at the top and of the buttons at the bottom.
  auto* rect = t->AddComponent<sw::RectTransform>();
  rect->anchorMin = {0, 0.5f};
  rect->anchorMax = {1, 0.5f};
  rect->pivot = {0.5f, 0.5f};
  rect->anchoredPosition = {0, -170};
  rect->sizeDelta = {-120, 150};
  // A dark backing under white letters reads over any picture, sky or sea.
  auto* backing = t->AddComponent<sw::Image>();
  backing->color = {0.11f, 0.17f, 0.31f, 0.88f};
  backing->raycastTarget = false;
  auto* label = t->AddComponent<sw::Text>();
  // The game's own font: the tips are Chinese, which a system "Arial" could not draw.
  label->font = sw::Resources::DefaultFont();
  label->fontSize = 60;
  label->autoSize = true;  // a longer text wraps, then shrinks, to stay on its band
  label->minSize = 30;
  label->maxSize = 60;
  label->hAlign = 1;
  label->vAlign = 1;
  label->wrap = true;
  label->color = {1, 1, 1, 1};
  tip.Reset(label);
  t->SetActive(false);
}

void TipMessage::Tip(const std::string& tipMessage, float hideCD) {
  if (!tip) return;
  sw::Object& t = tip->object();
  if (t.activeSelf()) return;  // one tip at a time: a second one is dropped
  tip->text = tipMessage;
  t.SetActive(true);
  sw::Trace::Emit("tip", {{"text", tipMessage}, {"seconds", hideCD}});
  if (co) {
    co.Stop();
    co = {};
  }
  co = StartRoutine(Hide(hideCD));
}

void TipMessage::Say(const std::string& line) {
  if (!tip) return;
  if (co) {
    co.Stop();
    co = {};
  }
  tip->text = line;
  tip->object().SetActive(true);
}

sw::Routine TipMessage::Hide(float hideCD) {
  co_await sw::WaitForSeconds(hideCD);
  if (tip) tip->object().SetActive(false);
}

}  // namespace game
