// Message, input and information boxes.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kepos_debug.h"
#include "kepos_memory.h"
#include "qelbox_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint32_t kDebugCategory = 0x800000u;
constexpr uint32_t kWidestBoxMinimum = 30;
constexpr uint32_t kWideMinimum = 20;
constexpr uint32_t kNarrowMinimum = 10;
constexpr uint32_t kInputBoxWidth = QEL_WRAP_DEFAULT_WIDTH;
constexpr uint32_t kErrorFill = QEL_COLOR_RED;
constexpr uint32_t kBrownFill = QEL_COLOR_BROWN;

char g_Answer[QEL_INPUT_ANSWER_SIZE] = {};

using Lines = char (*)[QEL_WRAP_LINE_SIZE];

Lines AllocateLines()
{
    return static_cast<Lines>(KEP_ALLOCATE(QEL_SCREEN_MAX_ROWS * QEL_WRAP_LINE_SIZE));
}

uint32_t BoxWidth(uint32_t Longest, uint32_t Kind, bool InputBox)
{
    if (InputBox) {
        return kInputBoxWidth;
    }
    if (Longest >= kWidestBoxMinimum) {
        return Longest;
    }
    if (Kind == QEL_BOX_YES_NO_CANCEL) {
        return kWidestBoxMinimum;
    }
    if (Longest < kNarrowMinimum) {
        return Kind == QEL_BOX_OK ? kNarrowMinimum : kWideMinimum;
    }
    return Longest < kWideMinimum ? kWideMinimum : Longest;
}

uint32_t FillColor(uint32_t Style)
{
    switch (Style) {
    case QEL_BOX_STYLE_ERROR: return kErrorFill;
    case QEL_BOX_STYLE_BROWN: return kBrownFill;
    default: return QelGetColorScheme()->WindowBackground;
    }
}

int32_t Clamp(int32_t Value, int32_t Low, int32_t High) { return Value < Low ? Low : (Value > High ? High : Value); }

uint8_t ToCell(int32_t Value) { return static_cast<uint8_t>(Clamp(Value, 0, UINT8_MAX)); }

// The box's window: filled, with the scheme's shadow, the frame colours
// given (or none) and a panel in the text background when it has one.
KEP_STATUS DrawBoxWindow(int32_t Top, int32_t Left, int32_t Bottom, int32_t Right, uint32_t Fill,
                         const uint32_t *Frame, const uint32_t *Panel)
{
    QEL_WINDOW window = {};
    window.Top = ToCell(Top);
    window.Left = ToCell(Left);
    window.Bottom = ToCell(Bottom);
    window.Right = ToCell(Right);
    window.Fill = 1;
    window.FillColor = Fill;
    window.Shadow = QelGetColorScheme()->Shadow;
    window.Frame = Frame;
    window.Panel = Panel;
    return QelDrawWindow(&window);
}

void PrintLines(Lines Text, uint32_t Count, uint32_t Row, uint32_t Column, uint32_t Foreground, uint32_t Background)
{
    (void)QelSetForegroundColor(Foreground);
    (void)QelSetBackgroundColor(Background);
    for (uint32_t j = 0; j < Count; j++) {
        (void)QelPrintAt(Row + j, Column, "%s", Text[j]);
    }
}

// What the boxes note before they draw and put back afterwards.
struct SavedState {
    uint32_t Foreground;
    uint32_t Background;
    uint8_t Row;
    uint8_t Column;
};

SavedState SaveState()
{
    SavedState state = {QelGetForegroundColor(), QelGetBackgroundColor(), 0, 0};
    (void)QelSaveScreen(_QelSavedScreenImage());
    (void)QelGetCursorPosition(&state.Row, &state.Column);
    return state;
}

void RestoreState(const SavedState &State, bool Cursor)
{
    (void)QelRedrawScreen();
    (void)QelSetForegroundColor(State.Foreground);
    (void)QelSetBackgroundColor(State.Background);
    if (Cursor) {
        (void)QelSetCursorPosition(State.Row, State.Column);
    }
}

void FormatAndShow(uint32_t Style, const char *Format, va_list Arguments)
{
    char *text = static_cast<char *>(KEP_ALLOCATE(QEL_FORMAT_BUFFER_SIZE));
    if (text == nullptr) {
        return;
    }
    text[0] = '\0';
    if (Format != nullptr) {
        std::vsnprintf(text, QEL_FORMAT_BUFFER_SIZE, Format, Arguments);
    }
    (void)QelMessageBox(text, QEL_BOX_OK, Style);
    KEP_FREE(text);
}

}  // namespace

uint32_t _QelShowMessageBox(const char *Text, uint32_t Kind, uint32_t Style, bool InputBox, char *Buffer,
                            uint32_t BufferSize)
{
    Lines lines = AllocateLines();
    if (lines == nullptr) {
        KepDebugPrint(kDebugCategory, "Error: Memory allocation for GUI object failed!");
        return 0;
    }
    uint8_t count = 0;
    uint8_t longest = 0;
    _QelWrapTextDefault(Text, lines, &count, &longest);
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    int32_t width = static_cast<int32_t>(BoxWidth(longest, Kind, InputBox));
    int32_t rows = static_cast<int32_t>(QelGetScreenRows());
    int32_t left = (static_cast<int32_t>(QEL_SCREEN_COLUMNS) - width) / 2 - 3;
    int32_t top = (rows - count - 7) / 2;
    int32_t extra = InputBox ? 0 : -2;
    bool panel = scheme->Panel != 0;
    int32_t right = left + width + (panel ? 6 : 4);
    int32_t bottom = top + count + extra + (panel ? 9 : 7);
    uint32_t fill = FillColor(Style);
    uint32_t textForeground = panel ? scheme->PanelForeground : scheme->WindowForeground;
    uint32_t textBackground = panel ? scheme->PanelBackground : fill;
    uint32_t frame[2] = {scheme->FrameBackground, scheme->FrameForeground};
    (void)DrawBoxWindow(top, left, bottom, right, fill, frame, panel ? &textBackground : nullptr);
    PrintLines(lines, count, ToCell(top) + 2u, ToCell(left) + 2u, textForeground, textBackground);
    KEP_FREE(lines);
    int32_t buttonWidth = right - left - 4;
    return _QelRunMessageButtons(Kind, static_cast<uint32_t>(Clamp(top + count + 3, 0, rows)),
                                 static_cast<uint32_t>(Clamp(left + 2, 0, QEL_SCREEN_COLUMNS)),
                                 static_cast<uint32_t>(Clamp(buttonWidth, 0, QEL_SCREEN_COLUMNS)), textForeground,
                                 textBackground, Buffer, BufferSize);
}

uint32_t QelMessageBox(const char *Text, uint32_t Kind, uint32_t Style)
{
    if (Text == nullptr) {
        return QEL_BOX_RESULT_NO_TEXT;
    }
    SavedState state = SaveState();
    uint32_t result = _QelShowMessageBox(Text, Kind, Style, false, nullptr, 0);
    RestoreState(state, true);
    return result;
}

void QelInfoMessage(const char *Format, ...)
{
    va_list arguments;
    va_start(arguments, Format);
    FormatAndShow(QEL_BOX_STYLE_SCHEME, Format, arguments);
    va_end(arguments);
}

void QelErrorMessage(const char *Format, ...)
{
    va_list arguments;
    va_start(arguments, Format);
    FormatAndShow(QEL_BOX_STYLE_ERROR, Format, arguments);
    va_end(arguments);
}

const char *QelInputBox(const char *Prompt, const char *Default, bool AnyText, uint32_t Style)
{
    SavedState state = SaveState();
    std::memset(g_Answer, 0, sizeof g_Answer);
    if (Default != nullptr) {
        std::memcpy(g_Answer, Default, strnlen(Default, sizeof g_Answer - 1));
    }
    uint32_t kind = AnyText ? QEL_BOX_INPUT_TEXT : QEL_BOX_INPUT_DECIMAL;
    uint32_t result = _QelShowMessageBox(Prompt == nullptr ? "" : Prompt, kind, Style, true, g_Answer, sizeof g_Answer);
    if (result == QEL_BOX_RESULT_CANCEL) {
        g_Answer[0] = '\0';
    }
    RestoreState(state, false);
    return g_Answer;
}

KEP_STATUS QelShowInfoBox(const char *Text, uint32_t Row, uint32_t Column, uint32_t Foreground, uint32_t Background)
{
    if (Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)QelSaveScreen(_QelSavedScreenImage());
    Lines lines = AllocateLines();
    if (lines == nullptr) {
        return QEL_STATUS_ALLOCATION_FAILED;
    }
    uint8_t count = 0;
    uint8_t longest = 0;
    _QelWrapTextDefault(Text, lines, &count, &longest);
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    int32_t rows = static_cast<int32_t>(QelGetScreenRows());
    uint32_t fill = Background == QEL_BOX_SCHEME_COLOR ? scheme->WindowBackground : Background;
    bool panel = scheme->Panel != 0;
    int32_t left = Column != 0 ? static_cast<int32_t>(Column) : (static_cast<int32_t>(QEL_SCREEN_COLUMNS) - longest) / 2;
    int32_t top = Row != 0 ? static_cast<int32_t>(Row) : (rows - count - 7) / 2;
    int32_t right = left + longest + (panel ? 4 : 3);
    int32_t bottom = top + count + (panel ? 3 : 1) + (scheme->Shadow != 0 ? 1 : 0);
    uint32_t textForeground = panel ? scheme->PanelForeground : scheme->WindowForeground;
    uint32_t textBackground = panel ? scheme->PanelBackground : fill;
    if (Foreground != QEL_BOX_SCHEME_COLOR) {
        textForeground = Foreground;
    }
    if (Background != QEL_BOX_SCHEME_COLOR) {
        textBackground = Background;
    }
    uint32_t frame[2] = {scheme->FrameBackground, scheme->FrameForeground};
    (void)DrawBoxWindow(top, left, bottom, right, fill, scheme->Frame != 0 ? frame : nullptr,
                        panel ? &textBackground : nullptr);
    uint32_t foreground = QelGetForegroundColor();
    uint32_t background = QelGetBackgroundColor();
    PrintLines(lines, count, ToCell(top) + (panel ? 2u : 1u), ToCell(left) + 2u, textForeground, textBackground);
    (void)QelSetForegroundColor(foreground);
    (void)QelSetBackgroundColor(background);
    KEP_FREE(lines);
    return KEP_SUCCESS;
}
