// The 1-gigabit manageability circuit-breaker test: the breaker's register
// sets (the LOM chipsets' behind the indirect window, the Q60's in the
// register file), its configuration and clearing, the traffic test in PHY
// loopback and the Q60's register test of the breaker's cells.
#pragma once

#include "broxapi.h"

// The breaker's numbered registers, 0 (control) to 19; a register the set
// lacks is 0. Element e of register k lies at Address[k] + e x stride.
#define OLVI_CIRCUIT_BREAKER_REGISTERS 20u

typedef KEP_STATUS (*OLVI_CIRCUIT_BREAKER_READ)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
typedef KEP_STATUS (*OLVI_CIRCUIT_BREAKER_WRITE)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);

typedef struct {
    uint32_t Stride;
    uint32_t Address[OLVI_CIRCUIT_BREAKER_REGISTERS];
    uint32_t Single[2];  // the two single registers beside the numbered ones
    OLVI_CIRCUIT_BREAKER_READ Read;
    OLVI_CIRCUIT_BREAKER_WRITE Write;
} OLVI_CIRCUIT_BREAKER_SET;

// The register set of a MAC id: 50 to 62 and 63; null for the others.
const OLVI_CIRCUIT_BREAKER_SET *_BroxOlviCircuitBreakerSetOf(uint64_t MacId);
// Whether the adapter's device ID is the Q60 part that always has the breaker.
bool _BroxOlviIsCircuitBreakerDevice(KEP_ADAPTER_HANDLE Handle);

// MAC ids 50 to 62: the control register takes its two enable bits; MAC id
// 63: the breaker part, or bit 3 of 0x5B84. False for other MAC ids.
bool _BroxOlviIsCircuitBreakerEnabled(KEP_ADAPTER_HANDLE Handle);
// Turns the breaker on with a rule on destination 192.168.0.101 and one on
// source 192.168.0.100; filter mode 1 has the rules take their frames.
void _BroxOlviConfigureCircuitBreaker(KEP_ADAPTER_HANDLE Handle, const OLVI_CIRCUIT_BREAKER_SET *Set,
                                      uint32_t Stride, uint32_t FilterMode);
// Writes 0 to what the configuration wrote.
void _BroxOlviClearCircuitBreaker(KEP_ADAPTER_HANDLE Handle, const OLVI_CIRCUIT_BREAKER_SET *Set, uint32_t Stride);
// Writes Value to element Element of register Register (skipped for a
// register the set lacks).
void _BroxOlviWriteCircuitBreaker(KEP_ADAPTER_HANDLE Handle, const OLVI_CIRCUIT_BREAKER_SET *Set, uint32_t Stride,
                                  uint32_t Register, uint32_t Element, uint32_t Value);

// Slot 50 on MAC ids 50 and above: 0, 0xC86B701D when the breaker did not
// filter as configured, a failed traffic run's status, 0xC86B8014 without a
// breaker; 1 for a null node.
KEP_STATUS _BroxOlviTestCircuitBreaker(BROX_ADAPTER_NODE *Node);
// The slot's shape: the five values are not used.
KEP_STATUS _BroxOlviTestCircuitBreakerHook(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                                           uint64_t Fourth, uint64_t Fifth);
// MAC id 63's walk of the breaker's cells with 0x55555555 and 0xAAAAAAAA:
// 0, or 0xC86B8001 when the breaker is off or a cell reads back wrong; 1 for
// a null node.
KEP_STATUS _BroxQ60TestCircuitBreakerRegisters(BROX_ADAPTER_NODE *Node);
