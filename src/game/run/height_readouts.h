// How high the dive is and how many hearts are left: the markers on the ladder, the live meter
// (which also times the falling hazards), the game-over score and the hearts.
#pragma once

#include <vector>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace sw {
class Text;
class Image;
}  // namespace sw

namespace game {

class Distance : public sw::Component {
 public:
  SW_STATIC(int, Value, 0);
  int myTextIndex = 0;
  int myValue = 0;
  std::vector<sw::Ref<sw::Text>> dist;
  bool shown = false;
  bool faded = false;
  bool fake = false;

  template <class S>
  static void Describe(S& s);
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnIdle();
  void Show();
  void Fade();
  void OnGameOver();

 private:
  sw::Tracker::Id idleId_ = 0, overId_ = 0;
};

class RealTimeDistance : public sw::Component {
 public:
  SW_STATIC(float, currDistance, 0);
  SW_STATIC(float, initialDistance, 0);
  SW_STATIC(float, seaLevel, 0);
  SW_STATIC(sw::Ref<RealTimeDistance>, current);
  SW_STATIC(float, keyHeight, 0);
  float factor = 0;
  bool ladderTopInPlace = false;
  bool diverSent = false;

  template <class S>
  static void Describe(S& s);
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnLadderTop();
  void Init();

 private:
  sw::Tracker::Id topId_ = 0;
};

class Score : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void OnEnable() override;
};

class HealthUI : public sw::Component {
 public:
  SW_STATIC(sw::Ref<HealthUI>, current);
  std::vector<sw::Ref<sw::Image>> hearts;

  template <class S>
  static void Describe(S& s);
  void Awake() override;
  void Init();
  void UpdateLife();
};

}  // namespace game
