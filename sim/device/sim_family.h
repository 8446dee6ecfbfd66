// Per-family device models: registers, firmware admin commands and the
// meaning of NVM modules a family's firmware gives them. A null entry (or a
// family without a model) leaves the generic device model's answer: the
// stored register file, module 0 as the flat NVM image, and "not supported"
// (-EOPNOTSUPP) for admin commands and other modules. A "test" adapter is
// of no family model: it always has the generic one.
#pragma once

#include <cstdint>

#include "sim_device.h"
#include "sim_device_state.h"

struct SimFamilyModel {
    const char *family; // "1g", "10g", "40g", "100g"
    // Register access: true when the family handles the offset.
    bool (*readRegister)(SimDevice *device, uint32_t offset, uint32_t *value);
    bool (*writeRegister)(SimDevice *device, uint32_t offset, uint32_t value);
    // NVM module access (transaction codes 0x000-0xA00): true when the family
    // handles the request, with its status in *status (0 or negative errno)
    // and the handled length in *length.
    bool (*nvmAccess)(SimDevice *device, const SimNvmRequest &request, uint8_t *data, uint32_t *length,
                      int32_t *status);
    // Admin queue: a command (code 0xF00 write; its opcode in the offset) and
    // the read of a command's write-back (0xF00 read, opcode 0) or of an
    // event of an opcode (0xE00 read). 0 or a negative errno.
    int32_t (*adminCommand)(SimDevice *device, uint16_t opcode, uint8_t *data, uint32_t *length);
    int32_t (*adminRead)(SimDevice *device, uint16_t opcode, bool event, uint8_t *data, uint32_t *length);
    // Creator and release routine of the family emulator's own per-device
    // record (the device's state->family, sim_device_state.h): made with the
    // device, released with it (when the host may already be unloaded). Null
    // when the family keeps no state.
    void *(*createState)(SimDevice *device);
    void (*releaseState)(void *state);
    // Bytes of the register map the family decodes: register reads and
    // writes at or beyond it are refused. 0: no limit.
    uint32_t registerSpace;
    // Sees every register access (written: the value of a write, null for a
    // read) before any model answers it: false when the device takes no
    // memory access now, so that a read completes with all ones and a write
    // is dropped. Null: every access goes on.
    bool (*admitRegisterAccess)(SimDevice *device, uint32_t offset, const uint32_t *written);
    // Configuration space dwords (index = offset / 4) the host reads and
    // writes through the kernel access driver: readConfig answers a dword
    // the device gives itself (true), else the stored image's is read;
    // writeConfig sees a write, merged into the stored dword previous, and
    // may change *value, which is then stored.
    bool (*readConfig)(SimDevice *device, uint32_t index, uint32_t *value);
    void (*writeConfig)(SimDevice *device, uint32_t index, uint32_t previous, uint32_t *value);
    // The power cycle of a host reboot (simhost reboot): the firmware starts
    // again from its flash. False when the device has no firmware that a
    // reboot starts; null: the family's emulator models no reboot.
    bool (*reboot)(SimDevice *device);
};

// The model of a family, or null.
const SimFamilyModel *SimFamilyFind(const char *family);
