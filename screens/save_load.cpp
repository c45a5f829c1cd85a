/*
 * Runs one screen with three lists of save slots: manual saves to load, manual saves to write
 * over, and automatic saves to load. SaveLoadInit builds the shared sprites, then SaveLoadMain
 * runs each frame and branches on SaveListMode, whose set-up values prepare a list before its main
 * function handles it. ListMain settles whether mouse or keyboard leads and passes the frame to
 * the left column or to the rows. Both change only SlotListPage and SlotListSelection; EndFrame
 * then has SlotListPageSet read the five records when the page differs, and SlotListDraw print
 * them. Leaving the screen goes through BackToPlay or OpenDialog.
 */
#include "screens/save_load.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "data/index_tables.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/message.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/menu_common.h"
#include "screens/play.h"
#include "screens/play_rebuild.h"
#include "screens/save_data.h"
#include "screens/sheet_cells.h"
#include "screens/sys_data.h"

// A set-up value lasts until the next SaveLoadMain, where the list's init function replaces it
// with the running value.
int32_t SaveListMode = 0;
// Counted from 0 to 9, five slots to a page; the screen prints it plus one.
int32_t SlotListPage = 0;
static int32_t SlotListPagePrev = 0;
// Shared by both halves of the screen: with SlotListFocusLeft set it is a LeftItem, otherwise a
// row 0 to 4, and -1 is none. Code that moves the focus must therefore also set a selection that
// fits the new side.
int32_t SlotListSelection = 0;
int32_t SlotListSelectionPrev = 0;
int32_t SlotListFocusLeft = 0;
int32_t SlotListKeyboardMode = 0;
int32_t SlotListMouseX = 0, SlotListMouseY = 0;
// 1 makes the resume item selectable. The load and automatic set-ups clear it when the screen was
// opened from the title; nothing here sets it.
int32_t SlotListFromGame = 0;
// LoadGameData's result for each row: 0 no loadable save, 1 an old record, 2 a current one.
int32_t SlotListStatus[5];

// Binds to the variables above rather than copying them, so the shared cursor helpers work on this
// screen's live state.
static constexpr MenuCursor kSlotListCursor{SlotListKeyboardMode, SlotListMouseX, SlotListMouseY, SlotListSelection,
                                            SlotListSelectionPrev};
int32_t SlotListSlotNumber[5];

namespace {

// The list screen's sprites.
constexpr int32_t kBackdrop = 0, kHeading = 1, kColumn = 2, kResumeCover = 3;
constexpr int32_t kLeftHighlight[4] = {4, 5, 6, 15};  // the left items 0 to 3, lit
constexpr int32_t kSwitchCover = 7, kNormalListCover = 8;
constexpr int32_t kPageLabel = 9, kPageLeft = 10, kPageRight = 11, kPageLeftLit = 12, kPageRightLit = 13;
constexpr int32_t kBackHint = 14;
// A sprite for each of the five rows from these on.
constexpr int32_t kRowPlate = 16, kRowThumb = 21, kRowTens = 26, kRowOnes = 31;
constexpr int32_t kPageTens = 37, kPageOnes = 38;
// ListSetUpCommon clears from here up, so a sprite added to the screen must be numbered below
// this, and this raised if needed.
constexpr int32_t kFirstFreeSprite = 39;  // those past the screen's own

constexpr int32_t kLoadHeadingCell = 173, kSaveHeadingCell = 146;
constexpr int32_t kEmptyFrameCell = 120;
// The first of five cells, one for each row's thumbnail: 278 to 282.
constexpr int32_t kThumbCell = 278;
constexpr int32_t kThumbSlot = 2;
constexpr int32_t kThumbW = 116, kThumbH = 85;
// One less than the 128-byte buffers in SlotListDraw, which leaves room for the terminator.
constexpr int32_t kTextMax = 127;  // a text layer's line
// The literal is split before the c because c is a hex digit: unsplit, it would be read as part of
// the escape before it.
constexpr const char kNoData[] = "\x82m\x82n\x81@\x82" "c\x82`\x82s\x82`";  // ＮＯ　ＤＡＴＡ
constexpr const char kWideBlank[] = "\x81@";                                // 　

struct Rgb {
    int16_t r, g, b;
};
// Normal and highlighted row colours of the load, save and automatic lists.
constexpr Rgb kRowColours[3][2] = {
    {{126, 182, 136}, {191, 231, 168}},
    {{212, 134, 117}, {237, 193, 170}},
    {{143, 181, 197}, {177, 221, 210}},
};

// The values index kRowColours, so the two orders must agree.
enum ListKind { KindLoad = 0, KindSave = 1, KindAuto = 2 };

// The items of the left column: four in the column, then the page arrows
// (the keys reach the pager as one item, at the left arrow's number).
enum LeftItem : int32_t { LeftResume = 0, LeftTitle, LeftQuit, LeftSwitch, LeftPageBack, LeftPageOn };
// The right arrow, item 5, lies outside both counts: only the mouse reaches it as an item of its
// own.
constexpr int32_t kColumnItems = 4, kKeyItems = 5;
// Their popup help; the list switch says where it leads.
constexpr int32_t kColumnPopups[3] = {9, 10, 11};
constexpr int32_t kToAutoListPopup = 42, kToManualListPopup = 43;

// Kept apart from the plate positions, which ListSetUpCommon computes as 31 + 109 * r; moving the
// rows means changing both.
constexpr RangePair kRowBands[5] = {{30, 130}, {139, 239}, {248, 348}, {356, 456}, {464, 564}};
// Where the keys put the cursor on each item they reach.
constexpr int32_t kLeftCursor[kKeyItems][2] = {{85, 158}, {105, 223}, {105, 287}, {58, 343}, {116, 415}};
// Any point of the left column serves after leaving the rows: the title item's.
constexpr int32_t kLeftWarpX = 105, kLeftWarpY = 223;

// Bytes of a fixed-width text field before its terminator or its end.
size_t FieldLength(const char* field, size_t width) {
    // The width limit matters: CheckSaveRecord tests only scriptName for a terminator, so a name
    // field read from disk may fill all its bytes.
    size_t n = 0;
    while (n < width && field[n]) ++n;
    return n;
}

// Appends within a line of kTextMax bytes, never half a two-byte character.
void Append(std::string& line, const char* text, size_t n) {
    // The test keeps the unsigned subtraction from wrapping when the line is already full.
    size_t room = line.size() < kTextMax ? kTextMax - line.size() : 0;
    if (n > room) {
        n = room;
        // Cut before a lead byte whose partner would fall off.
        size_t i = 0;
        // Walks whole characters by the Shift-JIS lead byte ranges. With room for 3 bytes and two
        // two-byte characters, i reaches 2, the next would end at 4, and so 2 bytes are appended.
        while (i < n) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            size_t w = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
            if (i + w > n) break;
            i += w;
        }
        n = i;
    }
    line.append(text, n);
}
void Append(std::string& line, const char* text) { Append(line, text, std::strlen(text)); }

void CopyOut(const std::string& line, char* out, size_t size) {
    // With size 0 there is no place even for the terminator, and size - 1 would wrap.
    if (!size) return;
    size_t n = line.size() < size - 1 ? line.size() : size - 1;
    std::memcpy(out, line.data(), n);
    out[n] = 0;
}

// A set-up mode counts as its list, so the init functions get the right colours before the running
// mode is set. Any other value counts as the load list.
ListKind CurrentList() {
    if (SaveListMode == ListSave || SaveListMode == ListSaveSetUp) return KindSave;
    if (SaveListMode == ListAuto || SaveListMode == ListAutoSetUp) return KindAuto;
    return KindLoad;
}
// The load and save lists show the same manual files, kind 0; kind 1 selects the a_save files.
int32_t RecordKind() { return CurrentList() == KindAuto ? 1 : 0; }

// Repaints all five plates, so passing -1, which matches no row, removes the highlight.
void ColourRows(int32_t highlighted) {
    for (int32_t r = 0; r < 5; ++r) {
        const Rgb& c = kRowColours[CurrentList()][r == highlighted ? 1 : 0];
        SpriteRecord& s = Sprites[kRowPlate + r];
        s.red = c.r;
        s.green = c.g;
        s.blue = c.b;
    }
}

// SaveListMode must already name the list being set up, since CurrentList picks the plate colours.
// The thumbnails start as empty frames until SlotListDraw replaces them.
void ListSetUpCommon(int32_t heading) {
    for (int32_t s = kFirstFreeSprite; s < kSpriteCount; ++s)
        if (s != kPopupSprite && s != kCursorSprite) ClearSprite(s);
    PutMenuSprite(kHeading, 10, 16, heading);
    const Rgb& c = kRowColours[CurrentList()][0];
    for (int32_t r = 0; r < 5; ++r) {
        SetRectSprite(kRowPlate + r, 251, 31 + 109 * r, 512, 100, 128, c.r, c.g, c.b);
        PutMenuSprite(kRowThumb + r, 642, 38 + 109 * r, kEmptyFrameCell);
    }
}

void BackToPlay() {
    RebuildOnResume = 1;
    PlaySubState = SubResume;
    GameState = StatePlay;
    FadeOutBlack(HalfSecondFrames(), 0, 0);
}

// Leaves SaveListMode, page and selection alone, so they still describe the chosen row or item
// once the dialog state takes over.
void OpenDialog(int32_t kind) {
    ConfirmKind = kind;
    DialogReturnState = StateSaveLoad;
    GameState = StateConfirmInit;
}

// The range in the last line covers title, quit and the pager, as the two conditional items have
// returned by then. The right arrow is refused here; LeftItemAt returns it directly.
bool ItemSelectable(int32_t item) {
    if (item == LeftResume) return SlotListFromGame == 1;
    if (item == LeftSwitch) return CurrentList() != KindSave;
    return item >= LeftTitle && item <= LeftPageBack;
}

int32_t LeftItemAt(int32_t x, int32_t y) {
    // The arrows are tested first because the left one reaches to x 49, inside the column's own x
    // range. A point level with the arrows but on neither selects nothing.
    if (446 < y && y < 471) {
        if (27 < x && x < 50) return LeftPageBack;
        if (176 < x && x < 201) return LeftPageOn;
        return -1;
    }
    if (!(9 < x && x < 199)) return -1;
    int32_t item = GetRangeIndex(0, kColumnItems, y, kSaveColumnBands);
    return item >= 0 && ItemSelectable(item) ? item : -1;
}

int32_t RowAt(int32_t x, int32_t y) {
    if (!(251 < x && x < 251 + 512)) return -1;
    return GetRangeIndex(0, 5, y, kRowBands);
}

int32_t StepItem(int32_t item, int32_t direction) {
    // With nothing selected the start lies just outside the range, so down lands first on item 0
    // and up on item 4.
    int32_t start = item >= 0 && item < kKeyItems ? item : (direction > 0 ? -1 : kKeyItems);
    int32_t next = start;
    for (int32_t tries = 0; tries <= kKeyItems; ++tries) {
        // Adding kKeyItems keeps the remainder from going negative. In a load list opened from the
        // title, up from item 1 gives 0, which is refused, then (0 - 1 + 5) % 5 = 4, the pager.
        next = (next + direction + kKeyItems) % kKeyItems;
        if (ItemSelectable(next)) return next;
    }
    // Not reached in practice: the title item is selectable in each list, and the loop visits all
    // five.
    return LeftTitle;
}

// Wraps over the ten pages, so back from page 0 gives 9. Only the number changes here; EndFrame
// loads the records.
void TurnPage(int32_t direction) {
    SlotListPage = (SlotListPage + direction + 10) % 10;
    PlaySoundSlot(SlotSeScroll, 0);
}

void WarpToLeftColumn() { PlaceCursor(kSlotListCursor, kLeftWarpX, kLeftWarpY); }

// Reads the five files only when the page has changed. LeftColumn and Rows must call it on each
// way out, or the next frame would compare against a stale selection.
void EndFrame() {
    if (SlotListPage != SlotListPagePrev) SlotListPageSet(RecordKind(), SlotListPage);
    SlotListSelectionPrev = SlotListSelection;
    SlotListPagePrev = SlotListPage;
}

// Works in a fixed order: highlights off, keys, then the selection from pointer or keyboard, then
// popup help, and the decision last, so that it acts on this frame's selection.
void LeftColumn() {
    const ListKind list = CurrentList();
    int32_t& sel = SlotListSelection;
    for (int32_t s : kLeftHighlight) ShowSprite(s, false);
    for (int32_t s : {kPageLeftLit, kPageRightLit}) ShowSprite(s, false);
    ColourRows(-1);
    if (KeyPressed(DIK_UP) || KeyPressed(DIK_DOWN)) {
        int32_t direction = KeyPressed(DIK_UP) ? -1 : 1;
        // In the save list the first key press only switches to keyboard mode and moves the
        // cursor; stepping begins with the next press. The other lists step at once.
        if (list == KindSave && SlotListKeyboardMode == 0) {
            SlotListKeyboardMode = 1;
            WarpToLeftColumn();
        } else {
            SlotListKeyboardMode = 1;
            sel = StepItem(sel, direction);
            PlaySoundSlot(SlotSeCursor, 0);
        }
    }
    // The keys treat both arrows as one item, on which left and right turn the page.
    if (sel == LeftPageBack && (KeyPressed(DIK_LEFT) || KeyPressed(DIK_RIGHT))) {
        SlotListKeyboardMode = 1;
        TurnPage(KeyPressed(DIK_LEFT) ? -1 : 1);
    } else if (sel >= 0 && sel < kColumnItems && KeyPressed(DIK_RIGHT)) {
        SlotListKeyboardMode = 1;
        SlotListFocusLeft = 0;
        // From here 0 means the first row. Returning at once keeps the code below from lighting it
        // as the resume item; Rows takes over next frame.
        sel = 0;
        EndFrame();
        return;
    }
    bool highlightShown = false;
    if (SlotListKeyboardMode == 0) {
        sel = LeftItemAt(MouseState.x, MouseState.y);
        // The assignment inside the call both lights the sprite and notes that it was lit.
        if (sel >= 0 && sel < kColumnItems) ShowSprite(kLeftHighlight[sel], highlightShown = true);
        if (sel == LeftPageBack) ShowSprite(kPageLeftLit, true);
        if (sel == LeftPageOn) ShowSprite(kPageRightLit, true);
        SoundOnNewSelection(kSlotListCursor);
    } else if (sel >= 0 && sel < kKeyItems) {
        if (sel < kColumnItems) {
            ShowSprite(kLeftHighlight[sel], highlightShown = true);
            PopupAnchorX = Sprites[kLeftHighlight[sel]].x;
            PopupAnchorY = Sprites[kLeftHighlight[sel]].y;
        } else {
            ShowSprite(kPageLeftLit, true);
            ShowSprite(kPageRightLit, true);
        }
        PlaceCursor(kSlotListCursor, kLeftCursor[sel][0], kLeftCursor[sel][1]);
    }
    const int32_t ids[kColumnItems] = {kColumnPopups[0], kColumnPopups[1], kColumnPopups[2],
                                       list == KindAuto ? kToManualListPopup : kToAutoListPopup};
    if (sel >= 0 && sel < kColumnItems && (sel != LeftResume || highlightShown)) {
        // Help is requested only from the second frame on an item. Moving from item 1 to 2 drops
        // the request for one frame; the next frame finds both selections equal and asks for
        // ids[2], which is 11.
        if (sel == SlotListSelectionPrev) {
            PopupHelpState.request = 1;
            PopupHelpState.index = ids[sel];
        } else {
            PopupHelpState.request = 0;
            PopupHelpState.index = -1;
        }
        PopupByKeyboard = SlotListKeyboardMode;
    } else {
        PopupHelpState.request = 0;
    }
    if (DecidePressed()) {
        PopupHelpState.request = 0;
        switch (sel) {
            case LeftResume:
                // Tested again because the left key in Rows selects resume in the save list
                // without looking at SlotListFromGame.
                if (SlotListFromGame == 1) {
                    PlaySoundSlot(SlotSeDecide, 0);
                    BackToPlay();
                }
                break;
            case LeftTitle:
            case LeftQuit:
                PlaySoundSlot(SlotSeDecide, 0);
                OpenDialog(sel == LeftTitle ? DialogToTitle : DialogQuit);
                break;
            case LeftSwitch:
                if (list != KindSave) {
                    PlaySoundSlot(SlotSeDecide, 0);
                    // Only the mode changes; the other list's set-up runs in the next
                    // SaveLoadMain.
                    SaveListMode = list == KindLoad ? ListAutoSetUp : ListLoadSetUp;
                }
                break;
            case LeftPageBack:
            case LeftPageOn:
                // Restricted to the mouse button: a decide key on the pager turns nothing, since
                // left and right do that.
                if (MouseState.pressed[0]) TurnPage(sel == LeftPageBack ? -1 : 1);
                break;
            default:
                break;
        }
    }
    EndFrame();
}

void Rows() {
    const ListKind list = CurrentList();
    int32_t& sel = SlotListSelection;
    ColourRows(-1);
    if (KeyPressed(DIK_UP) || KeyPressed(DIK_DOWN)) {
        SlotListKeyboardMode = 1;
        // Without a selected row, up starts from 0 and wraps to row 4, and down starts from 4 and
        // wraps to row 0.
        int32_t start = sel >= 0 && sel <= 4 ? sel : (KeyPressed(DIK_UP) ? 0 : 4);
        sel = (start + (KeyPressed(DIK_UP) ? 4 : 1)) % 5;
        PlaySoundSlot(SlotSeCursor, 0);
    }
    if (KeyPressed(DIK_LEFT)) {
        SlotListFocusLeft = 1;
        SlotListKeyboardMode = 1;
        // Keyboard mode lasts while the pointer stays where it is now.
        RememberPointer(kSlotListCursor);
        // Resume is not selectable in a load list opened from the title, so the title item is
        // taken there.
        sel = list != KindSave && SlotListFromGame == 0 ? LeftTitle : LeftResume;
        PlaySoundSlot(SlotSeCursor, 0);
        if (list != KindSave) {
            EndFrame();
            return;
        }
    }
    // The save list arrives here after the left key. The selection already names a left item, and
    // the code below would take it for a row.
    if (SlotListFocusLeft) {
        EndFrame();
        return;
    }
    if (SlotListKeyboardMode == 0) {
        sel = RowAt(MouseState.x, MouseState.y);
    } else {
        RememberPointer(kSlotListCursor);
    }
    if (sel >= 0 && sel <= 4) ColourRows(sel);
    if (sel >= 0 && sel <= 4 && sel != SlotListSelectionPrev) PlaySoundSlot(SlotSeCursor, 0);
    if (DecidePressed()) {
        PopupHelpState.request = 0;
        if (sel >= 0 && sel <= 4) {
            // Whether a row holds a save is its load status, not its picture.
            if (list == KindSave) OpenDialog(DialogSave);
            else if (SlotListStatus[sel] != 0) OpenDialog(list == KindAuto ? DialogLoadAuto : DialogLoad);
        }
    } else if (BackKeyPressed()) {
        SlotListFocusLeft = 1;
        SlotListKeyboardMode = 1;
        sel = LeftTitle;
        // The row was coloured earlier in this frame and loses its highlight as the focus leaves
        // it.
        ColourRows(-1);
        WarpToLeftColumn();
    }
    EndFrame();
}

// Settles the input mode before the focus, so a pointer that has just moved takes control in the
// same frame. In keyboard mode the focus stays until a key moves it; in mouse mode it follows the
// pointer, split at x 228.
void ListMain() {
    if (MouseState.pressed[1]) {
        DialogReturnState = StateSaveLoad;
        PopupHelpState.request = 0;
        // Without a running game to return to, the load and automatic lists ask about going to the
        // title; the save list goes back to play.
        if (CurrentList() != KindSave && ReturnState == StateTitle) OpenDialog(DialogToTitle);
        else BackToPlay();
        return;
    }
    if (SlotListKeyboardMode == 1 && PointerMovedOff(kSlotListCursor)) SlotListKeyboardMode = 0;
    if (SlotListKeyboardMode == 1) {
        if (CurrentList() != KindSave) ShowSprite(kCursorSprite, false);
    } else {
        SlotListFocusLeft = MouseState.x < 228 ? 1 : 0;
        if (!SlotListFocusLeft) {
            // LeftColumn does not run in this frame, so its highlights must be put out here.
            for (int32_t s : kLeftHighlight) ShowSprite(s, false);
            SlotListSelection = RowAt(MouseState.x, MouseState.y);
        }
    }
    if (SlotListFocusLeft) LeftColumn();
    else Rows();
}

}  // namespace

// Slot 23 gives 22 / 5 = page 4 and slot 50 gives page 9. Numbers outside 1 to 50, such as 0 when
// nothing has been saved, give page 0.
int32_t SlotPage(int64_t slot) { return slot >= 1 && slot <= 50 ? static_cast<int32_t>((slot - 1) / 5) : 0; }

// Builds the three text lines of a row; each output buffer must hold size bytes.
void SlotRowTexts(const SaveRecord& record, char* names, char* speakerDate, char* snippet, size_t size) {
    std::string line;
    size_t family = FieldLength(record.familyName, sizeof record.familyName);
    Append(line, record.familyName, family);
    // Pads so that the given name starts at byte 12 for even family lengths up to 10: 4 bytes get
    // 3 + 1 two-byte blanks, 10 bytes get only the one below.
    for (int64_t n = (10 - static_cast<int64_t>(family)) / 2; n > 0; --n) Append(line, kWideBlank);
    Append(line, kWideBlank);
    Append(line, record.givenName, FieldLength(record.givenName, sizeof record.givenName));
    CopyOut(line, names, size);

    line.clear();
    size_t speaker = FieldLength(record.speakerName, sizeof record.speakerName);
    // The name plate's leading blank is not printed; a shorter name prints empty.
    size_t shown = speaker >= 2 ? speaker - 2 : 0;
    Append(line, record.speakerName + (speaker >= 2 ? 2 : 0), shown);
    // Puts the date at byte 12 likewise: 8 printed bytes get 2 / 2 + 1 = 2 blanks. A 14-byte field
    // prints 12 bytes and needs none.
    if (speaker != 14) {
        int64_t diff = 10 - static_cast<int64_t>(shown);
        for (int64_t n = (diff < 0 ? -diff : diff) / 2 + 1; n > 0; --n) Append(line, kWideBlank);
    }
    char date[64];
    std::snprintf(date, sizeof date, "%u/%02u/%02u %02u:%02u:%02u", record.time[0], record.time[1], record.time[2],
                  record.time[3], record.time[4], record.time[5]);
    Append(line, date);
    CopyOut(line, speakerDate, size);

    line.clear();
    Append(line, record.snippet, FieldLength(record.snippet, sizeof record.snippet));
    CopyOut(line, snippet, size);
}

// Loads and draws one page. Page 4 is printed as 05 and holds slots 21 to 25. A page out of range
// is shown as the first, without changing SlotListPage.
void SlotListPageSet(int32_t kind, int32_t page) {
    if (page < 0 || page > 9) page = 0;
    const int32_t shown = page + 1;  // 1 to 10
    Sprites[kPageTens].cell = static_cast<int16_t>(kDigitCell + shown / 10);
    Sprites[kPageOnes].cell = static_cast<int16_t>(kDigitCell + shown % 10);
    for (int32_t r = 0; r < 5; ++r) {
        int32_t slot = page * 5 + r + 1;
        Sprites[kRowTens + r].cell = static_cast<int16_t>(kSlotDigitCell + slot / 10);
        Sprites[kRowOnes + r].cell = static_cast<int16_t>(kSlotDigitCell + slot % 10);
        // LoadGameData leaves the buffer untouched when it fails, so without this an empty slot
        // would keep the previous page's record.
        std::memset(&SlotRecords[r], 0, sizeof SlotRecords[r]);
        SlotListStatus[r] = LoadGameData(kind, slot, &SlotRecords[r]);
        SlotListSlotNumber[r] = slot;
    }
    // The automatic counter names the slot to write next, as SaveGameData advances it after a save
    // with a picture; the latest is one less. A counter of 51 gives slot 50, and 1 gives 0, which
    // marks nothing.
    int64_t last = kind == 0 ? static_cast<int64_t>(SettingsBlock.lastSaveSlot)
                             : static_cast<int64_t>(SettingsBlock.autoSaveCounter) - 1;
    if (last >= 1 && last <= 50 && SlotPage(last) == page) {
        int32_t r = static_cast<int32_t>(last - 1) % 5;
        if (SlotListStatus[r] != 0) {
            // Swaps the digit set but keeps the digit: the old base is taken off and the base of
            // the latest save's digits added.
            for (int32_t digit : {kRowTens + r, kRowOnes + r})
                Sprites[digit].cell = static_cast<int16_t>(Sprites[digit].cell - kSlotDigitCell + kLastSlotDigitCell);
        }
    }
    SlotListDraw(kind);
}

// Draws from SlotRecords, SlotListStatus and SlotListSlotNumber, so SlotListPageSet must have
// filled them. Row r owns text layers 3r to 3r + 2; all are reset first because an empty row sets
// only the middle one.
void SlotListDraw(int32_t kind) {
    ResetAllTextLayers();
    for (int32_t r = 0; r < 5; ++r) {
        const int32_t top = 109 * r;
        if (SlotListStatus[r] == 0) {
            SetTextLayer(3 * r + 1, 651 + 3 * r, 24, 256, 72 + top, 255, 0, 0, 0, kNoData);
            Sprites[kRowThumb + r].cell = kEmptyFrameCell;
            continue;
        }
        // Old records are printed in blue (90, 90, 255), current ones in black.
        int32_t blue = SlotListStatus[r] == 1 ? 255 : 0, rg = SlotListStatus[r] == 1 ? 90 : 0;
        char names[128], speakerDate[128], snippet[128];
        SlotRowTexts(SlotRecords[r], names, speakerDate, snippet, sizeof names);
        SetTextLayer(3 * r, 650 + 3 * r, 24, 372, 40 + top, 255, rg, rg, blue, names);
        SetTextLayer(3 * r + 1, 651 + 3 * r, 24, 256, 72 + top, 255, rg, rg, blue, speakerDate);
        SetTextLayer(3 * r + 2, 652 + 3 * r, 24, 256, 104 + top, 255, rg, rg, blue, snippet);
        char path[64];
        std::snprintf(path, sizeof path, kind == 1 ? "SAVE/a_save%d.bmp" : "SAVE/save%d.bmp",
                      static_cast<int>(SlotListSlotNumber[r]));
        // A save without its picture shows the empty frame, not what the
        // slot held before.
        if (LoadBmpFileAt(kThumbSlot, path, kThumbW * r, 0)) {
            SetCell(kThumbCell + r, kThumbSlot, kThumbW * r, 0, kThumbW, kThumbH);
            Sprites[kRowThumb + r].cell = static_cast<int16_t>(kThumbCell + r);
        } else {
            Sprites[kRowThumb + r].cell = kEmptyFrameCell;
        }
    }
}

// Builds what the three lists share and leaves SaveListMode as the opener set it.
void SaveLoadInit() {
    ClearScreenCells();
    ClearScreenSprites();
    LoadFixedSheet(0, SheetBackdrop, -1);
    LoadFixedSheet(1, SheetSave, SheetSaveMask);
    for (const SheetCell& c : kSaveLoadCells) SetCell(c.cell, c.slot, c.x, c.y, c.w, c.h);
    PutMenuSprite(kBackdrop, 0, 0, 191);
    PutMenuSprite(kColumn, kSaveColumn.x, kSaveColumn.y, kSaveColumn.cell);
    PutMenuSprite(kPageTens, 80, 445, kDigitCell);
    PutMenuSprite(kPageOnes, 120, 445, kDigitCell + 1);
    PutMenuSprite(kResumeCover, kSaveResumeCover.x, kSaveResumeCover.y, kSaveResumeCover.cell);
    for (int32_t i = 0; i < 4; ++i) PutMenuSprite(kLeftHighlight[i], kSaveHighlightX, kSaveHighlightY[i], 263);
    PutMenuSprite(kSwitchCover, kSaveSwitchCover.x, kSaveSwitchCover.y, kSaveSwitchCover.cell);
    PutMenuSprite(kNormalListCover, kSaveNormalListCover.x, kSaveNormalListCover.y, kSaveNormalListCover.cell);
    PutMenuSprite(kPageLabel, 89, 407, 168);
    PutMenuSprite(kPageLeft, 27, 448, 169);
    PutMenuSprite(kPageRight, 177, 448, 170);
    PutMenuSprite(kPageLeftLit, 27, 448, 171);
    PutMenuSprite(kPageRightLit, 177, 448, 172);
    for (int32_t s : {kNormalListCover, kResumeCover, kPageLeftLit, kPageRightLit}) ShowSprite(s, false);
    for (int32_t s : kLeftHighlight) ShowSprite(s, false);
    PutMenuSprite(kBackHint, 38, 503, 225);
    for (int32_t r = 0; r < 5; ++r) {
        // Placeholder digits; SlotListPageSet below gives them their real cells.
        PutMenuSprite(kRowTens + r, 256, 40 + 109 * r, kSlotDigitCell);
        PutMenuSprite(kRowOnes + r, 280, 40 + 109 * r, kSlotDigitCell + 1 + r);
    }
    GameState = StateSaveLoad;
    FadeInBlack(HalfSecondFrames(), 0, 0);
    SlotListPage = SlotPage(SettingsBlock.lastSaveSlot);
    // Shows the page of the last manual save; a pending set-up mode then loads its own list's page
    // in SaveLoadMain.
    SlotListPageSet(0, SlotListPage);
}

void SaveLoadMain() {
    switch (SaveListMode) {
        // The fall-through lets a list run its main function in the same frame as its set-up.
        case ListLoadSetUp: LoadListInit(); [[fallthrough]];
        case ListLoad: LoadListMain(); break;
        case ListSaveSetUp: SaveListInit(); [[fallthrough]];
        case ListSave: SaveListMain(); break;
        case ListAutoSetUp: AutoSaveListInit(); [[fallthrough]];
        case ListAuto: AutoSaveListMain(); break;
        default: break;
    }
}

void LoadListInit() {
    ListSetUpCommon(kLoadHeadingCell);
    PutMenuSprite(kBackHint, 38, 503, 225);
    for (int32_t s : {kNormalListCover, kResumeCover, kPageLeftLit, kPageRightLit, kSwitchCover}) ShowSprite(s, false);
    for (int32_t s : kLeftHighlight) ShowSprite(s, false);
    if (ReturnState == StateTitle) {
        ShowSprite(kResumeCover, true);
        SlotListFromGame = 0;
    }
    // Setting both page variables keeps EndFrame from reading the same page a second time.
    SlotListPage = SlotListPagePrev = SlotPage(SettingsBlock.lastSaveSlot);
    SlotListPageSet(0, SlotListPage);
    SaveListMode = ListLoad;
}

void SaveListInit() {
    // Set before the common part, so that the plates take the save list's colours even when called
    // in another mode.
    SaveListMode = ListSaveSetUp;
    ListSetUpCommon(kSaveHeadingCell);
    // The list switch cannot be selected while saving, so it stays covered.
    ShowSprite(kSwitchCover, true);
    SlotListPage = SlotListPagePrev = SlotPage(SettingsBlock.lastSaveSlot);
    SlotListPageSet(0, SlotListPage);
    SaveListMode = ListSave;
}

void AutoSaveListInit() {
    SaveListMode = ListAutoSetUp;
    ListSetUpCommon(kLoadHeadingCell);
    if (ReturnState == StateTitle) SlotListFromGame = 0;
    for (int32_t s : kLeftHighlight) ShowSprite(s, false);
    for (int32_t s : {kPageLeftLit, kPageRightLit}) ShowSprite(s, false);
    // Resume cannot be chosen from the title: its cover shows that.
    ShowSprite(kResumeCover, SlotListFromGame == 0);
    ShowSprite(kSwitchCover, true);
    ShowSprite(kNormalListCover, true);
    ResetAllTextLayers();
    // A counter of 1 gives slot 0, which SlotPage turns into the first page.
    SlotListPage = SlotListPagePrev = SlotPage(static_cast<int64_t>(SettingsBlock.autoSaveCounter) - 1);
    SlotListPageSet(1, SlotListPage);
    SaveListMode = ListAuto;
}

void LoadListMain() {
    // Input waits until the fade ends; the set-up has already run by then, so the list is drawn
    // during the fade.
    if (!FadeState.busy) ListMain();
}
void SaveListMain() {
    if (!FadeState.busy) ListMain();
}
void AutoSaveListMain() {
    if (!FadeState.busy) ListMain();
}
