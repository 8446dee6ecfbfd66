// Setting up a buffer view, drawing its grid, and its event loop.
#include <cstdio>
#include <cstring>

#include "kepos_debug.h"
#include "qelhelper_i.h"
#include "qelmemoryview_i.h"
#include "qelregisters_i.h"
#include "qelscreen_i.h"
#include "qeltext_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint32_t kTitleMost = 75;
constexpr uint32_t kNarrowest = 46;
constexpr uint32_t kWidest = 79;
constexpr uint32_t kRunningOffsetsMost = 77;
constexpr uint32_t kMostShownRows = 50;
constexpr uint32_t kDebugCategory = 0x800000u;
constexpr uint8_t kAsciiSeparator = 179;
constexpr uint8_t kAsciiControl = 250;
constexpr uint8_t kFirstPrintable = 32;

uint32_t CellWidth(uint32_t Bytes) { return Bytes * 2; }

uint32_t DefaultColumns(uint32_t Bytes) { return Bytes == 1 ? 16 : (Bytes == 2 ? 8 : 4); }

uint32_t LabelWidth(const QEL_MEMORY_VIEW &View)
{
    uint32_t digits = View.Flags & QEL_MEMORY_LABEL_DIGITS_MASK;
    return digits == 0 ? 11 : _QelMemoryLabelDigits(View) + 3;
}

uint32_t LabelOf(const QEL_MEMORY_VIEW &View, uint32_t Element)
{
    uint32_t unit = (View.Flags >> QEL_MEMORY_LABEL_UNIT_SHIFT) & QEL_MEMORY_LABEL_UNIT_MASK;
    uint32_t value = unit == QEL_MEMORY_LABEL_ELEMENTS ? Element
                     : unit == QEL_MEMORY_LABEL_PAIRS  ? Element / 2
                                                       : Element * View.ElementBytes;
    return View.OffsetBase + value;
}

uint32_t PageSize(const QEL_MEMORY_VIEW &View) { return View.Rows * View.Columns; }

// The column of a cell (from the row's left).
uint32_t CellColumn(const QEL_MEMORY_VIEW &View, uint32_t Column)
{
    uint32_t pitch = CellWidth(View.ElementBytes) + 1;
    if ((View.Flags & QEL_MEMORY_RUNNING_OFFSETS) != 0) {
        pitch += 5;
    }
    return View.Left + 1 + LabelWidth(View) + Column * pitch;
}

void SetButton(QEL_MEMORY_VIEW &View, QEL_MEMORY_BUTTON Which, const char *Text, uint32_t Row, uint32_t Column,
               QEL_CONTROL_HANDLER Select)
{
    QEL_CONTROL &button = View.Buttons[Which];
    (void)QelInitControl(&button, QEL_CONTROL_BUTTON, true);
    std::snprintf(button.Text, sizeof button.Text, "%s", Text);
    button.Width = static_cast<uint8_t>(std::strlen(Text));
    button.Row = static_cast<uint8_t>(Row);
    button.Column = static_cast<uint8_t>(Column);
    button.Select = Select;
    button.Escape = _QelPostEscape;
    button.Key = _QelPostNavigationKey;
    View.Shown[Which] = true;
}

void Link(QEL_CONTROL *A, QEL_CONTROL *B, bool Vertical)
{
    if (A != nullptr && B != nullptr) {
        (void)QelLinkControls(A, B, Vertical);
    }
}

void SetupButtons(QEL_MEMORY_VIEW &View)
{
    uint32_t left = View.Left + 2;
    uint32_t right = View.Left + 25;
    SetButton(View, QEL_MEMORY_F5, "[F5]", View.Bottom - 3, left, _QelPostRefresh);
    SetButton(View, QEL_MEMORY_ESC, "[ESC]", View.Bottom - 3, right, _QelPostEscape);
    if (!View.ViewOnly) {
        SetButton(View, QEL_MEMORY_F6, "[F6]", View.Bottom - 2, left, _QelPostCommit);
    }
    SetButton(View, QEL_MEMORY_F7, "[F7]", View.Bottom - 2, right, _QelPostSave);
    if (View.Paging) {
        SetButton(View, QEL_MEMORY_PGDN, "[PGDN]", View.Bottom - 1, left, _QelPostPageDown);
        SetButton(View, QEL_MEMORY_PGUP, "[PGUP]", View.Bottom - 1, right, _QelPostPageUp);
    }
    if (View.User != nullptr) {
        QEL_CONTROL &user = View.Buttons[QEL_MEMORY_USER];
        SetButton(View, QEL_MEMORY_USER, View.User->Label, View.Bottom - 3, View.Left + 50, _QelPostUserButton);
        user.UserData = View.User;
    }
    // Left and right within a row of buttons, down and up between rows.
    QEL_CONTROL *b = View.Buttons;
    auto shown = [&](QEL_MEMORY_BUTTON Which) { return View.Shown[Which] ? &b[Which] : nullptr; };
    Link(shown(QEL_MEMORY_F5), shown(QEL_MEMORY_ESC), false);
    Link(shown(QEL_MEMORY_ESC), shown(QEL_MEMORY_F5), false);
    Link(shown(QEL_MEMORY_F6), shown(QEL_MEMORY_F7), false);
    Link(shown(QEL_MEMORY_F7), shown(QEL_MEMORY_F6), false);
    Link(shown(QEL_MEMORY_PGDN), shown(QEL_MEMORY_PGUP), false);
    Link(shown(QEL_MEMORY_PGUP), shown(QEL_MEMORY_PGDN), false);
    Link(shown(QEL_MEMORY_F5), shown(QEL_MEMORY_F6) != nullptr ? shown(QEL_MEMORY_F6) : shown(QEL_MEMORY_F7), true);
    Link(shown(QEL_MEMORY_ESC), shown(QEL_MEMORY_F7), true);
    Link(shown(QEL_MEMORY_F6), shown(QEL_MEMORY_PGDN), true);
    Link(shown(QEL_MEMORY_F7), shown(QEL_MEMORY_PGUP), true);
}

void RenderCell(QEL_MEMORY_VIEW &View, QEL_CONTROL &Cell, uint32_t Element)
{
    Cell.Phase = Element;
    Cell.Spare = Element < View.Count ? View.Buffer + static_cast<size_t>(Element) * View.ElementBytes : nullptr;
    Cell.Visible = Element < View.Count ? 1 : 0;
    if (Element < View.Count) {
        _QelFormatMemoryElement(View, Element, Cell.Text, sizeof Cell.Text);
    } else {
        Cell.Text[0] = '\0';
    }
    Cell.TextChanged = 0;
}

// Puts the buffer back as it came.
void Undo(QEL_MEMORY_VIEW &View)
{
    std::memcpy(View.Buffer, View.Copy.data(), View.Copy.size());
    View.Modified = 0;
}

}  // namespace

uint32_t _QelMemoryLabelDigits(const QEL_MEMORY_VIEW &View)
{
    uint32_t digits = View.Flags & QEL_MEMORY_LABEL_DIGITS_MASK;
    return digits == 2 || digits == 3 || digits == 4 ? digits : 8;
}

uint64_t _QelMemoryElement(const QEL_MEMORY_VIEW &View, uint32_t Index)
{
    uint64_t value = 0;
    std::memcpy(&value, View.Buffer + static_cast<size_t>(Index) * View.ElementBytes, View.ElementBytes);
    return value;
}

void _QelFormatMemoryElement(const QEL_MEMORY_VIEW &View, uint32_t Index, char *Text, uint32_t Size)
{
    uint64_t value = _QelMemoryElement(View, Index);
    if (View.ElementBytes == sizeof(uint64_t)) {
        char digits[QEL_NUMBER_TEXT_SIZE];
        std::snprintf(Text, Size, "%s", QelFormatHexValue64(digits, value));
        return;
    }
    std::snprintf(Text, Size, "%0*llX", static_cast<int>(CellWidth(View.ElementBytes)),
                  static_cast<unsigned long long>(value));
}

void _QelDrawMemoryBuffer(QEL_MEMORY_VIEW *View)
{
    QEL_MEMORY_VIEW &view = *View;
    uint32_t rows = view.Rows;
    if (rows > kMostShownRows) {
        KepDebugPrint(kDebugCategory, "Error: QEL screen rows %d > maximum %d. Some controls are not visible!",
                      static_cast<int>(rows), static_cast<int>(kMostShownRows));
        rows = kMostShownRows;
    }
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    (void)QelSetForegroundColor(scheme->WindowForeground);
    (void)QelSetBackgroundColor(scheme->WindowBackground);
    char labelFormat[16];
    std::snprintf(labelFormat, sizeof labelFormat, "0x%%%u.%uX", _QelMemoryLabelDigits(view),
                  _QelMemoryLabelDigits(view));
    for (uint32_t r = 0; r < rows; r++) {
        uint32_t screenRow = view.Top + 2 + r;
        uint32_t first = view.PageStart + r * view.Columns;
        char label[24];
        std::snprintf(label, sizeof label, labelFormat, LabelOf(view, first));
        (void)QelPrintAt(screenRow, view.Left + 1, "%-*s", static_cast<int>(LabelWidth(view)), label);
        for (uint32_t c = 0; c < view.Columns; c++) {
            QEL_CONTROL &cell = view.Cells[r * view.Columns + c];
            RenderCell(view, cell, first + c);
            (void)QelPrintAt(screenRow, cell.Column, "%-*s", static_cast<int>(cell.Width), "");
            (void)_QelCallDrawHandler(&cell);
            if ((view.Flags & QEL_MEMORY_RUNNING_OFFSETS) != 0 && c + 1 < view.Columns) {
                (void)QelPrintAt(screenRow, cell.Column + cell.Width + 1, "%4.4X",
                                 ((first + c + 1) * view.ElementBytes) & 0xFFFFu);
            }
        }
        if ((view.Flags & QEL_MEMORY_ASCII) != 0 && view.ElementBytes == 1) {
            uint32_t column = CellColumn(view, view.Columns);
            char ascii[QEL_SCREEN_COLUMNS + 1];
            uint32_t length = 0;
            ascii[length++] = static_cast<char>(kAsciiSeparator);
            for (uint32_t c = 0; c < view.Columns && length < QEL_SCREEN_COLUMNS; c++) {
                uint32_t element = first + c;
                uint8_t byte = element < view.Count ? view.Buffer[element] : ' ';
                ascii[length++] = static_cast<char>(byte < kFirstPrintable ? kAsciiControl : byte);
            }
            ascii[length] = '\0';
            (void)QelPrintAt(screenRow, column, "%s", ascii);
        }
    }
}

KEP_STATUS _QelRunMemoryBuffer(QEL_MEMORY_VIEW *View)
{
    QEL_MEMORY_VIEW &view = *View;
    QelSetCurrentControl(&view.Cells[0]);
    const uint32_t page = PageSize(view);
    for (;;) {
        QelClearScreenEvent();
        QEL_CONTROL *current = QelGetCurrentControl();
        (void)current->Run(current);
        uint16_t event = QelGetScreenEvent();
        if (event == QEL_EVENT_ESCAPE) {
            Undo(view);
            _QelDrawMemoryBuffer(View);
            return KEP_SUCCESS;
        }
        if (event == QEL_EVENT_F5) {
            Undo(view);
            _QelDrawMemoryBuffer(View);
        } else if (event == QEL_EVENT_F6) {
            view.Modified = std::memcmp(view.Buffer, view.Copy.data(), view.Copy.size()) != 0 ? 1 : 0;
            return KEP_SUCCESS;
        } else if (event == QEL_EVENT_F7) {
            _QelSaveMemoryBuffer(View);
        } else if (view.Paging && (event == QEL_EVENT_PAGE_DOWN || event == QEL_EVENT_F9)) {
            view.PageStart = view.PageStart + page >= view.Count ? 0 : view.PageStart + page;
            _QelDrawMemoryBuffer(View);
        } else if (view.Paging && (event == QEL_EVENT_PAGE_UP || event == QEL_EVENT_F10)) {
            view.PageStart = view.PageStart >= page ? view.PageStart - page
                                                    : (view.Count > page ? view.Count - page : 0);
            _QelDrawMemoryBuffer(View);
        } else if (view.User != nullptr && event == QEL_EVENT_NAVIGATION + view.User->FirstWord) {
            if (view.User->Handler != nullptr) {
                view.User->Handler(view.User);
            }
            if (view.User->Done != 0) {
                return KEP_SUCCESS;
            }
        }
    }
}

KEP_STATUS QelShowMemoryBuffer(void *Buffer, uint32_t Count, uint32_t OffsetBase, uint32_t Start,
                               QEL_USER_BUTTON *Button, uint32_t Rows, bool ViewOnly, const char *Title,
                               uint32_t Bits, uint32_t Flags, uint8_t *Modified)
{
    if (Modified != nullptr) {
        *Modified = 0;
    }
    if (Buffer == nullptr || (Bits != 8 && Bits != 16 && Bits != 32 && Bits != 64) || Count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    QEL_MEMORY_VIEW view = {};
    view.Buffer = static_cast<uint8_t *>(Buffer);
    view.ElementBytes = Bits / 8;
    view.Count = Count;
    view.OffsetBase = OffsetBase;
    view.Flags = Flags;
    view.ViewOnly = ViewOnly;
    view.User = Button;
    uint32_t columns = (Flags >> QEL_MEMORY_CELLS_SHIFT) & QEL_MEMORY_CELLS_MASK;
    view.Columns = columns == 0 ? DefaultColumns(view.ElementBytes) : columns;
    std::snprintf(view.Title, sizeof view.Title, "[ %.*s ]", static_cast<int>(kTitleMost),
                  Title == nullptr ? "Memory Buffer" : Title);
    uint32_t filled = (Count + view.Columns - 1) / view.Columns;
    view.Paging = filled > QEL_MEMORY_MAX_ROWS;
    view.Rows = Rows != 0 ? Rows : (view.Paging ? QEL_MEMORY_MAX_ROWS : filled);
    view.PageStart = Start < Count ? Start : 0;
    // The window: labels, cells, running offsets, ASCII column.
    uint32_t digits = Flags & QEL_MEMORY_LABEL_DIGITS_MASK;
    uint32_t width = (digits == 0 ? 13 : digits + 5) + view.Columns * (CellWidth(view.ElementBytes) + 1);
    if ((Flags & QEL_MEMORY_RUNNING_OFFSETS) != 0 && view.ElementBytes == 4) {
        width += (view.Columns - 1) * (digits == 0 ? 9 : digits + 1);
        if (width > kRunningOffsetsMost) {
            return KEP_INVALID_PARAMETER;
        }
    }
    if ((Flags & QEL_MEMORY_ASCII) != 0 && view.ElementBytes == 1) {
        width += view.Columns + 4;
    }
    width = width < kNarrowest ? kNarrowest : (width > kWidest ? kWidest : width);
    view.Width = width;
    if ((Flags & QEL_MEMORY_CENTRED) != 0) {
        uint32_t span = QelIsTallScreen() ? 44 : 19;
        view.Top = span > view.Rows ? (span - view.Rows) / 2 : 0;
        view.Left = (QEL_SCREEN_COLUMNS - width) / 2;
    }
    view.Bottom = view.Top + view.Rows + 6;
    if (static_cast<uint64_t>(view.Rows) * view.Columns > QEL_MEMORY_MAX_CELLS) {
        return QEL_STATUS_ALLOCATION_FAILED;
    }
    view.Copy.assign(view.Buffer, view.Buffer + static_cast<size_t>(Count) * view.ElementBytes);
    view.Cells.resize(static_cast<size_t>(view.Rows) * view.Columns);
    SetupButtons(view);
    QEL_CONTROL *firstButton = &view.Buttons[QEL_MEMORY_F5];
    for (uint32_t r = 0; r < view.Rows; r++) {
        for (uint32_t c = 0; c < view.Columns; c++) {
            QEL_CONTROL &cell = view.Cells[r * view.Columns + c];
            (void)QelInitControl(&cell, QEL_CONTROL_BUTTON, true);
            cell.Row = static_cast<uint8_t>(view.Top + 2 + r);
            cell.Column = static_cast<uint8_t>(CellColumn(view, c));
            cell.Width = static_cast<uint8_t>(CellWidth(view.ElementBytes));
            cell.Select = ViewOnly ? _QelSetCurrentControl : _QelEditBoundValue;
            cell.Escape = _QelPostEscape;
            cell.Key = _QelPostNavigationKey;
            cell.Left = &view.Cells[r * view.Columns + (c == 0 ? view.Columns - 1 : c - 1)];
            cell.Right = &view.Cells[r * view.Columns + (c + 1) % view.Columns];
            cell.Up = r == 0 ? firstButton : &view.Cells[(r - 1) * view.Columns + c];
            cell.Down = r + 1 == view.Rows ? firstButton : &view.Cells[(r + 1) * view.Columns + c];
        }
    }
    firstButton->Up = &view.Cells[(view.Rows - 1) * view.Columns];
    view.Buttons[QEL_MEMORY_ESC].Up = firstButton->Up;

    QEL_WINDOW window = {};
    window.Top = static_cast<uint8_t>(view.Top);
    window.Left = static_cast<uint8_t>(view.Left);
    window.Bottom = static_cast<uint8_t>(view.Bottom);
    window.Right = static_cast<uint8_t>(view.Left + width - 1);
    window.UseScheme = 1;
    window.Title = view.Title;
    (void)QelDrawWindow(&window);
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    (void)QelSetForegroundColor(scheme->WindowForeground);
    (void)QelSetBackgroundColor(scheme->WindowBackground);
    (void)QelPrintAt(view.Bottom - 3, view.Left + 2, "%s", "[F5] - Refresh Screen  [ESC] - Exit No Save");
    (void)QelPrintAt(view.Bottom - 2, view.Left + 2, "%s",
                     ViewOnly ? "                       [F7] - Save to File" : "[F6] - Commit and Exit [F7] - Save to File");
    if (Button != nullptr) {
        (void)QelPrintAt(view.Bottom - 3, view.Left + 50, "%s %s", Button->Label, Button->Description);
    }
    if (view.Paging) {
        (void)QelPrintAt(view.Bottom - 1, view.Left + 2, "%s", "[PGDN] - Page Down     [PGUP] - Page Up");
    }
    for (uint32_t i = 0; i < QEL_MEMORY_BUTTONS; i++) {
        if (view.Shown[i]) {
            (void)_QelCallDrawHandler(&view.Buttons[i]);
        }
    }
    _QelDrawMemoryBuffer(&view);
    KEP_STATUS status = _QelRunMemoryBuffer(&view);
    if (Modified != nullptr) {
        *Modified = view.Modified;
    }
    QelClearScreenEvent();
    return status;
}
