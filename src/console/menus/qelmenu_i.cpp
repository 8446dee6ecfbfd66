// Menus: selection screens built from a table of items, with or without a
// help box, over the whole table or over its enabled rows.
#include <cstring>
#include <vector>

#include "kepos_debug.h"
#include "qelbox_i.h"
#include "qelhotkey_i.h"
#include "qelselection_i.h"

namespace {

constexpr char kEndName[] = "End";
constexpr char kInvalidParameter[] = "%s - ERROR: Invalid parameter\n";
constexpr char kHelpTitle[] = "[Action Description]";
constexpr uint8_t kHelpBottomMargin = 3;

bool IsEnd(const QEL_MENU_ITEM &Row) { return Row.Name == nullptr || std::strcmp(Row.Name, kEndName) == 0; }

size_t CountRows(const QEL_MENU_ITEM *Table)
{
    size_t count = 0;
    while (!IsEnd(Table[count])) {
        count++;
    }
    return count;
}

// Draws the help box above the status row and points the screen's help there.
void PrepareHelp(QEL_SELECTION_SCREEN *Screen, const char *Title)
{
    _QelDrawHelpBox(Screen, Title);
    Screen->BottomMargin = kHelpBottomMargin;
}

// The rows (indexes into the table) become the screen's items, each with
// its hot-key character and, with help, its help text; a hot-key character
// used twice is reported.
void _QelAddMenuItems(QEL_SELECTION_SCREEN *Screen, const QEL_MENU_ITEM *Table, const std::vector<size_t> &Rows,
                      bool WithHelp)
{
    std::vector<bool> used(256, false);
    for (size_t row : Rows) {
        const QEL_MENU_ITEM &item = Table[row];
        uint32_t index = 0;
        if (QelAddSelectionItem(Screen, item.Name, false, item.HotKey, &index) != KEP_SUCCESS) {
            continue;
        }
        if (item.HotKey != 0 && used[item.HotKey]) {
            QelInfoMessage("Duplicated '%c' HotKey detected !!!", item.HotKey);
        }
        used[item.HotKey] = true;
        if (WithHelp && item.Help != nullptr) {
            char help[QEL_SELECTION_TEXT_SIZE];
            size_t length = strnlen(item.Help, QEL_SELECTION_TEXT_MAX);
            std::memcpy(help, item.Help, length);
            help[length] = '\0';
            (void)QelSetSelectionItemHelp(Screen, index, help);
        }
    }
}

// Runs the rows (indexes into the table) as a menu; the chosen position
// among them, or a negative result.
int32_t _QelRunMenuScreen(QEL_SELECTION_SCREEN *Screen, const char *Title, const QEL_MENU_ITEM *Table,
                          const std::vector<size_t> &Rows, uint32_t Current, bool WithHelp)
{
    if (WithHelp) {
        (void)QelResetScreen();
    }
    if (QelInitSelectionScreen(Screen) != KEP_SUCCESS) {
        return QEL_SELECTION_ESCAPED;
    }
    (void)QelEnableSelectionHotKeys(Screen, true);
    if (WithHelp) {
        PrepareHelp(Screen, kHelpTitle);
    } else {
        Screen->FrameColors[QEL_FRAME_BACKGROUND] = QEL_COLOR_BLACK;
    }
    (void)QelSetSelectionTitle(Screen, Title);
    _QelAddMenuItems(Screen, Table, Rows, WithHelp);
    (void)QelSetSelectionCurrentItem(Screen, Current);
    int32_t result = QEL_SELECTION_ESCAPED;
    (void)QelRunSelectionScreen(Screen, &result);
    QelFreeSelectionScreen(Screen);
    if (result == QEL_SELECTION_INSERT) {
        _QelRepaintScreen();
    }
    return result;
}

uint8_t AsByte(int32_t Result)
{
    if (Result == QEL_SELECTION_ESCAPED) {
        return QEL_MENU_ESCAPED;
    }
    if (Result == QEL_SELECTION_INSERT) {
        return QEL_MENU_INSERT;
    }
    return static_cast<uint8_t>(Result);
}

// The arguments are there and the table is not too long; its row count.
bool CheckedTable(const QEL_SELECTION_SCREEN *Screen, const char *Title, const QEL_MENU_ITEM *Table,
                  const uint8_t *Index, const char *Name, size_t *Count)
{
    if (Screen == nullptr || Title == nullptr || Table == nullptr || Index == nullptr) {
        KepDebugPrint(QEL_SELECTION_DEBUG_CATEGORY, kInvalidParameter, Name);
        return false;
    }
    *Count = CountRows(Table);
    if (*Count > QEL_SELECTION_MAX_ITEMS) {
        KepDebugPrint(QEL_SELECTION_DEBUG_CATEGORY,
                      "Selection screen contains too many items and menu cannot be created.\n");
        return false;
    }
    return true;
}

// Runs the enabled rows of the table's first Count rows as a menu; the
// chosen row's index in the full table, or QEL_MENU_ESCAPED when nothing was
// chosen (or no row is enabled).
uint8_t _QelRunFilteredMenu(QEL_SELECTION_SCREEN *Screen, const char *Title, const QEL_MENU_ITEM *Table, size_t Count,
                            const uint8_t *Enabled, bool WithHelp)
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < Count; i++) {
        if (Enabled[i] != 0) {
            rows.push_back(i);
        }
    }
    if (rows.empty()) {
        return QEL_MENU_ESCAPED;
    }
    int32_t result = _QelRunMenuScreen(Screen, Title, Table, rows, 0, WithHelp);
    if (result >= 0 && static_cast<size_t>(result) < rows.size()) {
        return static_cast<uint8_t>(rows[static_cast<size_t>(result)]);
    }
    return QEL_MENU_ESCAPED;
}

}  // namespace

void _QelDrawHelpBox(QEL_SELECTION_SCREEN *Screen, const char *Title)
{
    uint32_t status = QelGetStatusRow();
    (void)QelSetSelectionHelpPosition(Screen, status >= 2 ? status - 2 : 0, QEL_HELP_BOX_COLUMN + 1);
    if (status < 3) {
        return;
    }
    QEL_WINDOW help = {};
    help.Top = static_cast<uint8_t>(status - 3);
    help.Bottom = static_cast<uint8_t>(status - 1);
    help.Left = QEL_HELP_BOX_COLUMN;
    help.Right = QEL_HELP_BOX_RIGHT;
    help.UseScheme = 1;
    help.Title = Title;
    (void)QelDrawWindow(&help);
}

void QelCreateMenuScreen(QEL_SELECTION_SCREEN *Screen, const char *Title, const QEL_MENU_ITEM *Table, uint8_t *Index,
                         bool WithHelp)
{
    QelCreateMenuScreenAt(Screen, Title, Table, 0, Index, WithHelp);
}

void QelCreateMenuScreenAt(QEL_SELECTION_SCREEN *Screen, const char *Title, const QEL_MENU_ITEM *Table,
                           uint32_t Current, uint8_t *Index, bool WithHelp)
{
    size_t count = 0;
    if (!CheckedTable(Screen, Title, Table, Index, "QelCreateMenuScreen", &count)) {
        return;
    }
    std::vector<size_t> rows;
    for (size_t i = 0; i < count; i++) {
        rows.push_back(i);
    }
    *Index = AsByte(_QelRunMenuScreen(Screen, Title, Table, rows, Current, WithHelp));
}

void QelCreateFilteredMenuScreen(QEL_SELECTION_SCREEN *Screen, const char *Title, const QEL_MENU_ITEM *Table,
                                 const uint8_t *Enabled, uint8_t *Index, bool WithHelp)
{
    size_t count = 0;
    if (Enabled == nullptr || !CheckedTable(Screen, Title, Table, Index, "QelCreateFilteredMenuScreen", &count)) {
        return;
    }
    *Index = _QelRunFilteredMenu(Screen, Title, Table, count, Enabled, WithHelp);
}
