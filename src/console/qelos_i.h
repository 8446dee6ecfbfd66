// Operating-system services of the console layer: the interrupt hook, the
// terminal of the text console, and directory listing and path helpers.
#pragma once

#include <cstdint>

#include "qelstatus.h"

// ---- Interrupt hook -----------------------------------------------------------

// true: SIGINT, SIGABRT and SIGTRAP are caught and only noted in the
// interrupt flag (which is cleared); false: their default handling returns.
void QelInstallInterruptHook(bool Install);
uint8_t QelIsInterrupted(void);
void QelClearInterrupt(void);

// ---- Text console -------------------------------------------------------------

#define QEL_SCREEN_COLUMNS 80u
#define QEL_SCREEN_MAX_ROWS 50u

// Colours in PC text-mode order; 8-15 are the bright forms of 0-7.
#define QEL_COLOR_BLACK 0u
#define QEL_COLOR_BLUE 1u
#define QEL_COLOR_GREEN 2u
#define QEL_COLOR_CYAN 3u
#define QEL_COLOR_RED 4u
#define QEL_COLOR_MAGENTA 5u
#define QEL_COLOR_BROWN 6u
#define QEL_COLOR_GREY 7u

// One decoded key: Code is the character or the PC scan code; Plain is 1 for
// a plain character and 0 for an extended key or Esc.
typedef struct {
    uint8_t Code;
    uint8_t Plain;
} QEL_KEY;

// Scan codes of the extended keys.
#define QEL_KEY_UP 0x48u
#define QEL_KEY_DOWN 0x50u
#define QEL_KEY_RIGHT 0x4Du
#define QEL_KEY_LEFT 0x4Bu
#define QEL_KEY_HOME 0x47u
#define QEL_KEY_END 0x4Fu
#define QEL_KEY_PAGE_UP 0x49u
#define QEL_KEY_PAGE_DOWN 0x51u
#define QEL_KEY_INSERT 0x52u
#define QEL_KEY_F1 0x3Bu
#define QEL_KEY_F5 0x3Fu
#define QEL_KEY_F10 0x44u
#define QEL_KEY_F11 0x85u
#define QEL_KEY_F12 0x86u
#define QEL_KEY_ESCAPE 27u
#define QEL_KEY_BACKSPACE 8u

// One cell of the screen image.
typedef struct {
    uint32_t Foreground;
    uint32_t Background;
    uint8_t Character;
} QEL_SCREEN_CELL;

[[nodiscard]] KEP_STATUS QelInitializeConsole(bool Tall);
[[nodiscard]] KEP_STATUS QelCloseConsole(bool Clear);
[[nodiscard]] KEP_STATUS QelSetForegroundColor(uint32_t Color);
[[nodiscard]] KEP_STATUS QelSetBackgroundColor(uint32_t Color);
[[nodiscard]] KEP_STATUS QelSetCursorPosition(uint32_t Row, uint32_t Column);
[[nodiscard]] KEP_STATUS QelGetCursorPosition(uint8_t *Row, uint8_t *Column);
void QelClearScreen(void);
void QelPrint(const char *Format, ...) __attribute__((format(printf, 1, 2)));
// Redraws the screen from an image of rows x 80 cells (row-major).
[[nodiscard]] KEP_STATUS QelRestoreScreen(const QEL_SCREEN_CELL *Image);

// ---- Directories and paths ----------------------------------------------------

#define QEL_ENTRY_UNCLASSIFIED 0u
#define QEL_ENTRY_NOT_DIRECTORY 1u
#define QEL_ENTRY_DIRECTORY 2u

// Filters of a listing.
#define QEL_LIST_ALL 0u
#define QEL_LIST_DIRECTORIES 1u
#define QEL_LIST_FILES 2u
#define QEL_LIST_FILES_AND_PARENT 3u
#define QEL_LIST_FILES_AND_CURRENT 4u
#define QEL_LIST_FILES_CURRENT_AND_PARENT 5u

// Orders of a listing.
#define QEL_ORDER_DIRECTORIES_FIRST 0u
#define QEL_ORDER_FILES_FIRST 1u
#define QEL_ORDER_DIRECTORIES_FIRST_PARENT_LAST 2u
#define QEL_ORDER_FILES_FIRST_PARENT_LAST 3u
#define QEL_ORDER_BY_NAME 4u

typedef struct {
    char *Name;     // owned copy
    uint32_t Type;  // QEL_ENTRY_*
} QEL_DIRECTORY_ENTRY;

// Lists the entries of Path that the filter accepts and that match one of
// the patterns (null-ended list; null or empty = every entry), sorted by
// the order. *Entries is set only when the count is not 0; release it with
// QelFreeDirectoryList.
uint32_t QelListDirectory(const char *Path, QEL_DIRECTORY_ENTRY **Entries, uint32_t Filter, uint32_t Order,
                          const char *const *Patterns);
void QelFreeDirectoryList(QEL_DIRECTORY_ENTRY *Entries, uint32_t Count);

// Wildcard match ("?" and "*") without regard to case; a leading "!"
// negates the rest of the pattern.
bool QelMatchFileName(const char *Name, const char *Pattern);
// The same with regard to case.
bool QelMatchFileNameCase(const char *Name, const char *Pattern);

// One level, permission bits 0700. 0 when created, 1 otherwise.
[[nodiscard]] uint32_t QelCreateDirectory(const char *Path);
// Drops a trailing backslash from Path, then changes the working directory.
// 0 on success, 1 on failure.
[[nodiscard]] uint32_t QelChangeDirectory(char *Path);
// The working directory with forward slashes and a trailing "/", in a
// static buffer valid until the next call; "" when it cannot be read.
const char *QelGetCurrentDirectory(void);
