// Stand-ins for the backlog view and the system menu until they land.
#pragma once

void BacklogInit();
void BacklogMain();
void SystemMenuInit();
void SystemMenuMain();
