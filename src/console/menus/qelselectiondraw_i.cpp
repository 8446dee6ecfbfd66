// Drawing a selection screen: its box, its items with their hot letters,
// the scroll marks and the help text of the current item.
#include <cstring>

#include "kepos_debug.h"
#include "qelhelper_i.h"
#include "qelscreen_i.h"
#include "qelselection_i.h"

namespace {

constexpr char kInvalidParameter[] = "%s - ERROR: Invalid parameter\n";
// Used both as the index of the last column and as a limit for widths. Items are cut to end before
// this column, so their text leaves it free.
constexpr uint32_t kLastColumn = QEL_SCREEN_COLUMNS - 1;
constexpr uint32_t kMarkWidth = 3;

// Tests for a null Screen and nothing else, naming the calling function in the debug output.
// Callers turn a true result into KEP_INVALID_PARAMETER.
bool Refused(const QEL_SELECTION_SCREEN *Screen, const char *Name)
{
    if (Screen == nullptr) {
        KepDebugPrint(QEL_SELECTION_DEBUG_CATEGORY, kInvalidParameter, Name);
        return true;
    }
    return false;
}

bool SameLetter(char A, char B) { return A != '\0' && QelToUpper(A) == QelToUpper(B); }

// Leaves both colours set, so callers save the current ones beforehand and put them back
// afterwards. The text is passed through "%s", so a percent sign in it is printed as it stands.
void PrintIn(uint32_t Row, uint32_t Column, const char *Text, uint32_t Foreground, uint32_t Background)
{
    (void)QelSetForegroundColor(Foreground);
    (void)QelSetBackgroundColor(Background);
    (void)QelPrintAt(Row, Column, "%s", Text);
}

uint32_t Clip(uint32_t Value, uint32_t High) { return Value > High ? High : Value; }

}  // namespace

// Measures every item, hidden or not, so the width stays the same while the list scrolls. The
// title counts with two columns more: items of 5 and 12 letters under a title of 11 give 13. With
// neither items nor title the result is 2.
uint32_t _QelGetSelectionWidth(const QEL_SELECTION_SCREEN *Screen)
{
    uint32_t width = 0;
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next) {
        uint32_t length = static_cast<uint32_t>(strnlen(item->Control->Text, QEL_CONTROL_TEXT_SIZE));
        width = length > width ? length : width;
    }
    uint32_t title = static_cast<uint32_t>(strnlen(Screen->Title, QEL_SELECTION_TEXT_SIZE));
    return title + 2 > width ? title + 2 : width;
}

// Sets Scrolling, ListRows, Box, ListColumn and ListRow, which placing the items and drawing the
// marks depend on, so it has to run before both. FirstVisible is left alone, which lets a scrolled
// list be repainted by calling this again.
KEP_STATUS _QelDrawSelectionScreenBox(QEL_SELECTION_SCREEN *Screen)
{
    if (Refused(Screen, "_QelDrawSelectionScreenBox")) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t rows = QelGetScreenRows();
    uint32_t w = Clip(_QelGetSelectionWidth(Screen), kLastColumn);
    // A list just one item longer than the page is still shown whole. With PageSize 10, 11 items
    // take 11 rows without scrolling, while 12 items take 10 rows and scroll. A PageSize of 0
    // turns scrolling off.
    Screen->Scrolling = Screen->PageSize != 0 && Screen->PageSize + 1u < Screen->Count ? 1 : 0;
    uint32_t itemRows = Screen->Scrolling != 0 ? Screen->PageSize : Screen->Count;
    Screen->ListRows = itemRows;
    QEL_WINDOW &box = Screen->Box;
    box = {};
    box.Title = Screen->Title[0] != '\0' ? Screen->Title : nullptr;
    box.Fill = 1;
    box.FillColor = Screen->TextBackground;
    box.Frame = Screen->Frame != 0 ? Screen->FrameColors : nullptr;
    // A full screen list is placed by itself, not inside the box: centring uses the text width and
    // the item rows alone, so 5 items on 25 rows start at row 10. Shadow, panel and margins play
    // no part here.
    if (Screen->FullScreen != 0) {
        QelClearScreen();
        box.Bottom = static_cast<uint8_t>(rows > 0 ? rows - 1 : 0);
        box.Right = static_cast<uint8_t>(kLastColumn);
        if (Screen->Frame != 0) {
            (void)QelDrawWindow(&box);
        }
        Screen->ListColumn = Screen->Centred != 0 ? (QEL_SCREEN_COLUMNS - w) / 2 : Screen->Left;
        Screen->ListRow = Screen->Centred != 0 ? (rows > itemRows ? (rows - itemRows) / 2 : 0) : Screen->Top;
        return KEP_SUCCESS;
    }
    uint32_t inner = Screen->MinimumWidth > w ? Screen->MinimumWidth : w;
    // Blank or border cells on each side of the list: 1 for a frame, 2 for a frame with a panel.
    // Without a frame the panel setting adds nothing.
    uint32_t margin = Screen->Frame != 0 ? (Screen->Panel != 0 ? 2u : 1u) : 0u;
    uint32_t shadow = Screen->Shadow != 0 ? 1u : 0u;
    uint32_t width = Clip(inner + 2 * margin + shadow, kLastColumn);
    uint32_t height = itemRows + 2 * margin + shadow;
    // Makes room for the two scroll marks. With a frame, no panel or shadow and 10 item rows the
    // height is 10 + 2 + 2 = 14: border, mark, ten items, mark, border.
    if (Screen->Scrolling != 0) {
        height += Screen->Frame != 0 ? 2u : 4u;
    }
    height = Clip(height, rows);
    int32_t left = Screen->Left;
    int32_t top = Screen->Top;
    if (Screen->Centred != 0) {
        left = static_cast<int32_t>((QEL_SCREEN_COLUMNS - width) / 2);
        // Centres the box in the rows above BottomMargin. With 25 rows, a margin of 4 and a height
        // of 10, top is 5. A height of 23 gives -1, so the margin is dropped and the box is
        // centred over all rows, at row 1.
        top = (static_cast<int32_t>(rows) - Screen->BottomMargin - static_cast<int32_t>(height)) / 2;
        if (top < 0) {
            top = (static_cast<int32_t>(rows) - static_cast<int32_t>(height)) / 2;
        }
        if (Screen->Scrolling != 0 && top > 0) {
            top--;
        }
    }
    top = top < 0 ? 0 : top;
    box.Left = static_cast<uint8_t>(left);
    box.Top = static_cast<uint8_t>(top);
    // Right and Bottom are inclusive, hence the minus one: a box at row 5 with height 10 ends at
    // row 14.
    box.Right = static_cast<uint8_t>(Clip(static_cast<uint32_t>(left) + (width > 0 ? width - 1 : 0), kLastColumn));
    box.Bottom = static_cast<uint8_t>(static_cast<uint32_t>(top) + (height > 0 ? height - 1 : 0));
    box.Shadow = Screen->Shadow;
    box.Panel = Screen->Panel != 0 ? Screen->PanelColors : nullptr;
    // An unframed box is not painted, but its coordinates are filled in all the same because
    // _QelDrawScrollMarks centres the marks on them.
    if (Screen->Frame != 0) {
        (void)QelDrawWindow(&box);
    }
    Screen->ListColumn = static_cast<uint32_t>(left) + margin;
    // When scrolling, the list starts one row lower so that the upper mark fits at ListRow - 1.
    Screen->ListRow = static_cast<uint32_t>(top) + margin + (Screen->Scrolling != 0 ? 1u : 0u);
    return KEP_SUCCESS;
}

// Draws the item where its control says, padded with blanks to the control's width so that the
// whole bar takes the colours. Placing it is the job of _QelSelectionScroll or the bar layout. The
// colours in force before the call are restored.
void _QelDrawItem(const QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_ITEM *Item)
{
    QEL_CONTROL *control = Item->Control;
    if (control->Visible == 0) {
        return;
    }
    size_t length = strnlen(control->Text, QEL_CONTROL_TEXT_SIZE - 1);
    // A width shorter than the text grows to it, and a longer one is padded: width 10 with 4
    // letters adds 6 blanks. The result, cut at the last column, is stored back in the control
    // below.
    uint32_t width = control->Width < length ? static_cast<uint32_t>(length) : control->Width;
    if (control->Column >= kLastColumn) {
        return;
    }
    if (control->Column + width > kLastColumn) {
        width = kLastColumn - control->Column;
    }
    control->Width = static_cast<uint8_t>(width);
    uint32_t foreground = QelGetForegroundColor();
    uint32_t background = QelGetBackgroundColor();
    // The width is at most kLastColumn by now, so text, padding and terminator fit in the line.
    char line[QEL_SCREEN_COLUMNS + 1];
    size_t shown = length < width ? length : width;
    std::memcpy(line, control->Text, shown);
    std::memset(line + shown, ' ', width - shown);
    line[width] = '\0';
    PrintIn(control->Row, control->Column, line, control->NormalForeground, control->NormalBackground);
    // A focused item keeps one colour over its whole line. Otherwise the first letter that matches
    // the hot key, in either case, is printed again over the line just drawn.
    if (Screen->HotLetters != 0 && control->Focused == 0) {
        const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
        size_t at = shown;
        for (size_t i = 0; i < shown; i++) {
            if (SameLetter(control->Text[i], static_cast<char>(control->HotKey))) {
                at = i;
                break;
            }
        }
        if (at < width) {
            char letter[2] = {line[at], '\0'};
            PrintIn(control->Row, control->Column + static_cast<uint32_t>(at), letter, scheme->HotLetterForeground,
                    scheme->HotLetterBackground);
        }
    }
    (void)QelSetForegroundColor(foreground);
    (void)QelSetBackgroundColor(background);
}

// Lends the focus colours to the normal ones for a single draw and then puts them back. The
// highlight thus exists only on the screen, and a plain _QelDrawItem removes it.
void _QelHighlightItem(const QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_ITEM *Item)
{
    QEL_CONTROL *control = Item->Control;
    uint32_t foreground = control->NormalForeground;
    uint32_t background = control->NormalBackground;
    control->NormalForeground = control->FocusForeground;
    control->NormalBackground = control->FocusBackground;
    control->Focused = 1;
    _QelDrawItem(Screen, Item);
    control->NormalForeground = foreground;
    control->NormalBackground = background;
    control->Focused = 0;
}

void _QelDrawScrollMarks(const QEL_SELECTION_SCREEN *Screen)
{
    if (Screen->Scrolling == 0 || Screen->Count == 0) {
        return;
    }
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    uint32_t boxWidth = Screen->Box.Right - Screen->Box.Left + 1u;
    uint32_t column = Screen->Box.Left + (boxWidth > kMarkWidth ? (boxWidth - kMarkWidth) / 2 : 0);
    bool firstVisible = Screen->FirstVisible == 0;
    // With 12 items and 10 rows, the end is reached at FirstVisible 2, as 2 + 10 >= 12.
    bool lastVisible = Screen->FirstVisible + Screen->ListRows >= Screen->Count;
    uint32_t foreground = QelGetForegroundColor();
    uint32_t background = QelGetBackgroundColor();
    PrintIn(Screen->ListRow - 1, column, firstVisible ? "---" : " /\\", scheme->WindowForeground,
            scheme->WindowBackground);
    // Dashes mean that the list ends on that side, arrows that it goes on. The first page is
    // tested first, since a scrolling list has more items below it.
    const char *bottom = firstVisible ? " \\/" : (lastVisible ? "---" : " \\/");
    PrintIn(Screen->ListRow + Screen->ListRows, column, bottom, scheme->WindowForeground, scheme->WindowBackground);
    (void)QelSetForegroundColor(foreground);
    (void)QelSetBackgroundColor(background);
}

// Blanking prints as many spaces as the item's help has characters, so it must be given the item
// whose help is on screen. Cursor and colours end up as they were, and an item without help
// changes nothing.
static void PrintHelp(const QEL_SELECTION_SCREEN *Screen, const QEL_SELECTION_ITEM *Item, bool Blank)
{
    if (Item == nullptr || Item->Help == nullptr || Item->Help[0] == '\0') {
        return;
    }
    uint8_t row = 0;
    uint8_t column = 0;
    (void)QelGetCursorPosition(&row, &column);
    uint32_t foreground = QelGetForegroundColor();
    uint32_t background = QelGetBackgroundColor();
    char text[QEL_SELECTION_TEXT_SIZE];
    size_t length = strnlen(Item->Help, QEL_SELECTION_TEXT_MAX);
    if (Blank) {
        std::memset(text, ' ', length);
    } else {
        std::memcpy(text, Item->Help, length);
    }
    text[length] = '\0';
    PrintIn(Screen->HelpRow, Screen->HelpColumn, text, Screen->HelpForeground, Screen->HelpBackground);
    (void)QelSetForegroundColor(foreground);
    (void)QelSetBackgroundColor(background);
    (void)QelSetCursorPosition(row, column);
}

void _QelShowItemHelp(const QEL_SELECTION_SCREEN *Screen, const QEL_SELECTION_ITEM *Item)
{
    PrintHelp(Screen, Item, false);
}

void _QelClearItemHelp(const QEL_SELECTION_SCREEN *Screen, const QEL_SELECTION_ITEM *Item)
{
    PrintHelp(Screen, Item, true);
}

KEP_STATUS _QelSelectionAllControlsInvisible(QEL_SELECTION_SCREEN *Screen)
{
    if (Refused(Screen, "_QelSelectionAllControlsInvisible")) {
        return KEP_INVALID_PARAMETER;
    }
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next) {
        item->Control->Visible = 0;
    }
    return KEP_SUCCESS;
}

// Places items by their position in the list, not by Id, and draws nothing. With FirstVisible 3,
// ListRow 5 and 10 rows, positions 3 to 12 go to rows 5 to 14. The others stay hidden and keep
// their old coordinates.
KEP_STATUS _QelSelectionScroll(QEL_SELECTION_SCREEN *Screen, uint32_t FirstVisible)
{
    if (Refused(Screen, "_QelSelectionScroll")) {
        return KEP_INVALID_PARAMETER;
    }
    (void)_QelSelectionAllControlsInvisible(Screen);
    Screen->FirstVisible = FirstVisible;
    uint32_t position = 0;
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next, position++) {
        if (position >= FirstVisible && position < FirstVisible + Screen->ListRows) {
            item->Control->Visible = 1;
            item->Control->Row = static_cast<uint8_t>(Screen->ListRow + (position - FirstVisible));
            item->Control->Column = static_cast<uint8_t>(Screen->ListColumn);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _QelSelectionScreenDrawControls(QEL_SELECTION_SCREEN *Screen)
{
    if (Refused(Screen, "_QelSelectionScreenDrawControls")) {
        return KEP_INVALID_PARAMETER;
    }
    // The whole list is walked, as _QelDrawItem itself passes over hidden items.
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next) {
        _QelDrawItem(Screen, item);
    }
    _QelDrawScrollMarks(Screen);
    return KEP_SUCCESS;
}
