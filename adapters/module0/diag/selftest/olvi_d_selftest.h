// The 1-gigabit register, PHY register and interrupt tests of slots 24
// and 25.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Slot 24 for MAC ids up to 62: the register pattern rows of the MAC id,
// then the PHY registers on copper ports.
KEP_STATUS _BroxOlviTestRegisters(BROX_ADAPTER_NODE *Node, uint32_t *LastRegister, int32_t *Event);
// Slot 24 for MAC ids 63 and above: the register values after a reset.
KEP_STATUS _BroxOlviTestServerRegisters(BROX_ADAPTER_NODE *Node, uint32_t *LastRegister, int32_t *Event);
// The PHY reset and read/write check that ends both register tests on copper.
KEP_STATUS _BroxOlviTestPhyRegisters(BROX_ADAPTER_NODE *Node);

// Slot 25: the interrupt causes, then the MSI delivery.
KEP_STATUS _BroxOlviTestInterrupts(BROX_ADAPTER_NODE *Node);
// Whether one interrupt reaches the system through the kernel driver.
bool _BroxOlviTestInterruptPropagation(BROX_ADAPTER_NODE *Node);

// The cause bits the interrupt test raises for a MAC id: byte i non-zero
// for cause 1 << i.
#define OLVI_INTERRUPT_CAUSES 32u
void _BroxOlviGetInterruptCauseMask(uint64_t MacId, uint8_t Causes[OLVI_INTERRUPT_CAUSES]);
// Masks every interrupt cause and clears what is pending.
void _BroxOlviMaskAllInterrupts(KEP_ADAPTER_HANDLE Handle);

// The interrupt registers.
#define OLVI_REG_ICR 0x00C0u
#define OLVI_REG_ICS 0x00C8u
#define OLVI_REG_IMS 0x00D0u
#define OLVI_REG_IMC 0x00D8u
#define OLVI_REG_CTRL 0x0000u
#define OLVI_CTRL_DEVICE_RESET 0x04000000u

// The debug category of failures the tests find.
#define OLVI_DEBUG_TEST 0x100000u
#define OLVI_DEBUG_FAILURE 0x900000u

// Slot 88: the MSI-X test of the MAC id (Q39, Q60 or Q61 form).
KEP_STATUS _BroxOlviTestMsixInterrupts(BROX_ADAPTER_NODE *Node);
// Saves every vector's MSI-X table entry into Save (four dwords a vector)
// and aims it at the vector's message slot (Program), or writes the saved
// entries back, vector control first.
void _BroxOlviSaveRestoreMsixTable(BROX_ADAPTER_NODE *Node, uint32_t *Save, bool Program);
