// Sources of the members every data set must hold (the interface sheets, the
// title pictures, the system sounds, the title music, the first script),
// plain but in the forms the kit takes, for tests that build whole sets.
#pragma once

#include <string>

// Writes them under folder + "/req/" (folder is the manifest's).
void WriteRequiredSources(const std::string& folder);

// The manifest rows naming them for one view ("" for a view with none).
std::string RequiredRows(const std::string& view);

// "archive VIEW" and its rows for every view with required members but the
// ones named in skip (blank-separated).
std::string RequiredArchives(const std::string& skip = "");
