// Small interface pieces the menus share: the quit confirmation behind the back key, the
// open-window button, the holder of the in-game service buttons, the floating tip, and two
// markers of the continue panel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/render/texture.h"
#include "platform/scene/schema.h"
#include "platform/time/routine.h"

namespace sw {
class Text;
}

namespace game {

class ExitApp : public sw::Component {
 public:
  sw::Ref<sw::Object> exitApp;
  std::vector<std::shared_ptr<sw::Sprite>> btn;
  sw::Ref<sw::Object> noObj;

  template <class S>
  static void Describe(S& s) {
    s.field("exitApp", &ExitApp::exitApp)
        .field("noObj", &ExitApp::noObj)
        .op("YseExit", &ExitApp::YseExit)
        .op("NoClose", &ExitApp::NoClose);
  }
  void Start() override;
  void Update() override;
  void YseExit();
  void NoClose();

 private:
  std::shared_ptr<sw::Sprite> noNormal_;  // the refusing button's picture before any press
};

class Window : public sw::Component {
 public:
  sw::Ref<sw::Object> window;

  template <class S>
  static void Describe(S& s) {
    s.field("window", &Window::window).op("Open", &Window::Open).op("Close", &Window::Close);
  }
  void Open();
  void Close() {}
};

class GameUI : public sw::Component {
 public:
  SW_STATIC(sw::Ref<GameUI>, current);
  sw::Ref<sw::Object> videoGameObj, Achievement, Leaderboard, VideoBackGround;

  template <class S>
  static void Describe(S& s) {
    s.field("videoGameObj", &GameUI::videoGameObj)
        .field("Achievement", &GameUI::Achievement)
        .field("Leaderboard", &GameUI::Leaderboard)
        .field("VideoBackGround", &GameUI::VideoBackGround)
        .op("SetIsShowBtn", &GameUI::SetIsShowBtn)
        .op("SetVideoLoad", &GameUI::SetVideoLoad);
  }
  void Awake() override;
  void Start() override;
  void SetIsShowBtn(bool isShow);
  void SetVideoLoad();
};

class TipMessage : public sw::Component {
 public:
  SW_STATIC(sw::Ref<TipMessage>, intance);
  sw::Ref<sw::Object> canvas;
  sw::Ref<sw::Text> tip;
  sw::RoutineHandle co;

  template <class S>
  static void Describe(S&) {}
  // The one tip overlay, made on first use; it lives until the game ends.
  static TipMessage* Intance();

  void Awake() override;
  void Tip(const std::string& tipMessage, float hideCD);
  // Shows `line` until the game ends, over whatever tip is up (the last word of a replay).
  void Say(const std::string& line);

 private:
  sw::Routine Hide(float hideCD);
};

// A panel that gives way to play: the first press that is not on one of its buttons (nor on any
// other) raises `onClose` and goes on as a press of the game, to steer or to jump.
class CloseOnPlay : public sw::Component {
 public:
  sw::Event onClose;

  template <class S>
  static void Describe(S& s) {
    s.field("onClose", &CloseOnPlay::onClose);
  }
  void Update() override;
};

class TimeCD : public sw::Component {
 public:
  SW_STATIC(sw::Ref<TimeCD>, current);
  int videoTime = 600;

  template <class S>
  static void Describe(S& s) {
    s.field("videoTime", &TimeCD::videoTime).op("OpenTimeCD", &TimeCD::OpenTimeCD);
  }
  void Awake() override { current.Reset(this); }
  void OpenTimeCD(int) {}
};

class Continue : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
};

}  // namespace game
