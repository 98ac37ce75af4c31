#include "modules/search_dialog.h"

#include <cstdio>
#include <optional>

#include "link/link_lost.h"
#include "modules/search.h"
#include "resources/search_dialog_1009.h"

namespace rxq {

namespace res = resources;

std::string searchAddressText(int address)
{
    char text[16];
    std::snprintf(text, sizeof text, " %02X", static_cast<unsigned>(address & 0xFF));
    return text;
}

std::string searchFoundText(int found)
{
    char text[16];
    std::snprintf(text, sizeof text, " %02d", found);
    return text;
}

std::string retryQuestionText(uint8_t address)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d 号模块参数未读取完毕,是否再试一次?", static_cast<int>(address));
    return text;
}

namespace {

void showProgress(ui::Dialog& d, int address, int found)
{
    d.setText(res::kSearchAddress, searchAddressText(address));
    d.setText(res::kSearchFound, searchFoundText(found));
}

}  // namespace

int runSearchDialog(ui::Desktop& desktop, LinkContext& link, ModuleTable& table)
{
    SearchEngine engine(link, table);

    const RetryQuestion ask = [&desktop](int, uint8_t address) {
        const ui::Answer a = desktop.message(
            {retryQuestionText(address), kRetryCaption, ui::Icon::Warning, ui::Buttons::YesNo});
        return a == ui::Answer::Yes;
    };

    // A search the link ran out under ends there, saying so; the modules found so far stay.
    auto endOnLostLink = [&](ui::Dialog& d) {
        if (!engine.linkLost())
            return false;
        desktop.message({searchLinkLostText(link, engine.lostAddress()), kLinkLostCaption, ui::Icon::Warning,
                         ui::Buttons::Ok});
        d.end(kSearchEndedByStop);
        return true;
    };

    auto stop = [&](ui::Dialog& d) {
        d.killTimer(kSearchTimer);
        {
            std::optional<ui::WaitCursor> wait;
            if (engine.probing() && table.moduleCount > 0)
                wait.emplace(desktop);
            engine.stop(ask);
        }
        if (!endOnLostLink(d))
            d.end(kSearchEndedByStop);
    };

    return desktop.runModal(res::searchDialogTemplate(), [&](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            showProgress(d, 0, 0);
            d.setFocus(res::kSearchStart);
            break;
        case ui::EventKind::Command:
            if (e.id == res::kSearchStart && e.code == ui::notify::kClicked) {
                engine.start();
                showProgress(d, 0, 0);
                d.setTimer(kSearchTimer, kSearchTickMs);
            } else if (e.id == res::kSearchStop && e.code == ui::notify::kClicked) {
                stop(d);
            }
            break;
        case ui::EventKind::Timer:
            if (e.id != kSearchTimer)
                break;
            d.killTimer(kSearchTimer);
            if (!engine.probing())
                break;  // a tick left over from before a stop
            {
                const SearchProgress p = engine.probeNext();
                showProgress(d, p.address, p.found);
                if (p.linkLost) {
                    endOnLostLink(d);
                } else if (p.done) {
                    d.repaint();
                    engine.complete();
                    if (!endOnLostLink(d))
                        d.end(kSearchEndedAutomatically);
                } else {
                    d.setTimer(kSearchTimer, kSearchTickMs);
                }
            }
            break;
        case ui::EventKind::Close:
            stop(d);
            break;
        case ui::EventKind::Scroll:
            break;
        }
    });
}

}  // namespace rxq
