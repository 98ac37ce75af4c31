/*
 * Keeps the operator informed during two long waits: a fixed pause counted down in short steps,
 * and a gateway connection whose progress callback refreshes the same kind of notice. The text
 * builders take milliseconds and show whole seconds.
 */
#include "connection/long_waits.h"

#include <algorithm>
#include <optional>

#include "link/gateway_link.h"
#include "platform/tcp.h"

namespace rxq {

namespace {

// Short enough that the windows repaint smoothly while a wait runs.
constexpr int kWaitStepMs = 100;

// Rounds up, so 1 ms still reads as 1 second and 0 appears only when nothing is left: 8900 gives
// 9.
int secondsUp(int ms) { return ms <= 0 ? 0 : (ms + 999) / 1000; }

}  // namespace

std::string timeLeftText(std::string_view what, int leftMs)
{
    return std::string(what) + "\r\n还剩 " + std::to_string(secondsUp(leftMs)) + " 秒";
}

std::string connectWaitText(std::string_view host, int port, int elapsedMs, int boundMs)
{
    return "正在连接 " + std::string(host) + ":" + std::to_string(port) + ", 请稍候...\r\n(最多等待 " +
           std::to_string(secondsUp(boundMs)) + " 秒, 还剩 " + std::to_string(secondsUp(boundMs - elapsedMs)) +
           " 秒)";
}

std::string connectTimedOutText(int boundMs)
{
    return "\r\n(" + std::to_string(secondsUp(boundMs)) + " 秒内没有应答, 连接已放弃)";
}

void waitShowingTimeLeft(ui::Desktop& desktop, platform::Clock& clock, int totalMs, std::string_view what)
{
    ui::WaitCursor cursor(desktop);
    ui::WaitNotice notice(desktop);
    for (int left = totalMs; left > 0;) {
        notice.show(timeLeftText(what, left));
        // The last step may be shorter: 250 ms sleeps 100, 100 and 50. The countdown adds up
        // requested sleeps, not measured time.
        const int step = std::min(left, kWaitStepMs);
        clock.sleepMs(step);
        left -= step;
    }
}

int openGatewayLinkShowingWait(ui::Desktop& desktop, LinkContext& link)
{
    ui::WaitCursor cursor(desktop);
    if (link.tcp == nullptr)
        return openGatewayLink(link);
    ui::WaitNotice notice(desktop);
    platform::ConnectWait wait = link.tcp->connectWait();
    const int bound = wait.boundMs;
    const std::string host = link.state.hostEntry;
    const int port = link.state.portEntry;
    wait.waiting = [&](int elapsedMs) { notice.show(connectWaitText(host, port, elapsedMs, bound)); };
    // Declared last, so it is destroyed before the notice and the locals the callback holds by
    // reference.
    platform::ConnectWaitScope scope(*link.tcp, std::move(wait));
    notice.show(connectWaitText(host, port, 0, bound));
    return openGatewayLink(link);
}

}  // namespace rxq
