/*
 * Runs the modal bus search: each timer tick probes one address through the SearchEngine, and
 * after the last address or a stop the engine reads the parameters of the modules found. A tick
 * kills the timer and sets it again only while addresses remain, so a slow probe cannot pile up
 * ticks. The engine, the start time and the dialog pointer live in runSearchDialog and are shared
 * by its lambdas; the text and time helpers keep no state.
 */
#include "modules/search_dialog.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "link/link_lost.h"
#include "modules/format_text.h"
#include "modules/search.h"
#include "platform/clock.h"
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
    return formatText("%d 号模块参数未读取完毕,是否再试一次?", static_cast<int>(address));
}

ui::DialogTemplate searchDialogWithProgress()
{
    // t is a copy, so growing it here leaves the resource's own template as it is.
    ui::DialogTemplate t = res::searchDialogTemplate();
    t.height += 28;
    t.add(kSearchProgressBar, ui::ControlKind::ProgressBar, "", {12, 82, 168, 90});
    t.add(kSearchProgressText, ui::ControlKind::Label, "", {12, 94, 168, 104});
    return t;
}

int searchTimeLeftMs(int probed, int64_t elapsedMs, int total)
{
    // total is clamped first so that the next clamp has a valid range and `done` cannot exceed
    // `all`; the remainder is then never negative.
    const int all = std::clamp(total, 0, kSearchAddressCount);
    const int done = std::clamp(probed, 0, all);
    // Without a finished probe there is no pace to project, and done == 0 would divide by zero
    // below.
    if (done == 0 || elapsedMs <= 0)
        return 0;
    // For example, 64 of 256 addresses in 16000 ms leave 16000 * 192 / 64 = 48000 ms. The product
    // is formed in 64 bits, and the cap of one day keeps the result within int.
    return static_cast<int>(std::min<int64_t>(elapsedMs * (all - done) / done, 24 * 3600 * 1000));
}

std::string searchProgressLine(int address, int leftMs)
{
    // Rounds up to whole seconds, so 1 ms still shows as 1 and 1001 ms as 2; 0 appears only when
    // nothing is left.
    return formatText("已到 %02XH, 约剩 %d 秒", static_cast<unsigned>(address & 0xFF), (std::max(leftMs, 0) + 999) / 1000);
}

std::string readProgressLine(int slot, int count)
{
    return "正在读取模块参数: " + std::to_string(slot + 1) + "/" + std::to_string(count);
}

namespace {

void showProgress(ui::Dialog& d, int address, int found)
{
    d.setText(res::kSearchAddress, searchAddressText(address));
    d.setText(res::kSearchFound, searchFoundText(found));
}

// The bar and its line after `address` was probed, elapsedMs after the probes began.
void showBar(ui::Dialog& d, int address, int64_t elapsedMs)
{
    // Addresses count from 0, so after address 0x5A (90) 91 have been probed.
    const int probed = std::clamp(address + 1, 0, kSearchAddressCount);
    d.setProgress(kSearchProgressBar, probed, kSearchAddressCount);
    d.setText(kSearchProgressText, searchProgressLine(address, searchTimeLeftMs(probed, elapsedMs)));
}

}  // namespace

int runSearchDialog(ui::Desktop& desktop, LinkContext& link, ModuleTable& table)
{
    SearchEngine engine(link, table);
    int64_t startedMs = 0;
    ui::Dialog* shown = nullptr;  // the dialog while it runs, for the read progress
    // The parameter read runs inside an event handler, before control returns to the dialog, hence
    // the explicit repaint after each new text. `shown` is captured by reference, so its later
    // assignment is seen here.
    engine.onReadProgress([&](int slot, int count) {
        if (!shown)
            return;
        shown->setText(kSearchProgressText, readProgressLine(slot, count));
        shown->repaint();
    });

    // Passed to engine.stop() but not to complete(), so this question belongs to the stop path.
    const RetryQuestion ask = [&desktop](int, uint8_t address) {
        const ui::Answer a = desktop.message(
            {retryQuestionText(address), kRetryCaption, ui::Icon::Warning, ui::Buttons::YesNo});
        return a == ui::Answer::Yes;
    };

    // A search the link ran out under ends there, saying so; the modules found so far stay.
    auto endOnLostLink = [&](ui::Dialog& d) {
        // True means the dialog has been ended here with its message shown; callers end it
        // themselves only on false.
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
            // The inner block destroys the wait cursor before endOnLostLink can put up its
            // message.
            std::optional<ui::WaitCursor> wait;
            if (engine.probing() && table.moduleCount > 0)
                wait.emplace(desktop);
            engine.stop(ask);
        }
        if (!endOnLostLink(d))
            d.end(kSearchEndedByStop);
    };

    const int result = desktop.runModal(searchDialogWithProgress(), [&](ui::Dialog& d, const ui::Event& e) {
        shown = &d;
        switch (e.kind) {
        case ui::EventKind::Init:
            showProgress(d, 0, 0);
            d.setProgress(kSearchProgressBar, 0, kSearchAddressCount);
            d.setFocus(res::kSearchStart);
            break;
        case ui::EventKind::Command:
            if (e.id == res::kSearchStart && e.code == ui::notify::kClicked) {
                // The clock is read after start() returns, so the time start() takes does not
                // count towards the pace of the probes.
                engine.start();
                startedMs = link.clock.nowMs();
                showProgress(d, 0, 0);
                d.setProgress(kSearchProgressBar, 0, kSearchAddressCount);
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
                showBar(d, p.address, link.clock.nowMs() - startedMs);
                // Tested before `done`, so a link lost on the last address does not go on to
                // complete().
                if (p.linkLost) {
                    endOnLostLink(d);
                } else if (p.done) {
                    // Draws the last address and count before complete() keeps this handler busy.
                    d.repaint();
                    engine.complete();
                    // Checked again because the link can also run out during complete().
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
    // The dialog has ended; clearing the pointer keeps the progress callback from using it.
    shown = nullptr;
    return result;
}

}  // namespace rxq
