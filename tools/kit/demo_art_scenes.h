// The demo set's scene pictures, painted: backgrounds, the two characters in
// three expressions with their shared masks, the face cut-in, the event
// pictures with their gallery thumbnails, the transition masks and the
// slideshow's loose pictures.
#pragma once

#include <vector>

#include "tools/kit/vrk_write.h"

std::vector<KitMember> DemoBgMembers();         // "PICTURE/BG/bg1.vrk"
std::vector<KitMember> DemoCharMembers();       // "PICTURE/CHAR/ch.vrk"
std::vector<KitMember> DemoEventMembers();      // "PICTURE/EVENT/ev1.vrk"
std::vector<KitMember> DemoEvent3Members();     // "PICTURE/EVENT/ev3.vrk": white1 and the transition masks
std::vector<KitMember> DemoThumbnailMembers();  // "PICTURE/SEET/ev....bmp", appended to the sheets
std::vector<KitMember> DemoOpeningFiles();      // loose "PICTURE/OPENING/<n>.bmp"
