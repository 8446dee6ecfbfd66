// The buttons (and the edit field of an input box) at the bottom of a box.
#include <cstring>

#include "qelbox_i.h"
#include "qelcontrol_i.h"

namespace {

constexpr uint32_t kMostButtons = 3;

// Shared between the button handlers and _QelRunMessageButtons, because the focus loop returns the
// key's result code and not the button chosen. One box at a time can use it.
uint32_t g_BoxResult = QEL_BOX_RESULT_CANCEL;

struct Button {
    // Exactly QEL_BUTTON_WIDTH characters long: the code that fills a button copies that many plus
    // the terminator, so a shorter label would be read past its end.
    const char *Label;
    uint32_t Result;
};
struct BoxButtons {
    uint32_t Kind;
    uint32_t Count;
    Button Buttons[kMostButtons];
};

const Button kOk = {"    OK    ", QEL_BOX_RESULT_OK};
const Button kCancel = {"  CANCEL  ", QEL_BOX_RESULT_CANCEL};
const Button kYes = {"    YES   ", QEL_BOX_RESULT_YES};
const Button kNo = {"    NO    ", QEL_BOX_RESULT_NO};
const Button kAbort = {"  ABORT   ", QEL_BOX_RESULT_ABORT};
const Button kRetry = {"  RETRY   ", QEL_BOX_RESULT_RETRY};

// Button order is also screen order, and the first entry gets the focus first in a box without an
// edit field. The input kinds must keep OK first and CANCEL second, since the field is linked to
// them by index.
const BoxButtons kKinds[] = {
    {QEL_BOX_OK, 1, {kOk}},
    {QEL_BOX_OK_CANCEL, 2, {kOk, kCancel}},
    {QEL_BOX_YES_NO, 2, {kYes, kNo}},
    {QEL_BOX_YES_NO_CANCEL, 3, {kYes, kNo, kCancel}},
    {QEL_BOX_ABORT_RETRY, 2, {kAbort, kRetry}},
    {QEL_BOX_ABORT_RETRY_CANCEL, 3, {kAbort, kRetry, kCancel}},
    {QEL_BOX_INPUT_TEXT, 2, {kOk, kCancel}},
    {QEL_BOX_INPUT_DECIMAL, 2, {kOk, kCancel}},
};

const BoxButtons &ButtonsOf(uint32_t Kind)
{
    for (const BoxButtons &kind : kKinds) {
        if (kind.Kind == Kind) {
            return kind;
        }
    }
    // An unknown kind gets the single OK button.
    return kKinds[0];
}

bool IsInputKind(uint32_t Kind) { return Kind == QEL_BOX_INPUT_TEXT || Kind == QEL_BOX_INPUT_DECIMAL; }

uint32_t CallLeave(QEL_CONTROL *Control) { return Control->Leave == nullptr ? 0 : Control->Leave(Control); }

}  // namespace

// Select handler of the buttons. The focus loop has already left the button by then, so the second
// leave finds Focused clear and changes nothing.
uint32_t _QelButtonSelected(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    g_BoxResult = Control->Id;
    return CallLeave(Control);
}

// Esc yields CANCEL even in a box that has no such button, such as yes/no, so callers must expect
// that result from every kind.
uint32_t _QelButtonEscaped(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    g_BoxResult = QEL_BOX_RESULT_CANCEL;
    return CallLeave(Control);
}

uint32_t _QelRunMessageButtons(uint32_t Kind, uint32_t Row, uint32_t Column, uint32_t Width, uint32_t Foreground,
                               uint32_t Background, char *Buffer, uint32_t BufferSize)
{
    const BoxButtons &kind = ButtonsOf(Kind);
    bool input = IsInputKind(Kind);
    // In an input box Row belongs to the edit field, and the buttons go two rows below it.
    uint32_t buttonRow = input ? Row + 2 : Row;
    uint32_t group = QEL_BUTTON_WIDTH * kind.Count;
    // Centres the buttons as one block. With Width 40 and three buttons the block takes 30, so
    // they start 5, 15 and 25 columns after Column; a box narrower than the block starts them at
    // Column itself.
    uint32_t first = Column + (Width > group ? (Width - group) / 2 : 0);
    QEL_CONTROL buttons[kMostButtons];
    for (uint32_t i = 0; i < kind.Count; i++) {
        QEL_CONTROL &button = buttons[i];
        (void)QelInitControl(&button, QEL_CONTROL_BUTTON, true);
        button.Row = static_cast<uint8_t>(buttonRow);
        button.Column = static_cast<uint8_t>(first + QEL_BUTTON_WIDTH * i);
        button.Width = QEL_BUTTON_WIDTH;
        button.NormalForeground = Foreground;
        button.NormalBackground = Background;
        std::memcpy(button.Text, kind.Buttons[i].Label, QEL_BUTTON_WIDTH + 1);
        button.Id = kind.Buttons[i].Result;
        button.Select = _QelButtonSelected;
        button.Escape = _QelButtonEscaped;
    }
    for (uint32_t i = 0; i < kind.Count; i++) {
        // The outer buttons link to themselves, which the focus loop takes as no neighbour, so the
        // arrows stop at the ends instead of wrapping round.
        buttons[i].Left = i > 0 ? &buttons[i - 1] : &buttons[i];
        buttons[i].Right = i + 1 < kind.Count ? &buttons[i + 1] : &buttons[i];
        (void)buttons[i].Draw(&buttons[i]);
    }
    // Set before input starts because keys such as F1 or Home end the loop without calling Select
    // or Escape; such an ending then counts as CANCEL.
    g_BoxResult = QEL_BOX_RESULT_CANCEL;
    if (!input) {
        (void)buttons[0].Run(&buttons[0]);
        return g_BoxResult;
    }
    QEL_CONTROL field;
    (void)QelInitControl(&field, Kind == QEL_BOX_INPUT_TEXT ? QEL_CONTROL_EDIT_TEXT : QEL_CONTROL_EDIT_DECIMAL, true);
    field.Row = static_cast<uint8_t>(Row);
    field.Column = static_cast<uint8_t>(Column + 1);
    field.Width = static_cast<uint8_t>(Width > 2 ? Width - 2 : 1);
    field.Options = QEL_EDIT_OPTION_AT_END;
    field.NormalForeground = Foreground;
    // Gives the field its focus background even while a button has the focus, so it stays visible
    // as a field.
    field.NormalBackground = field.FocusBackground;
    field.Escape = _QelButtonEscaped;
    if (Buffer != nullptr && BufferSize > 0) {
        size_t length = strnlen(Buffer, BufferSize - 1);
        if (length >= QEL_CONTROL_TEXT_SIZE) {
            length = QEL_CONTROL_TEXT_SIZE - 1;
        }
        std::memcpy(field.Text, Buffer, length);
        field.Text[length] = '\0';
    }
    QEL_CONTROL *ok = &buttons[0];
    QEL_CONTROL *cancel = &buttons[1];
    // Enter in the field follows the Right link, so it moves to OK and does not close the box; a
    // second Enter there accepts the text.
    field.Right = field.Down = ok;
    ok->Left = ok->Up = &field;
    ok->Right = cancel;
    cancel->Up = &field;
    cancel->Left = ok;
    (void)field.Draw(&field);
    (void)field.Run(&field);
    // The buffer is written on OK alone, so after CANCEL it still holds the default. A long answer
    // is cut to fit: "12345" with BufferSize 4 comes back as "123".
    if (g_BoxResult == QEL_BOX_RESULT_OK && Buffer != nullptr && BufferSize > 0) {
        size_t length = strnlen(field.Text, QEL_CONTROL_TEXT_SIZE - 1);
        if (length >= BufferSize) {
            length = BufferSize - 1;
        }
        std::memcpy(Buffer, field.Text, length);
        Buffer[length] = '\0';
    }
    return g_BoxResult;
}
