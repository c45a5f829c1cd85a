// The maker's logo and the title screen.
#pragma once

void LogoInit();   // set-up: hands over to the logo's per-frame state
void LogoMain();
void TitleInit();  // set-up: hands over to the title's per-frame state
void TitleMain();
