// What a reset of the device takes away and gives back.  Every module that
// holds something bound to the device, the sound system or the input devices
// registers a pair of handlers at its start-up; a reset (a lost device or a
// screen-mode change) releases them all, then restores them all, stage by
// stage in the fixed order below, whatever order they registered in.
#pragma once

#include <array>
#include <cstdint>

enum class DeviceLossStage : int32_t {
    Fade,          // the fade texture
    Surfaces,      // the fixed states and the back buffer
    TextureSlots,  // slots 0 to 6 made again and refilled from their restore lists
    Sound,         // the sound system with all its slots
    Text,          // the text-layer textures, the fonts and the glyph buffer
    GameSounds,    // the volumes, the system sound effects and the current music
    Input,         // the mouse, the keyboard and the input object
    Count,
};
constexpr int kDeviceLossStageCount = static_cast<int>(DeviceLossStage::Count);

struct DeviceLossHandler {
    void (*release)();  // before the reset; may be null
    void (*restore)();  // after a successful reset; may be null
};

extern std::array<DeviceLossHandler, kDeviceLossStageCount> DeviceLossHandlers;

// Sets the stage's handlers; registering again replaces them.
void RegisterDeviceLossHandler(DeviceLossStage stage, DeviceLossHandler handler);
// Run every registered release, then every registered restore, in stage order.
void ReleaseDeviceLossStages();
void RestoreDeviceLossStages();
