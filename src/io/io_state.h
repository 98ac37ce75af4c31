#pragma once
// What the IO dialogs keep between openings: the patrol flag of the digital IO dialog, the row and
// the unit lines of the IO test, and the offset state of the ITU settings dialog.
#include <array>
#include <cstdint>
#include <string>

namespace rxq {

inline constexpr int kIoUnitLines = 64;  // unit lines the IO test keeps, one per position
inline constexpr int kOffsetCentre = 15;  // offset position of 0; positions run 0..30

struct IoState {
    bool patrolActive = false;
    int ioTestRow = 0;
    std::array<std::string, kIoUnitLines> idListText{};
    int idListChannel = -1;  // the channel the unit lines were listed from; -1 after a failed listing
    int offsetPosition = kOffsetCentre;
    int offsetPositionAtOpen = kOffsetCentre;
    uint8_t offsetCode = 0xA0;
};

}  // namespace rxq
