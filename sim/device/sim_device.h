// The device model of one simulated PCI function: configuration space,
// register file and NVM image, kept in <host>/state/<adapter>/ so that one
// run's writes are seen by the next. Family models (sim_family.h) build
// their registers and firmware on these.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "sim_host.h"
#include "sim_register_store.h"

struct SimDeviceState;
struct SimRegisterStore;

#define SIM_CONFIG_SPACE_SIZE 4096u

// Per-process state of one device, dropped when the host is reloaded.
struct SimDevice {
    const SimAdapter *adapter = nullptr;
    SimRegisterStore *registers = nullptr; // the stored register file, opened on first use
    bool transactionOpen[2] = {false, false}; // NVM transaction per direction (0 read, 1 write)
    uint64_t reconfiguringAnswers = 0; // answers given under the nvm_reconfiguring fault
    uint64_t busyAnswers = 0;          // answers given under the nvm_busy fault
    uint64_t nvmWrites = 0;            // NVM write requests seen (nvm_write_fail_chunk fault)
    uint64_t nvmRequests = 0;          // NVM requests of the base driver served (run statistics)
    uint64_t registerAccesses = 0;     // register reads and writes on BAR0 served (run statistics)
    uint64_t nvmGeneration = 0;        // bumped by every NVM image write of this process (for read caches)
    SimDeviceState *state = nullptr;   // the models' and the family's state (sim_device_state.h)
    // The register_read_fail switch as the host loaded when the device was
    // made (its switches change only with a reload, which releases the
    // device), so that a register read asks no switch: off, every register,
    // or the one register at readFailOffset.
    enum class ReadFail { Off, All, One } readFail = ReadFail::Off;
    uint32_t readFailOffset = 0;
    // The stuck_register_bit switch as loaded: the MAC register at that
    // offset keeps bit 0 set whatever is written to it (0: none).
    uint32_t stuckBitOffset = 0;
    // The NVM image and configuration space files, opened on first use and
    // kept open until the device is released. Every access is a pread or a
    // pwrite of the file itself, so what another process writes is seen at
    // once and what this one writes is on disk when the access returns.
    // NVM reads, the most frequent access by far (a flash data register is
    // a read of four bytes), go through a shared read-only mapping of the
    // file as long as it was when first read: the mapping shows the same
    // page cache as pread does, at the cost of a copy.
    int nvmDescriptor = -1;
    int configDescriptor = -1;
    const uint8_t *nvmMap = nullptr;
    size_t nvmMapped = 0;
    bool nvmMapTried = false;
};

// The device of an adapter of the current host (created on first use, with
// its state; released with every other device by SimDeviceReset).
SimDevice *SimDeviceOf(const SimAdapter &adapter);
// The adapter whose driver is `driver` and whose native device handle is
// `handle`, or null. Both lookups take constant time on a host of many
// adapters: the devices and the handles are indexed once per loaded host.
// The name is known again by its address, so the text at an address given
// once must not change while the host is loaded (a literal, a
// registration's or an adapter's name).
const SimAdapter *SimDeviceFindByHandle(const char *driver, uint64_t handle);
// The device of the adapter SimDeviceFindByHandle finds, or null.
SimDevice *SimDeviceOfHandle(const char *driver, uint64_t handle);
void SimDeviceReset(void);

// Configuration space built from the description (4096 bytes).
std::string SimConfigSpaceBuild(const SimAdapter &adapter);
// Reads configuration space bytes of the device's state; false when the
// range leaves the 4096 bytes or the state cannot be read.
bool SimDeviceReadConfig(SimDevice *device, uint32_t offset, uint8_t *data, uint32_t length);

// A configuration dword (index = offset / 4) the host reads through the
// kernel access driver: true with the family's own answer (a register
// window), false when the stored image answers. A write, merged into the
// stored dword previous: the dword to store, as the family leaves it.
bool SimDeviceConfigRead(SimDevice *device, uint32_t index, uint32_t *value);
uint32_t SimDeviceConfigWrite(SimDevice *device, uint32_t index, uint32_t previous, uint32_t value);

// Register file: the family model's answer, else the stored value (0 when
// never written). Reads fail under the register_read_fail fault. While the
// family's device takes no memory access (sim_family.h) a read gives all
// ones and a write is dropped.
bool SimDeviceReadRegister(SimDevice *device, uint32_t offset, uint32_t *value);
bool SimDeviceWriteRegister(SimDevice *device, uint32_t offset, uint32_t value);
// The stored register file, without the family model.
uint32_t SimDeviceStoredRegister(SimDevice *device, uint32_t offset);
bool SimDeviceStoreRegister(SimDevice *device, uint32_t offset, uint32_t value);
// Whether the stored register file holds the offset (written once, or
// present in registers.txt): a firmware model answers its power-on value
// for a register the file does not hold.
bool SimDeviceHasStoredRegister(SimDevice *device, uint32_t offset);

// NVM image bytes (the whole image is adapter.nvmSize bytes); false when the
// range leaves the image.
bool SimDeviceReadNvm(SimDevice *device, uint32_t offset, uint8_t *data, uint32_t length);
bool SimDeviceWriteNvm(SimDevice *device, uint32_t offset, const uint8_t *data, uint32_t length);
// What the NVM image was like at a moment: this process's write count and
// the open file's stamp. Taken before reading what depends on the image;
// the image is unchanged since when neither this process nor another one
// has written it (SimFileUnchanged's rule: an unsettled stamp proves no
// such thing).
struct SimNvmStamp {
    uint64_t generation = 0;
    SimFileStamp file;
};
void SimDeviceStampNvm(SimDevice *device, SimNvmStamp *stamp);
bool SimDeviceNvmUnchanged(const SimDevice *device, const SimNvmStamp &stamp);

// State file of the adapter ("<host>/state/<adapter>/<name>").
std::string SimDeviceStateFile(const SimAdapter &adapter, const char *name);

// One NVM request as the drivers receive it.
struct SimNvmRequest {
    uint32_t command;       // 11 read, 12 write
    uint32_t configuration; // device ID, caller flags, transaction code, module
    uint32_t offset;        // byte offset, or the admin opcode for codes 0xE00/0xF00
};

#define SIM_NVM_READ 11u
#define SIM_NVM_WRITE 12u
#define SIM_NVM_RECONFIGURING 4096

// Serves an NVM request on data (length in: bytes given, out: bytes
// handled): 0, SIM_NVM_RECONFIGURING, or a negative errno.
int32_t SimNvmServe(SimDevice *device, const SimNvmRequest &request, uint8_t *data, uint32_t *length);
