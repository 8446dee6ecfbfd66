// The file dialog: a paged list of the working directory's entries to pick
// a file from, entering directories on the way, or a path typed by hand.
#include <cstdio>
#include <cstring>
#include <string>

#include "qelbox_i.h"
#include "qelhelper_i.h"
#include "qelhotkey_i.h"
#include "qelscreen_i.h"
#include "qelselection_i.h"

namespace {

constexpr size_t kPathSize = 1026;
constexpr uint8_t kPageSize = 16;
constexpr uint8_t kMinimumWidth = 30;
constexpr char kDefaultTitle[] = "[ Open File... ]";
constexpr char kScanning[] = "Scanning Directory...";
const char *const kWithoutDot[] = {"!.", nullptr};

char g_Chosen[kPathSize] = {};

void SetManualEntry(void *Argument, uint32_t)
{
    static_cast<QEL_SELECTION_SCREEN *>(Argument)->ManualEntry = 1;
}

// Adds every entry as an item (at most a screen's worth); each item's help
// text names the current directory.
void _QelAddFileItems(QEL_SELECTION_SCREEN *Screen, const QEL_DIRECTORY_ENTRY *Entries, uint32_t Count, bool Plain)
{
    char help[QEL_FORMAT_BUFFER_SIZE];
    const char *directory = QelGetCurrentDirectory();
    if (Plain) {
        std::snprintf(help, sizeof help, "%.1499s", directory);
    } else {
        std::snprintf(help, sizeof help, "[F8] Manual Entry  %.1480s", directory);
    }
    for (uint32_t i = 0; i < Count; i++) {
        uint8_t index = 0;
        if (QelAddSelectionItemChecked(Screen, Entries[i].Name, i == 0, 0, &index) != KEP_SUCCESS) {
            break;
        }
        (void)QelSetSelectionItemHelp(Screen, index, help);
    }
}

// The picker over one listing: the index chosen, or a negative result.
int32_t _QelRunFileSelection(const char *Title, const QEL_DIRECTORY_ENTRY *Entries, uint32_t Count, bool Plain,
                             bool *Manual)
{
    (void)QelResetScreen();
    QEL_SELECTION_SCREEN screen;
    if (QelInitSelectionScreen(&screen) != KEP_SUCCESS) {
        return QEL_SELECTION_ESCAPED;
    }
    (void)QelSetSelectionPageSize(&screen, kPageSize, kMinimumWidth);
    _QelDrawHelpBox(&screen, Plain ? "[Current Directory]" : "[Current Directory and Controls]");
    if (!Plain) {
        (void)QelAddSelectionExtendedHotKey(&screen, SetManualEntry, QEL_KEY_F8, &screen);
    }
    (void)QelSetSelectionTitle(&screen, Title != nullptr ? Title : kDefaultTitle);
    _QelAddFileItems(&screen, Entries, Count, Plain);
    int32_t result = QEL_SELECTION_ESCAPED;
    (void)QelRunSelectionScreen(&screen, &result);
    *Manual = screen.ManualEntry != 0;
    QelFreeSelectionScreen(&screen);
    return result;
}

}  // namespace

const char *QelFileDialog(const char *Title, uint32_t Filter, uint32_t Order, const char *const *Patterns,
                          bool EnterDirectories, bool RestoreScreen, bool Plain)
{
    (void)QelSaveScreen(_QelSavedScreenImage());
    std::string remembered = QelGetCurrentDirectory();
    const char *const *patterns = Patterns != nullptr ? Patterns : kWithoutDot;
    const char *result = nullptr;
    for (;;) {
        QEL_DIRECTORY_ENTRY *entries = nullptr;
        uint32_t count = QelListDirectory(".", &entries, Filter, Order, patterns);
        if (count == 0) {
            break;
        }
        bool manual = false;
        int32_t chosen = _QelRunFileSelection(Title, entries, count, Plain, &manual);
        if (chosen < 0 || static_cast<uint32_t>(chosen) >= count) {
            QelFreeDirectoryList(entries, count);
            if (manual) {
                const char *typed = QelInputBox(Title != nullptr ? Title : kDefaultTitle, nullptr, true,
                                                QEL_BOX_STYLE_SCHEME);
                if (typed != nullptr && typed[0] != '\0') {
                    std::snprintf(g_Chosen, sizeof g_Chosen, "%s", typed);
                    result = g_Chosen;
                }
            }
            break;
        }
        const QEL_DIRECTORY_ENTRY &entry = entries[chosen];
        if (EnterDirectories && entry.Type == QEL_ENTRY_DIRECTORY) {
            std::string name = entry.Name;
            QelFreeDirectoryList(entries, count);
            (void)QelChangeDirectory(name.data());
            (void)QelShowInfoBox(kScanning, 0, 0, QEL_BOX_SCHEME_COLOR, QEL_BOX_SCHEME_COLOR);
            continue;
        }
        std::snprintf(g_Chosen, sizeof g_Chosen, "%s%s", QelGetCurrentDirectory(), entry.Name);
        QelToForwardSlashes(g_Chosen);
        QelFreeDirectoryList(entries, count);
        result = g_Chosen;
        break;
    }
    (void)QelChangeDirectory(remembered.data());
    if (RestoreScreen) {
        (void)QelRedrawScreen();
    }
    return result;
}
