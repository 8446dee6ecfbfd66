// The emulator state of one simulated device: what the models behind its
// registers and driver callbacks keep between two accesses, and the slot of
// its family's firmware emulator. The device owns the record: it is made
// with the device and released with it (when the host is reloaded), so no
// model keeps per-device state of its own. What must outlive the process
// each model writes to the device's state files (<host>/state/<adapter>/).
#pragma once

#include <cstdint>

struct SimDevice;
struct SimFlashChip;     // serial flash and flash-software controller (sim_spi_flash_i.h)
struct SimPhy;           // external PHY (sim_phy.h)
struct SimParallelFlash; // parallel flash part behind the mapped window (sim_flash.h)
struct SimFamilyModel;   // sim_family.h
struct SimFwCommon;      // command log and fault counters of a firmware emulator (sim_fw_common.h)

struct SimDeviceState {
    // The device's family model (kept here because the release runs after
    // the host description, and with it the adapter, is gone).
    const SimFamilyModel *model = nullptr;
    // The family emulator's own record, made by its model's createState and
    // released by its releaseState (sim_family.h); null for a family without one.
    void *family = nullptr;
    // Parts of the common models, each made by its model on first use.
    SimFlashChip *serialFlash = nullptr;
    bool noSerialFlash = false; // the family gave no serial flash layout for the adapter
    SimPhy *phy = nullptr;
    SimParallelFlash *parallelFlash = nullptr;
    bool noParallelFlash = false; // the host's files were looked at and hold no part
    SimFwCommon *firmware = nullptr;
    // Bytes of this device's own register map, for a family whose map size
    // differs between its devices (set by the family's createState); 0: the
    // family model's registerSpace.
    uint32_t registerSpace = 0;
};

// Makes the state of a device whose adapter is set, with its family's own
// record when the family has one.
SimDeviceState *SimDeviceStateCreate(SimDevice *device);
// Releases each part (and the family's record), then the state itself; it
// needs no adapter, as the host may already be unloaded.
void SimDeviceStateRelease(SimDeviceState *state);
