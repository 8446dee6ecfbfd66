// The buffer editor's entry points by element width.
#include "qelmemory_i.h"

namespace {

uint32_t FlagsOf(const uint32_t *Flags) { return Flags == nullptr ? 0 : *Flags; }

}  // namespace

KEP_STATUS QelShowMemoryBufferEx(void *Buffer, uint32_t Count, uint32_t Start, uint32_t Rows, bool ViewOnly,
                                 const char *Title, uint32_t Bits, uint32_t Flags, uint8_t *Modified)
{
    return QelShowMemoryBuffer(Buffer, Count, 0, Start, nullptr, Rows, ViewOnly, Title, Bits, Flags, Modified);
}

#define QEL_MEMORY_WRAPPER(Name, Bits)                                                                             \
    KEP_STATUS Name(void *Buffer, uint32_t Count, uint32_t Start, uint32_t Rows, bool ViewOnly, const char *Title, \
                    const uint32_t *Flags, uint8_t *Modified)                                                      \
    {                                                                                                              \
        return QelShowMemoryBuffer(Buffer, Count, 0, Start, nullptr, Rows, ViewOnly, Title, (Bits), FlagsOf(Flags), \
                                   Modified);                                                                      \
    }

QEL_MEMORY_WRAPPER(QelShowMemoryBuffer8, 8)
QEL_MEMORY_WRAPPER(QelShowMemoryBuffer16, 16)
QEL_MEMORY_WRAPPER(QelShowMemoryBuffer32, 32)
QEL_MEMORY_WRAPPER(QelShowMemoryBuffer64, 64)

// The same with a user button of the caller's beside the editor's own.
#define QEL_MEMORY_BUTTON_WRAPPER(Name, Bits)                                                                     \
    KEP_STATUS Name(void *Buffer, uint32_t Count, uint32_t Start, QEL_USER_BUTTON *Button, uint32_t Rows,          \
                    bool ViewOnly, const char *Title, const uint32_t *Flags, uint8_t *Modified)                    \
    {                                                                                                              \
        return QelShowMemoryBuffer(Buffer, Count, 0, Start, Button, Rows, ViewOnly, Title, (Bits), FlagsOf(Flags), \
                                   Modified);                                                                      \
    }

QEL_MEMORY_BUTTON_WRAPPER(QelShowMemoryBuffer8WithButton, 8)
QEL_MEMORY_BUTTON_WRAPPER(QelShowMemoryBuffer16WithButton, 16)
QEL_MEMORY_BUTTON_WRAPPER(QelShowMemoryBuffer32WithButton, 32)
QEL_MEMORY_BUTTON_WRAPPER(QelShowMemoryBuffer64WithButton, 64)

KEP_STATUS QelShowMemoryBuffer8At(void *Buffer, uint32_t Count, uint32_t OffsetBase, uint32_t Start, uint32_t Rows,
                                  bool ViewOnly, const char *Title, const uint32_t *Flags, uint8_t *Modified)
{
    return QelShowMemoryBuffer(Buffer, Count, OffsetBase, Start, nullptr, Rows, ViewOnly, Title, 8, FlagsOf(Flags),
                               Modified);
}
