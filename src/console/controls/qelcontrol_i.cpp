// Control records: their defaults per type, and drawing and leaving edit
// fields and buttons.
#include <cstring>

#include "qelcontrol_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

// Edit types are not contiguous, as the binary ones come after the spinner, so the test names the
// types that are not edit fields.
bool IsEditField(uint32_t Type)
{
    return Type != QEL_CONTROL_BUTTON && Type != QEL_CONTROL_PROGRESS && Type != QEL_CONTROL_SPINNER;
}

// Prints the control's text padded with blanks to its width in the given
// colours, and puts the current colours back.
void PrintPadded(const QEL_CONTROL *Control, uint32_t Foreground, uint32_t Background)
{
    uint32_t width = Control->Width;
    // Cuts the text at the right edge of the screen rather than letting it run on.
    if (Control->Column + width > QEL_SCREEN_COLUMNS) {
        width = QEL_SCREEN_COLUMNS - Control->Column;
    }
    char line[QEL_SCREEN_COLUMNS + 1];
    size_t length = strnlen(Control->Text, QEL_CONTROL_TEXT_SIZE - 1);
    if (length > width) {
        length = width;
    }
    std::memcpy(line, Control->Text, length);
    std::memset(line + length, ' ', width - length);
    line[width] = '\0';
    uint32_t foreground = QelGetForegroundColor();
    uint32_t background = QelGetBackgroundColor();
    (void)QelSetForegroundColor(Foreground);
    (void)QelSetBackgroundColor(Background);
    (void)QelPrintAt(Control->Row, Control->Column, "%s", line);
    (void)QelSetForegroundColor(foreground);
    (void)QelSetBackgroundColor(background);
}

// Its own inverse: a second call restores the colours. The callers use Focused to keep the calls
// in pairs.
void SwapColors(QEL_CONTROL *Control)
{
    uint32_t foreground = Control->NormalForeground;
    uint32_t background = Control->NormalBackground;
    Control->NormalForeground = Control->FocusForeground;
    Control->NormalBackground = Control->FocusBackground;
    Control->FocusForeground = foreground;
    Control->FocusBackground = background;
}

}  // namespace

// A new control links to itself in all directions, so both that and a null link have to count as
// no neighbour.
bool _QelIsOtherControl(const QEL_CONTROL *Control, const QEL_CONTROL *Neighbour)
{
    return Neighbour != nullptr && Neighbour != Control;
}

uint32_t _QelCallDrawHandler(QEL_CONTROL *Control)
{
    if (Control == nullptr || Control->Draw == nullptr) {
        return 0;
    }
    return Control->Draw(Control);
}

// Fills in everything a control needs for its type; callers then set place, text and links. A bad
// type or null control is refused before anything is written. The links hold the record's own
// address, so a copied record would still point to the old one.
KEP_STATUS QelInitControl(QEL_CONTROL *Control, uint32_t Type, bool UseScheme)
{
    if (Control == nullptr || Type > QEL_CONTROL_TYPE_MAX) {
        return KEP_INVALID_PARAMETER;
    }
    // Clears all handlers too, and a null handler is skipped by the focus loop.
    std::memset(Control, 0, sizeof *Control);
    Control->Type = Type;
    Control->Width = QEL_CONTROL_DEFAULT_WIDTH;
    Control->FrameStyle = 1;
    Control->Left = Control->Right = Control->Up = Control->Down = Control->Page = Control;
    Control->UseScheme = UseScheme ? 1 : 0;
    Control->Visible = 1;
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    // These are starting values. Buttons and edit fields replace the focus pair below and a
    // progress bar replaces all four colours, so just the spinner keeps the frame colours for its
    // focus pair.
    if (UseScheme) {
        Control->NormalForeground = scheme->WindowForeground;
        Control->NormalBackground = scheme->WindowBackground;
        Control->FocusForeground = scheme->FrameForeground;
        Control->FocusBackground = scheme->FrameBackground;
    } else {
        Control->NormalForeground = Control->FocusForeground = QelGetForegroundColor();
        Control->NormalBackground = Control->FocusBackground = QelGetBackgroundColor();
    }
    if (Type == QEL_CONTROL_BUTTON || IsEditField(Type)) {
        bool button = Type == QEL_CONTROL_BUTTON;
        Control->Draw = button ? _QelDrawButton : _QelDrawEditField;
        Control->Leave = button ? _QelLeaveButton : _QelLeaveEditField;
        Control->Run = _QelRunControls;
        // Focus colours come from the scheme even when UseScheme is false; otherwise they would
        // equal the normal ones and the focus could not be seen.
        Control->FocusForeground = scheme->FocusForeground;
        Control->FocusBackground = scheme->FocusBackground;
    } else if (Type == QEL_CONTROL_PROGRESS) {
        Control->Width = QEL_PROGRESS_WIDTH;
        // Style 4 is the framed bar with a shadow, style 3 the same without one.
        Control->FrameStyle = scheme->Shadow != 0 ? 4 : 3;
        Control->Draw = _QelDrawProgressBar;
        Control->Select = _QelDrawProgressBar;
        Control->NormalForeground = scheme->WindowForeground;
        Control->NormalBackground = scheme->WindowBackground;
        Control->FocusForeground = scheme->FocusForeground;
        Control->FocusBackground = scheme->FocusBackground;
    } else {
        Control->Width = 1;
        Control->Text[0] = '-';
        Control->Draw = _QelDrawSpinner;
        // Selecting the spinner draws it, and each draw moves it on by one phase.
        Control->Select = _QelCallDrawHandler;
    }
    return KEP_SUCCESS;
}

// Rows count from 0, so with 25 rows the status row is 24, or 23 when the desktop frame takes the
// last one. A screen with too few rows gives 0.
uint32_t QelGetStatusRow(void)
{
    uint32_t rows = QelGetScreenRows();
    uint32_t above = QelGetColorScheme()->DesktopFrame != 0 ? 2 : 1;
    return rows >= above ? rows - above : 0;
}

uint32_t _QelDrawEditField(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    PrintPadded(Control, Control->NormalForeground, Control->NormalBackground);
    return 0;
}

// Unlike a button, an edit field never swaps its colours: the focus colours are passed in while it
// runs, so a plain redraw brings back the normal look.
uint32_t _QelLeaveEditField(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    Control->Focused = 0;
    return _QelCallDrawHandler(Control);
}

uint32_t _QelDrawButton(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    // The limit is written back to the record, so later code sees the reduced width as well.
    if (Control->Width > QEL_BUTTON_MAX_WIDTH) {
        Control->Width = QEL_BUTTON_MAX_WIDTH;
    }
    // A hidden button still reports success, but nothing is printed.
    if (Control->Visible != 0) {
        PrintPadded(Control, Control->NormalForeground, Control->NormalBackground);
    }
    return 0;
}

uint32_t _QelLeaveButton(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    // Leaving twice is expected, once by the focus loop and once by a Select or Escape handler.
    // Without this test the second call would swap the colours back to the highlighted look.
    if (Control->Focused != 0) {
        SwapColors(Control);
        (void)_QelCallDrawHandler(Control);
        Control->Focused = 0;
    }
    return 0;
}

// Shown highlighted: the normal and focus colours change places while the
// button has the focus.
uint32_t _QelFocusButton(QEL_CONTROL *Control)
{
    // The focus loop runs the same button again after a move that did not happen, so a button
    // already highlighted must not be swapped a second time.
    if (Control->Focused == 0) {
        SwapColors(Control);
        (void)_QelCallDrawHandler(Control);
        Control->Focused = 1;
    }
    return 0;
}

void _QelPrintControlText(const QEL_CONTROL *Control, uint32_t Foreground, uint32_t Background)
{
    PrintPadded(Control, Foreground, Background);
}
