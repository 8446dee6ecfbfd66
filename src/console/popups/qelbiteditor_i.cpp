// The bit editor: a hexadecimal field over one button per digit, each
// showing its digit as four binary digits; Enter on a button edits that
// group in a small binary input and writes the digit back.
#include <cstdio>
#include <cstring>

#include "qelevents_i.h"
#include "qelhelper_i.h"
#include "qelpopups_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint32_t kLastColumn = 78;
// Four binary digits and a blank between buttons.
constexpr uint32_t kButtonPitch = 5;
// The left border and the five characters of a label such as "Hex: ".
constexpr uint32_t kValueColumn = 6;
constexpr uint32_t kWindowRows = 6;
constexpr uint32_t kNarrowWidth = 17;
constexpr uint32_t kShortHelpBelow = 25;
constexpr uint32_t kLongHelpAbove = 39;
constexpr uint32_t kMostControls = QEL_BIT_EDITOR_MAX_DIGITS + 1;

// Two images are needed because the group input opens on top of the bit editor: each restores its
// own background.
QEL_SCREEN_CELL g_EditorImage[QEL_SCREEN_MAX_ROWS * QEL_SCREEN_COLUMNS] = {};
QEL_SCREEN_CELL g_GroupImage[QEL_SCREEN_MAX_ROWS * QEL_SCREEN_COLUMNS] = {};

void UseWindowColors()
{
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    (void)QelSetForegroundColor(scheme->WindowForeground);
    (void)QelSetBackgroundColor(scheme->WindowBackground);
}

// Sets the window colours after drawing, so that the labels printed next match the frame.
void DrawFrame(uint32_t Top, uint32_t Left, uint32_t Bottom, uint32_t Right)
{
    QEL_WINDOW window = {};
    window.Top = static_cast<uint8_t>(Top);
    window.Left = static_cast<uint8_t>(Left);
    window.Bottom = static_cast<uint8_t>(Bottom);
    window.Right = static_cast<uint8_t>(Right);
    window.UseScheme = 1;
    (void)QelDrawWindow(&window);
    UseWindowColors();
}

// The limits follow the lengths of the texts: the short one has 17 characters, the middle one 25
// and the long one 39.
const char *HelpLine(uint32_t Width)
{
    if (Width < kShortHelpBelow) {
        return "ENT=save ESC=quit";
    }
    if (Width > kLongHelpAbove) {
        return "[ENTER] on hex=save  [ESC]=quit no save";
    }
    return "[ENTER]=save   [ESC]=quit";
}

char HexDigit(uint32_t Value, bool Lower)
{
    static const char kUpper[] = "0123456789ABCDEF";
    static const char kLowerDigits[] = "0123456789abcdef";
    return (Lower ? kLowerDigits : kUpper)[Value & 0xFu];
}

// Shows each button's digit of the hexadecimal field's value.
void RefreshButtons(QEL_CONTROL *Controls, uint32_t Groups)
{
    uint64_t value = QelHexStringToValue(Controls[0].Text);
    for (uint32_t i = 1; i <= Groups; i++) {
        // Id counts digits from the right: for 0x3A, Id 1 shifts by 4 and yields 3, shown as
        // "0011". The text is copied at once because QelFormatBinary reuses its buffer.
        uint64_t digit = (value >> (QEL_BINARY_GROUP_DIGITS * Controls[i].Id)) & 0xFu;
        std::snprintf(Controls[i].Text, sizeof Controls[i].Text, "%s", QelFormatBinary(digit, 1, false));
        (void)_QelCallDrawHandler(&Controls[i]);
    }
}

bool RunBitEditor(char *Text, uint32_t Digits, uint32_t FieldType)
{
    // The number of buttons follows the text as passed in, not Digits, and stays fixed while the
    // editor is open.
    uint32_t groups = static_cast<uint32_t>(strnlen(Text, QEL_BIT_EDITOR_MAX_DIGITS));
    uint32_t count = groups + 1;
    (void)QelSaveScreen(g_EditorImage);
    uint8_t cursorRow = 0;
    uint8_t cursorColumn = 0;
    (void)QelGetCursorPosition(&cursorRow, &cursorColumn);
    uint32_t row = cursorRow;
    uint32_t column = cursorColumn;
    if (kButtonPitch * count + column + 7 > kLastColumn + 1) {
        column = kLastColumn - kButtonPitch * count;
    }
    uint32_t rows = QelGetScreenRows();
    // Moves the window up so that its lower border is on the last row: on 25 rows, row 20 becomes
    // 18 and the border is at 24.
    if (row + kWindowRows >= rows && rows > kWindowRows) {
        row = rows - kWindowRows - 1;
    }

    QEL_CONTROL controls[kMostControls];
    QEL_CONTROL &hex = controls[0];
    (void)QelInitControl(&hex, FieldType, true);
    hex.Row = static_cast<uint8_t>(row + 1);
    hex.Column = static_cast<uint8_t>(column + kValueColumn);
    hex.Width = static_cast<uint8_t>(Digits);
    std::strncpy(hex.Text, Text, QEL_EDIT_MAX_LENGTH);
    hex.Text[QEL_EDIT_MAX_LENGTH] = '\0';
    hex.Escape = _QelPostEscape;
    hex.SelectOnEnter = 1;
    for (uint32_t i = 1; i <= groups; i++) {
        QEL_CONTROL &button = controls[i];
        (void)QelInitControl(&button, QEL_CONTROL_BUTTON, true);
        button.Row = static_cast<uint8_t>(row + 2);
        button.Column = static_cast<uint8_t>(column + kValueColumn + kButtonPitch * (i - 1));
        button.Width = QEL_BINARY_GROUP_DIGITS;
        // Id is the digit's distance from the right end, Phase the button's index in controls.
        // With 4 groups the first button has Id 3 and Phase 1. Phase is later posted as an event
        // to come back to this button.
        button.Id = groups - i;
        button.Phase = i;
        button.UserData = &hex;
        button.Up = &hex;
        // Left and Right wrap around at the ends; a single button leads to itself.
        button.Left = &controls[i == 1 ? groups : i - 1];
        button.Right = &controls[i == groups ? 1 : i + 1];
        button.Select = _QelEditBinaryGroup;
        button.Escape = _QelPostEscape;
    }
    if (groups > 0) {
        hex.Down = &controls[1];
    }

    uint32_t width = kButtonPitch * count > kNarrowWidth ? kButtonPitch * count : kNarrowWidth;
    DrawFrame(row, column, row + kWindowRows, column + width + 1);
    (void)QelPrintAt(row + 1, column + 1, "Hex: ");
    (void)QelPrintAt(row + 2, column + 1, "Bin: ");
    (void)QelPrintAt(row + 3, column + 1, "Bit# ");
    (void)QelPrintAt(row + 5, column + 1, "%s", HelpLine(width));
    // Labels each group with its lowest bit: 12, 8, 4 and 0 for four groups. The label is five
    // characters wide, matching the button pitch.
    for (uint32_t i = 0; i < groups; i++) {
        (void)QelPrintAt(row + 3, column + kValueColumn + kButtonPitch * i, "  %.2u ",
                         QEL_BINARY_GROUP_DIGITS * (groups - 1 - i));
    }

    // An event left from before would otherwise choose which control runs first.
    QelClearScreenEvent();
    for (;;) {
        (void)_QelCallDrawHandler(&hex);
        RefreshButtons(controls, groups);
        // Read and cleared before Run, so that the event read afterwards comes from this run. A
        // number below count is the index of the control to run; any other leads to the
        // hexadecimal field.
        uint16_t event = QelGetScreenEvent();
        QelClearScreenEvent();
        QEL_CONTROL *next = event < count ? &controls[event] : &hex;
        (void)next->Run(next);
        event = QelGetScreenEvent();
        if (event != QEL_EVENT_NONE && event < count) {
            continue;  // a group was accepted: back to its button
        }
        // Escape ends the loop without checking the text. Otherwise the text is put in upper case
        // and must be hexadecimal, or the loop goes round again.
        if (event == QEL_EVENT_ESCAPE || _QelNormalizeHexText(hex.Text)) {
            break;
        }
    }
    bool accepted = QelGetScreenEvent() != QEL_EVENT_ESCAPE;
    QelClearScreenEvent();
    if (accepted) {
        // Writes exactly Digits bytes. A shorter text is filled up with NULs, but one of full
        // length gets no terminator, so Text must already have one at Text[Digits].
        std::strncpy(Text, hex.Text, Digits);
    }
    (void)QelRestoreScreen(g_EditorImage);
    return accepted;
}

bool EditHexBits(char *Text, uint32_t Digits, uint32_t FieldType)
{
    if (Text == nullptr) {
        return false;
    }
    // More digits than the editor has buttons for are edited as a plain line, and FieldType is not
    // used.
    if (Digits > QEL_BIT_EDITOR_MAX_DIGITS) {
        return QelInputHexLine(Text, Digits);
    }
    return RunBitEditor(Text, Digits, FieldType);
}

}  // namespace

bool QelEditHexBits(char *Text, uint32_t Digits) { return EditHexBits(Text, Digits, QEL_CONTROL_EDIT_HEX_MOVE); }
bool QelEditHexBitsAlt(char *Text, uint32_t Digits)
{
    return EditHexBits(Text, Digits, QEL_CONTROL_EDIT_HEX_NO_BACKSPACE);
}
bool QelEditHexBitsN(char *Text, uint32_t Digits) { return QelEditHexBits(Text, Digits); }
bool QelEditHexBitsAltN(char *Text, uint32_t Digits) { return QelEditHexBitsAlt(Text, Digits); }

// Runs as the Select handler of a button. It returns 0 after Escape as well; whether the group was
// accepted is told by the screen event.
uint32_t _QelEditBinaryGroup(QEL_CONTROL *Control)
{
    if (Control == nullptr || Control->UserData == nullptr) {
        return 1;
    }
    QEL_CONTROL *hex = static_cast<QEL_CONTROL *>(Control->UserData);
    (void)QelSaveScreen(g_GroupImage);
    uint8_t row = 0;
    uint8_t column = 0;
    (void)QelGetCursorPosition(&row, &column);
    uint32_t width = Control->Width;
    // Keeps the right border within kLastColumn: with width 4, column 75 becomes 73 and the border
    // is at 78.
    if (column + width + 1 > kLastColumn) {
        column = static_cast<uint8_t>(kLastColumn - width - 1);
    }
    DrawFrame(row, column, row + 2, column + width + 1);
    QEL_CONTROL field;
    (void)QelInitControl(&field, QEL_CONTROL_EDIT_BINARY_MOVE, true);
    field.Row = static_cast<uint8_t>(row + 1);
    field.Column = static_cast<uint8_t>(column + 1);
    field.Width = static_cast<uint8_t>(width);
    field.Escape = _QelPostEscape;
    std::snprintf(field.Text, sizeof field.Text, "%s", Control->Text);
    QelClearScreenEvent();
    for (;;) {
        (void)field.Run(&field);
        // Repeats the input until the text holds only 0 and 1 or Escape was pressed. An empty text
        // passes and counts as 0.
        if (QelGetScreenEvent() == QEL_EVENT_ESCAPE || std::strspn(field.Text, "01") == std::strlen(field.Text)) {
            break;
        }
    }
    // The event is cleared so that Escape closes this input alone and not the bit editor too. The
    // button's text is unchanged then, so the digit written below has the same value as before.
    if (QelGetScreenEvent() == QEL_EVENT_ESCAPE) {
        QelClearScreenEvent();
    } else {
        std::snprintf(Control->Text, sizeof Control->Text, "%s", field.Text);
        QelSetScreenEvent(static_cast<uint16_t>(Control->Phase));
    }
    size_t length = std::strlen(hex->Text);
    // The digit is put back counting from the right: in "1F3C", Id 1 is index 2, and "1010" makes
    // it "1FAC". If the field has become too short for this digit, nothing is written.
    if (Control->Id < length) {
        // Only the first character decides the case of the new digit.
        bool lower = hex->Text[0] >= 'a' && hex->Text[0] <= 'z';
        hex->Text[length - 1 - Control->Id] =
            HexDigit(static_cast<uint32_t>(QelBinaryTextToValue(Control->Text)), lower);
    }
    (void)QelRestoreScreen(g_GroupImage);
    return 0;
}
