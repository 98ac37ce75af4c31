#pragma once
// The long waits of the connection setup, shown while they run: the gateway connect (bounded) and
// the seconds a gateway takes to restart. The windows stay painted and the notice counts down.
#include <string>
#include <string_view>

#include "link/link_state.h"
#include "platform/clock.h"
#include "ui/desktop.h"

namespace rxq {

inline constexpr const char* kGatewayRestartingText = "RXQ734X 正在重新启动, 请等待...";

// "<what>\r\n还剩 N 秒", N the whole seconds left rounded up.
std::string timeLeftText(std::string_view what, int leftMs);
// "正在连接 <host>:<port>, 请稍候...\r\n(最多等待 5 秒, 还剩 N 秒)".
std::string connectWaitText(std::string_view host, int port, int elapsedMs, int boundMs);
// Appended to the failure report when nobody answered: "\r\n(5 秒内没有应答, 连接已放弃)".
std::string connectTimedOutText(int boundMs);

// Sleeps totalMs on the clock in short steps, showing what is awaited and the time left.
void waitShowingTimeLeft(ui::Desktop& desktop, platform::Clock& clock, int totalMs, std::string_view what);
// openGatewayLink with the connect's wait shown (the wait cursor too); its result.
int openGatewayLinkShowingWait(ui::Desktop& desktop, LinkContext& link);

}  // namespace rxq
