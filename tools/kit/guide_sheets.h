// The authoring guide's pages on the interface sheets: for each sheet the
// rectangles its screens cut from it, as a table and as a drawing (SVG),
// both from the screens' own cell tables.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The markdown of the sheets' block: each sheet's sizes, its drawing
// ("sheets/NAME.svg", beside the guide) and its rectangles.
std::string GuideSheetsBlock();
// The drawings: file name under the guide's "sheets/" folder, and its text.
std::vector<std::pair<std::string, std::string>> GuideSheetDrawings();
