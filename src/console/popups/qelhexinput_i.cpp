// The one-line hexadecimal input popup at the cursor.
#include <cstring>

#include "qelevents_i.h"
#include "qelpopups_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint32_t kLastColumn = 78;
QEL_SCREEN_CELL g_Image[QEL_SCREEN_MAX_ROWS * QEL_SCREEN_COLUMNS] = {};

}  // namespace

bool QelInputHexLine(char *Text, uint32_t Digits)
{
    if (Text == nullptr) {
        return false;
    }
    if (Digits > QEL_EDIT_MAX_LENGTH) {
        Digits = QEL_EDIT_MAX_LENGTH;
    }
    (void)QelSaveScreen(g_Image);
    uint8_t row = 0;
    uint8_t column = 0;
    (void)QelGetCursorPosition(&row, &column);
    if (column + Digits > kLastColumn) {
        column = static_cast<uint8_t>(kLastColumn - Digits);
    }
    QEL_WINDOW window = {};
    window.Top = row;
    window.Left = column;
    window.Bottom = static_cast<uint8_t>(row + 2);
    window.Right = static_cast<uint8_t>(column + Digits + 1);
    window.UseScheme = 1;
    (void)QelDrawWindow(&window);

    QEL_CONTROL field;
    (void)QelInitControl(&field, QEL_CONTROL_EDIT_HEX_MOVE, true);
    field.Row = static_cast<uint8_t>(row + 1);
    field.Column = static_cast<uint8_t>(column + 1);
    field.Width = static_cast<uint8_t>(Digits);
    field.Escape = _QelPostEscape;
    std::strncpy(field.Text, Text, QEL_EDIT_MAX_LENGTH);
    field.Text[QEL_EDIT_MAX_LENGTH] = '\0';

    QelClearScreenEvent();
    for (;;) {
        (void)field.Run(&field);
        if (QelGetScreenEvent() == QEL_EVENT_ESCAPE || _QelNormalizeHexText(field.Text)) {
            break;
        }
    }
    bool accepted = QelGetScreenEvent() != QEL_EVENT_ESCAPE;
    QelClearScreenEvent();
    if (accepted) {
        std::strncpy(Text, field.Text, Digits);
    }
    (void)QelRestoreScreen(g_Image);
    return accepted;
}

bool QelInputHexLineN(char *Text, uint32_t Digits) { return QelInputHexLine(Text, Digits); }
