// The variables of the game flow: which screen runs, and where screens return.
#pragma once

#include <cstdint>

enum GameStateValue : int32_t {
    StateBoot = 0,
    StateLogoInit = 1,
    StateLogo = 2,
    StateTitleInit = 10,
    StateTitle = 11,
    StatePlayInit = 20,
    StatePlay = 21,
    StateSaveLoadInit = 30,
    StateSaveLoad = 31,
    StateConfigInit = 50,
    StateConfig = 51,
    StateOmakeInit = 60,
    StateOmake = 61,
    StateNameInputInit = 70,
    StateNameInput = 71,
    StateOpeningInit = 80,
    StateOpening = 81,
    StateConfirmInit = 100,
    StateConfirm = 101,
};

extern int32_t GameState;          // the state GameMain switches on
extern int32_t ReturnState;        // where the configuration screen returns
extern int32_t DialogReturnState;  // where the yes/no dialog returns on No
