// What the game can use of a data set, checked before anything is written:
// the members the screens take by position or the start-up loads by name,
// and each member in the form its loader shows or plays as meant (a
// picture's size, depth and mask, a sound's format).  The guide's tables of
// what a set must hold come from the same tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/screen_helpers.h"
#include "tools/kit/data_set.h"

struct KitRequiredMember {
    const char* view;  // the index that holds it
    int32_t position;  // the row the screens take it from, or -1: found by name
    const char* name;
    const char* takenBy;  // what shows or plays it
};
extern const KitRequiredMember kKitRequiredMembers[];
extern const size_t kKitRequiredMemberCount;

// The size and use of a picture member, found from its archive and name.
struct KitPictureRule {
    const char* what = nullptr;  // "a background", ...; null: no rule (the game never shows it)
    int32_t minWidth = 0, minHeight = 0;  // the size it may have; min = max: exactly that size
    int32_t maxWidth = 0, maxHeight = 0;
    bool mask = false;           // the grey mask of another picture, of that picture's size
    bool shownMasked = false;    // shown through a mask (an 8-bit black stays black)
};
// position: the member's row in its archive.  A loose file's kind is
// kKitLooseFiles.  An interface sheet is at least as large as the
// rectangles its screens cut from it reach.
KitPictureRule KitPictureRuleFor(const KitArchiveKind* kind, const std::string& name, int32_t position);

// The rectangles the screens cut from an interface sheet ("PICTURE/SEET/setup.bmp"),
// from the screens' own tables; empty for a sheet shown whole or not a sheet.
std::vector<PermanentCell> KitSheetCells(const std::string& sheet);
// The side of the texture slot the sheet is copied into (1024, or 512, 256).
int32_t KitSheetSlotSide(const std::string& sheet);

// The members of one archive of a set, by name, with the manifest line that
// names the archive (0 when the set has no manifest).
struct KitArchiveNames {
    const KitArchiveKind* kind;
    int32_t line;
    std::vector<std::string> names;
};

// Refuses a set that lacks a member of kKitRequiredMembers: "ORIGIN[:LINE]:
// NAME is missing: what takes it".
int32_t CheckRequiredMembers(const std::string& origin, const std::vector<KitArchiveNames>& archives,
                             std::string* error);

// Refuses the first member the game cannot show or play as meant:
// "ORIGIN:LINE: NAME: why" (without the line when the input has none).
int32_t CheckSetMembers(const std::vector<KitSetInput>& inputs, std::string* error);
