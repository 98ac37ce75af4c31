#pragma once
// The &AAn listings over the exchange: listChannelIds for ID-listed sensors, listItuIds for ITU
// units, listMixedIds for all units of a mixed module. Results: 0 listed, 2 no units or no answer,
// 3 refused. `out`, when given, receives the decoded listing.
#include "sensordata/id_records.h"
#include "sensordata/list_sinks.h"

namespace rxq {

inline constexpr const char* kListNoAnswerText = "模块未应答，请重试一次!";

int listChannelIds(SensorDataContext& cx, int channel, const ListSinks* lists = nullptr, IdListing* out = nullptr);
int listItuIds(SensorDataContext& cx, int channel, const ListSinks* lists = nullptr, IdListing* out = nullptr);
int listMixedIds(SensorDataContext& cx, const ListSinks* lists = nullptr, IdListing* out = nullptr);

}  // namespace rxq
