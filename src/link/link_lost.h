#pragma once
// The operator's words for a lost link: which link it was, and what was going on when it went.
// Every dialog that gets isLinkLost from an exchange shows one of these instead of "no answer".
#include <string>

#include "link/link_state.h"

namespace rxq {

inline constexpr const char* kLinkLostCaption = "系统提示";

// "COM1 (/dev/ttyS0)" for a serial converter, "网关 192.168.0.7:10001" for the gateway.
std::string linkName(const LinkContext& link);

// The link named, and that it has gone.
std::string linkLostText(const LinkContext& link);

// A link found lost is closed as "关闭" closes it, so that the window shows the closed-link look
// (title, menus, communication dialog) while the settings it was opened with stay for "打开".
// Nothing happens when no link is open.
void closeLostLink(LinkContext& link);

// The same after a search that ended there: the address reached, and that the modules found stay.
std::string searchLinkLostText(const LinkContext& link, int address);

}  // namespace rxq
