// The player's family and given names (Shift-JIS): typed on the name-entry
// screen, put into messages and name plates for "#Family#" and "#First#",
// stored in saves and the settings.
#pragma once

extern char FamilyName[256];
extern char GivenName[256];
