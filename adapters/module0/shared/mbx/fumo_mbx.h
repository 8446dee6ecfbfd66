// The generic mailbox layer's posted transfers, the defaults of the
// mailbox table's read_posted and write_posted slots.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// 0 once the check says "yes"; -15 when posted transfers are disabled or the
// poll limit runs out (which disables them); 0 without a check operation.
int32_t fumo_poll_for_msg(fumo_hw *hw, uint16_t mbx_id);
int32_t fumo_poll_for_ack(fumo_hw *hw, uint16_t mbx_id);
// Waits for a message, then reads it; -15 without a read operation.
int32_t fumo_read_posted_mbx(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
// Writes, then waits for the acknowledgement; -15 without a write operation
// or while posted transfers are disabled.
int32_t fumo_write_posted_mbx(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
