// The buffer editor: a caller's memory buffer shown as a grid of
// hexadecimal cells of 8, 16, 32 or 64 bits with offset labels, paged 16
// rows at a time, each cell edited in place through the bit editor; F5
// puts the buffer back as it was, F6 commits, F7 saves it to a file. The
// PCI and PCI Express configuration displays are built on it.
#pragma once

#include <cstdint>

#include "kepdevicelocation.h"
#include "qelevents_i.h"

// Layout flags.
#define QEL_MEMORY_LABEL_DIGITS_MASK 0x1Fu
#define QEL_MEMORY_LABEL_UNIT_SHIFT 5u
#define QEL_MEMORY_LABEL_UNIT_MASK 0x3u
#define QEL_MEMORY_LABEL_BYTES 0u
#define QEL_MEMORY_LABEL_ELEMENTS 1u
#define QEL_MEMORY_LABEL_PAIRS 2u
#define QEL_MEMORY_RUNNING_OFFSETS 0x80u
#define QEL_MEMORY_CELLS_SHIFT 8u
#define QEL_MEMORY_CELLS_MASK 0x1Fu
#define QEL_MEMORY_CENTRED 0x2000u
#define QEL_MEMORY_ASCII 0x4000u

#define QEL_MEMORY_MAX_CELLS 4000u
#define QEL_MEMORY_MAX_ROWS 16u

// 0; 1 for an element width other than 8, 16, 32, 64 or a 32-bit view with
// running offsets wider than the screen; QEL_STATUS_ALLOCATION_FAILED.
// *Modified: 1 when F6 committed a changed buffer, else 0.
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer(void *Buffer, uint32_t Count, uint32_t OffsetBase, uint32_t Start,
                                             QEL_USER_BUTTON *Button, uint32_t Rows, bool ViewOnly,
                                             const char *Title, uint32_t Bits, uint32_t Flags, uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowMemoryBufferEx(void *Buffer, uint32_t Count, uint32_t Start, uint32_t Rows,
                                               bool ViewOnly, const char *Title, uint32_t Bits, uint32_t Flags,
                                               uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer8(void *Buffer, uint32_t Count, uint32_t Start, uint32_t Rows,
                                              bool ViewOnly, const char *Title, const uint32_t *Flags,
                                              uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer16(void *Buffer, uint32_t Count, uint32_t Start, uint32_t Rows,
                                               bool ViewOnly, const char *Title, const uint32_t *Flags,
                                               uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer32(void *Buffer, uint32_t Count, uint32_t Start, uint32_t Rows,
                                               bool ViewOnly, const char *Title, const uint32_t *Flags,
                                               uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer64(void *Buffer, uint32_t Count, uint32_t Start, uint32_t Rows,
                                               bool ViewOnly, const char *Title, const uint32_t *Flags,
                                               uint8_t *Modified);
// The same with a user button (null for none).
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer8WithButton(void *Buffer, uint32_t Count, uint32_t Start,
                                                        QEL_USER_BUTTON *Button, uint32_t Rows, bool ViewOnly,
                                                        const char *Title, const uint32_t *Flags, uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer16WithButton(void *Buffer, uint32_t Count, uint32_t Start,
                                                         QEL_USER_BUTTON *Button, uint32_t Rows, bool ViewOnly,
                                                         const char *Title, const uint32_t *Flags, uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer32WithButton(void *Buffer, uint32_t Count, uint32_t Start,
                                                         QEL_USER_BUTTON *Button, uint32_t Rows, bool ViewOnly,
                                                         const char *Title, const uint32_t *Flags, uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer64WithButton(void *Buffer, uint32_t Count, uint32_t Start,
                                                         QEL_USER_BUTTON *Button, uint32_t Rows, bool ViewOnly,
                                                         const char *Title, const uint32_t *Flags, uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowMemoryBuffer8At(void *Buffer, uint32_t Count, uint32_t OffsetBase, uint32_t Start,
                                                uint32_t Rows, bool ViewOnly, const char *Title,
                                                const uint32_t *Flags, uint8_t *Modified);
[[nodiscard]] KEP_STATUS QelShowPciConfigSpace(KEP_DEVICE_LOCATION Location, bool ViewOnly);
[[nodiscard]] KEP_STATUS QelShowPciExConfigSpace(KEP_DEVICE_LOCATION Location, bool ViewOnly);

// ---- Internal -----------------------------------------------------------------

struct QEL_MEMORY_VIEW;
void _QelDrawMemoryBuffer(QEL_MEMORY_VIEW *View);
KEP_STATUS _QelRunMemoryBuffer(QEL_MEMORY_VIEW *View);
void _QelSaveMemoryBuffer(QEL_MEMORY_VIEW *View);
