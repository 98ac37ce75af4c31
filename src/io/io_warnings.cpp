#include "io/io_warnings.h"

#include "app/app.h"
#include "io/io_texts.h"
#include "link/exchange.h"
#include "link/link_lost.h"

namespace rxq {

void ioWarning(App& app, const char* text)
{
    app.desktop.message({text, kIoCaption, ui::Icon::Warning, ui::Buttons::Ok});
}

void exchangeWarning(App& app, int result, const char* noAnswerText)
{
    if (isLinkLost(result))
        app.desktop.message({linkLostText(app.link), kLinkLostCaption, ui::Icon::Warning, ui::Buttons::Ok});
    else
        ioWarning(app, noAnswerText);
}

}  // namespace rxq
