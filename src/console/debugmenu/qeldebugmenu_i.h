// The debug-output menu: the access layer's debug categories switched on
// and off one by one or all at once, and where debug output goes (the
// debug console, a debug log file, or syslog); and the control grid that
// places and links a selection screen's items in columns.
#pragma once

#include <cstdint>

#include "kepos_debug.h"
#include "qelcontrol_i.h"
#include "qelselection_i.h"

typedef struct {
    const char *Text;
    uint32_t Mask;
} QEL_DEBUG_ITEM;

// Output modes.
#define QEL_DEBUG_OUTPUT_CONSOLE 0u
#define QEL_DEBUG_OUTPUT_FILE 1u
#define QEL_DEBUG_OUTPUT_SYSLOG 2u
// Output capabilities.
#define QEL_DEBUG_CAN_CONSOLE KEP_DEBUG_OUTPUT_CONSOLE
#define QEL_DEBUG_CAN_FILE KEP_DEBUG_OUTPUT_FILE
#define QEL_DEBUG_CAN_SYSLOG KEP_DEBUG_OUTPUT_SYSLOG

// The grid layout's end and empty cell.
#define QEL_GRID_END 255u
#define QEL_GRID_EMPTY 254u

// 0. *Mode: 1 when left in file mode (the log file is then open), else 0.
KEP_STATUS QelShowDebugPrintOptions(const char *LogFile, uint8_t *Mode);
KEP_STATUS QelShowDebugOptionsMenu(const char *LogFile, uint8_t *Mode, const QEL_DEBUG_ITEM *Items, uint32_t Count);
// "( ) " four columns left of each item and "*" three left when any of its
// bits is on, then the item.
void QelDrawDebugItemMarks(QEL_CONTROL *Items, uint32_t Count);
// Layout: {item id, column from 1} pairs ended by QEL_GRID_END.
void QelLinkControlGrid(QEL_SELECTION_SCREEN *Screen, uint32_t ColumnWidth, const uint8_t *Layout);
