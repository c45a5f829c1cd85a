// The extras: the frame (backdrop, heading, side menu, the navigator's
// portrait) and the four sub-screens that run inside it: the picture
// gallery, the sound room, the scene list and the ending list.
#pragma once

#include <array>
#include <cstdint>

#include "scenario/screen_helpers.h"

enum ExtrasSubState : int32_t {
    ExtrasGalleryInit = 0,
    ExtrasGallery = 1,
    ExtrasSoundRoomInit = 2,
    ExtrasSoundRoom = 3,
    ExtrasSceneListInit = 4,
    ExtrasSceneList = 5,
    ExtrasEndingListInit = 6,
    ExtrasEndingList = 7,
    ExtrasViewInit = 8,
    ExtrasView = 9,
};

struct ExtrasStateRecord {
    int32_t subState;
    int32_t commentVoicePlayed;  // the gallery's rate comment was spoken this visit
    int32_t keyboardMode;        // 1: the keys drive the selection, the cursor sprite hidden
    int32_t sideMenuFocus;       // 1: the side menu has the focus
    int32_t viewFading;          // the full-size view is fading out after a click
    int32_t viewDone;            // the full-size view has shown its last variant
    int32_t item;                // selection of the focused part, -1 none
    int32_t prevItem;
    int32_t savedMouseX, savedMouseY;  // where the keyboard last put the system cursor
    int32_t page;                      // gallery 0-10, scene list 0-2
};
extern ExtrasStateRecord ExtrasState;

// One tile of the page on screen (row t / 4, column t mod 4).
struct GalleryTileRecord {
    int32_t hasAny;
    int32_t sprite;  // 85 + t once a thumbnail is loaded, else 0
    int32_t cells[9];
    int32_t seenCount;
    int32_t picture;
    int32_t firstVariant;
    int32_t shownVariant;
    int32_t shownCount;
};
inline constexpr int32_t kGalleryTiles = 16;
extern GalleryTileRecord GalleryTile[kGalleryTiles];

enum ExtrasVoiceRow : int32_t { VoiceRateFirst = 0, VoicePortraitFirst = 6, VoiceOwnEnding = 9 };

inline constexpr RangePair SideMenuBands[5] = {{120, 168}, {179, 227}, {238, 286}, {297, 345}, {356, 404}};
enum SideMenuEntry : int32_t { EntryGallery = 0, EntrySoundRoom, EntrySceneList, EntryEndingList, EntryTitle };
inline constexpr int32_t kSideMenuRight = 228;  // x below it belongs to the side menu

inline constexpr char kExtrasBgm[] = "SOUND/BGM/bgm020.ogg";

// Sprites of the frame.
inline constexpr int32_t kPortraitSprite = 14;
inline constexpr int32_t kSideHighlight[5] = {3, 5, 7, 10, 15};
inline constexpr int32_t kSideMarker[5] = {4, 6, 8, 11, 13};
inline constexpr int32_t kBackdropSprite = 0, kHeadingSprite = 1, kSidePanelSprite = 2, kEndingOverlaySprite = 9;
// The sub-screens' sprites start here; the sound room's and the ending
// list's first are their strip, the strip mirrored below, and the panel.
inline constexpr int32_t kFirstSubScreenSprite = 73;
inline constexpr int32_t kStripSprite = 73, kStripMirrorSprite = 74, kPanelSprite = 75;

void OmakeInit();  // state 60
void OmakeMain();  // state 61, every frame

// The navigator 1-5 of the settings (other values count as the nearest).
int32_t ExtrasNavigator();
// Puts the system cursor on the client point and remembers it, so that
// keyboard control holds until the mouse really moves.
void ExtrasMoveCursor(int32_t x, int32_t y);
// The back key in a sub-screen: the focus goes back to the side menu at the
// screen's own entry, under keyboard control.
void ExtrasBackToSideMenu(int32_t ownEntry);
// The popup rule of the sub-screens: help `index` (none when negative) for an
// item that stayed selected since the last frame.
void ExtrasRequestPopup(int32_t index);
// Sprite with the screen's flags, shown or hidden.
void ExtrasPlace(int32_t sprite, double x, double y, int32_t cell, bool shown);
// Clears sprites 73-1041 but the popup balloon and the cursor.
void ExtrasClearSubScreenSprites();
// A sub-screen's entry in the side menu as its set-up leaves it: the other
// entries' marks and its own highlight hidden.
void ExtrasHideOtherMarks(int32_t ownEntry);
// The three sheets into texture slots 0-2.
void ExtrasLoadSheets();
// The navigator's line of the row into slot 12, played once.
void ExtrasPlayVoice(int32_t row);
// The frame's part of every sub-screen's frame: its own marker, the switch
// between keyboard and mouse control.  Returns 1 when the side menu has the
// focus.
int32_t ExtrasFrameStep(int32_t ownEntry);
// The side menu with the focus.  focusOwn runs when the own entry is decided
// and returns 0 when it refused (no sound then).
void SideMenuStep(int32_t ownEntry, int32_t (*focusOwn)(bool byKey));
// One arrow key pressed this frame: 0 none, else the key's code.
uint8_t ExtrasArrowPressed();
