#pragma once
// The #AAn value readers over the exchange: readSensorValues, readItuValues and readMixedValues
// (channel 8 of a mixed module). Results: 0 read, 1 no units, 2 outside the module's channels or no
// answer, 3 refused. `out`, when given, receives the decoded values.
#include "sensordata/list_sinks.h"
#include "sensordata/value_records.h"

namespace rxq {

inline constexpr const char* kReadNoAnswerText = "模块未应答或刷新周期太短,\r\n请重试一次或增大刷新周期!";
inline constexpr int kValueReadPauseMs = 10;

int readSensorValues(SensorDataContext& cx, int channel, const ListSinks* lists = nullptr,
                     const RefreshHooks* refresh = nullptr, ValueListing* out = nullptr);
int readItuValues(SensorDataContext& cx, int channel, const ListSinks* lists = nullptr,
                  const RefreshHooks* refresh = nullptr, ValueListing* out = nullptr);
int readMixedValues(SensorDataContext& cx, const ListSinks* lists = nullptr, const RefreshHooks* refresh = nullptr,
                    ValueListing* out = nullptr);

}  // namespace rxq
