// What every simulated firmware shares: the 32-byte admin descriptor read
// and written field by field at explicit offsets, the firmware return codes,
// a per-device command log that tests read to count round trips, queries of
// the adapter's fault switches, and the firmware's state files in the
// adapter's state directory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim_host.h"

struct SimDevice;

// ---- Admin descriptor ---------------------------------------------------------
#define SIM_FW_DESC_SIZE 32u
#define SIM_FW_DESC_FLAGS 0u        // 16 bits
#define SIM_FW_DESC_OPCODE 2u       // 16 bits
#define SIM_FW_DESC_DATA_LENGTH 4u  // 16 bits
#define SIM_FW_DESC_RETURN_VALUE 6u // 16 bits
#define SIM_FW_DESC_COOKIE_HIGH 8u  // 32 bits
#define SIM_FW_DESC_COOKIE_LOW 12u  // 32 bits
#define SIM_FW_DESC_PARAMS 16u      // 16 bytes of command parameters
#define SIM_FW_DESC_ADDR_HIGH 24u   // buffer address, bits 63-32 (ring road)
#define SIM_FW_DESC_ADDR_LOW 28u    // buffer address, bits 31-0 (ring road)

// Descriptor flags.
#define SIM_FW_FLAG_DD 0x0001u
#define SIM_FW_FLAG_CMP 0x0002u
#define SIM_FW_FLAG_ERR 0x0004u
#define SIM_FW_FLAG_LB 0x0200u
#define SIM_FW_FLAG_RD 0x0400u
#define SIM_FW_FLAG_BUF 0x1000u
#define SIM_FW_FLAG_SI 0x2000u

// Firmware return codes (the low byte of the return value).
#define SIM_FW_RC_OK 0u
#define SIM_FW_RC_EPERM 1u
#define SIM_FW_RC_ENOENT 2u
#define SIM_FW_RC_BAD_OPCODE 3u // what the firmware answers a command it does not know
#define SIM_FW_RC_EIO 5u
#define SIM_FW_RC_ENORES 6u
#define SIM_FW_RC_EAGAIN 8u
#define SIM_FW_RC_EACCES 10u
#define SIM_FW_RC_EBUSY 12u
#define SIM_FW_RC_EEXIST 13u
#define SIM_FW_RC_EINVAL 14u
#define SIM_FW_RC_ENOSPC 16u
#define SIM_FW_RC_ENOSYS 17u
#define SIM_FW_RC_ERANGE 18u
#define SIM_FW_RC_EMODE 21u
#define SIM_FW_RC_SVN_PROHIBITED 26u // the module's security revision is below the device's minimal one
// The answer to a command the emulator does not model.
#define SIM_FW_RC_NOT_SUPPORTED SIM_FW_RC_BAD_OPCODE

// Little-endian fields of a descriptor (or any firmware record) at an
// explicit byte offset.
uint8_t SimFwGet8(const uint8_t *record, uint32_t offset);
uint16_t SimFwGet16(const uint8_t *record, uint32_t offset);
uint32_t SimFwGet32(const uint8_t *record, uint32_t offset);
uint64_t SimFwGet64(const uint8_t *record, uint32_t offset);
void SimFwPut8(uint8_t *record, uint32_t offset, uint8_t value);
void SimFwPut16(uint8_t *record, uint32_t offset, uint16_t value);
void SimFwPut32(uint8_t *record, uint32_t offset, uint32_t value);
void SimFwPut64(uint8_t *record, uint32_t offset, uint64_t value);

// The named fields of a descriptor.
uint16_t SimFwDescFlags(const uint8_t *descriptor);
uint16_t SimFwDescOpcode(const uint8_t *descriptor);
uint16_t SimFwDescDataLength(const uint8_t *descriptor);
uint16_t SimFwDescReturnValue(const uint8_t *descriptor);
// The ring road's buffer address (high dword at 24, low at 28).
uint64_t SimFwDescBufferAddress(const uint8_t *descriptor);
void SimFwDescSetFlags(uint8_t *descriptor, uint16_t flags);
void SimFwDescSetOpcode(uint8_t *descriptor, uint16_t opcode);
void SimFwDescSetDataLength(uint8_t *descriptor, uint16_t length);
void SimFwDescSetReturnValue(uint8_t *descriptor, uint16_t value);

// ---- Per-device record of the common helpers -----------------------------------
// Kept in the device's state (sim_device_state.h), made on first use and
// released with the device; per process, like every fault counter.
struct SimFwCommon {
    std::map<uint16_t, uint64_t> commandCounts; // commands received, by opcode
    std::vector<uint16_t> commandOrder;          // opcodes in the order received
    std::map<std::string, uint64_t> faultCounts; // answers given under counted faults
    // The state files as last read, by name, with the stamp that tells
    // whether the file still holds what was read.
    struct StateFile {
        SimFileStamp stamp;
        std::map<std::string, std::string> values;
        bool watched = false;    // read at generation (sim_folder_watch.h)
        uint64_t generation = 0;
    };
    std::map<std::string, StateFile> stateFiles;
    // The flash roads of the 10-gigabit generations (sim_fw_flash_faults.h):
    // erases and writes so far, and whether the power is gone.
    uint64_t flashErases = 0;
    uint64_t flashWrites = 0;
    bool flashPowerCut = false;
    // The byte state files as last read, by name, while their folder is
    // watched: whether the file was there, and its bytes.
    struct StateBytes {
        uint64_t generation = 0;
        bool found = false;
        std::vector<uint8_t> bytes;
    };
    std::map<std::string, StateBytes> stateBytes;
    // The loopback switches (sim_fw_loopback_faults.h), read on the first
    // frame looped back, and the frames looped back so far.
    bool loopbackFaultsRead = false;
    uint64_t loopbackDropAt = 0;
    uint64_t loopbackCorruptAt = 0;
    uint64_t loopedFrames = 0;
    // The offload switches (sim_fw_offload.h), read on the first frame
    // that asks for an offload.
    bool offloadFaultsRead = false;
    bool checksumBad = false;
    bool vlanStripOff = false;
    bool vlanFilterOff = false;
    bool rxChecksumWrong = false;
    // The port's cable (sim_fw_cable.h), looked up on first use: the other
    // end's device, the cable_pull switch, the frames handed to the cable,
    // whether it is pulled, and until when (seam-clock nanoseconds) the link
    // is down after a reset of either end.
    bool cableKnown = false;
    SimDevice *cablePeer = nullptr;
    uint64_t cablePullAt = 0;
    uint64_t cableFrames = 0;
    bool cablePulled = false;
    uint64_t cableDownUntil = 0;
};

// The device's record (made on first use).
SimFwCommon *SimFwCommonOf(SimDevice *device);
void SimFwCommonRelease(SimFwCommon *common);

// ---- Command log ------------------------------------------------------------------
// Notes one command received by the device's firmware (every road, before
// any fault switch decides its answer).
void SimFwLogCommand(SimDevice *device, uint16_t opcode);
// Commands of one opcode received since the device was made or the log cleared.
uint64_t SimFwCommandCount(SimDevice *device, uint16_t opcode);
// Every opcode received, in order.
std::vector<uint16_t> SimFwCommandOrder(SimDevice *device);
void SimFwClearCommandLog(SimDevice *device);

// ---- Fault switches ("<adapter>.<name>" in the host's [faults]) ---------------------
// The switch's value, or empty when it is not set.
std::string SimFwFaultValue(const SimDevice *device, const char *name);
bool SimFwFaultSet(const SimDevice *device, const char *name);
// The switch's value as a number (decimal or 0x), or fallback when unset or
// not a number.
uint64_t SimFwFaultNumber(const SimDevice *device, const char *name, uint64_t fallback);
// A counted switch ("N" or "always"): true while fewer than N answers were
// given under it (each true counts one); "always" never runs out.
bool SimFwFaultCounted(SimDevice *device, const char *name);
// An Nth-event switch: true when count (1 for the first event) equals its value.
bool SimFwFaultNth(const SimDevice *device, const char *name, uint64_t count);
// kill_write: once the write it names (writes, counted as the firmware
// counts its writes for write_fail) landed, the tool's process is killed as
// by a SIGKILL from outside; what the write landed stays on the flash.
void SimFwKillAfterWrite(const SimDevice *device, uint64_t writes);

// ---- Persisted firmware state -------------------------------------------------------
// "<host>/state/<adapter>/<name>"
std::string SimFwStatePath(const SimDevice *device, const char *name);
// A state file of "key = value" lines; a missing file gives an empty map.
std::map<std::string, std::string> SimFwLoadState(const SimDevice *device, const char *name);
bool SimFwSaveState(const SimDevice *device, const char *name, const std::map<std::string, std::string> &values);
// A key of a loaded state as a number (decimal or 0x), or fallback.
uint64_t SimFwStateNumber(const std::map<std::string, std::string> &values, const std::string &key, uint64_t fallback);
void SimFwSetStateNumber(std::map<std::string, std::string> *values, const std::string &key, uint64_t value);
// Whole binary state files.
bool SimFwReadStateBytes(const SimDevice *device, const char *name, std::vector<uint8_t> *bytes);
bool SimFwWriteStateBytes(const SimDevice *device, const char *name, const std::vector<uint8_t> &bytes);

// ---- Fault switch names ---------------------------------------------------------------
// The switches of the firmware emulators, one row each: the name and the
// values it takes (checked when a switch is set or a host is loaded).
enum SimFwFaultKind {
    SIM_FW_FAULT_COUNTED, // N (1 and up) or "always": the next N commands
    SIM_FW_FAULT_NTH,     // N (1 and up): the Nth event
    SIM_FW_FAULT_OPCODE,  // an opcode 0-0xFFFF
    SIM_FW_FAULT_CHOICE,  // one of the words of the row's choices, separated by '|'
    SIM_FW_FAULT_MS_OR_CHOICE, // milliseconds (1 and up) or one of the choices
    SIM_FW_FAULT_MASK,         // a bit mask 1-0xFFFFFFFF
};
struct SimFwFaultRow {
    const char *name;
    SimFwFaultKind kind;
    const char *choices; // SIM_FW_FAULT_CHOICE and SIM_FW_FAULT_MS_OR_CHOICE
    const char *families; // families whose emulator has the switch, separated by '|'
};
extern const SimFwFaultRow kSimFwFaults[];
extern const uint32_t kSimFwFaultCount;
// The row of a firmware switch, or null.
const SimFwFaultRow *SimFwFindFault(const std::string &name);
// Whether a value fits a row.
bool SimFwFaultValueGood(const SimFwFaultRow &row, const std::string &value);
// Whether an adapter of that family has the switch.
bool SimFwFaultForFamily(const SimFwFaultRow &row, const std::string &family);
