// The 100-gigabit family module's classification of a device by its PCI IDs.
#pragma once

#include <cstdint>

// The access-layer MAC type (0x70001-0x70003) of a 100-gigabit device from a
// 256-byte PCI configuration record (vendor ID at 0, device ID at 2, subsystem
// vendor ID at 0x2C, subsystem device ID at 0x2E); 0 for any other device.
uint64_t _KepSivoGetMacTypeFromPci(const uint8_t *PciConfig);
