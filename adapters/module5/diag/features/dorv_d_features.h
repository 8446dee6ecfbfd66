// The 40-gigabit feature tests of the hook table: the IOV mailbox test.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Slot 67: the mailbox between the adapter and its first virtual function,
// a message each way; 0 or 0xC86B8031.
KEP_STATUS _BroxDorvTestIov(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS _BroxDorvTestIovMailbox(BROX_ADAPTER_NODE *Node);
