// ESXi back end of the console layer: terminal handling, key decoding and
// the directory walk.
#pragma once

#include <cstdint>
#include <dirent.h>

#include "qelos_i.h"

// ---- Terminal -----------------------------------------------------------------

[[nodiscard]] KEP_STATUS _QelOsInitializeConsole(bool Tall, bool FullScreen);
// Waits (10 ms steps) until a key arrives. Key may be null.
[[nodiscard]] KEP_STATUS _QelOsWaitForKey(QEL_KEY *Key);
// One read without waiting; QEL_STATUS_NO_KEYSTROKE with key {0, 0} when
// nothing was read. Key may be null.
[[nodiscard]] KEP_STATUS _QelOsPollKey(QEL_KEY *Key);
// Decodes the bytes of one read (only the first four are looked at).
void _QelDecodeKey(const uint8_t *Bytes, uint32_t Count, QEL_KEY *Key);
// The screen image kept by printing and clearing (50 x 80 cells).
const QEL_SCREEN_CELL *_QelOsGetScreenImage(void);
// Rows of the console (0 until it is initialized).
uint32_t _QelOsGetScreenRows(void);
// The current colours and the full-screen flag of the console.
uint32_t _QelOsGetForegroundColor(void);
uint32_t _QelOsGetBackgroundColor(void);
bool _QelOsIsFullScreen(void);
// Test support: the console state of a new process.
void QelResetLayerStateForTest(void);

// ---- Interrupt hook -----------------------------------------------------------

void _QelInterruptHandler(int Signal);

// ---- Directory walk -----------------------------------------------------------

typedef struct {
    const char *Name;  // current entry's name, valid until the next read
    uint32_t Type;     // QEL_ENTRY_*
    struct dirent *Entry;
    DIR *Stream;
    char *DirName;  // owned copy of the path the walk was opened with
} QelDir;

QelDir *_QelOsOpenDirectory(const char *Path);
QelDir *_QelOsReadDirectory(QelDir *Walk);
[[nodiscard]] uint32_t _QelOsRewindDirectory(QelDir *Walk);
[[nodiscard]] uint32_t _QelOsCloseDirectory(QelDir *Walk);
void _QelOsFillDirectoryEntry(QelDir *Walk);
