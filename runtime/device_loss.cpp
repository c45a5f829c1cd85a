// The stages a device reset walks, released and restored in one fixed order.
#include "runtime/device_loss.h"

#include <cstddef>

std::array<DeviceLossHandler, kDeviceLossStageCount> DeviceLossHandlers{};

void RegisterDeviceLossHandler(DeviceLossStage stage, DeviceLossHandler handler) {
    const int i = static_cast<int>(stage);
    if (i < 0 || i >= kDeviceLossStageCount) return;
    DeviceLossHandlers[static_cast<std::size_t>(i)] = handler;
}

void ReleaseDeviceLossStages() {
    for (const DeviceLossHandler& h : DeviceLossHandlers)
        if (h.release) h.release();
}

void RestoreDeviceLossStages() {
    for (const DeviceLossHandler& h : DeviceLossHandlers)
        if (h.restore) h.restore();
}
