/*
 * Turns a failed port opening into a sentence for the operator, trying the COM mapping first and
 * the kind of error second.
 */
#include "connection/open_error_text.h"

namespace rxq {

std::string openErrorText(platform::SerialOpenError kind, const std::string& path, const std::string& systemText)
{
    using platform::SerialOpenError;
    switch (kind) {
    case SerialOpenError::NotFound: return "设备 " + path + " 不存在 (转换器没有接上, 或串口号选错).";
    case SerialOpenError::PermissionDenied:
        return "没有权限打开设备 " + path + " (请把当前用户加入设备所属的组, 通常是 dialout, 然后重新登录).";
    case SerialOpenError::Busy: return "设备 " + path + " 正被其他程序使用.";
    case SerialOpenError::NotSerial: return path + " 不是串口设备.";
    // Neither kind has a sentence of its own, so both leave the switch and yield the system's
    // text, which may be empty.
    case SerialOpenError::None:
    case SerialOpenError::Other: break;
    }
    return systemText;
}

// Entry i belongs to COM i+1, so a path found at index 2 is reported as COM3. When two COM numbers
// map to the same device, the lower one is named.
std::string openErrorText(const LinkState& state)
{
    // A port mapped to an adapter by name: the adapter is not plugged in, said by that name.
    if (state.lastOpenErrorKind == platform::SerialOpenError::NotFound && !state.lastOpenPath.empty())
        for (size_t i = 0; i < state.mappedDevices.size(); ++i)
            if (state.mappedDevices[i] == state.lastOpenPath)
                return "COM" + std::to_string(i + 1) + " 映射的设备 " + state.lastOpenPath + " 不在 (适配器没有插上?).";
    return openErrorText(state.lastOpenErrorKind, state.lastOpenPath, state.lastOpenError);
}

}  // namespace rxq
