// Inside the simulated J63 firmware: the record of its two command windows,
// a command as the dispatcher hands it to a handler, and the handlers of
// each area (sim_fw10_j63_*.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "sim_fw10_i.h"
#include "sim_fw_bank_digest.h"
#include "sim_fw10_j63.h"
#include "sim_fw_common.h"
#include "sim_fw_timing.h"
#include "sim_fw_log.h"

// The roads to the firmware: the driver's window and the tools' window.
enum SimFw10J63Road : uint32_t { SIM_FW10_J63_ROAD_DRIVER = 0, SIM_FW10_J63_ROAD_TOOLS = 1 };

// The bit-bang register at power-on: the chip deselected.
#define SIM_FW10_J63_BIT_BANG_IDLE 0x2u

// One command window as the firmware keeps it (per process, like the
// register windows of a real function after its driver loads).
struct SimFw10J63Window {
    uint32_t descriptor[SIM_FW10_J63_WINDOW_WORDS] = {};
    uint32_t event[SIM_FW10_J63_WINDOW_WORDS] = {};
    uint32_t buffer[SIM_FW10_J63_BUFFER_BYTES / 4] = {};
    uint32_t control = 0;
    bool completionDue = false; // a long command: the next control read completes it
    bool stuck = false;         // a command the firmware never answers
};

// The flash command registers' state (per process).
struct SimFw10J63FlashRegs {
    uint32_t command = 0;
    uint32_t address = 0;
    uint32_t size = 0;
    uint32_t control = 0;
    uint32_t result = 0;
    std::vector<uint32_t> writeData;
    std::vector<uint32_t> readData;
    size_t readAt = 0;
    uint64_t busyLeft = 0; // control reads that still show the operation running
    bool busyForever = false;
};

// The firmware-log service's state (sim_fw10_j63_fwlog.cpp, the service
// shared with the 100g firmware).
using SimFw10J63FwLog = SimFwLog;

// The board's timing parts (sim_fw10_j63_timing.cpp, sim_fw10_j63_gps.cpp),
// the shared timing parts' records (sim_fw_timing.h).
using SimFw10J63Cgu = SimFwCgu;
using SimFw10J63UbxMessage = SimFwUbxMessage;
using SimFw10J63Gps = SimFwUbxReceiver;
#define SIM_FW10_J63_OPC_READ_I2C 0x06E2u

struct SimFw10J63 {
    SimFw10J63Window windows[2];
    uint32_t toolsStamp = 0; // the tools window's word 3
    uint64_t eventsDelivered = 0;
    // Shadow RAM writes not yet committed to the flash: byte offset -> byte.
    std::map<uint32_t, uint8_t> shadowRamWrites;
    SimFw10J63FlashRegs flashRegs;
    // What the host handed for each two-bank module's inactive bank (NVM,
    // option ROM, netlist), authenticated before the bank is activated.
    SimFwBankDigest banks[3];
    uint32_t bitBang = SIM_FW10_J63_BIT_BANG_IDLE; // the bit-bang register's latch
    int flashRegistersServe = -1; // -1: not known yet in this process
    SimFw10J63FwLog fwLog;
    SimFw10J63Cgu cgu;
    SimFw10J63Gps gps;
};

struct SimFw10J63Command {
    SimFw10 *fw = nullptr;
    SimDevice *device = nullptr;
    uint32_t road = SIM_FW10_J63_ROAD_DRIVER;
    uint8_t descriptor[SIM_FW_DESC_SIZE] = {};
    std::vector<uint8_t> buffer; // the data sent (datalen bytes), then the answer's
    uint32_t answerLength = 0;   // bytes of the answer in buffer
    bool longRunning = false;    // answered through the event window
};

using SimFw10J63Handler = uint16_t (*)(SimFw10J63Command *command);
struct SimFw10J63CommandRow {
    uint16_t opcode;
    SimFw10J63Handler handler;
};
extern const SimFw10J63CommandRow kSimFw10J63Commands[];
extern const uint32_t kSimFw10J63CommandCount;
SimFw10J63Handler SimFw10J63FindHandler(uint16_t opcode);

SimFw10J63 *SimFw10J63Of(SimFw10 *fw);
// Runs one command: false when the firmware does not answer it.
bool SimFw10J63Dispatch(SimFw10J63Command *command);
// The events waiting for this function (the aci_events switch).
bool SimFw10J63EventPending(SimFw10 *fw);

// The bit-bang register (sim_fw10_j63_bit_bang.cpp): true when the offset is it.
bool SimFw10J63BitBangRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10J63BitBangWrite(SimFw10 *fw, uint32_t offset, uint32_t value);

// The firmware's persisted state ("j63_fw.txt"): the EMP reset count and
// the modules written and activated, waiting for the reset.
uint64_t SimFw10J63ResetCount(SimDevice *device);

// Handlers of the basic commands (sim_fw10_j63_admin.cpp).
uint16_t SimFw10J63GetVersion(SimFw10J63Command *command);
uint16_t SimFw10J63SetPfContext(SimFw10J63Command *command);
uint16_t SimFw10J63RequestResource(SimFw10J63Command *command);
uint16_t SimFw10J63ReleaseResource(SimFw10J63Command *command);
uint16_t SimFw10J63FunctionCaps(SimFw10J63Command *command);
uint16_t SimFw10J63DeviceCaps(SimFw10J63Command *command);
uint16_t SimFw10J63GetEvent(SimFw10J63Command *command);
// Handlers of the NVM commands (sim_fw10_j63_nvm.cpp).
uint16_t SimFw10J63ReadNvm(SimFw10J63Command *command);
uint16_t SimFw10J63EraseNvm(SimFw10J63Command *command);
uint16_t SimFw10J63UpdateNvm(SimFw10J63Command *command);
uint16_t SimFw10J63ReadNvmConfig(SimFw10J63Command *command);
uint16_t SimFw10J63WriteNvmConfig(SimFw10J63Command *command);
uint16_t SimFw10J63ChecksumCommand(SimFw10J63Command *command);
uint16_t SimFw10J63WriteActivate(SimFw10J63Command *command);
uint16_t SimFw10J63SaveFactorySettings(SimFw10J63Command *command);
uint16_t SimFw10J63EmpReset(SimFw10J63Command *command);
uint16_t SimFw10J63PackageData(SimFw10J63Command *command);
uint16_t SimFw10J63ComponentTable(SimFw10J63Command *command);
uint16_t SimFw10J63Sanitize(SimFw10J63Command *command);
// Handlers of the alternate structure (sim_fw10_j63_alternate.cpp).
uint16_t SimFw10J63AlternateWrite(SimFw10J63Command *command);
uint16_t SimFw10J63AlternateRead(SimFw10J63Command *command);
// Handlers of the security commands and the security facts
// (sim_fw10_j63_security.cpp): the value of the NVM management capability.
uint16_t SimFw10J63ProgramFuseBits(SimFw10J63Command *command);
uint16_t SimFw10J63ReadFuseBits(SimFw10J63Command *command);
uint32_t SimFw10J63NvmManagementCaps(const SimDevice *device);
// Whether a write of a minimum-security-revision TLV (its bytes from the
// length word on, before and after) clears a validity bit or lowers a valid
// minimum, which the firmware refuses.
bool SimFw10J63LowersMinimum(uint16_t module, const std::vector<uint8_t> &before, const std::vector<uint8_t> &after);
// The flash command registers (sim_fw10_j63_flash_regs.cpp): true when
// the offset is one of them.
bool SimFw10J63FlashRegsRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10J63FlashRegsWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
// The firmware-log service (sim_fw10_j63_fwlog.cpp).
uint16_t SimFw10J63FwLogConfig(SimFw10J63Command *command);
uint16_t SimFw10J63FwLogRegister(SimFw10J63Command *command);
uint16_t SimFw10J63FwLogQuery(SimFw10J63Command *command);
uint16_t SimFw10J63FwLogGet(SimFw10J63Command *command);
uint16_t SimFw10J63FwLogClear(SimFw10J63Command *command);
// The board's timing parts (sim_fw10_j63_timing.cpp): the clock unit's and
// the satellite receiver's netlist nodes and I2C to the receiver (true when
// the command is theirs, with its answer in rc), the receiver's presence
// line on the I/O expander's input register 0, the recovered clocks and the
// clock generation unit.
bool SimFw10J63TimingNode(SimFw10J63Command *command, uint16_t *rc);
bool SimFw10J63TimingI2c(SimFw10J63Command *command, uint16_t *rc);
uint8_t SimFw10J63ExpanderInputs(SimFw10J63Command *command);
uint16_t SimFw10J63RecoveredClock(SimFw10J63Command *command);
uint16_t SimFw10J63CguAbilities(SimFw10J63Command *command);
uint16_t SimFw10J63CguInfo(SimFw10J63Command *command);
uint16_t SimFw10J63CguInput(SimFw10J63Command *command);
uint16_t SimFw10J63CguOutput(SimFw10J63Command *command);
uint16_t SimFw10J63CguPriority(SimFw10J63Command *command);
uint16_t SimFw10J63CguDpllStatus(SimFw10J63Command *command);
// The receiver's side of the I2C transfers (sim_fw10_j63_gps.cpp), and its
// state for tests (null for a device without the 10-gigabit model).
void SimFw10J63GpsRead(SimFw10 *fw, uint8_t reg, uint8_t *out, uint32_t length);
void SimFw10J63GpsWrite(SimFw10 *fw, const SimDevice *device, const uint8_t *bytes, uint32_t length);
const SimFw10J63Gps *SimFw10J63GpsOf(SimDevice *device);
// 0xFF08: one chunk of the internal-state dump (sim_fw10_j63_debug.cpp).
uint16_t SimFw10J63DebugDump(SimFw10J63Command *command);
// 0x0622: the PHY interface taken or given back.
uint16_t SimFw10J63SetPhyControl(SimFw10J63Command *command);
// The PHY, link, topology, module and SPDM commands (sim_fw10_j63_phy.cpp);
// SimFw10J63Accept answers a command that only needs accepting.
uint16_t SimFw10J63GetPhyCaps(SimFw10J63Command *command);
uint16_t SimFw10J63SetPhyConfig(SimFw10J63Command *command);
uint16_t SimFw10J63Accept(SimFw10J63Command *command);
uint16_t SimFw10J63GetLinkInfo(SimFw10J63Command *command);
uint16_t SimFw10J63GetLinkTopoHandle(SimFw10J63Command *command);
uint16_t SimFw10J63ReadI2c(SimFw10J63Command *command);
uint16_t SimFw10J63WriteI2c(SimFw10J63Command *command);
uint16_t SimFw10J63ReadMdio(SimFw10J63Command *command);
uint16_t SimFw10J63WriteMdio(SimFw10J63Command *command);
uint16_t SimFw10J63SetPortIdLed(SimFw10J63Command *command);
uint16_t SimFw10J63SetPhyLoopback(SimFw10J63Command *command);
// The PHY's cable test (sim_fw10_j63_tdr.cpp).
uint16_t SimFw10J63SetTdrTest(SimFw10J63Command *command);
uint16_t SimFw10J63GetTdrResults(SimFw10J63Command *command);
uint16_t SimFw10J63SffEeprom(SimFw10J63Command *command);
uint16_t SimFw10J63GetSpdmUrl(SimFw10J63Command *command);
uint16_t SimFw10J63ProgramSpdmCert(SimFw10J63Command *command);
// Whether the agent of this command's road holds the NVM (for writing).
bool SimFw10J63HoldsNvm(SimFw10J63Command *command, bool write);
// What an EMP reset keeps of the device's own data in the Shadow RAM of a
// new NVM bank (sim_fw10_j63_preserve.cpp): the preservation value of an
// activation's flags; whether that value keeps the device's configuration
// fields; the device's identity TLVs put from the running Shadow RAM words
// into the new bank's as the value asks.
uint16_t SimFw10J63Preservation(uint16_t activateFlags);
bool SimFw10J63KeepsSettings(uint16_t preservation);
void SimFw10J63KeepDeviceData(const std::vector<uint16_t> &device, uint16_t preservation,
                              std::vector<uint16_t> *fresh);
