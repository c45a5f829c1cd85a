// The tables of the authoring guide that come from the game's own tables, so
// that guide and game cannot drift: what a set must hold, the pictures' sizes,
// the rectangles the screens cut from each sheet (with their drawings,
// tools/kit/guide_sheets.h), the gallery's and the replay lists' fixed codes.
// In docs/authoring.md each stands between "<!-- generated: NAME -->" and
// "<!-- end generated -->".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The names of the blocks, in the guide's order.
std::vector<std::string> GuideBlockNames();
// One block's text (markdown, ending in a newline); empty for an unknown name.
std::string GuideBlock(const std::string& name);

// The guide with every generated block replaced by its text.  0 with *error
// set when a block is unknown or has no end marker.
int32_t UpdateGuide(const std::string& guide, std::string* updated, std::string* error);
