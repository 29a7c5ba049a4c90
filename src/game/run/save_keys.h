// Every key the game keeps in the settings store, spelled exactly as stored, with the value a
// key reads as before anything was written. The store is never cleared and no key is removed.
#pragma once

#include <string>

namespace game::save {

// Ladder segments a new run starts with: raised by each saved checkpoint.
inline constexpr const char* kProgress = "progress";
// 1 once the tutorial hint has been dismissed by the first press.
inline constexpr const char* kTuto = "tuto";
// 1 once the player has steered in the air: the steering lesson is over.
inline constexpr const char* kTutoSteer = "tutoSteer";
// The ten best runs: "HEIGHT DATE" pairs joined by ";", best first.
inline constexpr const char* kRanking = "ranking";
// The name of the diver chosen last, so that a restart keeps it.
inline constexpr const char* kChosenCharacter = "chosenCharacter";
// The diamond balance: +1 per diamond, − the price of a character, +5 for a diamonds video.
inline constexpr const char* kDiamonds = "diamonds";
// Every diamond ever collected (the leaderboard's figure; the key is spelled so).
inline constexpr const char* kGatherDiamonds = "gatherDiamonsd";
// Running total of the ladder heights, added at every initialisation of the character.
inline constexpr const char* kSumMeter = "SumMeter";
// Deaths ever.
inline constexpr const char* kDiveDieNum = "DiveDieNum";
// Successful dives ever.
inline constexpr const char* kAchievement = "Achievement";
// Best height in metres at the loss of a last heart.
inline constexpr const char* kHighMeter = "HighMeter";
// Runs begun (each start of a dive session), and seconds of game time spent diving.
inline constexpr const char* kGamesPlayed = "gamesPlayed";
inline constexpr const char* kPlaySeconds = "playSeconds";
// "badge" + an achievement's id: 1 once earned, 2 once its toast has shown.
inline constexpr const char* kBadgePrefix = "badge";
inline std::string BadgeKey(const std::string& id) { return kBadgePrefix + id; }
// 1 while a continue offer is pending.
inline constexpr const char* kIsShowVideo = "isShowVideo";
// Not 0: the short-run continue rules apply at any height (written only from outside).
inline constexpr const char* kComment = "Comment";
// 1 once advertisements have been switched off.
inline constexpr const char* kNoAds = "noads";
// 1 sound on, 0 sound off.
inline constexpr const char* kAudio = "audio";
// 1 vibration on (unset reads as on), 0 off.
inline constexpr const char* kVibrate = "vibrate";
// 1 once a diamonds video has been paid.
inline constexpr const char* kVideoIsOpenTime = "videoIsOpenTime";
// The day of the last daily dive that set a best ("YYYY-MM-DD"), and that best in metres.
inline constexpr const char* kDailyDate = "dailyDate";
inline constexpr const char* kDailyBest = "dailyBest";
// The last day with a daily dive, and how many days in a row up to it had one.
inline constexpr const char* kDailyLast = "dailyLast";
inline constexpr const char* kDailyStreak = "dailyStreak";
// The path of the diver in the day's best daily dive (its day first), for its ghost.
inline constexpr const char* kDailyGhost = "dailyGhost";
// 1 the ghost of the day's best dives beside the diver (unset reads as on), 0 off.
inline constexpr const char* kGhost = "ghost";
// "character" + name: not 0 when that character is owned.
inline constexpr const char* kCharacterPrefix = "character";
inline std::string CharacterKey(const std::string& name) { return kCharacterPrefix + name; }

// What an unset key reads as: 0 for all, but sound is on until switched off.
inline constexpr int kUnset = 0;
inline constexpr int kAudioUnset = 1;

}  // namespace game::save
