// The opcode handlers and wait handlers the interpreter's tables name.  Every
// handler takes its operands at ScenarioState.pc and leaves pc alone unless
// it jumps; ScriptStep then skips the operand bytes.
#pragma once

#include <cstdint>

// Flow, flags, variables and leaving the story (opcodes_flow.cpp).
void ScrSetScriptNo();
void ScrHalt();
void ScrNop1();
void ScrWait();
void ScrLabel();
void ScrGoto();
void ScrIf();
void ScrLoadScript();
void ScrNop2();
void ScrRandom();
void ScrFlagExpr();
void ScrFlagSet();
void ScrFlagClear();
void ScrFlagToggle();
void ScrFlagRangeClear();
void ScrVarExpr();
void ScrRankVars();
void ScrOpening();
void ScrStaffRollStart();
void ScrAutoSave();
void ScrGameEnd();
void ScrGoOmake();
void ScrStaffRollEnd();
void ScrSystemSave();
void WaitTime();

// Messages (message.cpp).
void ScrMessage();
void ScrWindowOff();
void ScrName();
void WaitMessage();
// Choices (choice.cpp).
void ScrSelect();
void WaitSelect();
// Character pictures (char_picture.cpp).
void ScrCharOn();
void ScrCharOff();
void WaitCharOn();
void WaitCharOff();
// Character sway (char_sway.cpp).
void ScrCharShakeX();
void ScrCharShakeY();
void WaitCharShakeX();
void WaitCharShakeY();
// Event pictures, backgrounds and cut-ins (event_picture.cpp).
void ScrEventOn();
void ScrEventOff();
void ScrBgChange();
void ScrCutInOn();
void ScrCutInOff();
void WaitEventOn();
void WaitEventOff();
void WaitBgChange();
void WaitCutInOn();
void WaitCutInOff();
// Screen fades, flash, quake and sound (screen_effects.cpp).
void ScrFadeOut();
void ScrFadeIn();
void ScrFadeWait();
void ScrFlash();
void ScrQuake();
void ScrBgmPlay();
void ScrBgmStop();
void ScrSePlay();
void WaitFade();
void WaitFlash();
void WaitQuake();

// The staff roll's strips: two along the top (cell 8, the strip with its
// pivot at its right end) and two along the bottom (cell 7), each pair one
// after the other.
inline constexpr int32_t kStaffRollTopSprite = 7, kStaffRollBottomSprite = 9, kStaffRollSpriteCount = 4;
inline constexpr int16_t kStaffRollBottomCell = 7, kStaffRollTopCell = 8;
static_assert(kStaffRollBottomSprite == kStaffRollTopSprite + 2);  // the four in a row
// The staff roll's clock, advanced by the in-game controller.
struct StaffRollTimerRecord {
    uint32_t startTime;
    uint32_t legLength;
    uint32_t now;
    uint32_t legToggle;
};
extern StaffRollTimerRecord StaffRollTimer;
// The player's effects setting while the staff roll forces it on.
extern uint32_t SavedEffectsOn;
// 1 from the staff roll's start to its end.
extern int32_t StaffRollRunning;
// The effects setting as the player chose it: what a settings write stores.
uint32_t PlayerEffectsOn();

// The automatic save of the choice opcode and of opcode 39: forgets the
// pictures that are not shown, then writes the save with its thumbnail.
void WriteAutoSave();
