#pragma once
// The warnings of the IO dialogs: "系统提示" with the warning icon, and for a failed exchange the
// lost link named instead of the module's silence when it was the link that went.
namespace rxq {

struct App;

void ioWarning(App& app, const char* text);
// `result` is the exchange's negative result.
void exchangeWarning(App& app, int result, const char* noAnswerText);

}  // namespace rxq
