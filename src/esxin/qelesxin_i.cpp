// Terminal back end of the text console: raw input mode, colour and cursor
// escape sequences, an 80-column screen image, DEC line drawing for frame
// characters and key decoding to PC scan codes. Works on the process's own
// terminal (standard input and output).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_string.h"
#include "kepos_time.h"
#include "qelesxin_i.h"

namespace {

constexpr char kEsc = 27;
constexpr size_t kEscapeTextSize = 16;
constexpr size_t kPrintBufferSize = 1500;
constexpr size_t kTermKept = 24;
constexpr size_t kKeyReadSize = 7;
constexpr uint32_t kKeyWaitMilliseconds = 10;

const char *const kForegroundFormats[16] = {
    "%c[0;30m", "%c[0;34m", "%c[0;32m", "%c[0;36m", "%c[0;31m", "%c[0;35m", "%c[0;33m", "%c[0;37m",
    "%c[1;30m", "%c[1;34m", "%c[1;32m", "%c[1;36m", "%c[1;31m", "%c[1;35m", "%c[1;33m", "%c[1;37m",
};
const char *const kBackgroundFormats[8] = {
    "%c[40m", "%c[44m", "%c[42m", "%c[46m", "%c[41m", "%c[45m", "%c[43m", "%c[47m",
};

// Frame characters of the PC character set and their DEC special-graphics
// letters; on an "ansi" terminal they print as plain characters.
struct FrameCharacter {
    uint8_t Pc;
    char Dec;
    char Ansi;
};
const FrameCharacter kFrameCharacters[] = {
    {0xBA, 'x', '|'}, {0xBB, 'k', '-'}, {0xBC, 'j', '-'}, {0xC8, 'm', '-'}, {0xC9, 'l', '-'}, {0xCD, 'q', '-'},
};

struct ConsoleState {
    uint32_t Rows = 0;
    uint8_t Row = 0;
    uint8_t Column = 0;
    uint32_t Foreground = 7;
    uint32_t Background = 0;
    uint32_t ExitForeground = 7;
    uint32_t ExitBackground = 0;
    bool FullScreen = true;
    char Term[kTermKept + 1] = {};
    struct termios Saved = {};
    bool SavedValid = false;
    char ForegroundTexts[16][kEscapeTextSize] = {};
    char BackgroundTexts[8][kEscapeTextSize] = {};
    QEL_SCREEN_CELL Image[QEL_SCREEN_MAX_ROWS][QEL_SCREEN_COLUMNS] = {};
};
ConsoleState g_Console;

void Send(const char *Text) { std::fputs(Text, stdout); }

void SendEscape(const char *Format)
{
    std::printf(Format, kEsc);
    std::fflush(stdout);
}

void BuildEscapeTexts()
{
    for (size_t i = 0; i < 16; i++) {
        KepPrintStringFormattedSafe(g_Console.ForegroundTexts[i], kEscapeTextSize, kForegroundFormats[i], kEsc);
    }
    for (size_t i = 0; i < 8; i++) {
        KepPrintStringFormattedSafe(g_Console.BackgroundTexts[i], kEscapeTextSize, kBackgroundFormats[i], kEsc);
    }
}

// The foreground sequence resets all attributes, so the background follows.
void SendCurrentColors()
{
    Send(g_Console.ForegroundTexts[g_Console.Foreground]);
    Send(g_Console.BackgroundTexts[g_Console.Background]);
}

void SendCharacter(uint8_t Character)
{
    for (const FrameCharacter &frame : kFrameCharacters) {
        if (frame.Pc == Character) {
            if (std::strcmp(g_Console.Term, "ansi") == 0) {
                std::putchar(frame.Ansi);
            } else {
                std::printf("%c(0%c%c(B", kEsc, frame.Dec, kEsc);
            }
            return;
        }
    }
    std::putchar(Character);
}

void KeepTerm()
{
    const char *term = KepGetEnvironmentVariable("TERM", nullptr, 0);
    g_Console.Term[0] = '\0';
    if (term != nullptr) {
        KepStringCopySafe(g_Console.Term, sizeof g_Console.Term, term, kTermKept);
        g_Console.Term[kTermKept] = '\0';
    }
}

}  // namespace

KEP_STATUS _QelOsInitializeConsole(bool Tall, bool FullScreen)
{
    g_Console.FullScreen = FullScreen;
    g_Console.Foreground = g_Console.ExitForeground = QEL_COLOR_GREY;
    g_Console.Background = g_Console.ExitBackground = QEL_COLOR_BLACK;
    QelClearInterrupt();
    BuildEscapeTexts();
    QelInstallInterruptHook(true);
    SendEscape("%cc");
    SendEscape("%c%%@");
    if (FullScreen) {
        g_Console.Rows = Tall ? 50 : 25;
    }
    KeepTerm();
    struct termios settings;
    if (tcgetattr(STDIN_FILENO, &settings) != 0) {
        return QEL_STATUS_INITIALIZATION_FAILED;
    }
    g_Console.Saved = settings;
    g_Console.SavedValid = true;
    settings.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | ICRNL | IUCLC | IXON);
    if (FullScreen) {
        settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    }
    settings.c_cflag &= ~static_cast<tcflag_t>(PARENB);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    if (FullScreen) {
        SendCurrentColors();
        std::fflush(stdout);
        QelClearScreen();
    }
    return KEP_SUCCESS;
}

KEP_STATUS QelInitializeConsole(bool Tall) { return _QelOsInitializeConsole(Tall, true); }

KEP_STATUS QelCloseConsole(bool Clear)
{
    if (g_Console.FullScreen) {
        Send(g_Console.ForegroundTexts[g_Console.ExitForeground]);
        Send(g_Console.BackgroundTexts[g_Console.ExitBackground]);
        std::fflush(stdout);
        if (Clear) {
            SendEscape("%cc");
        }
    } else if (Clear) {
        QelClearScreen();
    }
    if (KepIsDebugLogFileOpen()) {
        (void)KepCloseDebugLogFile();
    }
    if (g_Console.SavedValid) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_Console.Saved);
    }
    return KEP_SUCCESS;
}

KEP_STATUS QelSetForegroundColor(uint32_t Color)
{
    if (Color > 15) {
        return KEP_INVALID_PARAMETER;
    }
    g_Console.Foreground = Color;
    Send(g_Console.ForegroundTexts[Color]);
    std::fflush(stdout);
    return KEP_SUCCESS;
}

KEP_STATUS QelSetBackgroundColor(uint32_t Color)
{
    if (Color > 15) {
        return KEP_INVALID_PARAMETER;
    }
    if (Color > 7) {
        return QEL_STATUS_FOREGROUND_AS_BACKGROUND;
    }
    g_Console.Background = Color;
    Send(g_Console.BackgroundTexts[Color]);
    std::fflush(stdout);
    return KEP_SUCCESS;
}

KEP_STATUS QelSetCursorPosition(uint32_t Row, uint32_t Column)
{
    uint8_t row = static_cast<uint8_t>(Row);
    uint8_t column = static_cast<uint8_t>(Column);
    if (row >= g_Console.Rows || column >= QEL_SCREEN_COLUMNS) {
        return QEL_STATUS_OUT_OF_RANGE;
    }
    std::printf("%c[%d;%dH", kEsc, row + 1, column + 1);
    std::fflush(stdout);
    g_Console.Row = row;
    g_Console.Column = column;
    return KEP_SUCCESS;
}

KEP_STATUS QelGetCursorPosition(uint8_t *Row, uint8_t *Column)
{
    if (Row == nullptr || Column == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Row = g_Console.Row;
    *Column = g_Console.Column;
    return KEP_SUCCESS;
}

void QelClearScreen(void)
{
    if (!g_Console.FullScreen) {
        // The terminal's own clear sequence: home, then erase the display.
        std::printf("%c[H%c[2J", kEsc, kEsc);
        std::fflush(stdout);
        return;
    }
    SendEscape("%c[2J");
    (void)QelSetCursorPosition(0, 0);
    for (auto &row : g_Console.Image) {
        for (QEL_SCREEN_CELL &cell : row) {
            cell = {g_Console.Foreground, g_Console.Background, ' '};
        }
    }
}

void QelPrint(const char *Format, ...)
{
    if (Format == nullptr) {
        return;
    }
    char text[kPrintBufferSize];
    va_list arguments;
    va_start(arguments, Format);
    std::vsnprintf(text, sizeof text, Format, arguments);
    va_end(arguments);
    size_t room = QEL_SCREEN_COLUMNS - (g_Console.Column < QEL_SCREEN_COLUMNS ? g_Console.Column : QEL_SCREEN_COLUMNS);
    size_t length = std::strlen(text);
    if (length > room) {
        length = room;
    }
    SendCurrentColors();
    for (size_t i = 0; i < length; i++) {
        SendCharacter(static_cast<uint8_t>(text[i]));
    }
    std::fflush(stdout);
    QEL_SCREEN_CELL *row = g_Console.Image[g_Console.Row % QEL_SCREEN_MAX_ROWS];
    for (size_t i = 0; i < length; i++) {
        row[g_Console.Column + i] = {g_Console.Foreground, g_Console.Background, static_cast<uint8_t>(text[i])};
    }
    g_Console.Column = static_cast<uint8_t>(g_Console.Column + length);
}

KEP_STATUS QelRestoreScreen(const QEL_SCREEN_CELL *Image)
{
    if (Image == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t row = g_Console.Rows; row-- > 0;) {
        for (uint32_t column = 0; column < QEL_SCREEN_COLUMNS; column++) {
            const QEL_SCREEN_CELL &cell = Image[row * QEL_SCREEN_COLUMNS + column];
            (void)QelSetCursorPosition(row, column);
            (void)QelSetForegroundColor(cell.Foreground);
            (void)QelSetBackgroundColor(cell.Background);
            QelPrint("%c", cell.Character);
        }
    }
    return KEP_SUCCESS;
}

void _QelDecodeKey(const uint8_t *Bytes, uint32_t Count, QEL_KEY *Key)
{
    if (Bytes == nullptr || Key == nullptr || Count == 0) {
        return;
    }
    uint8_t b[4] = {};
    for (uint32_t i = 0; i < 4 && i < Count; i++) {
        b[i] = Bytes[i];
    }
    if (b[0] == 0x7F) {
        *Key = {QEL_KEY_BACKSPACE, 1};
        return;
    }
    if (b[0] != QEL_KEY_ESCAPE) {
        *Key = {b[0], 1};
        return;
    }
    uint8_t code = QEL_KEY_ESCAPE;
    if (b[1] == 'O') {
        switch (b[2]) {
        case 'A': code = QEL_KEY_UP; break;
        case 'B': code = QEL_KEY_DOWN; break;
        case 'C': code = QEL_KEY_RIGHT; break;
        case 'D': code = QEL_KEY_LEFT; break;
        case 'H': code = QEL_KEY_HOME; break;
        case 'F': code = QEL_KEY_END; break;
        case 'P': case 'Q': case 'R': case 'S': code = static_cast<uint8_t>(QEL_KEY_F1 + (b[2] - 'P')); break;
        default: break;
        }
    } else if (b[1] == '[' && b[2] == '[') {
        if (b[3] >= 'A' && b[3] <= 'E') {
            code = static_cast<uint8_t>(QEL_KEY_F1 + (b[3] - 'A'));
        }
    } else if (b[1] == '[') {
        // Later matches override earlier ones.
        switch (b[3]) {
        case '5': code = QEL_KEY_F5; break;
        case '7': code = 0x40; break;
        case '8': code = 0x41; break;
        case '9': code = 0x42; break;
        case '0': code = 0x43; break;
        case '1': code = QEL_KEY_F10; break;
        case '3': code = QEL_KEY_F11; break;
        case '4': code = QEL_KEY_F12; break;
        default: break;
        }
        switch (b[2]) {
        case 'A': code = QEL_KEY_UP; break;
        case 'B': code = QEL_KEY_DOWN; break;
        case 'C': code = QEL_KEY_RIGHT; break;
        case 'D': code = QEL_KEY_LEFT; break;
        case 'H': code = QEL_KEY_HOME; break;
        case 'F': code = QEL_KEY_END; break;
        default: break;
        }
        if (b[3] == '~') {
            switch (b[2]) {
            case '1': code = QEL_KEY_HOME; break;
            case '5': code = QEL_KEY_PAGE_UP; break;
            case '4': code = QEL_KEY_END; break;
            case '6': code = QEL_KEY_PAGE_DOWN; break;
            case '2': code = QEL_KEY_INSERT; break;
            default: break;
            }
        }
    }
    *Key = {code, 0};
}

static ssize_t ReadKeyBytes(uint8_t *Bytes)
{
    return read(STDIN_FILENO, Bytes, kKeyReadSize);
}

KEP_STATUS _QelOsWaitForKey(QEL_KEY *Key)
{
    uint8_t bytes[kKeyReadSize + 1] = {};
    ssize_t count = 0;
    do {
        KepDelayMilliseconds(kKeyWaitMilliseconds);
        count = ReadKeyBytes(bytes);
    } while (count <= 0);
    QEL_KEY key = {0, 0};
    _QelDecodeKey(bytes, static_cast<uint32_t>(count), &key);
    if (Key != nullptr) {
        *Key = key;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _QelOsPollKey(QEL_KEY *Key)
{
    uint8_t bytes[kKeyReadSize + 1] = {};
    ssize_t count = ReadKeyBytes(bytes);
    QEL_KEY key = {0, 0};
    KEP_STATUS status = QEL_STATUS_NO_KEYSTROKE;
    if (count > 0) {
        _QelDecodeKey(bytes, static_cast<uint32_t>(count), &key);
        status = KEP_SUCCESS;
    }
    if (Key != nullptr) {
        *Key = key;
    }
    return status;
}

const QEL_SCREEN_CELL *_QelOsGetScreenImage(void) { return &g_Console.Image[0][0]; }

uint32_t _QelOsGetScreenRows(void) { return g_Console.Rows; }

uint32_t _QelOsGetForegroundColor(void) { return g_Console.Foreground; }

uint32_t _QelOsGetBackgroundColor(void) { return g_Console.Background; }

bool _QelOsIsFullScreen(void) { return g_Console.FullScreen; }

void QelResetLayerStateForTest(void) { g_Console = ConsoleState{}; }
