/*
 * Runs the two modal backup dialogs, one saving the bus to a file and one comparing the bus with a
 * file. Each is a single event handler that sets a default file name on opening, acts on button
 * clicks and ends the dialog with the id of the button that closed it. Both read the modules
 * through mapBackup under a wait cursor, and both resolve the typed name with backupPath. Work
 * happens inside the handler, so the dialog stays open until the command returns.
 */
#include "backup/backup_dialogs.h"

#include <variant>

#include "backup/backup_diff.h"
#include "backup/backup_file.h"
#include "backup/map_backup.h"
#include "link/small_file.h"
#include "resources/backup_dialogs.h"

namespace rxq::backup {

namespace res = resources;

namespace {

constexpr const char* kCaption = "系统提示";

void notice(ui::Desktop& desktop, const std::string& text, ui::Icon icon = ui::Icon::Warning)
{
    desktop.message({text, kCaption, icon, ui::Buttons::Ok});
}

}  // namespace

std::string backupPath(const std::string& startDirectory, const std::string& typed)
{
    const size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // A non-blank character exists here, so the search from the end can't fail. " my bus.json "
    // gives "my bus.json": blanks inside the name stay.
    const std::string name = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    return name.front() == '/' ? name : inStartDirectory(startDirectory, name);
}

void runBackupSaveDialog(ui::Desktop& desktop, LinkContext& link, ModuleTable& table)
{
    desktop.runModal(res::backupSaveTemplate(), [&](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            d.setText(res::kBackupSaveFile, kDefaultBackupName);
            d.setFocus(res::kBackupSaveFile);
            break;
        case ui::EventKind::Command:
            // Notifications other than a click, such as those from the edit field, are ignored.
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kBackupSaveCancel) {
                d.end(res::kBackupSaveCancel);
            } else if (e.id == res::kBackupSave) {
                const std::string path = backupPath(link.state.startDirectory, d.text(res::kBackupSaveFile));
                if (path.empty()) {
                    notice(desktop, kNoFileNameText);
                    // Leaves only the switch, so the dialog stays open for another try; a failed
                    // write below does the same.
                    break;
                }
                BusBackup doc;
                {
                    // The inner block ends the cursor object's life before any message box
                    // appears.
                    ui::WaitCursor wait(desktop);
                    doc = mapBackup(link, table);
                }
                std::string error;
                if (!writeBackupFile(path, doc, error)) {
                    notice(desktop, kBackupFailedText + error);
                    break;
                }
                std::string silent;
                // Modules that did not answer fully don't stop the save. The file is written with
                // them, and their addresses are listed in decimal, such as "3, 17", under a
                // warning icon instead of the information one.
                for (const ModuleBackup& m : doc.modules)
                    if (!m.answered)
                        silent += (silent.empty() ? "" : ", ") + std::to_string(m.address);
                notice(desktop, kBackupSavedText + path + (silent.empty() ? "" : "\r\n" + std::string(kBackupSilentText) + silent),
                       silent.empty() ? ui::Icon::Information : ui::Icon::Warning);
                d.end(res::kBackupSave);
            }
            break;
        case ui::EventKind::Close:
            d.end(res::kBackupSaveCancel);
            break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll:
            break;
        }
    });
}

void runBackupCompareDialog(ui::Desktop& desktop, LinkContext& link, ModuleTable& table)
{
    // Clears the list first, so a second comparison or an error replaces the earlier result.
    auto show = [](ui::Dialog& d, const std::vector<std::string>& lines) {
        d.listClear(res::kBackupCompareLines);
        for (const std::string& line : lines)
            d.listAdd(res::kBackupCompareLines, line);
    };
    desktop.runModal(res::backupCompareTemplate(), [&](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            d.setText(res::kBackupCompareFile, kDefaultBackupName);
            d.setFocus(res::kBackupCompareFile);
            break;
        case ui::EventKind::Command:
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kBackupCompareLeave) {
                d.end(res::kBackupCompareLeave);
            } else if (e.id == res::kBackupCompare) {
                const std::string path = backupPath(link.state.startDirectory, d.text(res::kBackupCompareFile));
                if (path.empty()) {
                    notice(desktop, kNoFileNameText);
                    break;
                }
                // The file first, whole: a refused one is said before the bus is asked anything.
                auto parsed = readBackupFile(path);
                if (const auto* error = std::get_if<ParseError>(&parsed)) {
                    // The error goes into the list rather than a message box, and the operator can
                    // correct the name and compare again.
                    show(d, {error->line});
                    break;
                }
                BusBackup live;
                {
                    ui::WaitCursor wait(desktop);
                    live = mapBackup(link, table);
                }
                // The file goes first and the bus second: the differences read as "was" on file
                // and "now" on the bus. The dialog stays open to show them.
                show(d, diffLines(diffBackups(std::get<BusBackup>(parsed), live)));
            }
            break;
        case ui::EventKind::Close:
            d.end(res::kBackupCompareLeave);
            break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll:
            break;
        }
    });
}

}  // namespace rxq::backup
