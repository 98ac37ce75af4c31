/*
 * Raises the IO dialogs' warning boxes; a failed exchange gets the lost-link text and caption when
 * its result says the link went, otherwise the caller's own text.
 */
#include "io/io_warnings.h"

#include "io/io_context.h"
#include "io/io_texts.h"
#include "link/exchange.h"
#include "link/link_lost.h"

namespace rxq {

void ioWarning(IoContext& cx, const char* text)
{
    cx.desktop.message({text, kIoCaption, ui::Icon::Warning, ui::Buttons::Ok});
}

void exchangeWarning(IoContext& cx, int result, const char* noAnswerText)
{
    if (isLinkLost(result))
        cx.desktop.message({linkLostText(cx.link), kLinkLostCaption, ui::Icon::Warning, ui::Buttons::Ok});
    else
        ioWarning(cx, noAnswerText);
}

}  // namespace rxq
