// Running controls: an edit field's input, a button's keys, and the focus
// loop that moves between linked controls and calls their handlers.
#include <cstring>

#include "qelcontrol_i.h"
#include "qelscreen_i.h"

namespace {

// The line editor's mode, whether Left and Right move the cursor, and
// whether the control's options are passed, per edit-field type.
struct EditKind {
    uint32_t Type;
    uint32_t Mode;
    bool ArrowsMove;
    bool PassOptions;
};
// Holds a row for each edit type. Buttons, progress bars and spinners have none, so running one of
// them as a field ends with QEL_RESULT_NO_CONTROL.
const EditKind kEditKinds[] = {
    {QEL_CONTROL_EDIT_TEXT, QEL_EDIT_ANY, false, false},
    {QEL_CONTROL_EDIT_HEX_MOVE, QEL_EDIT_HEX, true, true},
    {QEL_CONTROL_EDIT_HEX_NO_BACKSPACE, QEL_EDIT_HEX_NO_BACKSPACE, true, true},
    {QEL_CONTROL_EDIT_HEX, QEL_EDIT_HEX, false, true},
    {QEL_CONTROL_EDIT_TEXT_MOVE, QEL_EDIT_ANY, true, true},
    {QEL_CONTROL_EDIT_DECIMAL, QEL_EDIT_DECIMAL, false, true},
    {QEL_CONTROL_EDIT_DECIMAL_MOVE, QEL_EDIT_DECIMAL, true, true},
    {QEL_CONTROL_EDIT_BINARY, QEL_EDIT_BINARY, false, true},
    {QEL_CONTROL_EDIT_BINARY_MOVE, QEL_EDIT_BINARY, true, true},
};

const EditKind *FindEditKind(uint32_t Type)
{
    for (const EditKind &kind : kEditKinds) {
        if (kind.Type == Type) {
            return &kind;
        }
    }
    return nullptr;
}

uint32_t Call(QEL_CONTROL_HANDLER Handler, QEL_CONTROL *Control)
{
    return Handler == nullptr ? 0 : Handler(Control);
}

void CallKey(QEL_CONTROL *Control, uint32_t Result)
{
    if (Control->Key != nullptr) {
        (void)Control->Key(Control, Result);
    }
}

// Null means either that the code is no direction or that the link is empty; the callers check the
// code range to tell the two apart.
QEL_CONTROL *Neighbour(QEL_CONTROL *Control, uint32_t Result)
{
    switch (Result) {
    case QEL_RESULT_UP: return Control->Up;
    case QEL_RESULT_DOWN: return Control->Down;
    case QEL_RESULT_LEFT: return Control->Left;
    case QEL_RESULT_RIGHT: return Control->Right;
    default: return nullptr;
    }
}

bool IsFunctionKey(uint32_t Result) { return Result >= QEL_RESULT_F1 && Result <= QEL_RESULT_F10; }

// Leaves the control; true when it really gave up the focus.
bool Leave(QEL_CONTROL *Control)
{
    (void)Call(Control->Leave, Control);
    // Judged by the flag and not by the handler's return value: a Leave handler can keep the
    // focus, for example on bad input, by leaving Focused set. A control without a Leave handler
    // keeps it as well once it has been focused.
    return Control->Focused == 0;
}

}  // namespace

// Runs one round of input in a field and leaves it focused; the focus loop decides what the
// returned code means and calls Leave.
uint32_t _QelRunEditField(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return QEL_RESULT_NO_CONTROL;
    }
    const EditKind *kind = FindEditKind(Control->Type);
    if (kind == nullptr) {
        return QEL_RESULT_NO_CONTROL;
    }
    // The editor works directly on the control's text, so a copy is needed to find out afterwards
    // whether anything changed.
    char before[QEL_CONTROL_TEXT_SIZE];
    std::memcpy(before, Control->Text, sizeof before);
    Control->Text[QEL_CONTROL_TEXT_SIZE - 1] = '\0';
    _QelPrintControlText(Control, Control->FocusForeground, Control->FocusBackground);
    Control->Focused = 1;
    // The editor prints typed characters in the current colours, so these are switched to the
    // focus pair for the input and put back after it.
    uint32_t foreground = QelGetForegroundColor();
    uint32_t background = QelGetBackgroundColor();
    (void)QelSetForegroundColor(Control->FocusForeground);
    (void)QelSetBackgroundColor(Control->FocusBackground);
    (void)QelSetCursorPosition(Control->Row, Control->Column);
    // The width is also the longest text allowed, so a longer text is shortened here and counts as
    // changed.
    uint32_t result = QelEditText(Control->Text, Control->Width, kind->Mode, kind->PassOptions ? Control->Options : 0,
                                  kind->ArrowsMove);
    (void)QelSetForegroundColor(foreground);
    (void)QelSetBackgroundColor(background);
    // The flag is set but not cleared here, so it gathers changes over several visits to the
    // field.
    if (std::strcmp(before, Control->Text) != 0) {
        Control->TextChanged = 1;
    }
    return result;
}

// Waits for a key that means something to a button. The highlight stays on when it returns, until
// the control's Leave handler removes it.
uint32_t _QelRunButton(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return QEL_RESULT_NO_CONTROL;
    }
    (void)_QelFocusButton(Control);
    for (;;) {
        QEL_KEY key = {0, 0};
        if (QelGetKey(&key) != KEP_SUCCESS) {
            continue;
        }
        if (key.Plain != 0) {
            if (key.Code == QEL_KEY_ENTER || key.Code == QEL_KEY_LINE_FEED) {
                return QEL_RESULT_ENTER;
            }
            // Tab acts as Right on a button and is ignored on the last one.
            if (key.Code == QEL_KEY_TAB && _QelIsOtherControl(Control, Control->Right)) {
                return QEL_RESULT_RIGHT;
            }
            continue;
        }
        uint32_t result = 0;
        if (key.Code == QEL_KEY_RIGHT) {
            result = QEL_RESULT_RIGHT;
        } else if (key.Code == QEL_KEY_LEFT) {
            result = QEL_RESULT_LEFT;
        } else if (!_QelCommonKeyResult(key, &result)) {
            continue;
        }
        QEL_CONTROL *neighbour = Neighbour(Control, result);
        // The range covers Up, Down, Right and Left, codes 3 to 6. A direction without a neighbour
        // is swallowed here, so the button just keeps waiting.
        if (result >= QEL_RESULT_UP && result <= QEL_RESULT_LEFT && !_QelIsOtherControl(Control, neighbour)) {
            continue;
        }
        return result;
    }
}

// Each pass runs the current control once and then moves to a neighbour, stays, or ends with the
// key's result code. When it ends through a handler, Leave comes first, so the control is already
// drawn in its normal colours when the handler runs. The handlers' return values are ignored.
uint32_t _QelRunControls(QEL_CONTROL *Control)
{
    QEL_CONTROL *current = Control;
    while (current != nullptr) {
        (void)Call(current->BeforeInput, current);
        (void)Call(current->BeforeInput2, current);
        bool button = current->Type == QEL_CONTROL_BUTTON;
        uint32_t result = button ? _QelRunButton(current) : _QelRunEditField(current);
        if (result == QEL_RESULT_NO_CONTROL) {
            return result;
        }
        QEL_CONTROL *next = Neighbour(current, result);
        // A direction never ends the loop. If there is no other control that way, or the current
        // one refuses to leave, the same control runs again, including its BeforeInput handlers.
        if (next != nullptr || (result >= QEL_RESULT_UP && result <= QEL_RESULT_LEFT)) {
            if (_QelIsOtherControl(current, next) && Leave(current)) {
                current = next;
            }
            continue;
        }
        if (button) {
            if (result == QEL_RESULT_ENTER) {
                (void)Leave(current);
                (void)Call(current->Select, current);
                return result;
            }
            if (result == QEL_RESULT_ESCAPE) {
                // Without an Escape handler Esc is ignored, so the user cannot leave the button
                // that way.
                if (current->Escape == nullptr) {
                    continue;
                }
                (void)Leave(current);
                (void)Call(current->Escape, current);
                return result;
            }
            if (result == QEL_RESULT_PAGE_DOWN || result == QEL_RESULT_PAGE_UP) {
                // The page link leads to the control the key handler works on.
                QEL_CONTROL *page = current->Page != nullptr ? current->Page : current;
                (void)Leave(current);
                CallKey(page, result);
                return result;
            }
            (void)Leave(current);
            CallKey(current, result);
            return result;
        }
        if (result == QEL_RESULT_ENTER || result == QEL_RESULT_TAB) {
            // Enter and Tab normally go on to the next control, Right before Down. SelectOnEnter,
            // or having no control to go on to, makes them finish the input and call Select
            // instead.
            if (current->SelectOnEnter == 0) {
                QEL_CONTROL *onward = _QelIsOtherControl(current, current->Right) ? current->Right
                                      : _QelIsOtherControl(current, current->Down) ? current->Down
                                                                                  : nullptr;
                if (onward != nullptr) {
                    if (Leave(current)) {
                        current = onward;
                    }
                    continue;
                }
            }
            // Here a refused leave ends the loop without calling Select, whereas a refused move to
            // a neighbour above lets the user go on editing.
            if (!Leave(current)) {
                return result;
            }
            (void)Call(current->Select, current);
            return result;
        }
        if (result == QEL_RESULT_ESCAPE || IsFunctionKey(result)) {
            // The Escape handler also decides about function keys: a field without one ignores F1
            // to F10 even if it has a Key handler.
            if (current->Escape == nullptr) {
                continue;
            }
            if (!Leave(current)) {
                return result;
            }
            if (result == QEL_RESULT_ESCAPE) {
                (void)Call(current->Escape, current);
            } else {
                CallKey(current, result);
            }
            return result;
        }
        if (result == QEL_RESULT_HOME || result == QEL_RESULT_END || result == QEL_RESULT_PAGE_DOWN ||
            result == QEL_RESULT_PAGE_UP) {
            // The Key handler is called only if the field gave up the focus, but the loop ends
            // either way.
            if (Leave(current)) {
                CallKey(current, result);
            }
            return result;
        }
        // Delete and Insert end the field's input without a handler.
        (void)Leave(current);
        return result;
    }
    // Reached only when Control is null, since current is never set to a null neighbour.
    return QEL_RESULT_NO_CONTROL;
}
