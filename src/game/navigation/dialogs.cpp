#include "navigation/dialogs.h"

#include "platform/base/log.h"
#include "platform/base/trace.h"
#include "platform/device/input.h"
#include "platform/objects/application.h"
#include "platform/objects/object.h"
#include "platform/objects/statics.h"
#include "platform/objects/world.h"
#include "platform/render/ui.h"
#include "platform/scene/resources.h"

namespace game {

SW_COMPONENT(ExitApp);
SW_COMPONENT(Window);
SW_COMPONENT(GameUI);
SW_COMPONENT(TipMessage);
SW_COMPONENT(TimeCD);
SW_COMPONENT(Continue);
void ExitApp::Start() { btn = sw::Resources::LoadAllSprites("Button"); }

void ExitApp::Update() {
  if (sw::Input::GetKey("Escape") && exitApp) exitApp->SetActive(true);
}

void ExitApp::YseExit() { sw::Application::Quit(); }

void ExitApp::NoClose() {
  if (exitApp) exitApp->SetActive(false);
  if (!noObj || btn.size() < 3) return;
  if (auto* image = noObj->GetComponent<sw::Image>()) image->sprite = btn[2];
}

void Window::Open() {
  if (sw::Object* p = object().parent()) p->SetActive(false);
  if (window) window->SetActive(true);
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
  // Reference size = the screen's pixels now, so the label is 100 screen pixels tall.
  cv->referenceHeight = float(sw::Screen::height());
  cv->sortingOrder = 1000;  // over every scene's interface
  canvas.Reset(c);

  sw::Object* t = world.CreateObject("tip");
  t->SetParent(c, false);
  auto* rect = t->AddComponent<sw::RectTransform>();
  rect->anchoredPosition = {0, float(sw::Screen::height() / 4)};
  rect->sizeDelta = {float(sw::Screen::width()), 160};
  auto* label = t->AddComponent<sw::Text>();
  // The game's own font: the tips are Chinese, which a system "Arial" could not draw.
  label->font = sw::Resources::DefaultFont();
  label->fontSize = 100;
  label->hAlign = 1;
  label->vAlign = 1;
  label->wrap = false;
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

sw::Routine TipMessage::Hide(float hideCD) {
  co_await sw::WaitForSeconds(hideCD);
  if (tip) tip->object().SetActive(false);
}

}  // namespace game
