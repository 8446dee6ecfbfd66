// Parameter fields of a 100-gigabit admin descriptor, named by their
// descriptor byte offset (16-31) as the command tables give them.
#pragma once

#include <cstdint>

#include "kepadminq.h"

inline uint8_t sivo_desc_get8(const KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte)
{
    return KepAdminQGetParameter8(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS);
}
inline uint16_t sivo_desc_get16(const KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte)
{
    return KepAdminQGetParameter16(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS);
}
inline uint32_t sivo_desc_get32(const KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte)
{
    return KepAdminQGetParameter32(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS);
}
inline void sivo_desc_set8(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte, uint8_t value)
{
    KepAdminQSetParameter8(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS, value);
}
inline void sivo_desc_set16(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte, uint16_t value)
{
    KepAdminQSetParameter16(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS, value);
}
inline void sivo_desc_set32(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte, uint32_t value)
{
    KepAdminQSetParameter32(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS, value);
}
// Marks the buffer of a command as input to the firmware.
inline void sivo_desc_set_rd(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t rd_flag)
{
    KepAdminQSetFlags(desc, KepAdminQGetFlags(desc) | rd_flag);
}
