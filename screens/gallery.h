// The picture gallery of the extras: pages of thumbnails of the event
// pictures seen, the collection rate with its bar and spoken comment, and a
// full-size view that steps through a picture's seen variants.  The scene
// list shares its tile layout, hit bands and rate display.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int32_t kGalleryPictures = 196;
inline constexpr int32_t kGalleryVariants = 9;
inline constexpr int32_t kGalleryPages = 11;
inline constexpr int32_t kGalleryNamed = 165;
using GalleryNameTable = std::array<std::array<std::array<char, 64>, kGalleryVariants>, kGalleryPictures>;
// By picture and variant; an empty name: no such variant.
extern const GalleryNameTable GalleryThumbNames;    // "PICTURE/SEET/ev" + code + ".bmp"
extern const GalleryNameTable GalleryPictureNames;  // "PICTURE/EVENT/ev" + code + ".bmp"

extern int32_t GallerySeenCount;
extern double GalleryRate;

// Item numbers of the gallery besides the tabs 0-5 and the tiles 6-21.
enum GalleryItem : int32_t { GalleryFirstTile = 6, GalleryLeftArrow = 22, GalleryRightArrow = 23, GalleryRateBar = 24 };

void GalleryInit();      // sub-state 0
void GalleryMain();      // sub-state 1
void GalleryViewInit();  // sub-state 8, after the fade-out
void GalleryViewMain();  // sub-state 9
void GalleryPageLoad(int32_t page);
void GalleryCursorClear();
// The arrow keys on the gallery's own items of the page.
int32_t GalleryKeyTarget(int32_t item, uint8_t key, int32_t page);

// Shared with the scene list.
inline constexpr int32_t kTileSpriteBase = 85;
inline constexpr int32_t kTileFrameBase = 101;
inline constexpr int32_t kLeftArrowLit = 226, kRightArrowLit = 228;
inline constexpr int32_t kPageDigitCell = 106;  // 106 + d: the page digit d
inline constexpr int32_t kPlaceholderCell = 120;
inline constexpr int32_t kThumbCellBase = 279;
// The page number (page 0 shows as 01) over the pager.
void ShowPageNumber(int32_t page);
double TileX(int32_t t);
double TileY(int32_t t);
// The tile 0-15 under the point by the row and column bands, -1 none; *row
// (if given) -1 when no row band holds y.
int32_t TileAt(int32_t x, int32_t y, int32_t* row);
// 0 left arrow, 1 right arrow, -1 neither, for a point inside the arrows' strip
// (528 < y < 568); *inStrip tells whether it is.
int32_t ArrowAt(int32_t x, int32_t y, bool* inStrip);
// The rate caption, per-cent sign, bar frame, arrows, separator and the
// count of pages.
void CreateRateAndPager(int32_t pageCount);
// The digits and bar segments of a rate in per cent.
void ShowRate(double rate);
// The comment row of a rate.
int32_t RateCommentRow(double rate);
