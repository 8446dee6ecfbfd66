// The debug-output menu.
#include <cstdio>
#include <cstring>
#include <vector>

#include "kepos_debug.h"
#include "qelbox_i.h"
#include "qeldebugmenu_i.h"
#include "qelevents_i.h"
#include "qelhotkey_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint32_t kOneColumnMost = 15;
constexpr uint32_t kFirstRow = 2;
constexpr uint32_t kFirstColumn = 8;
constexpr uint32_t kSecondColumn = 48;
constexpr uint32_t kModeRow = 19;
constexpr uint32_t kHelpColumn = 4;
constexpr uint32_t kOptionRow = 22;
constexpr uint32_t kOptionColumn = 12;
constexpr uint32_t kMarkOffset = 3;
constexpr uint32_t kBoxOffset = 4;
constexpr int kModeWidth = 72;
constexpr int kOptionWidth = 62;
constexpr const char *kDefaultLogFile = "debuglog.log";

const QEL_DEBUG_ITEM kBuiltIn[] = {
    {"Application Prints", 0x1},         {"MAC Register Reads", 0x2},      {"MAC Register Writes", 0x4},
    {"Transmit Setup Flow", 0x8},        {"Receive Setup Flow", 0x10},     {"TX/RX Looping Flow", 0x20},
    {"Shared Code", 0x40},               {"PHY Register Reads", 0x80},     {"PHY Register Writes", 0x100},
    {"Initialization Flow", 0x200},      {"Adapter Release Flow", 0x400},  {"Adapter Reset Flow", 0x800},
    {"Link Reset Flow", 0x1000},         {"Get Link Flow", 0x2000},        {"OS Specific Trace", 0x4000},
    {"App Function Trace", 0x8000},      {"SDK Function Trace", 0x10000},  {"Kernel Level Debug", 0x20000},
    {"EEPROM Access Flow", 0x40000},     {"Flash Access Flow", 0x80000},   {"Diagnostic Test Debug", 0x100000},
    {"Memory Allocation Debug", 0x200000}, {"Bus Scan Flow", 0x400000},    {"Diagnostic Failures", 0x800000},
    {"Timesync SV Test Logs", 0x1000000}, {"Reserved For User", 0x80000000u},
};

// What the access layer can send debug output to (its debug console, its
// debug log file, syslog); nothing when it cannot say.
uint32_t OutputCapabilities()
{
    uint32_t capabilities = 0;
    return KepGetDebugOutputCapabilities(&capabilities) == KEP_SUCCESS ? capabilities : 0;
}

struct MenuState {
    const char *LogFile;
    uint32_t Mode;
    uint32_t Capabilities;
    bool Can(uint32_t Bit) const { return (Capabilities & Bit) != 0; }
};

// The mode F7 selects from a mode, or the mode itself when it has no other.
uint32_t NextMode(const MenuState &State, uint32_t Mode)
{
    switch (Mode) {
    case QEL_DEBUG_OUTPUT_CONSOLE:
        return State.Can(QEL_DEBUG_CAN_FILE) ? QEL_DEBUG_OUTPUT_FILE
               : State.Can(QEL_DEBUG_CAN_SYSLOG) ? QEL_DEBUG_OUTPUT_SYSLOG : Mode;
    case QEL_DEBUG_OUTPUT_FILE:
        return State.Can(QEL_DEBUG_CAN_SYSLOG) ? QEL_DEBUG_OUTPUT_SYSLOG
               : State.Can(QEL_DEBUG_CAN_CONSOLE) ? QEL_DEBUG_OUTPUT_CONSOLE : Mode;
    default:
        return State.Can(QEL_DEBUG_CAN_CONSOLE) ? QEL_DEBUG_OUTPUT_CONSOLE
               : State.Can(QEL_DEBUG_CAN_FILE) ? QEL_DEBUG_OUTPUT_FILE : Mode;
    }
}

void DrawModeLine(const MenuState &State)
{
    char line[QEL_FORMAT_BUFFER_SIZE];
    if (State.Mode == QEL_DEBUG_OUTPUT_FILE) {
        std::snprintf(line, sizeof line, "[ESC]   - Exit with current options. (Mode: Output to File %s)", State.LogFile);
    } else {
        std::snprintf(line, sizeof line, "%-*s", kModeWidth,
                      State.Mode == QEL_DEBUG_OUTPUT_SYSLOG
                          ? "[ESC]   - Exit with current options. (Mode: Output to Syslog)"
                          : "[ESC]   - Exit with current options. (Mode: Output to Debugger)");
    }
    (void)QelPrintAt(kModeRow, kHelpColumn, "%s", line);
    if (State.Can(QEL_DEBUG_CAN_CONSOLE) || State.Can(QEL_DEBUG_CAN_SYSLOG)) {
        uint32_t next = NextMode(State, State.Mode);
        const char *option = next == QEL_DEBUG_OUTPUT_FILE     ? "- Send debug output to file"
                             : next == QEL_DEBUG_OUTPUT_SYSLOG ? "- Send debug output to syslog"
                                                               : "- Send debug output to debugger";
        (void)QelPrintAt(kOptionRow, kOptionColumn, "%-*s", kOptionWidth, option);
    }
}

void SwitchMode(MenuState &State)
{
    uint32_t next = NextMode(State, State.Mode);
    if (next == State.Mode) {
        QelInfoMessage("%s", State.Mode == QEL_DEBUG_OUTPUT_CONSOLE ? "Only output to debug console is supported"
                             : State.Mode == QEL_DEBUG_OUTPUT_FILE  ? "Only output to file is supported"
                                                                    : "Only output to Syslog is supported");
        return;
    }
    if (State.Mode == QEL_DEBUG_OUTPUT_FILE) {
        (void)KepCloseDebugLogFile();
    }
    if (next == QEL_DEBUG_OUTPUT_FILE) {
        (void)KepOpenDebugLogFile(State.LogFile);
    }
    KepSetDebugSyslogOutput(next == QEL_DEBUG_OUTPUT_SYSLOG);
    State.Mode = next;
    DrawModeLine(State);
}

}  // namespace

void QelDrawDebugItemMarks(QEL_CONTROL *Items, uint32_t Count)
{
    if (Items == nullptr) {
        return;
    }
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    uint32_t mask = KepGetDebugMask();
    for (uint32_t i = 0; i < Count; i++) {
        QEL_CONTROL &item = Items[i];
        (void)QelSetForegroundColor(scheme->WindowForeground);
        (void)QelSetBackgroundColor(scheme->WindowBackground);
        (void)QelPrintAt(item.Row, item.Column - kBoxOffset, "( ) ");
        if ((mask & item.Id) != 0) {
            (void)QelSetForegroundColor(scheme->HotLetterForeground);
            (void)QelPrintAt(item.Row, item.Column - kMarkOffset, "*");
            (void)QelSetForegroundColor(scheme->WindowForeground);
        }
        (void)_QelCallDrawHandler(&item);
    }
}

KEP_STATUS QelShowDebugPrintOptions(const char *LogFile, uint8_t *Mode)
{
    return QelShowDebugOptionsMenu(LogFile, Mode, kBuiltIn, sizeof kBuiltIn / sizeof kBuiltIn[0]);
}

KEP_STATUS QelShowDebugOptionsMenu(const char *LogFile, uint8_t *Mode, const QEL_DEBUG_ITEM *Items, uint32_t Count)
{
    MenuState state = {LogFile == nullptr ? kDefaultLogFile : LogFile, Mode == nullptr ? 0u : *Mode,
                       OutputCapabilities()};
    bool otherOutputs = state.Can(QEL_DEBUG_CAN_CONSOLE) || state.Can(QEL_DEBUG_CAN_SYSLOG);
    if (!otherOutputs) {
        state.Mode = QEL_DEBUG_OUTPUT_FILE;
    }
    if (KepIsDebugLogFileOpen()) {
        (void)KepCloseDebugLogFile();
    }
    if (Items == nullptr || Count == 0) {
        return KEP_SUCCESS;
    }
    std::vector<QEL_CONTROL> items(Count);
    QEL_CONTROL buttons[2];
    QEL_CONTROL &f6 = buttons[0];
    QEL_CONTROL &f7 = buttons[1];
    uint32_t half = Count > kOneColumnMost ? Count / 2 : Count;
    for (uint32_t i = 0; i < Count; i++) {
        QEL_CONTROL &item = items[i];
        (void)QelInitControl(&item, QEL_CONTROL_BUTTON, true);
        bool second = i >= half;
        item.Row = static_cast<uint8_t>(kFirstRow + (second ? i - half : i));
        item.Column = static_cast<uint8_t>(second ? kSecondColumn : kFirstColumn);
        std::snprintf(item.Text, sizeof item.Text, "%s", Items[i].Text);
        item.Width = static_cast<uint8_t>(std::strlen(item.Text));
        item.Id = Items[i].Mask;
        item.Phase = i;
        item.Select = _QelToggleDebugItem;
        item.Escape = _QelPostDebugEscape;
        item.Key = _QelPostDebugItemKey;
    }
    (void)QelInitControl(&f6, QEL_CONTROL_BUTTON, true);
    std::snprintf(f6.Text, sizeof f6.Text, "%s", "[F6]");
    f6.Width = 4;
    f6.Row = 21;
    f6.Column = kHelpColumn;
    f6.Select = _QelPostDebugToggleAll;
    f6.Escape = _QelPostDebugEscape;
    f6.Key = _QelPostDebugItemKey;
    f7 = f6;
    std::snprintf(f7.Text, sizeof f7.Text, "%s", "[F7]");
    f7.Row = 22;
    f7.Select = _QelPostDebugOutputMode;
    f7.Left = f7.Right = f7.Up = f7.Down = f7.Page = &f7;
    f6.Left = f6.Right = f6.Up = f6.Down = f6.Page = &f6;
    // Down and up within a column; past its ends to the buttons; across
    // between the two columns at the same position.
    uint32_t columns[2][2] = {{0, half}, {half, Count}};
    for (auto &column : columns) {
        for (uint32_t i = column[0]; i < column[1]; i++) {
            QEL_CONTROL &item = items[i];
            item.Down = i + 1 < column[1] ? &items[i + 1] : &f6;
            item.Up = i > column[0] ? &items[i - 1] : (otherOutputs ? &f7 : &f6);
            uint32_t across = i < half ? i + half : i - half;
            if (half != Count && across < Count) {
                item.Left = item.Right = &items[across];
            }
        }
    }
    f6.Up = &items[half - 1];
    f6.Down = otherOutputs ? &f7 : &items[0];
    f7.Up = &f6;
    f7.Down = &items[0];

    (void)QelResetScreen();
    QEL_WINDOW window = {};
    window.Bottom = 23;
    window.Right = 78;
    window.UseScheme = 1;
    window.Title = "[Debug Print Options]";
    (void)QelDrawWindow(&window);
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    (void)QelSetForegroundColor(scheme->WindowForeground);
    (void)QelSetBackgroundColor(scheme->WindowBackground);
    (void)QelPrintAt(20, kHelpColumn, "%s", "[ENTER] - Toggle debug print option On/Off (On = *)");
    (void)QelPrintAt(21, kHelpColumn, "%s", "[F6]    - Toggle all options On/Off");
    DrawModeLine(state);
    (void)_QelCallDrawHandler(&f6);
    if (otherOutputs) {
        (void)_QelCallDrawHandler(&f7);
    }
    QelDrawDebugItemMarks(items.data(), Count);

    QelSetCurrentCheckItem(&items[0]);
    for (;;) {
        QelClearScreenEvent();
        QEL_CONTROL *current = QelGetCurrentCheckItem();
        (void)current->Run(current);
        uint16_t event = QelGetScreenEvent();
        if (event == QEL_EVENT_F6) {
            KepInitializeDebugPrint(KepGetDebugMask() == 0 ? 0xFFFFFFFFu : 0);
            QelDrawDebugItemMarks(items.data(), Count);
        } else if (event == QEL_EVENT_F7) {
            SwitchMode(state);
        } else if (event == QEL_EVENT_ESCAPE) {
            break;
        }
    }
    QelSetCurrentCheckItem(nullptr);
    if (state.Mode == QEL_DEBUG_OUTPUT_FILE) {
        if (!KepIsDebugLogFileOpen()) {
            (void)KepOpenDebugLogFile(state.LogFile);
        }
    }
    if (Mode != nullptr) {
        *Mode = state.Mode == QEL_DEBUG_OUTPUT_FILE ? 1 : 0;
    }
    QelClearScreenEvent();
    return KEP_SUCCESS;
}
