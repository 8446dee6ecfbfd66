// The multi-queue receive set-up of the diagnostics library: marking the
// receive queues a test uses, running the receive on them and reading each
// queue's received count.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kepstatus.h"

// Queue indexes of BroxEnableMultiQueueReceive beside a queue number.
#define BROX_MULTI_QUEUE_CLEAR_ALL 0xFFFFFFFEu
#define BROX_MULTI_QUEUE_ENABLE_ALL 0xFFFFFFFFu

KEP_STATUS BroxEnableMultiQueueReceive(BROX_ADAPTER_NODE *Node, uint32_t QueueIndex);
KEP_STATUS BroxMultiQueueReceive(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
uint64_t BroxGetQueueReceiveCount(const BROX_ADAPTER_NODE *Node, uint32_t QueueIndex);
