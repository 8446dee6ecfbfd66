// The 40-gigabit firmware emulator's own per-device record and the links
// between its files: the record, boot, resets and register file
// (sim_fw40.cpp), the admin queue rings (sim_fw40_rings.cpp), the command
// dispatcher (sim_fw40_commands.cpp), the NVM resource (sim_fw40_lock.cpp),
// the NVM commands (sim_fw40_nvm.cpp) and the flash layout
// (sim_fw40_image.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_dma_ring.h"
#include "sim_fw40.h"
#include "sim_fw40_i2c_lines.h"
#include "sim_fw_common.h"

#define SIM_FW40_SECTOR 0x1000u

// The signed header of a module (at its end; at the start of the EMP image)
// and the byte offsets of the fields an update compares between the
// device's module and the image's.
#define SIM_FW40_SIGNED_HEADER_SIZE 660u
#define SIM_FW40_HEADER_MODULE_SIZE 24u
#define SIM_FW40_HEADER_SECURITY_REVISION 40u
#define SIM_FW40_HEADER_MODULE_ID 60u
#define SIM_FW40_HEADER_KEY 128u
#define SIM_FW40_HEADER_KEY_SIZE 260u
#define SIM_FW40_HEADER_DEVICE_ID 644u

// The three admin queue register sets.
enum SimFw40Set { SIM_FW40_SET_PF = 0, SIM_FW40_SET_TOOLS = 1, SIM_FW40_SET_VF = 2, SIM_FW40_SETS = 3 };

// Ring registers of one set, in the order of the offsets table
// (sim_fw40_rings.cpp).
enum SimFw40RingRegister {
    SIM_FW40_SEND_BASE_LOW,
    SIM_FW40_SEND_BASE_HIGH,
    SIM_FW40_SEND_LENGTH,
    SIM_FW40_SEND_HEAD,
    SIM_FW40_SEND_TAIL,
    SIM_FW40_RECEIVE_BASE_LOW,
    SIM_FW40_RECEIVE_BASE_HIGH,
    SIM_FW40_RECEIVE_LENGTH,
    SIM_FW40_RECEIVE_HEAD,
    SIM_FW40_RECEIVE_TAIL,
    SIM_FW40_RING_REGISTERS
};

#define SIM_FW40_LENGTH_ENABLE 0x80000000u
#define SIM_FW40_LENGTH_CRITICAL 0x40000000u
#define SIM_FW40_LENGTH_COUNT 0x3FFu

// An event the firmware posts on the receive ring of the set a command came on.
struct SimFw40Event {
    uint8_t descriptor[SIM_FW_DESC_SIZE] = {};
    std::vector<uint8_t> message; // copied into the receive slot's buffer (none: no data)
};

// The admin queue a PF runs for one of its VFs, at the PF's per-VF
// registers (sim_fw40_vf.cpp), in the order of SimFw40RingRegister.
#define SIM_FW40_VF_QUEUES 128u
struct SimFw40VfRing {
    uint32_t registers[SIM_FW40_RING_REGISTERS] = {};
};

// One command as the dispatcher sees it: the descriptor (answered in place),
// its buffer (null without one) and the events it raises.
struct SimFw40Call {
    int set = SIM_FW40_SET_PF;
    uint8_t *descriptor = nullptr;
    uint8_t *buffer = nullptr;
    uint32_t bufferSize = 0;
    std::vector<SimFw40Event> events;
    bool noAnswer = false; // the firmware stays silent (time-out or power cut)
    bool critical = false; // the firmware raises the queue's critical error instead of answering
};

// The NVM resource (id 1) as the firmware arbitrates it.
// The grant itself is kept for the whole host (sim_fw_nvm_owner.h); here
// only the foreign holder of the nvm_owner switch.
struct SimFw40Lock {
    bool foreignStarted = false;
    uint64_t foreignUntilUs = 0; // foreign holder (fault), until this timer value
};

// The SPI flash controller of the second generation (sim_fw40_flash.cpp).
struct SimFw40SpiController {
    uint32_t command = 0;
    uint32_t offset = 0;
    uint32_t count = 0;
    uint32_t status = 0;
    uint32_t writeData[16] = {};
    uint32_t readData[16] = {};
};

// The PHY configuration the last set-PHY-configuration left (configured
// false: the factory one), the firmware loopback in force, and whether the
// tool asked for link status events.
struct SimFw40PhyConfig {
    bool configured = false;
    uint32_t phyTypes = 0;
    uint8_t phyTypeExt = 0;
    uint8_t linkSpeed = 0;
    uint8_t abilities = 0x1F;
    uint16_t eeeCapability = 0;
    uint32_t eeer = 0;
    uint8_t lowPower = 0;
    uint8_t fec = 0;
    uint8_t loopbackType = 0;
    uint8_t loopbackLevel = 0;
    uint8_t boardLoopback = 0; // a loop the board's PHY holds outside the loopback command, reported as is
    bool linkEvents = false;
    uint16_t eventMask = 0; // PHY events the tool masked (set event mask, 0x0613)
    uint8_t lastRequest[16] = {}; // bytes 16-31 of the last set-PHY-configuration, taken or refused
};

// The time-sync unit: the system time at the timer value it was last
// brought to (with the fraction of a nanosecond the increment left), the
// increment, and the high words latched by reading the low ones. The timer
// counts whole microseconds from the host clock's reading at the unit's
// start (startNs), so that where the host clock started cannot make an
// interval gain or lose a tick.
struct SimFw40Timesync {
    uint64_t timeNs = 0;
    uint64_t fraction = 0;
    uint64_t startNs = 0;
    uint64_t atUs = 0;
    bool started = false;
    uint64_t increment = 0;
    uint32_t pendingLow = 0;
    uint32_t latchedHigh = 0;
};

// The port's switch as the firmware keeps it (sim_fw40_switch.cpp): the
// main VSI's context, the VEBs added under it, the MAC/VLAN filters, the
// promiscuous bits, RSS key and lookup table, UDP tunnel ports, control
// filters, the port parameters, the MAC configuration and the LLDP agent.
#define SIM_FW40_VSI_CONTEXT_SIZE 128u
#define SIM_FW40_RSS_KEY_SIZE 52u
#define SIM_FW40_UDP_TUNNELS 16u
struct SimFw40MacFilter {
    uint8_t address[6] = {};
    uint16_t vlan = 0;
    uint16_t flags = 0;
    uint16_t seid = 0;  // the VSI it steers to
    uint16_t queue = 0; // the queue field of the element
};
// A VSI added under a VEB for a VF (add VSI), with its context.
struct SimFw40VfVsi {
    uint16_t uplink = 0;
    uint8_t vfNumber = 0;
    uint8_t connectionType = 0;
    uint8_t context[SIM_FW40_VSI_CONTEXT_SIZE] = {};
};
struct SimFw40ControlFilter {
    uint16_t ethertype = 0;
    uint16_t flags = 0;
    uint16_t seid = 0;
    uint16_t queue = 0;
};
// A cloud filter entry of the main VSI (sim_fw40_cloud.cpp).
struct SimFw40CloudFilter {
    uint16_t seid = 0;
    uint8_t innerMac[6] = {};
    uint16_t flags = 0;
    uint32_t tenant = 0;
    uint16_t queue = 0;
};
struct SimFw40Switch {
    uint8_t vsiContext[SIM_FW40_VSI_CONTEXT_SIZE] = {};
    std::set<uint16_t> vebs;
    uint16_t nextVeb = 0;
    std::vector<SimFw40MacFilter> macFilters;
    uint16_t promiscuous = 0;
    uint8_t rssKey[SIM_FW40_RSS_KEY_SIZE] = {};
    std::vector<uint8_t> rssLut;
    bool rssLutIsPf = false;
    uint16_t udpPorts[SIM_FW40_UDP_TUNNELS] = {}; // 0: free
    uint8_t udpProtocols[SIM_FW40_UDP_TUNNELS] = {};
    std::vector<SimFw40ControlFilter> controlFilters;
    std::vector<SimFw40CloudFilter> cloudFilters;
    uint16_t badFrameVsi = 0;
    uint8_t portFlags = 0;
    uint16_t maxFrameSize = 0;
    uint8_t macParameters = 0;
    bool lldpStopped = false;
    // Profile sections written (track id, then the section's bytes), in order.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> profileWrites;
    // The VFs' VSIs by SEID, and the next SEID to hand out.
    std::map<uint16_t, SimFw40VfVsi> vfVsis;
    uint16_t nextVfVsi = 0;
};
struct SimFw40Request {
    uint8_t descriptor[SIM_FW_DESC_SIZE] = {};
    std::vector<uint8_t> buffer;
};
// One segment descriptor of the LAN host-memory cache as the tool programmed
// it (sim_fw40_hmc.cpp): the low word carries the type and valid bits.
struct SimFw40HmcSegment {
    uint32_t low = 0;
    uint32_t high = 0;
};

// The LAN queues as the device runs them (sim_fw40_queues.cpp): the head of
// each transmit and receive ring (the rings themselves are read from the
// queue contexts in the host-memory cache), and the port's packet counters.
struct SimFw40PortCounters {
    uint64_t rxBytes = 0;
    uint64_t rxUnicast = 0;
    uint64_t rxMulticast = 0;
    uint64_t rxBroadcast = 0;
    uint64_t txBytes = 0;
    uint64_t txUnicast = 0;
    uint64_t txMulticast = 0;
    uint64_t txBroadcast = 0;
};

struct SimFw40 {
    SimDevice *device = nullptr;
    uint16_t macType = SIM_FW40_MAC_FIRST; // shared-code MAC type (1 or 3)
    uint32_t rings[SIM_FW40_SETS][SIM_FW40_RING_REGISTERS] = {};
    uint32_t shadowControl = 0x80000000u; // Shadow RAM control (0xB6110): done
    uint32_t shadowData = 0;              // Shadow RAM data (0xB6114)
    // Registers the NVM autoload gave their value at the firmware's last
    // start and not written since (sim_fw40_autoload.cpp); kept here, not in
    // the host's register state, so that loading them changes no file.
    std::map<uint32_t, uint32_t> autoloaded;
    bool inCommand = false;     // a command is being answered
    uint32_t pendingResets = 0; // reset triggers written by that command (0xB8190 bits, PF reset 0x100)
    int resetAfterHeadOf = -1;  // the set whose send head the tool reads before those resets run
    uint32_t firmwareVersion = 0; // major << 16 | minor, read from the EMP image at boot
    bool booted = false;          // the factory image and the version were looked at
    SimFw40Lock lock;
    // The port's transmit FIFO backpressure (sim_fw40_fifo.cpp): the bits
    // of the latch register a write armed, and those a burst latched.
    uint32_t backpressureArmed = 0;
    uint32_t backpressureLatched = 0;
    // Flash hardware (sim_fw40_flash.cpp): the firmware did not start (a
    // serial chip was blank at boot), the access bits of the flash control
    // register without a chip, the byte-programming registers, the SPI
    // flash controller.
    bool stopped = false;
    uint32_t flashPins = 0;
    uint32_t programControl = 0;
    uint32_t programData = 0;
    uint32_t programStart = 0;         // a run of programmed bytes not yet in the NVM file:
    std::vector<uint8_t> programRun;   // flushed before anything else looks at the flash
    SimFw40SpiController spi;
    uint32_t windowSizeField = 7;      // bits 8-6 of the BAR control register 0xBE484 (8 MiB window)
    // The stretch of flash the window read last (a whole-flash read goes a
    // dword at a time), valid while the device's NVM generation is unchanged.
    std::vector<uint8_t> windowCache;
    uint32_t windowCacheStart = 0;
    uint64_t windowCacheGeneration = 0;
    // Whether both Shadow RAM banks read erased, at that NVM generation.
    bool blankKnown = false;
    bool blank = false;
    uint64_t blankGeneration = 0;
    bool updateInProcess = false;     // 0x0706 bracket opened
    uint8_t lastUpdateFlags = 0;       // command flags (byte 16) of the last NVM update written
    std::set<uint32_t> armedAreas;     // flash offsets of free provision areas erased for an update
    std::set<uint32_t> erasedModules;  // module regions erased for the writes that follow
    uint64_t resetUntilUs = 0;         // a reset runs until this timer value
    bool powerCut = false;             // the firmware answers nothing any more
    // Erases and writes (Shadow RAM and modules) of this process (the Nth-event fault switches).
    uint64_t erases = 0;
    uint64_t writes = 0;
    // External PHY (sim_fw40_phy.cpp): the last PHY-debug byte (0 = link
    // management on) and the MDIO command, data and address registers.
    uint8_t phyDebug = 0;
    uint32_t mdioCommand[4] = {};
    uint32_t mdioData[4] = {};
    uint32_t mdioRegister[4] = {};
    // Pluggable module and sideband bus (sim_fw40_i2c.cpp): the module's
    // EEPROM (filled on first use), the I2C command registers and the
    // sideband command, data and target registers.
    std::vector<uint8_t> moduleEeprom;
    std::vector<uint8_t> phyIdNvm; // an OCP board's PHY ID NVM (device 0xA8), erased on first use
    uint32_t i2cCommand[4] = {};
    uint32_t sidebandCommand = 0;
    uint32_t sidebandData = 0;
    std::map<uint32_t, uint32_t> sidebandRegisters;
    // The SerDes window (sim_fw40_window.cpp): its address register, the
    // registers behind it, and the test-mode writes in order.
    uint32_t windowAddress = 0;
    uint64_t windowAddressWrites = 0;
    std::map<uint32_t, uint32_t> windowRegisters;
    std::vector<SimFw40TestWrite> testWrites;
    // The port's PHY configuration and loopback (sim_fw40_link.cpp).
    SimFw40PhyConfig phyConfig;
    // The time-sync unit, the GPIO pins and the LED changes (sim_fw40_port.cpp).
    SimFw40Timesync timesync;
    bool gpioFactory = false;
    std::vector<SimFw40LedChange> ledChanges;
    // Bit-banged I2C lines of each port (sim_fw40_i2c_lines.cpp).
    SimFw40I2cLines i2cLines[SIM_FW40_I2C_PORTS];
    // What the native driver keeps of the commands it ran for the tool
    // (sim_fw40_basedriver.cpp): the last write-back (descriptor and data)
    // and the latest event of each opcode, until they are read.
    std::vector<uint8_t> driverWriteBack;
    std::map<uint16_t, std::vector<uint8_t>> driverEvents;
    // The port's alternate RAM (sim_fw40_data.cpp), sized on first use.
    std::vector<uint32_t> altRam;
    // The port's switch (sim_fw40_switch.cpp).
    SimFw40Switch sw;
    // Host-memory cache segment descriptors by segment index, the data pair
    // the next command takes, and the page invalidations seen (sim_fw40_hmc.cpp).
    std::map<uint32_t, SimFw40HmcSegment> hmcSegments;
    uint32_t hmcDataLow = 0;
    uint32_t hmcDataHigh = 0;
    std::vector<uint32_t> hmcPageInvalidations;
    // The last command of each opcode as the tool sent it (descriptor and
    // buffer), before the firmware answered it.
    std::map<uint16_t, SimFw40Request> lastRequests;
    // LAN queue heads by PF queue and the port's counters (sim_fw40_queues.cpp).
    std::map<uint32_t, uint32_t> txHeads;
    std::map<uint32_t, uint32_t> rxHeads;
    SimFw40PortCounters counters;
    // The admin queues of the PF's VFs, by VF index (sim_fw40_vf.cpp).
    std::map<uint32_t, SimFw40VfRing> vfRings;
    // The RDMA protocol engine (rdma/sim_fw40_rdma.h), made on first use.
    std::shared_ptr<struct SimFw40Rdma> rdma;
};

// The emulator record of a device (made by the family row's creator).
SimFw40 *SimFw40Of(SimDevice *device);
// Microseconds of the free-running timer (register 0x881BC), from the
// host's clock, virtual in tests.
uint64_t SimFw40NowUs(void);
// Writes the factory image into a blank NVM and reads the running
// firmware's version from the EMP image (once per process, and after a reset).
void SimFw40Boot(SimFw40 *fw);
// A firmware reset: rings and ownership dropped, the reset status busy for a while.
void SimFw40Reset(SimFw40 *fw);
// The restart after a new EMP image: ownership dropped, the reset status busy
// for a while, the version read again; the rings stay until the tool
// programs them again.
void SimFw40EmpRestart(SimFw40 *fw);
// Runs the resets a register write asked for (after the answer of the
// command that wrote it, when one did).
void SimFw40RunResets(SimFw40 *fw);
// Functions of the adapter (ports) that share its PCI device.
uint32_t SimFw40PortCount(SimFw40 *fw);

// Ring registers: true when the offset belongs to a ring register set.
bool SimFw40RingRead(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40RingWrite(SimFw40 *fw, uint32_t offset, uint32_t value);
bool SimFw40IsSendHead(SimFw40 *fw, int set, uint32_t offset);
void SimFw40RingsClear(SimFw40 *fw);
void SimFw40RingsClearSet(SimFw40 *fw, int set);
// One ring set's registers (SimFw40RingRegister order): posts an event on
// its receive ring (lost when that ring is down or full), and answers the
// descriptors between the firmware's send head and the tail with the
// handler given (the command dispatcher for the PF's own sets).
void SimFw40RingPost(uint32_t *ring, const SimFw40Event &event);
// Stores a register write (heads and tails keep their index bits).
void SimFw40RingStore(uint32_t *ring, int index, uint32_t value);
typedef void (*SimFw40RingHandler)(SimFw40 *fw, SimFw40Call *call, void *context);
void SimFw40RingProcess(SimFw40 *fw, uint32_t *ring, int set, SimFw40RingHandler handler, void *context);
// The PF's receive ring in use (PF set, else the Tools AQ set).
void SimFw40PostToPf(SimFw40 *fw, const SimFw40Event &event);

// The VFs' admin queues at the PF's per-VF registers (sim_fw40_vf.cpp):
// true when the offset is one of them. A write of a VF's send tail answers
// its descriptors: a message to the PF (0x0801) reaches the PF's receive
// ring; the PF's message to a VF (0x0802) reaches the VF's.
bool SimFw40VfRingRead(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40VfRingWrite(SimFw40 *fw, uint32_t offset, uint32_t value);
#define SIM_FW40_OPC_SEND_MSG_TO_PF 0x0801u
#define SIM_FW40_OPC_SEND_MSG_TO_VF 0x0802u
uint16_t SimFw40SendMessageToVf(SimFw40 *fw, SimFw40Call *call);

// Answers one command: fills the descriptor's return value and answer
// fields, the buffer, and the events to post.
void SimFw40Dispatch(SimFw40 *fw, SimFw40Call *call);

// NVM commands (sim_fw40_nvm.cpp); each returns the firmware return code.
uint16_t SimFw40NvmRead(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40NvmErase(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40NvmUpdate(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40NvmConfigRead(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40NvmConfigWrite(SimFw40 *fw, SimFw40Call *call);
// Resource commands (sim_fw40_lock.cpp).
uint16_t SimFw40RequestResource(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40ReleaseResource(SimFw40 *fw, SimFw40Call *call);
bool SimFw40HoldsWriteLock(SimFw40 *fw);
// A reset or a loss of power ends every agent's grant.
void SimFw40DropLock(SimFw40 *fw);

// Alternate RAM and the internal-state dump (sim_fw40_data.cpp).
#define SIM_FW40_OPC_ALT_RAM_WRITE 0x0900u
#define SIM_FW40_OPC_ALT_RAM_WRITE_INDIRECT 0x0901u
#define SIM_FW40_OPC_ALT_RAM_READ 0x0902u
#define SIM_FW40_OPC_ALT_RAM_READ_INDIRECT 0x0903u
#define SIM_FW40_OPC_ALT_RAM_DONE 0x0904u
#define SIM_FW40_OPC_DEBUG_DUMP 0xFF08u
uint16_t SimFw40AltRamWrite(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40AltRamRead(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40AltRamIndirect(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40AltRamDone(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40DebugDump(SimFw40 *fw, SimFw40Call *call);
// External PHY commands and registers (sim_fw40_phy.cpp).
#define SIM_FW40_OPC_SET_PHY_DEBUG 0x0622u
#define SIM_FW40_OPC_SET_PHY_REGISTER 0x0628u
#define SIM_FW40_OPC_GET_PHY_REGISTER 0x0629u
uint16_t SimFw40SetPhyDebug(SimFw40 *fw, SimFw40Call *call);
// The SerDes window's address and data registers and the lane registers'
// log (sim_fw40_window.cpp): true when the offset is handled (lane
// registers are logged and then stored as any other).
bool SimFw40WindowRead(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40WindowWrite(SimFw40 *fw, uint32_t offset, uint32_t value);
void SimFw40LogTestWrite(SimFw40 *fw, SimFw40TestWriteKind kind, uint32_t address, uint32_t value);
uint16_t SimFw40PhyRegister(SimFw40 *fw, SimFw40Call *call);
bool SimFw40PhyReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40PhyWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value);
// The pluggable module behind the I2C command registers and PHY select 2,
// the sideband bus registers, and the link status (sim_fw40_i2c.cpp).
uint16_t SimFw40ModuleRegister(SimFw40 *fw, SimFw40Call *call);
bool SimFw40I2cReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40I2cWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value);
// The port's link: status, PHY abilities and configuration, loopback
// (sim_fw40_link.cpp).
#define SIM_FW40_OPC_GET_LINK_INFO 0x0607u
#define SIM_FW40_OPC_GET_PHY_CAPABILITIES 0x0600u
#define SIM_FW40_OPC_SET_PHY_CONFIG 0x0601u
#define SIM_FW40_OPC_SET_LOOPBACK_MODES 0x0618u
uint16_t SimFw40GetLinkInfo(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40GetPhyCapabilities(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40SetPhyConfig(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40SetLoopback(SimFw40 *fw, SimFw40Call *call);
#define SIM_FW40_OPC_SET_EVENT_MASK 0x0613u
uint16_t SimFw40SetEventMask(SimFw40 *fw, SimFw40Call *call);
// The port's switch, filters, RSS, tunnels, LLDP and MAC configuration
// commands (sim_fw40_switch.cpp), and the SEIDs of its elements.
#define SIM_FW40_OPC_GET_SWITCH_CONFIG 0x0200u
#define SIM_FW40_OPC_SET_PORT_PARAMETERS 0x0203u
#define SIM_FW40_OPC_RX_CTL_READ 0x0206u
#define SIM_FW40_OPC_RX_CTL_WRITE 0x0207u
#define SIM_FW40_OPC_UPDATE_VSI 0x0211u
#define SIM_FW40_OPC_GET_VSI 0x0212u
#define SIM_FW40_OPC_ADD_VEB 0x0230u
#define SIM_FW40_OPC_GET_VEB 0x0232u
#define SIM_FW40_OPC_DELETE_ELEMENT 0x0243u
#define SIM_FW40_OPC_ADD_MACVLAN 0x0250u
#define SIM_FW40_OPC_REMOVE_MACVLAN 0x0251u
#define SIM_FW40_OPC_SET_PROMISCUOUS 0x0254u
#define SIM_FW40_OPC_ADD_CONTROL_FILTER 0x025Au
#define SIM_FW40_OPC_REMOVE_CONTROL_FILTER 0x025Bu
#define SIM_FW40_OPC_WRITE_DDP 0x0270u
#define SIM_FW40_OPC_SET_MAC_CONFIG 0x0603u
#define SIM_FW40_OPC_STOP_LLDP 0x0A05u
#define SIM_FW40_OPC_START_LLDP 0x0A06u
#define SIM_FW40_OPC_ADD_UDP_TUNNEL 0x0B00u
#define SIM_FW40_OPC_DEL_UDP_TUNNEL 0x0B01u
#define SIM_FW40_OPC_SET_RSS_KEY 0x0B02u
#define SIM_FW40_OPC_SET_RSS_LUT 0x0B03u
#define SIM_FW40_OPC_GET_RSS_KEY 0x0B04u
#define SIM_FW40_OPC_GET_RSS_LUT 0x0B05u
uint16_t SimFw40MacSeid(SimFw40 *fw);
uint16_t SimFw40PfSeid(SimFw40 *fw);
uint16_t SimFw40MainVsiSeid(SimFw40 *fw);
uint16_t SimFw40GetSwitchConfig(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40SetPortParameters(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40RxCtl(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40VsiParameters(SimFw40 *fw, SimFw40Call *call);
#define SIM_FW40_OPC_ADD_VSI 0x0210u
uint16_t SimFw40AddVsi(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40AddVeb(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40GetVeb(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40DeleteElement(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40MacVlan(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40SetPromiscuous(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40ControlPacketFilter(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40SetMacConfig(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40Lldp(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40UdpTunnel(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40Rss(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40WriteDdp(SimFw40 *fw, SimFw40Call *call);
// Manage MAC address read (0x0107): the function's LAN and port addresses
// as the factory NVM holds them.
#define SIM_FW40_OPC_MAC_ADDRESS_READ 0x0107u
uint16_t SimFw40MacAddressRead(SimFw40 *fw, SimFw40Call *call);
// The LAN queues (sim_fw40_queues.cpp): enable registers whose status bit
// follows the request bit unless queue_stuck is set, the queue allocation
// of the PF ("lan_queues"), transmit tails that send the ring's frames,
// receive tails that hand descriptors over, the heads, the maximum frame
// size and the port's packet counters.
bool SimFw40QueueReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40QueueWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value);
// The transmit offloads of one frame (sim_fw40_offload.cpp): checksums and
// the SCTP CRC while the offload mode is on, the tag its first data
// descriptor asks for.
void SimFw40TransmitOffloads(SimFw40 *fw, const SimDmaDescriptor &first, std::vector<uint8_t> *frame);
// Transmit segmentation (sim_fw40_tso.cpp): whether a frame's context
// descriptor asks for it, and the segments of the frame its first data
// descriptor and context describe.
bool SimFw40Segmenting(const SimDmaDescriptor &context);
std::vector<std::vector<uint8_t>> SimFw40SegmentFrame(SimFw40 *fw, const SimDmaDescriptor &first,
                                                      const SimDmaDescriptor &context,
                                                      const std::vector<uint8_t> &frame);
// The transmit FIFO's backpressure (sim_fw40_fifo.cpp): the latch
// register, and a burst of frames sent on a queue that fills the FIFO.
bool SimFw40FifoReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40FifoWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value);
void SimFw40FifoBurst(SimFw40 *fw, size_t frames);
// The PF's software-triggered interrupt (sim_fw40_interrupts.cpp): the
// cause register cleared by reading it, the dynamic control register's
// trigger raising the cause and sending the MSI message.
bool SimFw40InterruptReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40InterruptWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value);
// Receive-side scaling of a received frame (sim_fw40_rss.cpp): when the
// PF hashes its kind, the queue the lookup table and the main VSI's queue
// map give, the hash and the packet type the write-back reports.
struct SimFw40RssSteering {
    bool on = false;
    uint32_t queue = 0;
    uint32_t hash = 0;
    uint32_t packetType = 0;
};
SimFw40RssSteering SimFw40RssSteer(SimFw40 *fw, const std::vector<uint8_t> &frame);
// The queue a main-VSI MAC/VLAN element with the to-queue flag names for
// a frame's destination (sim_fw40_pools.cpp); false when none does.
bool SimFw40PoolSteer(SimFw40 *fw, const std::vector<uint8_t> &frame, uint32_t *queue);
// Cloud filters: the add and remove commands, and the queue an entry
// names for a tunnelled frame's inner destination (sim_fw40_cloud.cpp);
// false when none does.
#define SIM_FW40_OPC_ADD_CLOUD_FILTERS 0x025Cu
#define SIM_FW40_OPC_REMOVE_CLOUD_FILTERS 0x025Du
uint16_t SimFw40CloudFilters(SimFw40 *fw, SimFw40Call *call);
bool SimFw40CloudSteer(SimFw40 *fw, const std::vector<uint8_t> &frame, uint32_t *queue);
// A PF lookup table the firmware took, into the PF's table registers.
void SimFw40StorePfLut(SimFw40 *fw);
// FCoE of the PF (sim_fw40_fcoe.cpp): an FCoE frame the port sends is
// completed with its FC CRC and trailer while the main VSI takes FCoE
// frames; the queue an FCoE frame's exchange selects while the PF
// distributes FCoE frames (false when it does not).
void SimFw40FcoeTransmit(SimFw40 *fw, std::vector<uint8_t> *frame);
bool SimFw40FcoeSteer(SimFw40 *fw, const std::vector<uint8_t> &frame, uint32_t *queue);
// The main VSI's receive VLAN handling (sim_fw40_vlan.cpp): whether its
// VLAN pruning lets a frame in, and whether it strips tags.
bool SimFw40VlanFilterPasses(SimFw40 *fw, const std::vector<uint8_t> &frame);
bool SimFw40StripsVlan(SimFw40 *fw);
// The NVM autoload (sim_fw40_autoload.cpp): the factory image's autoload
// modules of the global and core resets into a Shadow RAM bank (before its
// checksum), and the registers they name loaded as the firmware starts.
void SimFw40PutAutoloadModules(uint8_t *bank);
void SimFw40RunAutoload(SimFw40 *fw);
// A read of an autoloaded register not written since (true, its value); a
// write ends its autoloaded value (the register file takes it, false).
bool SimFw40AutoloadRead(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40AutoloadWrite(SimFw40 *fw, uint32_t offset);
// The main VSI's port VLAN tag on a frame it sends (none when no port VLAN
// is in force or the frame carries a tag).
void SimFw40InsertPortVlan(SimFw40 *fw, std::vector<uint8_t> *frame);
// A frame from the port's cable (the family row's wireReceive): into
// receive queue 0 as a looped frame.
void SimFw40WireReceive(SimDevice *device, const std::vector<uint8_t> &frame);
// A frame into a LAN receive queue as the device writes it back, without
// VLAN pruning, receive-side scaling or pool steering, and not counted by
// the port (sim_fw40_queues.cpp).
void SimFw40DeliverToQueue(SimFw40 *fw, const std::vector<uint8_t> &frame, uint32_t queue);
// The VEB between the VFs' VSIs in the port's loopback (sim_fw40_vfswitch.cpp):
// true when a frame sent on the PF queue was a VF's frame to another VF and
// the switch took it (delivered, or lost or misrouted by vf_switch).
bool SimFw40VfSwitch(SimFw40 *fw, uint32_t queue, const std::vector<uint8_t> &frame);
// The first length bytes of a LAN queue's context in the host-memory cache
// (sim_fw40_hmc.cpp); false when the cache does not hold it.
bool SimFw40HmcContext(SimFw40 *fw, bool transmit, uint32_t queue, uint8_t *bytes, uint32_t length);
// The host-memory cache's size, count and segment registers (sim_fw40_hmc.cpp).
bool SimFw40HmcReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40HmcWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value);
// The time-sync, GPIO and wake-up registers of the port (sim_fw40_port.cpp).
bool SimFw40PortReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40PortWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value);
// A frame the port received, matched against the PF's wake-up filters
// (sim_fw40_wakeup.cpp).
void SimFw40WakeUpReceive(SimFw40 *fw, const std::vector<uint8_t> &frame);

// The flash hardware's registers: true when the offset is theirs.
bool SimFw40FlashRegisterRead(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40FlashRegisterWrite(SimFw40 *fw, uint32_t offset, uint32_t value);
// Writes the bytes programmed one at a time into the NVM file; the register
// entry points call it for every register but the byte-programming pair.
void SimFw40FlashFlush(SimFw40 *fw);
void SimFw40FlashSettle(SimFw40 *fw, uint32_t offset);
// Both Shadow RAM banks' control words read erased.
bool SimFw40FlashBlank(SimFw40 *fw);

// Flash bytes (the adapter's NVM file); false when the range leaves the flash.
bool SimFw40FlashRead(SimFw40 *fw, uint32_t offset, uint8_t *data, uint32_t length);
bool SimFw40FlashWrite(SimFw40 *fw, uint32_t offset, const uint8_t *data, uint32_t length);
uint32_t SimFw40FlashSize(const SimFw40 *fw);
// Shadow RAM word of the valid bank (0xFFFF when unreadable), and the valid
// bank's flash offset.
uint16_t SimFw40ShadowWord(SimFw40 *fw, uint32_t word);
uint32_t SimFw40ShadowBank(SimFw40 *fw);

// Flash layout of the firmware's modules, by Shadow RAM pointer byte.
struct SimFw40Region {
    uint8_t pointer;    // the Shadow RAM word locating the module (1: the RO update module)
    uint8_t fpaPointer; // the pointer word of the free provision area an update erases
    uint32_t offset;    // factory flash offset
    uint32_t size;      // bytes
};
// The module region of a pointer byte, or null when the firmware has none.
const SimFw40Region *SimFw40FindRegion(uint8_t pointer);
// Where a pointer word places its module (flash offset), false for none.
bool SimFw40ModuleOffset(SimFw40 *fw, uint8_t pointer, uint32_t *offset);
// A free provision area named by its pointer word: start and size (the
// next Shadow RAM word, in 4 KB units); false for a word that names none.
bool SimFw40AreaOf(SimFw40 *fw, uint8_t pointer, uint32_t *offset, uint32_t *size);

// One Shadow RAM word of a layout.
struct SimFw40WordValue {
    uint16_t index;
    uint16_t value;
};
// The pointer and size words of the structured layout's modules and areas
// on the firmware of a MAC type.
std::vector<SimFw40WordValue> SimFw40LayoutPointerWords(uint16_t macType);

// The NVM structure transition (sim_fw40_transition.cpp): the flat layout's
// pointer words, whether the NVM is flat and whether the transition
// firmware runs, the progress (0x0706 outside an update) and rearrangement
// (0x0703 without a buffer) commands, the staging area of a flat NVM bank
// write (its second copy) and the flat option ROM's region.
std::vector<SimFw40WordValue> SimFw40FlatPointerWords(void);
bool SimFw40FlatNvm(SimFw40 *fw);
bool SimFw40TransitionFirmwareRuns(SimFw40 *fw);
uint16_t SimFw40NvmProgress(SimFw40 *fw, SimFw40Call *call);
uint16_t SimFw40Rearrange(SimFw40 *fw, SimFw40Call *call);
bool SimFw40FlatBankStage(SimFw40 *fw, uint8_t pointer, uint32_t *offset, uint32_t *size);
bool SimFw40FlatRegion(SimFw40 *fw, uint8_t pointer, SimFw40Region *region);
// The Shadow RAM a flat NVM's firmware answers reads of module 0 with
// (length bytes from byte offset, read from the flash into data): its copy
// of the bank, whose checksum word the firmware keeps fitting the words.
void SimFw40FlatShadowRamView(SimFw40 *fw, uint32_t offset, uint8_t *data, uint32_t length);
// A flat NVM's immediate fields live in its Shadow RAM area of word 0x4E
// (a length word, then id/value pairs): reads (write false) or writes the
// value of field id; false when the area has no such field.
bool SimFw40FlatImmediateField(SimFw40 *fw, uint16_t id, uint16_t *value, bool write);
