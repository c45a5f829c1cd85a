// Placeholder until the sprite motion block lands: the tweens move nothing.
#include "scenario/motion.h"

void UpdateSpriteMove() {}
void UpdateCharMove() {}
void UpdateCharSwayX() {}
void UpdateCharSwayY() {}
void UpdateCharTweenA() {}
void UpdateCharTweenB() {}
void UpdateBgMove() {}
