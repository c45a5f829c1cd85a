// The per-frame tweens that carry unsynchronised movements while the script
// goes on.  ScriptMain runs them every frame in this order.
#pragma once

void UpdateSpriteMove();
void UpdateCharMove();
void UpdateCharSwayX();
void UpdateCharSwayY();
void UpdateCharTweenA();
void UpdateCharTweenB();
void UpdateBgMove();
