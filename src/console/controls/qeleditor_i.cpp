// The line editor of the edit fields.
#include <cstring>

#include "qelcontrol_i.h"
#include "qelesxin_i.h"
#include "qelhelper_i.h"
#include "qelscreen_i.h"

namespace {

// Filters typed characters one at a time; it does not check the text as a whole, so the dotted
// mode accepts several dots in a row.
bool Accepts(uint32_t Mode, char Character)
{
    switch (Mode) {
    case QEL_EDIT_DECIMAL:
        return QelIsDigit(Character);
    case QEL_EDIT_DECIMAL_DOT:
        return QelIsDigit(Character) || Character == '.';
    case QEL_EDIT_HEX:
    case QEL_EDIT_HEX_NO_BACKSPACE:
        return QelIsHexDigit(Character);
    case QEL_EDIT_BINARY:
        return Character == '0' || Character == '1';
    default:
        // Any character that shows on the screen.
        return QelIsPrintable(Character);
    }
}

}  // namespace

bool _QelCommonKeyResult(const QEL_KEY &Key, uint32_t *Result)
{
    // Plain characters and extended keys share code values: 0x53 is Delete as an extended key but
    // the letter S as a character. The flag must therefore be tested before the code.
    if (Key.Plain != 0) {
        return false;
    }
    uint32_t code = Key.Code;
    // Relies on the ten key codes and the ten result codes both being consecutive: F3 is two after
    // F1 and gives 7 + 2 = 9.
    if (code >= QEL_KEY_F1 && code <= QEL_KEY_F10) {
        *Result = QEL_RESULT_F1 + (code - QEL_KEY_F1);
        return true;
    }
    switch (code) {
    case QEL_KEY_ESCAPE: *Result = QEL_RESULT_ESCAPE; return true;
    case QEL_KEY_UP: *Result = QEL_RESULT_UP; return true;
    case QEL_KEY_DOWN: *Result = QEL_RESULT_DOWN; return true;
    case QEL_KEY_HOME: *Result = QEL_RESULT_HOME; return true;
    case QEL_KEY_END: *Result = QEL_RESULT_END; return true;
    case QEL_KEY_PAGE_DOWN: *Result = QEL_RESULT_PAGE_DOWN; return true;
    case QEL_KEY_PAGE_UP: *Result = QEL_RESULT_PAGE_UP; return true;
    default: return false;
    }
}

// Edits Text in place and returns the code of the key that ended the input. Text needs room for
// the permitted length plus a terminator. Changes stay in the buffer whatever key ends the input,
// Esc included.
uint32_t QelEditText(char *Text, uint32_t MaximumLength, uint32_t Mode, uint32_t Options, bool ArrowsMove)
{
    if (Text == nullptr) {
        return QEL_RESULT_ENTER;
    }
    uint32_t most = MaximumLength > QEL_EDIT_MAX_LENGTH ? QEL_EDIT_MAX_LENGTH : MaximumLength;
    // A longer text is cut before editing starts: "12345" with a maximum of 3 becomes "123".
    uint32_t length = static_cast<uint32_t>(strnlen(Text, most));
    Text[length] = '\0';
    // The field begins wherever the cursor is on entry, so the caller has to place it, and set the
    // colours, beforehand.
    uint8_t row = 0;
    uint8_t start = 0;
    (void)QelGetCursorPosition(&row, &start);
    bool fullScreen = _QelOsIsFullScreen();
    uint32_t position = 0;
    if ((Options & QEL_EDIT_OPTION_AT_END) != 0 && fullScreen) {
        position = length;
    }
    (void)QelSetCursorPosition(row, start + position);
    uint32_t result = QEL_RESULT_ENTER;
    for (;;) {
        QEL_KEY key = {0, 0};
        // A failed read is simply tried again, so a key is the only way out of the loop.
        if (QelGetKey(&key) != KEP_SUCCESS) {
            continue;
        }
        if (key.Plain != 0) {
            char c = static_cast<char>(key.Code);
            if (key.Code == QEL_KEY_ENTER || key.Code == QEL_KEY_LINE_FEED) {
                result = QEL_RESULT_ENTER;
                break;
            }
            if (key.Code == QEL_KEY_TAB) {
                result = QEL_RESULT_TAB;
                break;
            }
            if (key.Code == QEL_KEY_BACKSPACE) {
                if (Mode == QEL_EDIT_HEX_NO_BACKSPACE || position == 0) {
                    continue;
                }
                // Removes the character before the cursor and all after it.
                uint32_t removed = length - (position - 1);
                position--;
                length = position;
                Text[length] = '\0';
                if (fullScreen) {
                    (void)QelSetCursorPosition(row, start + position);
                    QelPrint("%*s", static_cast<int>(removed), "");
                    (void)QelSetCursorPosition(row, start + position);
                } else {
                    QelPrint("\b \b");
                }
                continue;
            }
            // Typing overwrites instead of inserting: X typed at position 1 of "ABC" gives "AXC".
            // The length grows only when the cursor passes the end, and once position reaches the
            // maximum further characters are ignored.
            if (Accepts(Mode, c) && position < most) {
                Text[position] = c;
                QelPrint("%c", c);
                position++;
                if (position > length) {
                    length = position;
                    Text[length] = '\0';
                }
            }
            continue;
        }
        if (key.Code == QEL_KEY_RIGHT || key.Code == QEL_KEY_LEFT) {
            // When the arrows do not move the cursor they end the input, which lets the focus loop
            // go to the left or right neighbour.
            if (!ArrowsMove) {
                result = key.Code == QEL_KEY_RIGHT ? QEL_RESULT_RIGHT : QEL_RESULT_LEFT;
                break;
            }
            // The cursor may stand just after the last character but no further, so the text never
            // gets a gap.
            if (key.Code == QEL_KEY_RIGHT && position < length) {
                position++;
            } else if (key.Code == QEL_KEY_LEFT && position > 0) {
                position--;
            }
            (void)QelSetCursorPosition(row, start + position);
            continue;
        }
        // Delete and Insert are handled here and not in _QelCommonKeyResult, because buttons use
        // that function too and have to ignore both keys.
        if (key.Code == QEL_KEY_DELETE) {
            result = QEL_RESULT_DELETE;
            break;
        }
        if (key.Code == QEL_KEY_INSERT) {
            result = QEL_RESULT_INSERT;
            break;
        }
        if (_QelCommonKeyResult(key, &result)) {
            break;
        }
    }
    Text[length] = '\0';
    return result;
}
