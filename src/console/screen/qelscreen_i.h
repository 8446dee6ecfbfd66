// Everyday services of the text console over the terminal back end: the
// whole screen saved and restored, printing at a position, centred and on
// the status line, the colours and size read back, and the key readers with
// the hot-key table and keystroke recording and replay.
#pragma once

#include <cstdint>

#include "qelos_i.h"

// Longest text of a printed row and of the status line.
#define QEL_PRINT_AT_MAX 79u
#define QEL_STATUS_LINE_MAX 78u
// The status line starts at this column.
#define QEL_STATUS_LINE_COLUMN 1u
// Rows of a short console; any other count is tall.
#define QEL_SHORT_ROWS 25u
// Size of one formatted text.
#define QEL_FORMAT_BUFFER_SIZE 1500u

// Copies rows x 80 cells of the screen image; 1 for null.
[[nodiscard]] KEP_STATUS QelSaveScreen(QEL_SCREEN_CELL *Cells);
uint32_t QelGetForegroundColor(void);
uint32_t QelGetBackgroundColor(void);
bool QelIsTallScreen(void);
// Rows of the console (0 until it is started).
uint32_t QelGetScreenRows(void);
// The row of the status line.
uint32_t _QelStatusLineRow(void);

KEP_STATUS QelPrintAt(uint32_t Row, uint32_t Column, const char *Format, ...) __attribute__((format(printf, 3, 4)));
KEP_STATUS QelPrintCentered(uint32_t Row, const char *Format, ...) __attribute__((format(printf, 2, 3)));
void QelPrintStatusLine(const char *Format, ...) __attribute__((format(printf, 1, 2)));
void QelClearStatusLine(const char *Format, ...) __attribute__((format(printf, 1, 2)));
void QelPrintStatusAndWait(const char *Format, ...) __attribute__((format(printf, 1, 2)));

// Blocking read; hot keys run their handlers and are never returned.
[[nodiscard]] KEP_STATUS QelGetKey(QEL_KEY *Key);
// Non-blocking read; QEL_STATUS_NO_KEYSTROKE when nothing is waiting.
[[nodiscard]] KEP_STATUS QelPollKey(QEL_KEY *Key);

// Keystroke file: one key a line, code + 256 x plain flag.
[[nodiscard]] uint32_t QelStartKeyRecording(const char *Path);
[[nodiscard]] uint32_t QelStartKeyReplay(const char *Path);
uint32_t QelStopKeyRecording(void);
bool _QelIsRecordingKeys(void);
bool _QelIsReplayingKeys(void);
uint32_t _QelRecordKey(uint16_t Key);
[[nodiscard]] KEP_STATUS _QelReplayKey(QEL_KEY *Key);
