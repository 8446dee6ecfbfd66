// The 10-gigabit family's hardware alarm hooks and its DMA coalescing test.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Slot 84: the onboard fan of the one board that has one (0xC86B8018 when
// it has failed); 0xC86A0003 on every other device.
KEP_STATUS _BroxTeskTestFanFailure(BROX_ADAPTER_NODE *Node);
// Slot 96: the over-temperature check by PHY type (0xC86B8019 when the
// adapter reports overheating, 0xC86A0003 when it cannot tell).
KEP_STATUS _BroxTeskCheckOverheating(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                                     uint64_t Fourth, uint64_t Fifth);
// Slot 102: 100 packets in MAC loopback with DMA coalescing on.
KEP_STATUS _BroxTeskTestDmac(BROX_ADAPTER_NODE *Node);
