/*
 * Plays background music tracks picked from two columns of ten, with a replay and a stop button
 * below. SoundRoomInit places the sprites and resets the state; after that SoundRoomMain hands
 * each frame either to the side menu or to the screen's own items. The own-item step turns the
 * mouse position or an arrow key into an item number, lights its sprite and acts on a decision.
 * ExtrasState carries the item and the input mode between frames, and a single item numbering
 * serves hit test, key moves and sprite lookup.
 */
#include "screens/sound_room.h"

#include <cstdio>
#include <cstring>

#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/menu_common.h"
#include "screens/omake.h"
#include "screens/sheet_cells.h"

int32_t SoundRoomPlaying = 0;
// Keeps its value when the music stops, which is what lets the replay button start the same track
// again.
int32_t SoundRoomTrack = 0;

namespace {

constexpr int32_t kMarkerBase = 76;
constexpr int32_t kButtons = 116, kReplayLit = 117, kStopLit = 118;
constexpr RangePair kRowBands[10] = {{99, 126},  {132, 158}, {165, 192}, {199, 225}, {232, 258},
                                     {267, 293}, {299, 326}, {332, 358}, {367, 392}, {398, 425}};
// Hit areas share a left edge per column but end at a different x in each row.
constexpr int32_t kLeftEnd[10] = {465, 475, 432, 424, 464, 465, 455, 354, 419, 378};
constexpr int32_t kRightEnd[10] = {702, 687, 718, 712, 707, 665, 763, 734, 749, 649};

// Track index 0 gives "SOUND/BGM/bgm001.ogg" and index 19 "SOUND/BGM/bgm020.ogg". The array starts
// zeroed, so the bytes after the name terminate it.
constexpr std::array<std::array<char, 64>, kSoundRoomTrackCount> BuildTracks() {
    std::array<std::array<char, 64>, kSoundRoomTrackCount> t{};
    constexpr char kHead[] = "SOUND/BGM/bgm0";
    for (int i = 0; i < kSoundRoomTrackCount; ++i) {
        int at = 0;
        for (int k = 0; kHead[k]; ++k) t[i][at++] = kHead[k];
        t[i][at++] = static_cast<char>('0' + (i + 1) / 10);
        t[i][at++] = static_cast<char>('0' + (i + 1) % 10);
        for (char c : {'.', 'o', 'g', 'g'}) t[i][at++] = c;
    }
    return t;
}

// Track 13 sits in the second column, fourth row: x 537, y 201.
double MarkerX(int32_t track) { return kTrackMarkerX[track < 10 ? 0 : 1]; }
double MarkerY(int32_t track) { return kTrackRowY[track % 10]; }

// Returns -1 for no item, so callers test the result before indexing Sprites.
int32_t ItemSprite(int32_t item) {
    if (item >= 0 && item < kSoundRoomTrackCount) return kMarkerBase + item;
    if (item == SoundRoomReplay) return kReplayLit;
    if (item == SoundRoomStop) return kStopLit;
    return -1;
}

int32_t FocusOwn(bool) {
    ExtrasState.sideMenuFocus = 0;
    ExtrasState.item = 0;
    // Half of the 42 by 26 marker cell: the cursor goes to (284, 111), inside track 0's own hit
    // area.
    ExtrasMoveCursor(static_cast<int32_t>(MarkerX(0)) + 21, static_cast<int32_t>(MarkerY(0)) + 13);
    return 1;
}

// Releases a loaded BGM slot before loading into it. SoundRoomTrack changes only once the load
// succeeds, so after a failure replay still refers to the last track that started.
void StartTrack(int32_t track) {
    if (SoundSlots[SlotBgm].loaded) ReleaseSoundSlot(SlotBgm);
    if (LoadBgm(SoundRoomTracks[track].data()) != -1) {
        std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
        std::snprintf(CurrentBgmName, sizeof CurrentBgmName, "%s", SoundRoomTracks[track].data());
        PlayStreamSound(SlotBgm, 1);
        SoundRoomPlaying = 1;
        SoundRoomTrack = track;
    } else {
        // The music is gone: nothing may restart it or show it as playing.
        std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
        SoundRoomPlaying = 0;
    }
}

void OwnItems() {
    ExtrasStateRecord& e = ExtrasState;
    if (uint8_t key = ExtrasArrowPressed()) {
        e.item = SoundRoomKeyTarget(e.item, key);
        e.keyboardMode = 1;
        PlaySoundSlot(SlotSeCursor, 0);
    }
    if (BackKeyPressed()) {
        SoundRoomCursorClear();
        ExtrasBackToSideMenu(EntrySoundRoom);
        return;
    }
    // Every mark is put out each frame and the current ones are lit again below, so no mark of an
    // earlier item stays on.
    SoundRoomCursorClear();
    if (e.keyboardMode != 1) {
        e.item = SoundRoomItemAt(MouseState.x, MouseState.y);
        int32_t lit = ItemSprite(e.item);
        if (lit >= 0) Sprites[lit].visible = 1;
        // Sounds only when the pointer enters another item; in keyboard mode the key press has
        // already played it.
        if (e.item != e.prevItem && e.item != -1) PlaySoundSlot(SlotSeCursor, 0);
    } else {
        Sprites[kCursorSprite].visible = 0;
        int32_t lit = ItemSprite(e.item);
        if (lit >= 0) {
            Sprites[lit].visible = 1;
            int32_t w = e.item < kSoundRoomTrackCount ? 42 : 50, h = e.item < kSoundRoomTrackCount ? 26 : 44;
            ExtrasMoveCursor(static_cast<int32_t>(Sprites[lit].x) + w / 2, static_cast<int32_t>(Sprites[lit].y) + h / 2);
        }
    }
    ExtrasRequestPopup(e.item < kSoundRoomTrackCount ? 51 : (e.item == SoundRoomReplay ? 52 : 53));
    // The test for -1 matters: -1 is also below the track count and would index the track table
    // out of bounds.
    if (DecidePressed() && e.item != -1) {
        if (e.item < kSoundRoomTrackCount) {
            StartTrack(e.item);
        } else if (e.item == SoundRoomReplay) {
            // SoundRoomInit sets the track to 0, so replay before any choice starts the first
            // track.
            StartTrack(SoundRoomTrack);
        } else {
            if (SoundSlots[SlotBgm].loaded) ReleaseSoundSlot(SlotBgm);
            SoundRoomPlaying = 0;
            std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
        }
        PopupHelpState.request = 0;
        PlaySoundSlot(SlotSeDecide, 0);
    }
    // Comes after the hover mark and the decision: the playing cell replaces the plain marker on
    // the same sprite, and a track started this frame shows at once.
    if (SoundRoomPlaying == 1) {
        SpriteRecord& m = Sprites[kMarkerBase + SoundRoomTrack];
        m.cell = kTrackPlayingCell;
        m.visible = 1;
    }
    e.prevItem = e.item;
}

}  // namespace

const std::array<std::array<char, 64>, kSoundRoomTrackCount> SoundRoomTracks = BuildTracks();

// Takes the buttons first, then the rows. For example, (300, 140) lies in row 1 and left of 475,
// giving track 1; (600, 140) lies between 544 and 687, giving track 11.
int32_t SoundRoomItemAt(int32_t x, int32_t y) {
    if (514 <= y && y < 556) {
        if (414 <= x && x < 463) return SoundRoomReplay;
        if (550 <= x && x < 598) return SoundRoomStop;
        return -1;
    }
    int32_t r = GetRangeIndex(0, 10, y, kRowBands);
    if (r < 0) return -1;
    if (270 < x && x < kLeftEnd[r]) return r;
    if (544 < x && x < kRightEnd[r]) return 10 + r;
    return -1;
}

// Each column forms a ring with the button under it: down from 9 goes to replay, and down again to
// 0. Sideways keys swap columns, 3 to 13 and back. An item out of range, such as -1 when the mouse
// was over nothing, restarts at track 0.
int32_t SoundRoomKeyTarget(int32_t item, uint8_t key) {
    if (item < 0 || item > SoundRoomStop) return 0;
    if (item == SoundRoomReplay) return key == DIK_UP ? 9 : key == DIK_DOWN ? 0 : SoundRoomStop;
    if (item == SoundRoomStop) return key == DIK_UP ? 19 : key == DIK_DOWN ? 10 : SoundRoomReplay;
    const bool left = item < 10;
    switch (key) {
        case DIK_UP: return item % 10 == 0 ? (left ? SoundRoomReplay : SoundRoomStop) : item - 1;
        case DIK_DOWN: return item % 10 == 9 ? (left ? SoundRoomReplay : SoundRoomStop) : item + 1;
        default: return left ? item + 10 : item - 10;
    }
}

void SoundRoomCursorClear() {
    for (int32_t t = 0; t < kSoundRoomTrackCount; ++t) {
        // Restores the plain cell too, since the playing track's sprite may still hold the other
        // one.
        Sprites[kMarkerBase + t].cell = kTrackMarkerCell;
        Sprites[kMarkerBase + t].visible = 0;
    }
    Sprites[kReplayLit].visible = 0;
    Sprites[kStopLit].visible = 0;
}

void SoundRoomInit() {
    ExtrasStateRecord& e = ExtrasState;
    ClearScreenCells();
    ExtrasClearSubScreenSprites();
    ExtrasPlace(kStripSprite, kSoundRoomStrip.x, kSoundRoomStrip.y, kSoundRoomStrip.cell, true);
    SetSprite(kStripMirrorSprite, SpriteMirrorY, 0, 0, kSoundRoomStrip.x, 493, kSoundRoomStrip.cell);
    ExtrasPlace(kPanelSprite, kSoundRoomPanel.x, kSoundRoomPanel.y, kSoundRoomPanel.cell, true);
    for (int32_t t = 0; t < kSoundRoomTrackCount; ++t) ExtrasPlace(kMarkerBase + t, MarkerX(t), MarkerY(t), kTrackMarkerCell, false);
    ExtrasPlace(kButtons, kSoundRoomButtons.x, kSoundRoomButtons.y, kSoundRoomButtons.cell, true);
    ExtrasPlace(kReplayLit, kSoundRoomButtonLit[0].x, kSoundRoomButtonLit[0].y, kSoundRoomButtonLit[0].cell, false);
    ExtrasPlace(kStopLit, kSoundRoomButtonLit[1].x, kSoundRoomButtonLit[1].y, kSoundRoomButtonLit[1].cell, false);
    ExtrasHideOtherMarks(EntrySoundRoom);
    // In keyboard mode the focus starts on the tracks, not on the side menu.
    if (e.keyboardMode == 1) e.sideMenuFocus = 0;
    SoundRoomPlaying = 0;
    SoundRoomTrack = 0;
    e.item = 0;
    e.subState = ExtrasSoundRoom;
}

void SoundRoomMain() {
    if (ExtrasFrameStep(EntrySoundRoom)) SideMenuStep(EntrySoundRoom, FocusOwn);
    else OwnItems();
}
