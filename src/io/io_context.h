#pragma once
// What the IO dialogs work on: the window system, the link, the module table, the unit tables the
// data display filled (the selected ITU unit, kinds and settings) and the IO state they keep
// between openings. The main window builds it from its records.
#include "io/io_state.h"
#include "link/link_state.h"
#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"
#include "ui/desktop.h"

namespace rxq {

struct IoContext {
    ui::Desktop& desktop;
    LinkContext& link;
    ModuleTable& modules;
    SensorTables& units;
    IoState& io;
};

}  // namespace rxq
