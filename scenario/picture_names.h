// The picture names a save records and the scene rebuild shows: only the
// pictures on the screen, and for every change that runs without a wait the
// picture it leaves once it has ended.
#pragma once

#include <cstdint>

// The background's and the event picture's names once their changes without
// a wait have ended: the incoming picture's, none after a removal.
const char* BgNameAtEnd();
const char* EventNameAtEnd();
// Character k (0 A on sprite 2, 1 B on sprite 3) is leaving without a wait:
// still on its way, or arrived and waiting for the other leaver.
bool CharacterLeaving(int32_t k);
// Character k's picture name once its removal without a wait has ended.
const char* CharacterNameAtEnd(int32_t k);
// Empties the names of the characters leaving without a wait.  Only their
// sprites know it, and leaving play for another screen clears the sprites.
void ForgetLeavingCharacters();
// Empties the names of the event picture and the characters that are not on
// the screen (sprite inactive or at alpha 0), so that a save names only what
// the player sees; a picture that a show is bringing in counts as shown.
void ForgetHiddenPictures();
