// Memory and register access of the access layer along an adapter's route:
// mapping physical memory, registers by their mapped address, and copies to
// and from kernel memory.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepstatus.h"

// ---- Mapping --------------------------------------------------------------------

// In driverless mode the mapped address is the physical address itself; the
// caller's length is not updated.
[[nodiscard]] KEP_STATUS KepMmapAddress(void **Address, uint64_t PhysicalAddress, uint32_t *Length);
[[nodiscard]] KEP_STATUS KepUnmapAddress(void *Address, uint64_t PhysicalAddress, uint32_t Length);
uint64_t KepGetPhysicalMemoryAddress(void *Address);

// ---- Registers (the address is the register's mapped address) -------------------

uint8_t KepReadRegister8Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint16_t KepReadRegister16Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint32_t KepReadRegister32Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
bool KepWriteRegister8Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint8_t Value);
bool KepWriteRegister16Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint16_t Value);
bool KepWriteRegister32Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value);
// Address-only forms: never usable on this OS; they log and return 0.
uint8_t KepReadRegister8(uint8_t *Address);
uint16_t KepReadRegister16(uint8_t *Address);
uint32_t KepReadRegister32(uint8_t *Address);
uint8_t KepWriteRegister8(uint8_t *Address, uint8_t Value);
uint8_t KepWriteRegister16(uint8_t *Address, uint16_t Value);
uint8_t KepWriteRegister32(uint8_t *Address, uint32_t Value);

// The Mox driver's register methods with the adapter's device pointer.
uint8_t KepReadRegister8IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint16_t KepReadRegister16IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint32_t KepReadRegister32IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint8_t KepWriteRegister8IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint8_t Value);
uint8_t KepWriteRegister16IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint16_t Value);
uint8_t KepWriteRegister32IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value);

// ---- Kernel memory (Mox driver only; the destination, or null) --------------------

// The largest block of DMA memory the kernel access driver allocates.
uint32_t KepGetMaximumDmaBufferSize(void);

void *KepKMemset(void *KernelDestination, uint32_t Value, uint32_t Length);
void *KepKtoUMemcpy(void *Destination, const void *KernelSource, uint32_t Length);
void *KepKtoKMemcpy(void *KernelDestination, const void *KernelSource, uint32_t Length);
void *KepUtoKMemcpy(void *KernelDestination, const void *Source, uint32_t Length);
