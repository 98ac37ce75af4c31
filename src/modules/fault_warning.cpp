/*
 * Picks one of three fixed texts by whether each mask is zero; which channels are set makes no
 * difference.
 */
#include "modules/fault_warning.h"

namespace rxq {

std::string faultWarningText(uint8_t errorChannels, uint8_t warningChannels)
{
    if (errorChannels != 0 && warningChannels == 0)
        return "此模块某通道有错误! \r\n请检查是否有以下错误:\r\n1-- 此通道线缆太长，超过模块负载能力.\r\n2-- "
               "此通道线缆存在不合理分支布线.\r\n3-- 此通道线缆所处现场有强干扰源.\r\n\r\n请查看<参数> -> "
               "<故障状态>指示.\r\n";
    if (errorChannels == 0 && warningChannels != 0)
        return "此模块某通道有警告! \r\n请检查是否有以下警告:\r\n1-- 此通道传感器编号有重号!\r\n请查看<参数> -> "
               "<故障状态>指示.\r\n";
    // Reached with both masks set and also with both zero, so a fault code that names no channel
    // gets the combined text.
    return "此模块某通道有错误(或警告)! \r\n请检查是否有以下(错误):\r\n1-- 此通道线缆太长，超过模块负载能力.\r\n2-- "
           "此通道线缆存在不合理分支布线.\r\n3-- 此通道线缆所处现场有强干扰源.\r\n\r\n或请检查是否有以下(警告):\r\n4-- "
           "此通道传感器编号有重号!\r\n请查看<参数> -> <故障状态>指示.\r\n";
}

}  // namespace rxq
