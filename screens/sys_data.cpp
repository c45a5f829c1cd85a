/*
 * Moves the player's names and the scenario's progress between the running game and the persistent
 * block. Saving folds flags into the block's bit fields by OR alone, so a bit earned in an earlier
 * playthrough survives a new one, and then writes the file; restoring covers only the names. Both
 * directions go through one bounded copy that cuts between characters.
 */
#include "screens/sys_data.h"

#include <cstring>

#include "scenario/interpreter.h"
#include "scenario/opcodes.h"
#include "screens/name_entry.h"

namespace {
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool Flag(int n) { return (ScenarioState.flags[n / 8] >> (n % 8)) & 1; }
}  // namespace

// With fieldSize 4 and two two-byte characters, the limit is 3: the first takes n to 2, the second
// would take it to 4, so the loop stops and two zero bytes follow.
size_t CopyTextField(char* field, size_t fieldSize, const char* source, size_t sourceSize) {
    if (fieldSize == 0) return 0;
    size_t len = strnlen(source, sourceSize);
    size_t limit = fieldSize - 1;
    size_t n = 0;
    while (n < len && n < limit) {
        size_t step = IsLeadByte(static_cast<unsigned char>(source[n])) && n + 1 < len ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    std::memcpy(field, source, n);
    std::memset(field + n, 0, fieldSize - n);
    return n;
}

// A stored field's last byte is its terminator's place: at most 31 bytes of
// an unterminated field are taken.
void RestoreStoredNames() {
    CopyTextField(FamilyName, sizeof FamilyName, SettingsBlock.familyName, sizeof SettingsBlock.familyName - 1);
    CopyTextField(GivenName, sizeof GivenName, SettingsBlock.givenName, sizeof SettingsBlock.givenName - 1);
}

int SaveSystemData() {
    SettingsBlockRecord& s = SettingsBlock;
    CopyTextField(s.familyName, sizeof s.familyName, FamilyName, sizeof FamilyName);
    CopyTextField(s.givenName, sizeof s.givenName, GivenName, sizeof GivenName);
    std::memcpy(s.choiceHistory, ScenarioState.choiceHistory, sizeof s.choiceHistory);
    // Flags 80 to 113 become bits 0 to 33: flag 90 gives i = 10, so bit 2 of sceneBits[1].
    for (int i = 0; i < 34; ++i)
        if (Flag(80 + i)) s.sceneBits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    // The position in this table is the stored bit, so reordering it would change what existing
    // files mean.
    static constexpr int kEndingFlags[6] = {73, 70, 71, 72, 74, 76};
    for (int b = 0; b < 6; ++b)
        if (Flag(kEndingFlags[b])) s.endingBits |= static_cast<uint8_t>(1u << b);
    for (int i = 0; i < 5; ++i)
        if (Flag(31 + i)) s.flowerBits |= static_cast<uint8_t>(1u << i);
    // Tests the accumulated bits, so flowers found in different playthroughs count together.
    if ((s.flowerBits & 0x1F) == 0x1F) s.allFlowersBit |= 1;
    if (Flag(115)) s.flag115Bit |= 1;
    if (Flag(116)) s.flag116Bit |= 1;
    // The staff roll forces the effects on while it runs: the file keeps the
    // player's own setting, whoever writes it.
    const uint32_t running = s.effectsOn;
    s.effectsOn = PlayerEffectsOn();
    const int written = WriteSystemData();
    s.effectsOn = running;
    return written;
}
