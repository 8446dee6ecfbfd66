// Screen save, printing at a position, centred and on the status line.
#include "qelscreen_i.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qelesxin_i.h"

namespace {

// Formats into Text (QEL_FORMAT_BUFFER_SIZE bytes) and cuts it to Most.
size_t FormatCut(char *Text, size_t Most, const char *Format, va_list Arguments)
{
    Text[0] = '\0';
    if (Format != nullptr) {
        std::vsnprintf(Text, QEL_FORMAT_BUFFER_SIZE, Format, Arguments);
    }
    size_t length = std::strlen(Text);
    if (length > Most) {
        length = Most;
        Text[length] = '\0';
    }
    return length;
}

KEP_STATUS PrintCut(uint32_t Row, uint32_t Column, const char *Text)
{
    KEP_STATUS status = QelSetCursorPosition(Row, Column);
    if (status != KEP_SUCCESS) {
        return status;
    }
    QelPrint("%s", Text);
    return KEP_SUCCESS;
}

// Prints Text on the status line and puts the cursor back.
void PrintOnStatusLine(const char *Text)
{
    uint8_t row = 0;
    uint8_t column = 0;
    (void)QelGetCursorPosition(&row, &column);
    (void)PrintCut(_QelStatusLineRow(), QEL_STATUS_LINE_COLUMN, Text);
    (void)QelSetCursorPosition(row, column);
}

void BlankStatusLine(size_t Length)
{
    char blanks[QEL_STATUS_LINE_MAX + 1];
    std::memset(blanks, ' ', Length);
    blanks[Length] = '\0';
    PrintOnStatusLine(blanks);
}

}  // namespace

KEP_STATUS QelSaveScreen(QEL_SCREEN_CELL *Cells)
{
    if (Cells == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Cells, _QelOsGetScreenImage(), sizeof(QEL_SCREEN_CELL) * QEL_SCREEN_COLUMNS * QelGetScreenRows());
    return KEP_SUCCESS;
}

uint32_t QelGetForegroundColor(void) { return _QelOsGetForegroundColor(); }

uint32_t QelGetBackgroundColor(void) { return _QelOsGetBackgroundColor(); }

bool QelIsTallScreen(void) { return QelGetScreenRows() != QEL_SHORT_ROWS; }

uint32_t QelGetScreenRows(void)
{
    uint32_t rows = _QelOsGetScreenRows();
    return rows > QEL_SCREEN_MAX_ROWS ? QEL_SCREEN_MAX_ROWS : rows;
}

uint32_t _QelStatusLineRow(void)
{
    uint32_t rows = QelGetScreenRows();
    return rows >= 2 ? rows - 2 : 0;
}

KEP_STATUS QelPrintAt(uint32_t Row, uint32_t Column, const char *Format, ...)
{
    char text[QEL_FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, Format);
    FormatCut(text, QEL_PRINT_AT_MAX, Format, arguments);
    va_end(arguments);
    return PrintCut(Row, Column, text);
}

KEP_STATUS QelPrintCentered(uint32_t Row, const char *Format, ...)
{
    char text[QEL_FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, Format);
    size_t length = FormatCut(text, QEL_PRINT_AT_MAX, Format, arguments);
    va_end(arguments);
    return PrintCut(Row, static_cast<uint32_t>((QEL_SCREEN_COLUMNS - length) / 2), text);
}

void QelPrintStatusLine(const char *Format, ...)
{
    char text[QEL_FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, Format);
    FormatCut(text, QEL_STATUS_LINE_MAX, Format, arguments);
    va_end(arguments);
    PrintOnStatusLine(text);
}

void QelClearStatusLine(const char *Format, ...)
{
    char text[QEL_FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, Format);
    size_t length = FormatCut(text, QEL_STATUS_LINE_MAX, Format, arguments);
    va_end(arguments);
    BlankStatusLine(length);
}

void QelPrintStatusAndWait(const char *Format, ...)
{
    char text[QEL_FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, Format);
    size_t length = FormatCut(text, QEL_STATUS_LINE_MAX, Format, arguments);
    va_end(arguments);
    PrintOnStatusLine(text);
    QEL_KEY key = {0, 0};
    (void)QelGetKey(&key);
    BlankStatusLine(length);
}
