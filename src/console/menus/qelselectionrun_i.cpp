// Running a selection screen: the list in its box or the bar along the top
// row, and the loop that moves the highlight and ends with a choice.
#include <cstddef>
#include <vector>

#include "kepos_debug.h"
#include "qelhelper_i.h"
#include "qelhotkey_i.h"
#include "qelscreen_i.h"
#include "qelselection_i.h"

namespace {

constexpr uint32_t kErrorCategory = 0x800000u;
// Blank columns between one bar item and the next.
constexpr uint32_t kBarGap = 2;
constexpr uint32_t kBarFirstColumn = 1;

// Takes the order once, as borrowed pointers. The list must not lose items while the selection
// runs, or the pointers kept by the loop would dangle.
std::vector<QEL_SELECTION_ITEM *> ItemsInOrder(const QEL_SELECTION_SCREEN *Screen)
{
    std::vector<QEL_SELECTION_ITEM *> items;
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next) {
        items.push_back(item);
    }
    return items;
}

// Turns an Id into a place in the list. The number of items is returned when no item has that Id.
size_t PositionOf(const std::vector<QEL_SELECTION_ITEM *> &Items, uint32_t Id)
{
    for (size_t i = 0; i < Items.size(); i++) {
        if (Items[i]->Control->Id == Id) {
            return i;
        }
    }
    return Items.size();
}

bool IsVisible(const QEL_SELECTION_SCREEN *Screen, size_t Position)
{
    return Position >= Screen->FirstVisible && Position < Screen->FirstVisible + Screen->ListRows;
}

// Colours of the items and the page shown first.
void PlaceItems(QEL_SELECTION_SCREEN *Screen)
{
    // Panel colours apply only where the box is a framed panel and not full screen. They are
    // stored in the controls before any drawing, because _QelDrawItem takes its colours from
    // there.
    bool panel = Screen->Frame != 0 && Screen->Panel != 0 && Screen->FullScreen == 0;
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next) {
        item->Control->NormalForeground = panel ? Screen->PanelColors[QEL_FRAME_FOREGROUND] : Screen->TextForeground;
        item->Control->NormalBackground = panel ? Screen->PanelColors[QEL_FRAME_BACKGROUND] : Screen->TextBackground;
    }
    (void)_QelSelectionScroll(Screen, 0);
}

// Runs a screen of at most 255 items; the chosen index as a byte.
KEP_STATUS ShowChecked(QEL_SELECTION_SCREEN *Screen, uint8_t *Index, KEP_STATUS (*Run)(QEL_SELECTION_SCREEN *, int32_t *))
{
    if (Screen == nullptr || Index == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Too many items are refused before anything is drawn, and *Index is left as it was.
    if (Screen->Count > QEL_SELECTION_MAX_ITEMS) {
        KepDebugPrint(QEL_SELECTION_DEBUG_CATEGORY, "Selection screen contains too many items and cannot be shown.\n");
        return QEL_STATUS_OUT_OF_RANGE;
    }
    int32_t index = 0;
    KEP_STATUS status = Run(Screen, &index);
    *Index = static_cast<uint8_t>(index);
    return status;
}

// Removes the help text on the way out. The list itself stays on the screen, with its highlight.
int32_t Finish(QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_ITEM *Current, int32_t Result)
{
    _QelClearItemHelp(Screen, Current);
    return Result;
}

}  // namespace

// The first entry with the same kind of key and the same letter, in either case, wins. It counts
// as handled even without a handler, so the key goes no further. The handler is given the Id of
// the current item.
bool _QelDispatchSelectionHotKey(QEL_SELECTION_SCREEN *Screen, const QEL_KEY &Key)
{
    for (uint32_t i = 0; i < Screen->HotKeyCount && i < QEL_SELECTION_MAX_HOT_KEYS; i++) {
        const QEL_SELECTION_HOT_KEY &hot = Screen->HotKeys[i];
        if (hot.Plain == Key.Plain && QelToUpper(static_cast<char>(hot.Key)) == QelToUpper(static_cast<char>(Key.Code))) {
            if (hot.Handler != nullptr) {
                hot.Handler(hot.Argument, Screen->Current);
            }
            return true;
        }
    }
    return false;
}

void _QelRepaintScreen(void) { (void)QelResetScreen(); }

// Expects the items to be placed and drawn already, and Bar, ListRows and Scrolling to be set. It
// returns the Id of the chosen item, or QEL_SELECTION_ESCAPED or QEL_SELECTION_INSERT.
// Screen->Current holds an Id, while the loop itself counts in list positions.
int32_t _QelRunSelection(QEL_SELECTION_SCREEN *Screen)
{
    std::vector<QEL_SELECTION_ITEM *> items = ItemsInOrder(Screen);
    if (items.empty()) {
        KepDebugPrint(kErrorCategory, "Error: Current selection item is invalid!");
        return QEL_SELECTION_ESCAPED;
    }
    if (Screen->Current >= Screen->Count) {
        Screen->Current = 0;
    }
    // An Id that no item has falls back to the first item, and Current is corrected to match.
    size_t position = PositionOf(items, Screen->Current);
    if (position >= items.size()) {
        position = 0;
        Screen->Current = items[0]->Control->Id;
    }
    bool vertical = Screen->Bar == 0;
    // The first page is on screen at this point. An item beyond it is brought in as the last row:
    // position 12 with 10 rows makes 3 the first visible position.
    if (vertical && !IsVisible(Screen, position)) {
        (void)_QelSelectionScroll(Screen, static_cast<uint32_t>(position + 1 - Screen->ListRows));
        (void)_QelSelectionScreenDrawControls(Screen);
    }
    QEL_SELECTION_ITEM *current = items[position];
    if (current->Control == nullptr) {
        KepDebugPrint(kErrorCategory, "Error: Current 'Control' is invalid!");
        return QEL_SELECTION_ESCAPED;
    }
    _QelShowItemHelp(Screen, current);
    _QelHighlightItem(Screen, current);
    uint32_t page = Screen->Scrolling != 0 ? Screen->PageSize : static_cast<uint32_t>(items.size());
    // One item less than a page, so that one item of the old page stays in view: a page of 10
    // moves by 9. A page of one still moves by 1.
    uint32_t pageStep = page > 1 ? page - 1 : 1;
    for (;;) {
        QEL_KEY key = {0, 0};
        if (QelGetKey(&key) != KEP_SUCCESS) {
            continue;
        }
        size_t target = position;
        bool move = false;
        // Movement codes count only when Plain is zero, so a typed character with the same code
        // does not move the highlight.
        if (key.Plain == 0) {
            bool bar = !vertical;
            // Up and Down work in the list and Left and Right in the bar, while the page keys work
            // in both. A key that cannot move leaves move false and goes on to the hot keys below.
            switch (key.Code) {
            case QEL_KEY_UP:
                move = !bar && position > 0;
                target = position - (move ? 1 : 0);
                break;
            case QEL_KEY_DOWN:
                move = !bar && position + 1 < items.size();
                target = position + (move ? 1 : 0);
                break;
            case QEL_KEY_LEFT:
                move = bar && position > 0;
                target = position - (move ? 1 : 0);
                break;
            case QEL_KEY_RIGHT:
                move = bar && position + 1 < items.size();
                target = position + (move ? 1 : 0);
                break;
            case QEL_KEY_PAGE_UP:
                move = position > 0;
                target = position > pageStep ? position - pageStep : 0;
                break;
            case QEL_KEY_PAGE_DOWN:
                move = position + 1 < items.size();
                // Stops at the last item: from position 5 of 12 with a step of 9, 14 is too far
                // and the target is 11.
                target = position + pageStep < items.size() ? position + pageStep : items.size() - 1;
                break;
            default:
                break;
            }
        }
        // The old item's help has to be cleared and its highlight removed while current still
        // points to it.
        if (move) {
            _QelClearItemHelp(Screen, current);
            _QelDrawItem(Screen, current);
            if (vertical && !IsVisible(Screen, target)) {
                // Going up, the target becomes the top row; going down, the bottom row. Target 15
                // with 10 rows gives 6 as the first position. The box is drawn before the items
                // because its fill would cover them.
                uint32_t first = target < position ? static_cast<uint32_t>(target)
                                                    : static_cast<uint32_t>(target + 1 - Screen->ListRows);
                (void)_QelSelectionScroll(Screen, first);
                (void)_QelDrawSelectionScreenBox(Screen);
                (void)_QelSelectionScreenDrawControls(Screen);
            }
            position = target;
            current = items[position];
            Screen->Current = current->Control->Id;
            _QelShowItemHelp(Screen, current);
            _QelHighlightItem(Screen, current);
            continue;
        }
        // Enter is tested ahead of the hot keys, so an entry for it is not reached.
        if (key.Plain != 0 && (key.Code == QEL_KEY_ENTER || key.Code == QEL_KEY_LINE_FEED)) {
            return Finish(Screen, current, static_cast<int32_t>(current->Control->Id));
        }
        // Hot keys come before Escape and Insert, so an entry can take over either of them. With
        // ManualEntry set, a handled key also ends the run, reported as an escape. Otherwise the
        // loop goes on and repaints nothing.
        if (_QelDispatchSelectionHotKey(Screen, key)) {
            if (Screen->ManualEntry != 0) {
                return QEL_SELECTION_ESCAPED;
            }
            continue;
        }
        if (key.Plain == 0 && key.Code == QEL_KEY_ESCAPE) {
            return Finish(Screen, current, QEL_SELECTION_ESCAPED);
        }
        if (key.Plain == 0 && key.Code == QEL_KEY_INSERT) {
            return Finish(Screen, current, QEL_SELECTION_INSERT);
        }
        // Searches the whole list, including items scrolled out of view, and the first match in
        // list order wins. The choice is returned without moving the highlight, so Screen->Current
        // may still name another item.
        if (Screen->HotLetters != 0 && key.Plain != 0) {
            for (QEL_SELECTION_ITEM *item : items) {
                char hot = static_cast<char>(item->Control->HotKey);
                if (hot != '\0' && QelToUpper(hot) == QelToUpper(static_cast<char>(key.Code))) {
                    return Finish(Screen, current, static_cast<int32_t>(item->Control->Id));
                }
            }
        }
    }
}

KEP_STATUS QelRunSelectionScreen(QEL_SELECTION_SCREEN *Screen, int32_t *Index)
{
    if (Screen == nullptr || Index == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Cleared first because a screen run earlier as a bar has it set. Then the order matters: the
    // box fixes the geometry, PlaceItems uses it, and only then can the items be drawn.
    Screen->Bar = 0;
    (void)_QelDrawSelectionScreenBox(Screen);
    PlaceItems(Screen);
    (void)_QelSelectionScreenDrawControls(Screen);
    *Index = _QelRunSelection(Screen);
    return KEP_SUCCESS;
}

KEP_STATUS QelShowSelectionScreen(QEL_SELECTION_SCREEN *Screen, uint8_t *Index)
{
    return ShowChecked(Screen, Index, QelRunSelectionScreen);
}

KEP_STATUS QelRunSelectionBar(QEL_SELECTION_SCREEN *Screen, int32_t *Index)
{
    if (Screen == nullptr || Index == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Moves the bar below the top line of the desktop frame when there is one.
    uint32_t row = QelGetColorScheme()->DesktopFrame != 0 ? 1 : 0;
    if (Screen->Panel != 0) {
        uint32_t foreground = QelGetForegroundColor();
        uint32_t background = QelGetBackgroundColor();
        (void)QelSetBackgroundColor(Screen->PanelColors[QEL_FRAME_BACKGROUND]);
        (void)QelPrintAt(row, 0, "%*s", static_cast<int>(QEL_SCREEN_COLUMNS - 1), "");
        (void)QelSetForegroundColor(foreground);
        (void)QelSetBackgroundColor(background);
    }
    // Has to come before the layout loop, since it also hides the items and places them as a
    // vertical list. The loop then overwrites those coordinates.
    PlaceItems(Screen);
    uint32_t column = kBarFirstColumn;
    uint32_t placed = 0;
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next) {
        QEL_CONTROL *control = item->Control;
        // Only where an item starts decides whether it is shown; one that runs past the edge is
        // cut by _QelDrawItem. Widths 4 and 6 start at columns 1 and 7, and the next item at 15.
        control->Visible = placed < QEL_SELECTION_BAR_MAX_ITEMS && column < QEL_SCREEN_COLUMNS - 1 ? 1 : 0;
        control->Row = static_cast<uint8_t>(row);
        control->Column = static_cast<uint8_t>(column < QEL_SCREEN_COLUMNS ? column : QEL_SCREEN_COLUMNS - 1);
        column += control->Width + kBarGap;
        placed++;
    }
    Screen->Bar = 1;
    Screen->FirstVisible = 0;
    // Makes the whole bar one page without scroll marks, so the page keys can go from end to end.
    Screen->ListRows = Screen->Count;
    Screen->Scrolling = 0;
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next) {
        _QelDrawItem(Screen, item);
    }
    *Index = _QelRunSelection(Screen);
    return KEP_SUCCESS;
}

KEP_STATUS QelShowSelectionBar(QEL_SELECTION_SCREEN *Screen, uint8_t *Index)
{
    return ShowChecked(Screen, Index, QelRunSelectionBar);
}
