// The two replay lists of the extras: the scene list (34 story scenes on
// three pages) and the ending list (six endings), each replaying what the
// story has reached.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int32_t kSceneCount = 34;
inline constexpr int32_t kScenePages = 3;
inline constexpr int32_t kEndingCount = 6;
extern const std::array<std::array<char, 64>, kSceneCount> SceneScripts;      // "SCRIPT/sc" + number + ".bin"
extern const std::array<std::array<char, 64>, kSceneCount> SceneThumbNames;   // "PICTURE/SEET/ev" + code + ".bmp"
extern const std::array<std::array<char, 64>, kEndingCount> EndingScripts;
extern int32_t SceneUnlockCount;
extern double SceneRate;

// Items of the scene list besides the tiles 0-15.
enum SceneListItem : int32_t { SceneLeftArrow = 16, SceneRightArrow = 17 };

void SceneListInit();  // sub-state 4
void SceneListMain();  // sub-state 5
void EndingListInit();  // sub-state 6
void EndingListMain();  // sub-state 7
void ScenePageLoad(int32_t page);
void SceneListCursorClear();
void EndingListCursorClear();
// 1 when the scene / ending has been reached.
int32_t SceneUnlocked(int32_t scene);
// The arrow keys on the lists' items (the ending list's before its lock test).
int32_t SceneKeyTarget(int32_t item, uint8_t key, int32_t page);
int32_t EndingKeyTarget(int32_t ending, uint8_t key);
// The ending under a point, -1 none.
int32_t EndingAt(int32_t x, int32_t y);
