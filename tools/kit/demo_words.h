// The words of a story that the demo's pictures carry: the starter set paints
// the same pictures with words of no story, for an author to replace.
#pragma once

struct DemoWords {
    const char* logoLine;       // under the program's name on the logo
    const char* greeting;       // at the top of the picture beside name entry
    const char* staff;          // the staff roll's strip
    const char* tracks[20];     // the sound room's titles
    const char* endings[6][2];  // the ending cards: heading and title
    const char* navigators[5];  // under the extras' portraits
};

extern const DemoWords kDemoWords;
extern const DemoWords kStarterWords;
