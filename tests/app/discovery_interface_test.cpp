/*
 * Checks that "address/mask" parses into two 32-bit numbers, first octet highest, and that text
 * with a missing or malformed half gives nothing.
 */
#include <gtest/gtest.h>

#include "app/discovery_interface.h"

TEST(DiscoveryInterface, AddressSlashMaskOrNothing)
{
    const auto loopback = rxq::parseDiscoveryInterface("127.0.0.2/255.255.255.255");
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->address, 0x7F000002u);
    EXPECT_EQ(loopback->mask, 0xFFFFFFFFu);
    for (const char* bad : {"", "127.0.0.2", "127.0.0.2/", "/255.0.0.0", "127.0.0/255.0.0.0", "a.b.c.d/255.0.0.0"})
        EXPECT_FALSE(rxq::parseDiscoveryInterface(bad)) << bad;
}
