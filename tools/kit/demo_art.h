// The pictures of the demo data set, painted by code: the interface sheets
// of "PICTURE/SEET/set.vrk" (the screens' sheets drawn cell by cell by
// demo_art_screens.h, the two slideshow spares labelled placeholders of their
// sizes) and the four pictures of "PICTURE/TITLE/tai.vrk".
#pragma once

#include <cstdint>
#include <vector>

#include "tools/kit/demo_words.h"
#include "tools/kit/vrk_write.h"

struct DemoPictureSize {
    const char* name;  // member name
    int32_t width, height;
};

// Every picture member of the two archives with its size, in archive order
// (sheet masks have their sheet's size).
extern const DemoPictureSize kDemoSheetSizes[];
extern const int32_t kDemoSheetCount;
extern const DemoPictureSize kDemoTitleSizes[];
extern const int32_t kDemoTitleCount;

// Members in archive order, BMP files unpacked (the archive writer packs them),
// with the words given.
std::vector<KitMember> DemoSheetMembers(const DemoWords& words = kDemoWords);
std::vector<KitMember> DemoTitleMembers(const DemoWords& words = kDemoWords);
