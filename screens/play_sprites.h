// The play screen's sprites beside the message window's (scenario/message.h)
// and the choices' (scenario/choice.h): the system menu and the backlog
// view, shared by the play screen, its rebuild, the backlog and the menu.
#pragma once

#include <cstdint>

// The system menu: its panel and a highlight for each of its six items.
inline constexpr int32_t kMenuPanelSprite = 287, kFirstMenuHighlightSprite = 288;
// The backlog view: its panel (294) to the scroll thumb (301), the arrows'
// highlights and the voice icons.
inline constexpr int32_t kFirstBacklogSprite = 294, kBacklogCloseHighlightSprite = 300, kBacklogThumbSprite = 301;
inline constexpr int32_t kBacklogUpHighlightSprite = 335, kBacklogDownHighlightSprite = 336;
inline constexpr int32_t kFirstBacklogIconSprite = 303, kLastBacklogIconSprite = 318;
