#include "resources/texts_glossary.h"

namespace rxq::resources {

namespace {

// Looked for without regard to capitals; a longer term keeps the word of the shorter one it holds.
constexpr GlossaryTerm kGlossary[] = {
    {"序号", "position", "Pos"},          // a sensor's or a row's place in its list
    {"编号", "number", "No."},            // the number a sensor is given
    {"起点", "min", ""},                  // the ends of a curve's axis
    {"终点", "max", ""},
    {"湿度", "humidity", "Hum"},
    {"温度", "temperature", "Temp"},
    {"刷新", "refresh", ""},
    {"刷新启动", "Refresh on", ""},       // the periodic refresh, not the IO dialog's one read
    {"刷新停止", "Refresh off", ""},
    {"设定成功", "set successfully", ""},
    {"同组", "same subnet", ""},
    {"子网掩码", "netmask", ""},
    {"搜索IP参数", "Find IP params", ""},
    {"搜索 IP 参数", "Find IP params", ""},
    {"故障状态", "fault state", ""},
    {"模块", "module", ""},
    {"传感器", "sensor", ""},
    {"波特率", "baud", ""},
    {"下载", "download", ""},
    {"复位", "reset", ""},
    {"报警", "alarm", ""},
    {"通道", "channel", "Ch"},
};

}  // namespace

std::span<const GlossaryTerm> englishGlossary() { return kGlossary; }

}  // namespace rxq::resources
