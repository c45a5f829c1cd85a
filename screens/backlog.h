// The backlog view: the last story lines, flattened from the backlog records,
// with the voices that can be heard again.
#pragma once

#include <cstdint>

inline constexpr int32_t kBacklogViewLineCount = 560;  // 80 records of seven lines
inline constexpr int32_t kBacklogViewLineBytes = 256;

extern char BacklogViewLines[kBacklogViewLineCount][kBacklogViewLineBytes];
extern int32_t BacklogViewVoice[kBacklogViewLineCount];  // -1 none
extern uint8_t BacklogViewGrey[kBacklogViewLineCount];   // 1 the pick of a choice
extern int32_t BacklogViewTotal;                         // display lines in use
extern int32_t BacklogTopLine;
extern int32_t BacklogMaxTopLine;
extern double BacklogThumbStep;

void BacklogInit();   // play sub-state 2
void BacklogMain();   // play sub-state 3, every frame
void BacklogClose();  // the message window back as it was
