/*
 * Defines the two shared name buffers, both empty strings at start.
 */
#include "scenario/player_names.h"

char FamilyName[256];
char GivenName[256];
