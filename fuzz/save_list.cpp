// The texts of save records as the save list draws a page of them: the
// names, the speaker with the save time, the snippet, each cut to a line and
// rasterised in the 24-pixel font as a frame does.
// Input: one byte a row for its state (no save, an old one, a current one),
// then for each row the record's text fields as they lie in the file: family
// name, given name, speaker (16 bytes each), snippet (32), the save time (12).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/harness.h"
#include "platform/glyph.h"
#include "runtime/draw_thread.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "screens/save_data.h"
#include "screens/save_load.h"

namespace {

constexpr size_t kRows = 5;
constexpr size_t kTextFields = offsetof(SaveRecord, lines) - offsetof(SaveRecord, familyName);  // 80
constexpr size_t kRowBytes = kTextFields + sizeof(SaveRecord::time);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        FuzzHarnessInitInScratchDir({"SAVE"});
        FuzzVideoInit();
        // The real fonts when the machine has them; the drawing is the same.
        if (!TextFontInit()) {
            GlyphSetSource(GlyphSource::Fake);
            if (!TextFontInit()) std::abort();
        }
        SpriteInit();
        return true;
    }();
    (void)ready;
    if (size < kRows) return 0;
    const uint8_t* p = data + kRows;
    size_t left = size - kRows;
    for (size_t r = 0; r < kRows; ++r) {
        SaveRecord& record = SlotRecords[r];
        std::memset(&record, 0, sizeof record);
        uint8_t fields[kRowBytes] = {};
        const size_t n = left < kRowBytes ? left : kRowBytes;
        std::memcpy(fields, p, n);
        p += n;
        left -= n;
        std::memcpy(record.familyName, fields, kTextFields);  // through the snippet
        std::memcpy(record.time, fields + kTextFields, sizeof record.time);
        SlotListStatus[r] = data[r] % 3;
        SlotListSlotNumber[r] = static_cast<int32_t>(r) + 1;
    }
    SlotListDraw(data[0] & 0x80 ? 1 : 0);
    for (const TextLayer& layer : TextLayers)
        if (strnlen(layer.text, sizeof layer.text) >= sizeof layer.text) std::abort();
    ResetBuildSide(WriteIndex);
    TextUpdateAll();
    FuzzForgetMessageBoxes();
    return 0;
}
