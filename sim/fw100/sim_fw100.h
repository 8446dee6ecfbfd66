// The simulated 100-gigabit firmware behind a "family = 100g" adapter's
// BAR0: its per-device record and the table of the admin commands it
// answers. The commands arrive on two roads, the CSR mailbox and the
// control-queue rings (the PF admin queue and the tools queue); both hand
// each command to one dispatcher, which finds its handler in the command
// table.
//
// Adding a command: write its handler in the file of its area
//     uint16_t SimFw100PortOptions(SimFw100Command *command) { ... }
// and add one row to sim_fw100_commands.inc:
//     SIM_FW100_COMMAND(0x06EA, SimFw100PortOptions)
// The row declares the handler and puts it in the table; the table is
// checked at compile time for opcodes given twice. A handler reads the
// command from command->descriptor and command->buffer, writes its answer
// parameters into command->descriptor and its answer data into
// command->buffer (setting command->answerLength), and returns the firmware
// return code (SIM_FW_RC_..., sim_fw_common.h).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw_bank_digest.h"
#include "sim_fw_common.h"
#include "sim_fw_kept_tlvs.h"
#include "sim_fw100_timing.h"
#include "sim_fw_log.h"
#include "sim_fw100_sched.h"
#include "sim_fw100_dcb.h"
#include "sim_fw100_diag.h"
#include "sim_fw100_linkspeed.h"

struct SimDevice;
struct SimAdapter;

// ---- Register map -------------------------------------------------------------------
#define SIM_FW100_REGISTER_SPACE 0x800000u // BAR0 bytes the device decodes

// CSR mailbox
#define SIM_FW100_CSR_WINDOW1 0x82000u // descriptor dwords 0-7 (dword 0 also the owner marker)
#define SIM_FW100_CSR_STAMP 0x8200Cu   // owner time stamp (cookie low of window 1)
#define SIM_FW100_CSR_WINDOW2 0x82020u // answer of a long operation
#define SIM_FW100_CSR_DATA 0x81000u    // data buffer, 4096 bytes
#define SIM_FW100_CSR_DATA_SIZE 0x1000u
#define SIM_FW100_CSR_CONTROL 0x82040u // bit 1 pending, bit 2 answer in window 1, bit 3 in window 2
#define SIM_FW100_CSR_ENABLE 0x82044u  // bit 0 mailbox enabled
#define SIM_FW100_CSR_PENDING 0x2u
#define SIM_FW100_CSR_ANSWER1 0x4u
#define SIM_FW100_CSR_ANSWER2 0x8u
#define SIM_FW100_CSR_FREE 0xFFFFFFFFu // window 1 dword 0 of a free mailbox

// Ring register sets: send (ATQ) and receive (ARQ) of a queue.
struct SimFw100RingRegisters {
    uint32_t head, tail, length, baseLow, baseHigh;
};
struct SimFw100QueueRegisters {
    SimFw100RingRegisters send, receive;
};
extern const SimFw100QueueRegisters kSimFw100PfQueue;    // 0x80000 ... (PF admin queue)
extern const SimFw100QueueRegisters kSimFw100ToolsQueue; // 0x80040 ... (tools queue)
#define SIM_FW100_LENGTH_COUNT 0x3FFu
#define SIM_FW100_LENGTH_CRITICAL 0x40000000u
#define SIM_FW100_LENGTH_ENABLE 0x80000000u
#define SIM_FW100_HEAD_MASK 0x3FFu

// Bring-up, mode and reset registers
#define SIM_FW100_REG_SILICON 0x9DDC4u      // low byte 1: silicon (not an emulation platform)
#define SIM_FW100_REG_PF 0x9E880u           // bits 2-0 PF number
#define SIM_FW100_REG_PF_RESET 0x91000u     // bit 0 PF reset, self-clearing
#define SIM_FW100_REG_FW_STATE 0x83048u     // bits 23-16 firmware mode
#define SIM_FW100_REG_FW_MODE 0xB6134u      // bit 2 rollback, bit 1 recovery
#define SIM_FW100_REG_READY 0xB6008u        // firmware ready / reset done bits
#define SIM_FW100_REG_NVM_GENERAL 0xB6100u  // bit 0 NVM present, bits 7-5 SR size, bit 8 bank 1 valid, bit 25 SR ready
#define SIM_FW100_REG_NVM_STATUS 0xB6108u   // bit 6 set: flash not blank
#define SIM_FW100_REG_DEVICE_ID 0xB611Cu    // assigned device ID
#define SIM_FW100_REG_RESET_STATUS 0xB8188u // bits 1-0 reset in progress
#define SIM_FW100_REG_RESET_TRIGGER 0xB8190u // bit 0 core, bit 1 global, bit 2 EMP reset
#define SIM_FW100_REG_DEBUG 0x75750u        // bit 0 debug firmware
#define SIM_FW100_REG_FLASH_EXPOSED 0x9DE74u // bit 3 flash exposed in the BAR (kept clear)
#define SIM_FW100_READY_VALUE 0x3FFu        // all ready bits (covers the reset-done bits 0x33B)

// Register SPI flash controller: transfers of up to 64 bytes in whole
// dwords, never across 64 bytes, and 4 KiB sector erases
#define SIM_FW100_REG_SPI_CONTROL 0xB7020u // bit 31 busy; 0x80000003 | dwords << 8 reads, 0xC0000003 writes or erases
#define SIM_FW100_REG_SPI_RESULT 0xB7024u  // bit 31 SPI error, bit 30 data size mismatch
#define SIM_FW100_REG_SPI_COMMAND 0xB70F4u // 0x11000 read, 0x21000 write, 0x41000 sector erase
#define SIM_FW100_REG_SPI_ADDRESS 0xB70F8u
#define SIM_FW100_REG_SPI_COUNT 0xB70FCu
#define SIM_FW100_REG_SPI_WRITE_DATA 0xB7100u
#define SIM_FW100_REG_SPI_READ_DATA 0xB7300u
#define SIM_FW100_SPI_MAX_TRANSFER 64u

// Bit-banged lines of the flash chip: bit 0 enable, bit 1 chip-enable
// release, bit 3 clock, bit 5 data to the chip, bit 7 (read) data from it.
// A register of its own on W27 devices (0x12D0-0x12DE), a 64-bit value
// behind the remote data access (RDA) mailbox on the others.
#define SIM_FW100_REG_BIT_BANG 0x83110u
#define SIM_FW100_REG_RDA_COMMAND 0xB6820u // bit 31 busy
#define SIM_FW100_REG_RDA_STATUS 0xB6824u  // bit 31 error, bit 30 bad length
#define SIM_FW100_REG_RDA_SETUP0 0xB68F4u
#define SIM_FW100_REG_RDA_SETUP1 0xB68F8u
#define SIM_FW100_REG_RDA_SETUP2 0xB68FCu
#define SIM_FW100_REG_RDA_WRITE_LOW 0xB6900u
#define SIM_FW100_REG_RDA_WRITE_HIGH 0xB6904u
#define SIM_FW100_REG_RDA_ERROR 0xB6AFCu // error code in bits 29-27
#define SIM_FW100_REG_RDA_READ_LOW 0xB6B00u
#define SIM_FW100_REG_RDA_READ_HIGH 0xB6B04u

// ---- Flash and shadow RAM -----------------------------------------------------------
#define SIM_FW100_FLASH_SIZE 0x1000000u // default flash of a 100g adapter (16 MiB)
#define SIM_FW100_SR_COPY_SIZE 0x10000u // each of the two shadow RAM copies at 0 and 0x10000
#define SIM_FW100_SR_WORDS 0x8000u      // running shadow RAM: 64 KiB
#define SIM_FW100_SECTOR 0x1000u        // no read or write crosses 4 KiB

// Shadow RAM words
#define SIM_FW100_SR_CONTROL 0x00u // bits 7-6 = 01 valid; bank bits below
#define SIM_FW100_SR_VALID_MASK 0xC0u
#define SIM_FW100_SR_VALID 0x40u
#define SIM_FW100_SR_NVM_VERSION 0x18u
#define SIM_FW100_SR_MAP_VERSION 0x29u
#define SIM_FW100_SR_ETRACK_LOW 0x2Du
#define SIM_FW100_SR_ETRACK_HIGH 0x2Eu
#define SIM_FW100_SR_VPD_POINTER 0x2Fu
#define SIM_FW100_SR_ALT_POINTER 0x3Eu
#define SIM_FW100_SR_CHECKSUM 0x3Fu
#define SIM_FW100_SR_PFA_POINTER 0x40u
#define SIM_FW100_SR_NVM_MODULE 0x42u     // pointer, size at +1
#define SIM_FW100_SR_OROM_MODULE 0x44u    // pointer, size at +1
#define SIM_FW100_SR_NETLIST_MODULE 0x46u // pointer, size at +1
#define SIM_FW100_BANK_NVM 0x20u          // control word: second bank of the NVM module active
#define SIM_FW100_BANK_OROM 0x08u
#define SIM_FW100_BANK_NETLIST 0x10u
#define SIM_FW100_CHECKSUM_TARGET 0xBABAu

// ---- The emulator's record ----------------------------------------------------------
// One ring of a queue as the firmware sees it: its registers. The head is
// the slot the firmware processes (send) or fills (receive) next.
struct SimFw100Ring {
    uint32_t baseLow = 0, baseHigh = 0, length = 0, head = 0, tail = 0;
};
struct SimFw100Queue {
    SimFw100Ring send, receive;
};

// A firmware resource (NVM, global configuration lock): who holds it and until when.
struct SimFw100Resource {
    uint32_t holder = 0;    // 0 free; else the road that took it (SimFw100Road + 1)
    uint16_t access = 0;    // 1 read, 2 write
    uint64_t deadline = 0;  // monotonic milliseconds
};

enum SimFw100Road : uint32_t {
    SIM_FW100_ROAD_CSR = 0,
    SIM_FW100_ROAD_PF_QUEUE = 1,
    SIM_FW100_ROAD_TOOLS_QUEUE = 2,
};

#define SIM_FW100_RESOURCE_NVM 1u
#define SIM_FW100_RESOURCE_CHANGE 3u
#define SIM_FW100_RESOURCE_GLOBAL_CONFIG 4u
#define SIM_FW100_RESOURCE_COUNT 8u
#define SIM_FW100_ACCESS_READ 1u
#define SIM_FW100_ACCESS_WRITE 2u

// The classification pipeline's tables as package updates wrote them, per
// block: the packet-type groups, the VSI groups, the profile TCAM rows (key
// and inverted key, profile) and the field vectors by profile ID. A row or
// vector whose resource the function frees is dropped with it.
#define SIM_FW100_PIPE_BLOCKS 5u
#define SIM_FW100_TCAM_KEY_SIZE 10u
struct SimFw100TcamRow {
    uint8_t key[SIM_FW100_TCAM_KEY_SIZE] = {};
    uint8_t profile = 0;
};
struct SimFw100FvWord {
    uint8_t protocol = 0;
    uint16_t offset = 0;
    bool operator==(const SimFw100FvWord &other) const
    {
        return protocol == other.protocol && offset == other.offset;
    }
    bool operator<(const SimFw100FvWord &other) const
    {
        return protocol != other.protocol ? protocol < other.protocol : offset < other.offset;
    }
};
struct SimFw100PipeBlock {
    std::map<uint16_t, uint8_t> ptypeGroups;  // packet type -> group
    std::map<uint16_t, uint16_t> vsiGroups;   // VSI number -> VSI group value
    std::map<uint16_t, SimFw100TcamRow> tcam; // row address -> row
    std::map<uint16_t, std::vector<SimFw100FvWord>> fieldVectors; // profile ID -> words
};

// The DDP package the firmware runs (firmware memory: gone with an EMP
// reset): the buffers of a download in progress, and the buffers, version
// and name of the package downloaded last.
struct SimFw100Ddp {
    std::vector<uint8_t> pending; // 4096-byte buffers of the download in progress
    std::vector<uint8_t> active;  // the buffers of the downloaded package
    bool loaded = false;          // a download completed: the global configuration lock has no work
    uint8_t version[4] = {};
    uint8_t name[28] = {};
    uint32_t updateBuffers = 0; // package-update buffers taken
    uint32_t updateRuns = 0;    // package updates ended by their last buffer
    std::vector<std::vector<uint8_t>> updates; // each update buffer taken, as sent
    SimFw100PipeBlock pipe[SIM_FW100_PIPE_BLOCKS]; // tables the updates wrote since the download
};

// The port's VLAN mode (firmware memory): double VLAN mode until a set VLAN
// mode command configures single VLAN mode, and the commands that set it.
// Shared resources the firmware hands out one ID at a time (profile IDs,
// TCAM rows ...): the IDs in use per resource type.
struct SimFw100SharedResources {
    std::map<uint16_t, std::set<uint16_t>> inUse;
    uint32_t allocations = 0, frees = 0;
};

struct SimFw100Vlan {
    bool doubleVlan = false;
    uint32_t sets = 0;             // set VLAN mode commands taken
    std::vector<uint8_t> lastSet;  // the buffer of the last one
    uint32_t portParams = 0;       // set port parameters commands taken
    uint16_t portParamFlags = 0;   // flags of the last one
    uint16_t portParamBadVsi = 0;  // its bad-frame VSI
};

// The register SPI controller's transfer being set up and its result.
struct SimFw100Spi {
    uint32_t command = 0, address = 0, count = 0;
    std::vector<uint32_t> writeData; // dwords written to the write data register
    uint32_t readData[SIM_FW100_SPI_MAX_TRANSFER / 4] = {};
    uint32_t readIndex = 0;
    uint32_t result = 0;
    uint64_t busyLeft = 0; // control reads that still show busy
    bool busyForever = false;
};

// The remote data access mailbox and the bit-bang lines behind it.
struct SimFw100Rda {
    uint32_t setup[3] = {};
    uint32_t writeLow = 0, writeHigh = 0;
    uint32_t readLow = 0, readHigh = 0;
    uint32_t status = 0, error = 0;
};

// The embedded switch as the firmware keeps it (firmware memory: gone with
// every reset): VSIs by number with their 128-byte properties, the lookup
// rules by index, the resources handed out per type, the VSIs of each VSI
// list and the actions of each large action.
struct SimFw100SwitchRule {
    uint16_t type = 0; // 0 receive, 1 transmit
    uint16_t recipe = 0;
    uint16_t source = 0;
    uint32_t action = 0;
    std::vector<uint8_t> header; // the packet header (16 bytes) or an advanced rule's template
};
struct SimFw100Switch {
    std::map<uint16_t, std::vector<uint8_t>> vsis;   // VSI number -> properties
    std::map<uint16_t, SimFw100SwitchRule> rules;    // rule index -> rule
    std::map<uint16_t, std::set<uint16_t>> resources; // resource type -> elements handed out
    std::map<uint32_t, std::set<uint16_t>> lists;    // (list type << 16 | list ID) -> VSI numbers
    std::map<uint16_t, std::vector<uint32_t>> largeActions;
};
#define SIM_FW100_OWN_VSI_BASE 0x10u  // the function's own VSI: 0x10 + PF
#define SIM_FW100_POOL_VSI_BASE 0x20u // the first VSI number handed out from the pool
#define SIM_FW100_RES_VSI_LIST_REP 0x3u
#define SIM_FW100_RES_VSI_LIST_PRUNE 0x4u
// A LAN queue as the device knows it: the ring its queue context gives,
// the device's head and the host's tail, and for a receive queue its
// enable and buffer size.
struct SimFw100LanQueue {
    uint64_t base = 0;
    uint32_t count = 0;
    uint32_t head = 0;
    uint32_t tail = 0;
    uint32_t bufferBytes = 0;
    bool enabled = false;
    // Transmit: the source VSI and the completion queue of the context.
    uint16_t sourceVsi = 0;
    bool completionQueue = false;
    uint32_t completionQueueNumber = 0;
};
// What the simulated MAC counted, by port and by VSI (never cleared by a
// read: the host keeps the differences).
struct SimFw100LanCounters {
    uint64_t rxBytes = 0, rxPackets = 0, txBytes = 0, txPackets = 0;
    uint64_t rxNoDescriptor = 0;
};

// Switch recipes: the fixed recipes 0-10 and the recipes programmed from
// IDs handed out (with their claims), the elements each answers with, and
// the recipes associated with each switch profile. They outlive a PF or
// core reset (the switch rules do not).
struct SimFw100Recipes {
    std::map<uint16_t, std::vector<uint8_t>> elements; // recipe ID -> its 64-byte elements
    std::map<uint16_t, uint32_t> claims;               // IDs handed out (-> 1)
    std::map<uint16_t, uint64_t> profiles;             // profile -> recipe bitmap
    uint32_t adds = 0;                                 // add-recipe commands taken
};
#define SIM_FW100_FIRST_FREE_RECIPE 11u
#define SIM_FW100_RECIPES 64u

struct SimFw100 {
    SimDevice *device = nullptr;
    // CSR mailbox
    uint32_t csrWindow[16] = {};                       // windows 1 and 2
    uint32_t csrData[SIM_FW100_CSR_DATA_SIZE / 4] = {}; // data buffer
    uint32_t csrControl = 0;
    uint32_t csrEnable = 1;
    // Control queues
    SimFw100Queue pfQueue, toolsQueue;
    // Resources
    // (the NVM's owner is kept for the whole host, sim_fw_nvm_owner.h; its
    // slot here holds only the foreign owner of the nvm_owner switch)
    SimFw100Resource resources[SIM_FW100_RESOURCE_COUNT];
    SimFw100Ddp ddp;
    SimFw100Vlan vlan;
    SimFw100SharedResources sharedResources;
    bool foreignOwnerApplied = false; // the nvm_owner switch took the NVM once
    // Flash (the adapter's NVM file) and the running shadow RAM (its saved
    // copy while it differs from the flash, dirty), loaded again for each
    // command, so that writes by other roads and other processes are seen
    bool flashLoaded = false;
    bool shadowRamDirty = false;
    std::vector<uint16_t> shadowRam;
    std::vector<uint8_t> shadowRamBytes; // what the shadow RAM was last loaded from
    // Whether shadowRamBytes are the flash's copy (or its all ones) as the
    // NVM image was when stamped, so that an unchanged image is not read again
    bool shadowRamFromFlash = false;
    SimNvmStamp shadowRamFlashStamp;
    // Module banks erased since their last activation (pointer words 0x42/0x44/0x46 as bits 0-2)
    uint32_t erasedBanks = 0;
    // What the host handed for each erased bank (by module index), authenticated before its activation
    SimFwBankDigest bankDigests[3];
    // Pending activation (persisted): control-word bank bits to flip at the next EMP reset
    uint32_t pendingBanks = 0;
    uint32_t resetLevel = 0;     // reset level the last module write announced
    uint32_t preservation = 0;   // (persisted) preservation value of the last activation of modules
    uint32_t resetBusyReads = 0; // reads of 0xB8188 left that show a reset in progress
    // Fault state: a critical error shown in the ring length registers, the
    // write road's counters, and a power cut (per process, like every fault)
    bool critical = false;
    uint64_t erases = 0, writes = 0;
    bool powerCut = false;
    // The flash controllers: the register SPI controller, which the boot code
    // sets up from the flash's first sector (so it does not work from a
    // power-on with that sector erased until the sector holds data), and the
    // bit-bang lines.
    SimFw100Spi spi;
    SimFw100Rda rda;
    bool powerOnSeen = false;
    bool startErasedAtPowerOn = false;
    uint32_t bitBang = 0x2; // chip-enable released
    SimFw100Switch sw;
    SimFw100Recipes recipes;
    // The time-sync board parts (sim_fw100_timing.h).
    SimFw100Timing timing;
    // The firmware log service (firmware RAM: per process).
    SimFwLog fwLog;
    // LAN queues by queue number and the MAC loopback (sim_fw100_txrx.cpp;
    // device RAM: per process).
    std::map<uint32_t, SimFw100LanQueue> txQueues, rxQueues;
    bool macLoopback = false;
    // The largest frame the MAC takes, as the last MAC configuration set it.
    uint16_t maxFrameSize = 9728;
    // The PHY types the link may use and what went over the wire at each
    // speed (sim_fw100_linkspeed.h).
    SimFw100Link link;
    // The pluggable module's EEPROM pages (sim_fw100_phydev.cpp).
    std::vector<uint8_t> modulePages;
    uint64_t framesSent = 0;
    std::map<uint32_t, SimFw100LanCounters> portCounters, vsiCounters;
    // The transmit context descriptors the device took, in order (16 bytes each).
    std::vector<std::vector<uint8_t>> contextDescriptors;
    // Transmit scheduler, LAN transmit queues and RSS tables (gone at an EMP reset)
    SimFw100Sched sched;
    // The transmit topology it runs and a change waiting for the core reset.
    SimFw100TxTopo txTopo;
    // The LLDP agent and the DCB configuration (sim_fw100_dcb.h).
    SimFw100Dcb dcb;
    // The register test's status registers and its switch (sim_fw100_diag.h).
    SimFw100DiagRegisters diag;
};

// The debug dump's clusters, in the order the firmware walks them, and the
// tables each holds (sim_fw100_fwdebug.cpp).
extern const uint16_t kSimFw100DumpClusters[];
extern const uint32_t kSimFw100DumpClusterCount;
#define SIM_FW100_DUMP_TABLES 2u

// The record of a 100g device (made by the family model with the device).
SimFw100 *SimFw100Of(SimDevice *device);

// A LAN transmit queue the firmware added with its 22-byte queue context
// (ring base, length, source VSI, completion queue), or removed.
void SimFw100LearnTxQueue(SimFw100 *firmware, uint32_t queue, const std::vector<uint8_t> &context);
void SimFw100ForgetTxQueue(SimFw100 *firmware, uint32_t queue);
// A frame from the port's cable (the family row's wireReceive): into
// receive queue 0 as a looped frame.
void SimFw100WireReceive(SimDevice *device, const std::vector<uint8_t> &frame);
// The LAN queue registers (true when the offset is one of theirs).
bool SimFw100TxRxRead(SimFw100 *firmware, uint32_t offset, uint32_t *value);
bool SimFw100TxRxWrite(SimFw100 *firmware, uint32_t offset, uint32_t value);

// ---- Commands ---------------------------------------------------------------------
// One command on its way through the dispatcher.
struct SimFw100Command {
    SimDevice *device = nullptr;
    SimFw100 *firmware = nullptr;
    SimFw100Road road = SIM_FW100_ROAD_CSR;
    uint8_t descriptor[SIM_FW_DESC_SIZE] = {}; // in: the command; out: the answer
    std::vector<uint8_t> buffer;               // the command's buffer (its data length); out: answer data
    uint32_t answerLength = 0;                 // out: bytes of answer data in buffer
    bool completionEvent = false;              // out: the ring road also posts an event of this opcode
};

using SimFw100Handler = uint16_t (*)(SimFw100Command *command);

struct SimFw100CommandRow {
    uint16_t opcode;
    SimFw100Handler handler;
};

#define SIM_FW100_COMMAND(opcode, handler) uint16_t handler(SimFw100Command *command);
#include "sim_fw100_commands.inc"
#undef SIM_FW100_COMMAND

// The pipeline blocks' profile IDs and TCAM rows among the shared
// resources (sim_fw100_resalloc.cpp): the resource commands of these types
// hand out and take back several IDs a command, lowest first.
bool SimFw100IsPipelineResource(uint16_t type);
uint16_t SimFw100AllocatePipelineIds(SimFw100Command *command);
uint16_t SimFw100FreePipelineIds(SimFw100Command *command);
// A pipeline table section of a package update: false when it is malformed
// or names an entry the block does not have; with Apply the tables take it.
// Sections of other types are left alone.
bool SimFw100PipeSection(SimFw100Ddp &ddp, uint32_t type, const uint8_t *data, uint32_t size, bool apply);
// The function freed a pipeline resource: its TCAM row or field vector goes.
void SimFw100PipeResourceFreed(SimFw100 *firmware, uint16_t type, uint16_t id);
// The firmware's reading of a live TCAM row: the packet-type group and VSI
// group value it matches; false for a row with a never-match bit, or
// without an exact group.
bool SimFw100TcamRowMatch(const SimFw100TcamRow &row, uint8_t *ptg, uint16_t *vsig);

// The command table (the rows of sim_fw100_commands.inc) and its lookup.
extern const SimFw100CommandRow kSimFw100Commands[];
extern const uint32_t kSimFw100CommandCount;
SimFw100Handler SimFw100FindHandler(uint16_t opcode);

// Runs one command that arrived on a road: logs it, applies the fault
// switches, calls its handler (SIM_FW_RC_NOT_SUPPORTED for an opcode without
// one) and puts the return code in the answer. False when the firmware gives
// no answer (the no-answer fault, a power cut).
bool SimFw100Dispatch(SimFw100Command *command);

// The synthetic valid flash of a new 100g adapter (adapter.nvmSize bytes):
// one valid shadow RAM copy, the NVM, option-ROM and netlist modules in
// their first banks, an older image in the second banks.
std::string SimFw100BuildFlash(const SimAdapter &adapter);
// The board's VPD words (the PFA's VPD TLV value) for an NVM of nvmVersion:
// its family version field reads "FFV<major>.<minor>.0" as the inventory
// table shows that version.
std::vector<uint16_t> SimFw100BuildVpd(const SimAdapter &adapter, uint16_t nvmVersion);
// The checksum word a shadow RAM needs: 0xBABA minus the sum of every word
// but the checksum and the 512 words at each of the VPD and ALT pointers.
uint16_t SimFw100ShadowRamChecksum(const std::vector<uint16_t> &shadowRam);
// The PFA TLVs the firmware keeps of a device through an ordinary update
// that the host key kept_words_seed fills (sim_fw100_nvm.cpp): the PBA (but
// its length word), the serial number, the LAN MAC table, and the settings
// transmit balancing and cage power where the board has them; the VPD, kept
// too, stays the device's own.
std::vector<SimFwKeptTlv> SimFw100KeptTlvs(void);

// The flash controllers' registers (true when the offset is theirs).
bool SimFw100SpiRead(SimFw100 *firmware, uint32_t offset, uint32_t *value);
bool SimFw100SpiWrite(SimFw100 *firmware, uint32_t offset, uint32_t value);
// Whether the register SPI controller works (see SimFw100).
bool SimFw100SpiControllerUp(SimFw100 *firmware);

// The family's row of the family model table (sim_family.h), and the
// entries it names (sim_fw100_family_row.cpp).
struct SimFamilyModel;
extern const SimFamilyModel kSimFw100Model;
// The signing structure that ends the option ROM of the family's FLB files
// (sim_fw100_orom_signing.cpp).
std::string SimFw100OromSigningStructure(const SimAdapter &adapter);
bool SimFw100ReadRegister(SimDevice *device, uint32_t offset, uint32_t *value);
bool SimFw100WriteRegister(SimDevice *device, uint32_t offset, uint32_t value);
void *SimFw100CreateState(SimDevice *device);
void SimFw100ReleaseState(void *state);
