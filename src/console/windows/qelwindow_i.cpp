// Drawing a window: shadow, double frame with a centred title, fill and
// inner panel; the desktop; the saved screen image the boxes put back.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kepos_memory.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

constexpr size_t kWorkLineSize = QEL_SCREEN_COLUMNS + 1;
constexpr uint32_t kShadowColor = QEL_COLOR_BLACK;
// A panel needs a window more than this many cells wide and high.
constexpr uint32_t kPanelMinimum = 4;
constexpr uint32_t kPanelInset = 2;

QEL_SCREEN_CELL g_SavedScreen[QEL_SCREEN_MAX_ROWS * QEL_SCREEN_COLUMNS] = {};

// What a window is drawn with once the scheme has been applied.
struct WindowLook {
    bool Frame = false;
    uint32_t FrameBackground = 0;
    uint32_t FrameForeground = 0;
    bool Fill = false;
    uint32_t FillColor = 0;
    bool Panel = false;
    uint32_t PanelColor = 0;
    bool Shadow = false;
};

bool IsDesktop(const QEL_WINDOW &Window)
{
    return Window.Top == 0 && Window.Left == 0 && Window.Bottom + 1u == QelGetScreenRows() &&
           Window.Right + 1u == QEL_SCREEN_COLUMNS;
}

WindowLook ChooseLook(const QEL_WINDOW &Window)
{
    WindowLook look;
    bool desktop = IsDesktop(Window);
    if (Window.UseScheme == 0) {
        look.Frame = Window.Frame != nullptr;
        if (look.Frame) {
            look.FrameBackground = Window.Frame[QEL_FRAME_BACKGROUND];
            look.FrameForeground = Window.Frame[QEL_FRAME_FOREGROUND];
        }
        look.Panel = Window.Panel != nullptr;
        look.PanelColor = look.Panel ? Window.Panel[0] : 0;
        look.Fill = Window.Fill != 0;
        look.FillColor = Window.FillColor;
        look.Shadow = Window.Shadow != 0;
    } else {
        const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
        look.Fill = true;
        look.FillColor = scheme->WindowBackground;
        look.Shadow = scheme->Shadow != 0;
        if (desktop) {
            look.Frame = scheme->DesktopFrame != 0;
            look.FrameBackground = scheme->DesktopFrameBackground;
            look.FrameForeground = scheme->DesktopFrameForeground;
        } else {
            look.Frame = scheme->Frame != 0;
            look.FrameBackground = scheme->FrameBackground;
            look.FrameForeground = scheme->FrameForeground;
            look.Panel = scheme->Panel != 0;
            look.PanelColor = scheme->PanelBackground;
        }
    }
    if (desktop) {
        look.Shadow = false;
        look.Panel = false;
    }
    return look;
}

void Blanks(char *Line, uint32_t Count)
{
    std::memset(Line, ' ', Count);
    Line[Count] = '\0';
}

void PrintLine(uint32_t Row, uint32_t Column, const char *Line)
{
    if (QelSetCursorPosition(Row, Column) == KEP_SUCCESS) {
        QelPrint("%s", Line);
    }
}

// A frame edge: corner, horizontal lines, corner.
void BuildEdge(char *Line, uint32_t Width, uint8_t Left, uint8_t Right)
{
    std::memset(Line, static_cast<char>(QEL_GLYPH_HORIZONTAL), Width);
    Line[0] = static_cast<char>(Left);
    Line[Width - 1] = static_cast<char>(Right);
    Line[Width] = '\0';
}

void DrawFrame(const QEL_WINDOW &Window, uint32_t Bottom, uint32_t Right, const WindowLook &Look, char *Top,
               char *BottomEdge, char *Side)
{
    uint32_t width = Right - Window.Left + 1;
    BuildEdge(Top, width, QEL_GLYPH_TOP_LEFT, QEL_GLYPH_TOP_RIGHT);
    BuildEdge(BottomEdge, width, QEL_GLYPH_BOTTOM_LEFT, QEL_GLYPH_BOTTOM_RIGHT);
    if (Window.Title != nullptr) {
        size_t length = std::strlen(Window.Title);
        if (length > width) {
            length = width - 1;
        }
        std::memcpy(Top + (width - length) / 2, Window.Title, length);
    }
    (void)QelSetForegroundColor(Look.FrameForeground);
    (void)QelSetBackgroundColor(Look.FrameBackground);
    PrintLine(Bottom, Window.Left, BottomEdge);
    PrintLine(Window.Top, Window.Left, Top);
    Side[0] = static_cast<char>(QEL_GLYPH_VERTICAL);
    Side[1] = '\0';
    for (uint32_t row = Window.Top + 1u; row < Bottom; row++) {
        PrintLine(row, Window.Left, Side);
        PrintLine(row, Right, Side);
    }
}

void FillRows(uint32_t First, uint32_t Last, uint32_t Left, uint32_t Right, uint32_t Color, char *Line)
{
    if (Right < Left) {
        return;
    }
    (void)QelSetBackgroundColor(Color);
    Blanks(Line, Right - Left + 1);
    for (uint32_t row = First; row <= Last; row++) {
        PrintLine(row, Left, Line);
    }
}

}  // namespace

KEP_STATUS QelDrawWindow(const QEL_WINDOW *Window)
{
    if (Window == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const QEL_WINDOW &w = *Window;
    if (w.Right <= w.Left + 1u || w.Bottom <= w.Top + 1u || w.Bottom >= QelGetScreenRows() ||
        w.Right >= QEL_SCREEN_COLUMNS) {
        return QEL_STATUS_OUT_OF_RANGE;
    }
    char *work[4] = {};
    for (char *&line : work) {
        line = static_cast<char *>(KEP_ALLOCATE(kWorkLineSize));
    }
    if (work[0] == nullptr || work[1] == nullptr || work[2] == nullptr || work[3] == nullptr) {
        for (char *line : work) {
            KEP_FREE(line);
        }
        return QEL_WINDOW_NO_MEMORY;
    }
    uint32_t foreground = QelGetForegroundColor();
    uint32_t background = QelGetBackgroundColor();
    WindowLook look = ChooseLook(w);
    uint32_t bottom = w.Bottom;
    uint32_t right = w.Right;
    if (look.Shadow) {
        bottom--;
        right--;
        (void)QelSetBackgroundColor(kShadowColor);
        work[3][0] = ' ';
        work[3][1] = '\0';
        for (uint32_t row = w.Top + 1u; row <= bottom; row++) {
            PrintLine(row, w.Right, work[3]);
        }
        Blanks(work[3], w.Right - w.Left);
        PrintLine(w.Bottom, w.Left + 1u, work[3]);
    }
    if (look.Frame) {
        DrawFrame(w, bottom, right, look, work[0], work[1], work[2]);
    }
    if (look.Fill) {
        if (look.Frame) {
            FillRows(w.Top + 1u, bottom - 1, w.Left + 1u, right - 1, look.FillColor, work[3]);
        } else {
            FillRows(w.Top, bottom, w.Left + 1u, right, look.FillColor, work[3]);
        }
    }
    if (look.Panel && right - w.Left + 1 > kPanelMinimum && bottom - w.Top + 1 > kPanelMinimum) {
        FillRows(w.Top + kPanelInset, bottom - kPanelInset, w.Left + kPanelInset, right - kPanelInset,
                 look.PanelColor, work[3]);
    }
    for (char *line : work) {
        KEP_FREE(line);
    }
    (void)QelSetForegroundColor(foreground);
    (void)QelSetBackgroundColor(background);
    return KEP_SUCCESS;
}

void QelDrawDesktop(void)
{
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    (void)QelSetForegroundColor(scheme->WindowForeground);
    (void)QelSetBackgroundColor(scheme->WindowBackground);
    QelClearScreen();
    uint32_t rows = QelGetScreenRows();
    if (scheme->DesktopFrame == 0 || rows == 0) {
        return;
    }
    uint32_t background = QelGetBackgroundColor();
    (void)QelSetBackgroundColor(scheme->DesktopFrameBackground);
    (void)QelPrintAt(rows - 1, QEL_SCREEN_COLUMNS - 1, " ");
    (void)QelSetBackgroundColor(background);
    QEL_WINDOW desktop = {};
    desktop.Bottom = static_cast<uint8_t>(rows - 1);
    desktop.Right = QEL_SCREEN_COLUMNS - 1;
    desktop.UseScheme = 1;
    (void)QelDrawWindow(&desktop);
}

QEL_SCREEN_CELL *_QelSavedScreenImage(void) { return g_SavedScreen; }

KEP_STATUS QelRedrawScreen(void) { return QelRestoreScreen(g_SavedScreen); }

KEP_STATUS QelPrintInWindow(QEL_WINDOW *Window, const char *Format, ...)
{
    if (Window == nullptr || Format == nullptr) {
        return KEP_SUCCESS;
    }
    uint32_t width = Window->Right > Window->Left ? Window->Right - Window->Left : 0;
    uint32_t inner = Window->Bottom > Window->Top + 1u ? Window->Bottom - Window->Top - 1u : 0;
    if (width < 2 || width > QEL_SCREEN_COLUMNS + 1 || inner < 1 || inner > QEL_SCREEN_MAX_ROWS) {
        return KEP_SUCCESS;
    }
    char *text = static_cast<char *>(KEP_ALLOCATE(QEL_FORMAT_BUFFER_SIZE));
    auto *lines = static_cast<char (*)[QEL_WRAP_LINE_SIZE]>(KEP_ALLOCATE(QEL_SCREEN_MAX_ROWS * QEL_WRAP_LINE_SIZE));
    if (text != nullptr && lines != nullptr) {
        va_list arguments;
        va_start(arguments, Format);
        std::vsnprintf(text, QEL_FORMAT_BUFFER_SIZE, Format, arguments);
        va_end(arguments);
        uint8_t count = 0;
        uint8_t longest = 0;
        Window->Fill = 1;
        _QelWrapText(text, lines, &count, &longest, inner, width - 1);
        (void)QelDrawWindow(Window);
        for (uint32_t i = 0; i < count; i++) {
            (void)QelPrintAt(Window->Top + 1u + i, Window->Left + 1u, "%s", lines[i]);
        }
    }
    KEP_FREE(text);
    KEP_FREE(lines);
    return KEP_SUCCESS;
}
