// Helpers of the admin-command wrappers: descriptor parameter bytes by
// their descriptor offset, and the buffer flags of a command.
#pragma once

#include "dorv_adminq.h"
#include "kepadminq.h"

inline void dorv_desc_put8(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte, uint8_t value)
{
    KepAdminQSetParameter8(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS, value);
}
inline void dorv_desc_put16(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte, uint16_t value)
{
    KepAdminQSetParameter16(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS, value);
}
inline void dorv_desc_put32(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte, uint32_t value)
{
    KepAdminQSetParameter32(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS, value);
}
inline uint8_t dorv_desc_get8(const KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte)
{
    return KepAdminQGetParameter8(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS);
}
inline uint16_t dorv_desc_get16(const KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte)
{
    return KepAdminQGetParameter16(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS);
}
inline uint32_t dorv_desc_get32(const KEP_ADMINQ_DESCRIPTOR *desc, uint32_t byte)
{
    return KepAdminQGetParameter32(desc, byte - KEP_ADMINQ_OFFSET_PARAMETERS);
}

// Adds the buffer flag, the read flag when the buffer goes to the firmware,
// and the large-buffer flag above 512 bytes.
inline void dorv_desc_add_buffer_flags(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t size, bool to_firmware)
{
    uint16_t flags = static_cast<uint16_t>(KepAdminQGetFlags(desc) | DORV_AQ_FLAG_BUF);
    if (to_firmware) {
        flags |= DORV_AQ_FLAG_RD;
    }
    if (size > DORV_AQ_LARGE_BUF) {
        flags |= DORV_AQ_FLAG_LB;
    }
    KepAdminQSetFlags(desc, flags);
}
