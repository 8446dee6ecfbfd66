// The PCI Express messages of a simulated function's interrupts, shared by
// the families that model them: the MSI capability's message (its 16-bit
// data written to its 64-bit address) and an MSI-X table entry's message
// (its data dword to its address), each into the memory the kernel driver
// gave out. The fault switches `msi_lost` and `msix_lost` drop them.
#pragma once

#include <cstdint>

struct SimDevice;

#define SIM_FW_CAPABILITY_MSI 0x05u
#define SIM_FW_CAPABILITY_MSIX 0x11u

// A configuration dword as the host last wrote it: the /proc/bus/pci file
// the kernel access driver reads and writes, else the state's config.bin.
bool SimFwReadConfigImage(const SimDevice *device, uint32_t offset, uint32_t *value);
// The configuration space's offset of capability `id`, 0 without one.
uint32_t SimFwFindCapability(const SimDevice *device, uint8_t id);
// Whether the MSI-X capability is there and enabled.
bool SimFwMsixEnabled(const SimDevice *device);
// Sends the MSI message when MSI is enabled.
void SimFwSendMsi(const SimDevice *device);
// Sends an MSI-X table entry's message: data to the address high:low.
void SimFwSendMsixMessage(const SimDevice *device, uint32_t addressLow, uint32_t addressHigh, uint32_t data);
