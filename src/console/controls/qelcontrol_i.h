// Controls of the text console: edit fields of several character classes,
// push buttons, a progress bar and a spinner. Each is a QEL_CONTROL linked
// to its neighbours in four directions and carrying its own handlers; the
// focus loop moves between them by the arrow keys, Tab and Enter.
#pragma once

#include <cstdint>

#include "qelos_i.h"

// Control types.
#define QEL_CONTROL_EDIT_TEXT 0u
#define QEL_CONTROL_EDIT_HEX_MOVE 1u
#define QEL_CONTROL_EDIT_HEX_NO_BACKSPACE 2u
#define QEL_CONTROL_EDIT_HEX 3u
#define QEL_CONTROL_EDIT_TEXT_MOVE 4u
#define QEL_CONTROL_EDIT_DECIMAL 5u
#define QEL_CONTROL_EDIT_DECIMAL_MOVE 6u
#define QEL_CONTROL_BUTTON 7u
#define QEL_CONTROL_PROGRESS 8u
#define QEL_CONTROL_SPINNER 9u
#define QEL_CONTROL_EDIT_BINARY 10u
#define QEL_CONTROL_EDIT_BINARY_MOVE 11u
#define QEL_CONTROL_TYPE_MAX 11u

// Editing modes of QelEditText.
#define QEL_EDIT_DECIMAL 0u
#define QEL_EDIT_DECIMAL_DOT 1u
#define QEL_EDIT_HEX 2u
#define QEL_EDIT_HEX_NO_BACKSPACE 3u
#define QEL_EDIT_BINARY 4u
#define QEL_EDIT_ANY 5u

// Option bit: start editing after the existing text.
#define QEL_EDIT_OPTION_AT_END 0x1u

// Result codes of the line editor and of a button.
#define QEL_RESULT_ENTER 0u
#define QEL_RESULT_TAB 1u
#define QEL_RESULT_ESCAPE 2u
#define QEL_RESULT_UP 3u
#define QEL_RESULT_DOWN 4u
#define QEL_RESULT_RIGHT 5u
#define QEL_RESULT_LEFT 6u
#define QEL_RESULT_F1 7u
#define QEL_RESULT_F10 16u
#define QEL_RESULT_HOME 17u
#define QEL_RESULT_END 18u
#define QEL_RESULT_PAGE_DOWN 19u
#define QEL_RESULT_PAGE_UP 20u
#define QEL_RESULT_DELETE 21u
#define QEL_RESULT_INSERT 22u
#define QEL_RESULT_NO_CONTROL 23u

// Keys the controls read besides those of the back end.
#define QEL_KEY_ENTER 13u
#define QEL_KEY_LINE_FEED 10u
#define QEL_KEY_TAB 9u
#define QEL_KEY_DELETE 0x53u

#define QEL_CONTROL_TEXT_SIZE 80u
// The longest text the line editor keeps.
#define QEL_EDIT_MAX_LENGTH 79u
#define QEL_BUTTON_MAX_WIDTH 79u
#define QEL_CONTROL_DEFAULT_WIDTH 10u
#define QEL_PROGRESS_WIDTH 78u
#define QEL_PROGRESS_STYLE_MAX 6u

struct QEL_CONTROL;
typedef uint32_t (*QEL_CONTROL_HANDLER)(QEL_CONTROL *Control);
// Called with the result code that ended the control's input.
typedef uint32_t (*QEL_CONTROL_KEY_HANDLER)(QEL_CONTROL *Control, uint32_t Result);

struct QEL_CONTROL {
    uint32_t Type;
    uint32_t Options;
    uint8_t Row;
    uint8_t Column;
    uint8_t Width;
    uint8_t FrameStyle;  // progress bar: 0-6
    uint32_t Id;         // a button's result, a menu item's index, a progress bar's percentage
    uint32_t Phase;      // the spinner's phase counter
    void *Spare;
    char Text[QEL_CONTROL_TEXT_SIZE];
    uint8_t HotKey;
    uint32_t NormalForeground;
    uint32_t NormalBackground;
    uint32_t FocusForeground;
    uint32_t FocusBackground;
    // Neighbours: the control itself or null means none.
    QEL_CONTROL *Left;
    QEL_CONTROL *Right;
    QEL_CONTROL *Up;
    QEL_CONTROL *Down;
    QEL_CONTROL *Page;
    // Handlers; a null one does nothing.
    QEL_CONTROL_HANDLER BeforeInput;
    QEL_CONTROL_HANDLER Run;
    QEL_CONTROL_HANDLER Leave;
    QEL_CONTROL_HANDLER Draw;
    QEL_CONTROL_HANDLER BeforeInput2;
    QEL_CONTROL_HANDLER Select;
    QEL_CONTROL_HANDLER Escape;
    QEL_CONTROL_KEY_HANDLER Key;
    uint8_t UseScheme;
    uint8_t Focused;
    uint8_t TextChanged;
    void *UserData;
    uint8_t Visible;
    uint8_t SelectOnEnter;
};

[[nodiscard]] KEP_STATUS QelInitControl(QEL_CONTROL *Control, uint32_t Type, bool UseScheme);
uint32_t QelEditText(char *Text, uint32_t MaximumLength, uint32_t Mode, uint32_t Options, bool ArrowsMove);
uint32_t QelGetStatusRow(void);
// Calls the control's draw handler (when it has one).
uint32_t _QelCallDrawHandler(QEL_CONTROL *Control);
// True when Neighbour is a control other than Control.
bool _QelIsOtherControl(const QEL_CONTROL *Control, const QEL_CONTROL *Neighbour);

uint32_t _QelDrawEditField(QEL_CONTROL *Control);
uint32_t _QelLeaveEditField(QEL_CONTROL *Control);
uint32_t _QelDrawButton(QEL_CONTROL *Control);
uint32_t _QelLeaveButton(QEL_CONTROL *Control);
uint32_t _QelDrawSpinner(QEL_CONTROL *Control);
uint32_t _QelDrawProgressBar(QEL_CONTROL *Control);
uint32_t _QelDrawProgressValue(QEL_CONTROL *Control);

uint32_t _QelRunEditField(QEL_CONTROL *Control);
uint32_t _QelRunButton(QEL_CONTROL *Control);
// The focus loop from Control on; the result code that ended it.
uint32_t _QelRunControls(QEL_CONTROL *Control);

// The result code of an extended key that ends input everywhere (Esc, Up,
// Down, F1-F10, Home, End, PgDn, PgUp); false for any other key.
bool _QelCommonKeyResult(const QEL_KEY &Key, uint32_t *Result);
// Swaps a button's colours to show it focused (once).
uint32_t _QelFocusButton(QEL_CONTROL *Control);
// Prints the control's padded text in the given colours.
void _QelPrintControlText(const QEL_CONTROL *Control, uint32_t Foreground, uint32_t Background);
