// The process-wide hot-key table that the key readers consult, and the hook
// through which every screen clears the display before it paints.
#pragma once

#include <cstdint>

#include "qelstatus.h"

#define QEL_HOT_KEY_SLOTS 25u
// The key code of a free slot.
#define QEL_HOT_KEY_FREE 0u

struct QEL_HOT_KEY;
// Called with the entry's context, the table, the entry and the key code.
typedef void (*QEL_HOT_KEY_HANDLER)(void *Context, QEL_HOT_KEY *Table, QEL_HOT_KEY *Entry, uint32_t Key);

struct QEL_HOT_KEY {
    uint32_t Key;  // code of an extended key; QEL_HOT_KEY_FREE for a free slot
    QEL_HOT_KEY_HANDLER Handler;
    void *Context;
};

typedef void (*QEL_RESET_SCREEN_HANDLER)(void *Context);

// Stores the entry in the first slot holding the same key or free;
// QEL_STATUS_OUT_OF_RANGE when all slots hold other keys.
[[nodiscard]] KEP_STATUS QelRegisterHotKey(uint32_t Key, QEL_HOT_KEY_HANDLER Handler, void *Context);
// Clears the first slot holding the key; QEL_STATUS_OUT_OF_RANGE when none does.
[[nodiscard]] KEP_STATUS QelUnregisterHotKey(uint32_t Key);
// The first entry with the key, or null.
QEL_HOT_KEY *_QelFindHotKey(uint32_t Key);
// The table itself (QEL_HOT_KEY_SLOTS entries).
QEL_HOT_KEY *_QelGetHotKeyTable(void);

KEP_STATUS QelSetResetScreenHandler(QEL_RESET_SCREEN_HANDLER Handler, void *Context);
KEP_STATUS QelClearResetScreenHandler(void);
// The installed handler; without one the desktop is repainted (full-screen
// mode) or the terminal cleared.
KEP_STATUS QelResetScreen(void);

// Test support: an empty table and no reset handler, as in a new process.
void _QelResetHotKeysForTest(void);
