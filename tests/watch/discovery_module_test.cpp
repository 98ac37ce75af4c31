// A module's name and firmware as the hub's device shows them: never read past their arrays.
#include <gtest/gtest.h>

#include "watch/sink_options.h"

namespace rxq::watch {
namespace {

TEST(DiscoveryModule, NameAndFirmwareStopAtTheirArrays)
{
    ModuleRecord m;
    m.address = 0x56;
    m.modelCode = 6183;
    m.moduleName.fill('N');  // no terminating 0, as a broken reply could leave it
    m.firmwareVersion = {'V', '1', '.', '0', '0', 0};
    const watch::ModuleInfo info = discoveryModule(m);
    EXPECT_EQ(info.address, 0x56);
    EXPECT_EQ(info.model, 6183);
    EXPECT_EQ(info.name, std::string(8, 'N'));
    EXPECT_EQ(info.firmware, "V1.00");
}

}  // namespace
}  // namespace rxq::watch
