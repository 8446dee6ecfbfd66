// The 10-gigabit MAC's interrupt registers and the helpers its interrupt
// and MSI-X tests share.
#pragma once

#include <cstdint>

#include "broxapi.h"

#define TESK_REG_EICR 0x0800u // causes, cleared by a read
#define TESK_REG_EICS 0x0808u // raises causes
#define TESK_REG_EIAC 0x0810u // the causes a vector's message clears
#define TESK_REG_EIMS 0x0880u // unmasks causes
#define TESK_REG_EIMC 0x0888u // masks causes
#define TESK_REG_GPIE 0x0898u // general interrupt control
#define TESK_REG_PBACL 0x11068u // the MSI-X vectors' pending bits
// GPIE: the other causes clear on a read of EICR (bit 30); the MSI-X
// test's multiple vectors, auto-clear and PBA support.
#define TESK_GPIE_OTHER_CLEAR 0x40000000u
#define TESK_GPIE_MSIX 0xC0000010u

#define TESK_INTERRUPT_CAUSES 32u

// Masks every cause (EIMC), waits 10 ms and reads EICR.
void _BroxTeskMaskAndClearInterrupts(KEP_ADAPTER_HANDLE Handle);
// The causes the MSI test raises: a byte per cause bit, 1 to raise it.
void _BroxTeskFillInterruptExpectations(BROX_ADAPTER_NODE *Node, uint8_t Causes[TESK_INTERRUPT_CAUSES]);
// The MSI-X table of the node's vectors: with SaveFlag each vector's four
// dwords go to Save (four a vector) and the entry is aimed at its message
// slot, which is cleared; without it the saved dwords go back, vector
// control first.
void _BroxTeskSwapMsixTable(BROX_ADAPTER_NODE *Node, uint32_t *Save, bool SaveFlag);
