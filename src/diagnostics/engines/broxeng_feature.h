// Small engines of the test engine: the throughput sample behind the
// families' throughput hook, the line-loopback hold and the wait for a
// bridge control frame; the VLAN loopback over the enabled identifiers and
// the BCN receive test.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kepstatus.h"

// The throughput fields of a node's test statistics.
#define BROX_STATISTIC_TX_BITS_PER_SECOND 0u
#define BROX_STATISTIC_RX_BITS_PER_SECOND 1u
#define BROX_STATISTIC_TX_MBITS_PER_SECOND 2u
#define BROX_STATISTIC_RX_MBITS_PER_SECOND 3u
#define BROX_STATISTIC_TOTAL_MBITS_PER_SECOND 4u
#define BROX_STATISTIC_SAMPLE_TIME_STAMP 6u
#define BROX_STATISTIC_PREVIOUS_TIME_STAMP 7u
#define BROX_STATISTIC_PREVIOUS_TX_BYTES 12u
#define BROX_STATISTIC_PREVIOUS_RX_BYTES 13u

// The wait for a control frame when no time-out is given.
#define BROX_CONTROL_FRAME_DEFAULT_TIMEOUT_MS 90000u

KEP_STATUS _BroxGenericUpdateThroughput(BROX_ADAPTER_NODE *Node);
#include "broxtxrx_parameters.h"

// The VLAN loopback over the enabled VLAN identifiers (the link settings are not used).
KEP_STATUS _BroxGenericTestVlanEnabledIds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          KEP_LINK_SETTINGS *Unused, int32_t *StopFlag);
// The BCN receive test: each receive queue's EtherType filter under the
// expected filter tag (the test's pass) must steer a BCN frame there.
KEP_STATUS _BroxGenericTestBcnRx(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Tag,
                                 int32_t *StopFlag);
KEP_STATUS _BroxGenericTestLineLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxWaitForControlFrame(KEP_ADAPTER_HANDLE *Handle, uint32_t TimeoutMilliseconds, uint8_t *Found,
                                    int32_t *StopFlag);
