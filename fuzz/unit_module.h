#pragma once
// A module record for the unit-list fuzz targets, read from the front of the input: the model
// (one of each layout the listings tell apart), eight channel counts as the module reported them,
// a 16-bit total and whether its numbers were loaded.
#include <array>
#include <cstdint>

#include "byte_reader.h"
#include "modules/module_table.h"

namespace fuzz {

inline rxq::ModuleRecord unitModule(ByteReader& in)
{
    struct Model {
        int modelCode;
        int typeCode;
    };
    static constexpr std::array<Model, 10> kModels{{
        {5586, 0x80}, {5784, 0x83}, {5786, 0x83}, {5786, 0x80}, {5883, 0x81},
        {6183, 0x86}, {6184, 0x84}, {6243, 0x88}, {6245, 0x86}, {6281, 0x88},
    }};
    const Model model = kModels[in.byte() % kModels.size()];
    rxq::ModuleRecord m;
    m.modelCode = model.modelCode;
    m.typeCode = model.typeCode;
    for (auto& count : m.channelSensorCount)
        count = in.byte();
    m.sensorTotal = in.word();
    m.numbersLoaded = in.byte() & 1;
    for (auto& channel : m.sensorNumbers)
        channel.fill(static_cast<uint8_t>(in.byte()));
    return m;
}

}  // namespace fuzz
