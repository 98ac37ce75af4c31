/*
 * Builds the operator's lost-link texts, which all rest on linkName, and closes the link by its
 * converter kind before refreshing the window through the hooks.
 */
#include "link/link_lost.h"

#include <cstdio>

#include "link/gateway_link.h"
#include "link/port_map.h"
#include "link/serial_port.h"

namespace rxq {

std::string linkName(const LinkContext& link)
{
    if (link.settings.converterKind == ConverterKind::NetTo485)
        return "网关 " + link.state.gatewayHostText + ":" + std::to_string(link.state.portEntry);
    const int port = link.settings.comPort;
    return "COM" + std::to_string(port) + " (" + serialDevicePath(link, port) + ")";
}

std::string linkLostText(const LinkContext& link)
{
    return "通讯连接 " + linkName(link) + " 已断开，请检查连接后重新打开通讯!";
}

void closeLostLink(LinkContext& link)
{
    // Without this check a repeated call would close the link and refresh the window again.
    if (!link.state.linkOpen)
        return;
    if (link.settings.converterKind == ConverterKind::NetTo485)
        closeGatewayLink(link);
    else
        closeSerialLink(link);
    // Hooks may be empty, and calling an empty std::function would throw.
    if (link.hooks.updateTitle)
        link.hooks.updateTitle();
    if (link.hooks.updateMenus)
        link.hooks.updateMenus();
}

std::string searchLinkLostText(const LinkContext& link, int address)
{
    // In pieces, so that the English catalogue can translate each of them around the address.
    char hex[4];
    // The mask limits the value to two digits, so they fit hex with the terminating null: 10 gives
    // "0A".
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(address & 0xFF));
    return linkLostText(link) + "\r\n" + "搜索在地址 " + hex + "H 处中止，已找到的模块予以保留。";
}

}  // namespace rxq
