#include "host/recive_android_msg_util.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "host/send_msg_android_util.h"
#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"

namespace game {

SW_COMPONENT(ReciveAndroidMsgUtil);
SW_COMPONENT(LoadingSceneAds);
ReciveAndroidMsgUtil* ReciveAndroidMsgUtil::Instance() {
  if (!instance) instance.Reset(sw::World::Get().FindObjectOfType<ReciveAndroidMsgUtil>());
  return instance.get();
}

void ReciveAndroidMsgUtil::Awake() {
  const std::string& scene = sw::World::Get().activeScene();
  // Every scene brings a receiver so that each can run on its own; only the first one made
  // lives on, since two would each take the host's messages.
  ReciveAndroidMsgUtil* alive = instance.get();
  if ((mark && *mark == scene) || (alive && alive != this)) {
    sw::World::Get().Destroy(&object());
  } else {
    sw::World::Get().DontDestroyOnLoad(&object());
    instance.Reset(this);
  }
  mark = scene;
}

void ReciveAndroidMsgUtil::GetAndroidMsg(const std::string& rewardType) {
  SendMsgAndroidUtil* sender = SendMsgAndroidUtil::Instance();
  if (!sender || !sender->actDict) return;
  auto it = sender->actDict->find(rewardType);
  if (it == sender->actDict->end()) {
    sw::Debug::LogError("参数异常或未注册Action:" + rewardType);
    return;
  }
  int& pending = sender->pendingRewards[rewardType];
  if (pending <= 0) {
    sw::Debug::LogWarning("GetAndroidMsg: " + rewardType + " was not asked for; ignored");
    return;
  }
  --pending;
  // A copy: the callback may ask for another reward and so touch the table it lives in.
  std::function<void()> act = it->second;
  if (act) act();
  sw::Debug::Log("有参奖励发放!");
}

std::optional<int> ReciveAndroidMsgUtil::ParseCustomAmount(const std::string& text, bool* empty) {
  const auto m = text.rfind('m');
  const std::string rest = m == std::string::npos ? text : text.substr(m + 1);
  if (empty) *empty = rest.empty();
  if (rest.empty()) return std::nullopt;
  // Strict decimal: an optional sign and digits only, nothing around them.
  size_t i = (rest[0] == '-' || rest[0] == '+') ? 1 : 0;
  if (i == rest.size()) return std::nullopt;
  for (size_t k = i; k < rest.size(); ++k)
    if (rest[k] < '0' || rest[k] > '9') return std::nullopt;
  errno = 0;
  const long long v = std::strtoll(rest.c_str(), nullptr, 10);
  if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return std::nullopt;
  return int(v);
}

void ReciveAndroidMsgUtil::CustomReward(const std::string& rewardType) {
  bool empty = false;
  const std::optional<int> amount = ParseCustomAmount(rewardType, &empty);
  if (empty) {
    sw::Debug::LogError("未添加数量");
    return;
  }
  if (!amount) {
    sw::Debug::LogError("CustomReward: not an amount: " + rewardType);
    return;
  }
  if (*amount == 0) return;
  if (rewardAct) rewardAct(*amount);
  sw::Debug::Log("自定义:" + std::to_string(*amount));
}

void LoadingSceneAds::Start() {
  if (SendMsgAndroidUtil* sender = SendMsgAndroidUtil::Instance()) sender->LoadScene(SceneName);
}

}  // namespace game
