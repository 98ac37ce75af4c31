#pragma once
// The warnings of the IO dialogs: "系统提示" with the warning icon, and for a failed exchange the
// lost link named instead of the module's silence when it was the link that went.
namespace rxq {

struct IoContext;

void ioWarning(IoContext& cx, const char* text);
// `result` is the exchange's negative result.
void exchangeWarning(IoContext& cx, int result, const char* noAnswerText);

}  // namespace rxq
