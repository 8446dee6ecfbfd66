// The record of one buffer view, shared by its drawing, loop and save.
#pragma once

#include <cstdint>
#include <vector>

#include "qelcontrol_i.h"
#include "qelmemory_i.h"

enum QEL_MEMORY_BUTTON { QEL_MEMORY_F5, QEL_MEMORY_ESC, QEL_MEMORY_F6, QEL_MEMORY_F7, QEL_MEMORY_PGDN, QEL_MEMORY_PGUP,
                         QEL_MEMORY_USER, QEL_MEMORY_BUTTONS };

struct QEL_MEMORY_VIEW {
    uint8_t *Buffer;
    std::vector<uint8_t> Copy;  // the buffer as it came: what F5 and ESC put back
    uint32_t ElementBytes;
    uint32_t Count;
    uint32_t PageStart;
    uint32_t OffsetBase;
    char Title[QEL_CONTROL_TEXT_SIZE];
    uint32_t Rows;
    bool Paging;
    bool ViewOnly;
    uint32_t Flags;
    uint32_t Columns;
    uint32_t Top, Left, Bottom, Width;
    std::vector<QEL_CONTROL> Cells;  // Rows x Columns
    QEL_CONTROL Buttons[QEL_MEMORY_BUTTONS];
    bool Shown[QEL_MEMORY_BUTTONS];
    QEL_USER_BUTTON *User;
    uint8_t Modified;
};

uint32_t _QelMemoryLabelDigits(const QEL_MEMORY_VIEW &View);
uint64_t _QelMemoryElement(const QEL_MEMORY_VIEW &View, uint32_t Index);
// The element's text as its cell shows it.
void _QelFormatMemoryElement(const QEL_MEMORY_VIEW &View, uint32_t Index, char *Text, uint32_t Size);
