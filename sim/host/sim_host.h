// The simulated host as the other files of sim/ see it: the description read
// from <host>/host.ini and the place of its files. Tests use sim_control.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kepvendorid.h"

// The cable on a copper port, pair by pair (A to D): a pair is good (well
// terminated at its far end, Meters the cable's length), or open or short
// with the fault Meters away, or mismatched (an impedance step Meters away
// that reflects part of the pulse; PHYs that cannot tell it see the pair
// as good). The PHYs' cable tests reflect it (sim/phy/
// sim_phy_tdr.h).
enum SimCablePairState : uint8_t {
    SIM_CABLE_GOOD = 0,
    SIM_CABLE_OPEN = 1,
    SIM_CABLE_SHORT = 2,
    SIM_CABLE_MISMATCH = 3,
};
#define SIM_CABLE_PAIRS 4u
#define SIM_CABLE_MAX_METERS 255u
#define SIM_CABLE_DEFAULT_METERS 100u
struct SimCablePair {
    SimCablePairState state = SIM_CABLE_GOOD;
    uint32_t meters = SIM_CABLE_DEFAULT_METERS;
};

// One PCI function of the host, from an "[adapter NAME]" section.
struct SimAdapter {
    std::string name;
    uint16_t segment = 0;
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint16_t vendorId = KEP_VENDOR_ID;
    uint16_t deviceId = 0;
    uint16_t subsystemVendorId = KEP_VENDOR_ID;
    uint16_t subsystemId = 0;
    uint8_t revision = 0;
    std::string driver;  // "dorvn", "net-xol", ...
    bool legacy = false; // the driver's name starts with "net-"
    std::string vmnic;
    std::string driverVersion = "1.0.0";
    std::string family;  // "1g", "10g", "40g", "100g", "test" or empty
    uint32_t nvmSize = 0x10000;
    uint64_t bar0 = 0;
    bool bar0Is64 = true;
    uint8_t interruptLine = 11;
    uint64_t serialNumber = 0;
    bool procListed = false;  // listed in /proc/bus/pci (default: legacy adapters)
    bool esxcliListed = true; // has a line in "esxcli network nic list"
    std::string linkStatus = "Up";
    // The adapter at the other end of the port's cable (sim_fw_cable.h), or
    // empty; made mutual when the description is read.
    std::string cablePeer;
    // A loopback plug in the port (1g): what the port sends outside its own
    // loopbacks comes back to it from its link.
    bool loopbackPlug = false;
    // 10g: the speed LINKS reports while the link is up ("10g", "5g",
    // "2.5g", "1g", "100m" or "10m"; sim_fw10_links.cpp).
    std::string linkSpeed = "10g";
    // 100g: the PHY types the port has, the low word of the firmware's
    // PHY-type bits (sim_fw100_linkspeed.h; default 10GBASE-SR).
    uint64_t phyTypes = 0x4000;
    uint64_t deviceHandle = 0; // the native driver's handle for this function
    std::string externalPhy;   // "", "nvr", "cortina", "cortina_i2c", "qeb", "mrvl", "bcm", "mdio" (sim_phy.h)
    uint32_t phyAddress = 0;   // MDIO address of a Cortina PHY, or its I2C address; 1g: its PHY's (default 1)
    // 1g: the PHY's identifier (0: the generation's default), the board's
    // media (copper, fiber, serdes, sgmii) and the SFP module in its cage
    // (none, sx, lx, t, fx); sim_fw1_phy.h.
    uint32_t phyId = 0;
    std::string media = "copper";
    std::string sfp = "none";
    uint32_t moduleIdentifier = 0; // byte 0 of the pluggable module's EEPROM (0x03 SFP, 0x0D QSFP+); 0 none
    // 10g: the module plugged in the cage behind the bit-banged I2C lines,
    // one of the ID EEPROM fixtures of sim_fw10_module.cpp ("none": the
    // cage is empty), its vendor OUI and single bytes of its ID page
    // (offset -> value) laid over the fixture.
    std::string moduleEeprom = "none";
    uint32_t moduleOui = 0x001B21;
    std::map<uint8_t, uint8_t> moduleBytes;
    // External PHYs: registers (device << 16 | register) the PHY starts
    // with; the "mdio" PHY is only these and its identifier.
    std::map<uint32_t, uint16_t> phyRegisters;
    uint32_t phyFlashId = 0xEF4013; // JEDEC ID of the NVR PHY's flash (manufacturer, type, capacity)
    uint16_t phyFirmware = 0x0100;  // the PHY's firmware version word
    // 40g: the port (0-3) whose I2C lines lead to a cortina_i2c PHY (its
    // MDIO/I2C select bit set), and the port of an OCP board's PHY ID NVM
    // (I2C device 0xA8); -1 none.
    int32_t phyI2cPort = -1;
    int32_t phyIdNvmPort = -1;
    // 40g: the LAN queues the PF is given (queue allocation register; 0 none).
    uint32_t lanQueues = 0;
    // 10g J63: a clock generation unit on the board, and a satellite-timing
    // receiver: "none", "present" or "unplugged" (in the netlist, its
    // presence line high); sim_fw10_j63_timing.cpp.
    bool cgu = false;
    // 10g J23, J46 and J63: the virtual functions the PF's driver has enabled
    // (SR-IOV NumVFs with VF enable; 0 none), sim_fw10_vf.h.
    uint32_t virtualFunctions = 0;
    std::string gps = "none";
    bool phyIdEeprom = false;   // a 100g board's PHY ID EEPROM with its write-protect GPIO (sim_fw100_boarddev.cpp)
    uint32_t flashJedec = 0;    // serial flash: JEDEC manufacturer, type, capacity bytes (0 = none)
    uint16_t flashLegacyId = 0; // serial flash answering only the legacy ID commands (0 = none)
    uint32_t minSrev = 1;           // 100g: minimal security revision of the factory NVM, OROM and netlist
    bool srevInFuses = false;       // 100g: minimal security revisions kept in fuses instead of the NVM
    bool rotRevocation = false;     // 100g: the NVM holds a root-of-trust revocation structure
    bool oromCombo = false;         // 100g: the option ROM is a combo chain (sim_orom_image.h)
    bool oromRecoveryUpdate = true; // 100g: the firmware takes an option ROM in recovery mode
    bool fullDebugDump = true;      // 100g: the firmware walks every debug-dump cluster (capability 150)
    // 100g board settings (sim_fw100_board.cpp): the part numbers of the
    // module cages (topology nodes of type 6, index = position), the board
    // power limit in half-watts, the transmit-balancing TLV ("enabled",
    // "disabled" or "absent") with the transmit scheduler topology
    // capability, and the factory S-IOV fields ("enabled", "disabled" or
    // "absent").
    std::vector<uint8_t> cages = {0x11, 0x11};
    uint8_t boardPowerLimit = 40;
    std::string txBalancing = "disabled";
    bool txSchedTopology = true;
    uint32_t schedLayers = 9; // 100g: layers of the default transmit topology (5-9)
    // 100g DCB (sim_fw100_dcb.cpp): the DCB capability, the DCBX status the
    // firmware reports (0-7; 7 disabled), the DCBX form it runs ("ieee" or
    // "cee") and whether a link partner sent its LLDP MIB.
    bool dcb = true;
    uint32_t dcbxStatus = 2;
    std::string dcbxMode = "ieee";
    bool lldpPeer = false;
    std::string siov = "enabled";
    // A 40g adapter's NVM with the QSFP+ link-mode structures (sim_fw40_linkmodes.h).
    bool qsfpLinkModes = false;
    // 40g: BAR0 exposes the flash through a memory window (register 0xBE484
    // bit 3), and the NVM bank update's completion asks for a PCI Express
    // reset instead of a power-on reset.
    bool flashWindow = true;
    bool bankResetPcie = false;
    // 40g: a Shadow RAM commit (the Shadow RAM write with the last-command
    // flag) copies the valid bank into the other one and moves the valid
    // mark there; by default the commit leaves the banks as they are.
    bool srCommitAlternates = false;
    // 40g: the factory values of the words an update keeps from the device
    // as they are (SimFw40NvmImageSpec::readOnlySeed); 0 leaves them blank.
    uint16_t readOnlySeed = 0;
    // 40g, and 10g with a flash layout (J46, the J47 family; the low byte):
    // the factory values of the words an update keeps from the device by
    // its preservation rules (SimFw40NvmImageSpec::keptWordsSeed,
    // SimFw10FlashImageSpec::keptWordsSeed); 0 leaves the layout's.
    uint16_t keptWordsSeed = 0;
    // 1g: the register window answers every read with all ones (a BAR that
    // reaches no device), the power state (0 D0, 3 D3hot) the function's PM
    // control/status register starts in, and a log of the register writes
    // the device takes (sim_fw1.h).
    bool deadWindow = false;
    uint8_t powerState = 0;
    bool registerWriteLog = false;
    // The cable plugged into the port (`cable`; default: four good pairs of 100 m).
    SimCablePair cable[SIM_CABLE_PAIRS];
    // The NVM words of an adapter with a serial EEPROM or a Shadow RAM (the
    // 1-gigabit EEPROM, sim_fw1_eeprom.h; the 10-gigabit generations J21 to
    // the J47 family, sim_fw10.h). One set of fields for both families;
    // each family reads the ones it has and keeps its own defaults and word
    // layout. 0 or "" below: the family's default.
    //   eepromKind: 1g only: "spi", "microwire", "none" or "flash" (the
    //     flash-backed NVM of MAC types 15-17, sim_fw1_q36.h).
    //   eepromWords: 1g only: the part's size in words.
    //   eepromAddressBits, eepromPageBytes: the serial part's address bits
    //     and page size in bytes.
    //   eepromWriteMicroseconds: the serial part's programming time of a
    //     write (1g and the 10g J21/J23 EEPROM).
    //   eepromImage: a file of little-endian words, relative to the host
    //     directory, taken as it is instead of the generated words below.
    //   macAddresses: one address or one per port (0, 1, ...); 1g takes its
    //     function's entry, or the first when the list has none for it;
    //     10g takes ports 0 and 1.
    //   eepromPba: a string, or "0x" and the legacy number.
    //   eepromVersion, eepromEtrack: the version and ETrack ID words.
    //   eepromChecksumBroken: the checksum word does not add up.
    //   eepromValid: no: the part reads as absent (the present / valid bit
    //     clear) while it still answers.
    std::string eepromKind;
    uint32_t eepromWords = 0;
    uint32_t eepromAddressBits = 0;
    uint32_t eepromPageBytes = 0;
    uint32_t eepromWriteMicroseconds = 0;
    std::string eepromImage;
    std::vector<std::vector<uint8_t>> macAddresses;
    std::string eepromPba;
    uint32_t eepromVersion = 0;
    uint32_t eepromEtrack = 0;
    bool eepromChecksumBroken = false;
    bool eepromValid = true;
    // 1g Q70 and Q71 (sim_fw1_shadow.h): "yes" or "no", whether a flash sits
    // behind the Shadow RAM ("": yes, but no on the flashless Q70 variant);
    // without one the Q70's integrated NVM records are its NVM.
    std::string flashPresent;
    // 1g Q70 and Q71 with a flash: the new adapter's flash carries the
    // generation's modules (firmware, free provisioning area) behind its
    // Shadow RAM bank, not the bank alone (sim_fw1_update_image.h).
    bool flashModules = false;
    // 1g Q70 and Q71 with a flash: the firmware keeps software away from the
    // flash (FLA bit 6 reads set, sim_fw1_flash.h).
    bool flashAccessDisabled = false;
    // 10g, the J47 family: the update behaviour byte the firmware reports
    // (command 0x39; 3 lets a module of a lower security revision in), and
    // whether the device opted in to minimum security revisions (0x3C; the
    // firmware then refuses a module below the minimum the Shadow RAM keeps).
    uint8_t updateBehavior = 0;
    bool srevOptIn = false;
    // 1g: the manageability firmware: its mode (FWSM bits 3-1; 0 none) and
    // whether its image is valid (FWSM bit 15).
    uint32_t fwMode = 0;
    bool fwValid = true;
    // 10g J63 (flash_blank = yes or global): the new adapter's flash is
    // erased, so no firmware serves it; globally blank, its flash command
    // registers fail too while the first sector was erased at power-on,
    // and only the bit-banged lines reach the chip.
    bool flashBlank = false;
    bool flashGlobalBlank = false;
};

struct SimHost {
    std::string directory;
    std::string sysname = "VMkernel";
    bool uidOverridden = false;
    uint32_t uid = 0;
    bool virtualClock = false;
    bool mcfg = true; // the BIOS area holds the ACPI tables with MCFG (sim_firmware_tables.h)
    std::vector<std::string> extraDrivers; // loaded drivers without an adapter ("kep")
    std::vector<SimAdapter> adapters;
    std::map<std::string, std::string> faults; // "[faults]" switches
};

// Parses a description; on error returns false with a readable reason.
bool SimHostParseDescription(const std::string &text, SimHost *host, std::string *error);

// Checks a fault switch name and value against a host: "driver.<driver>"
// (loaded/unloaded), "file.<file name>" (the write that fails as on a full
// disk), "kill.<file name>" (the write after which the process is killed),
// "rename.<file name>" (before|after: the process is killed at a
// rename onto a file of that name) or "<adapter>.<fault>".
bool SimHostCheckFault(const SimHost &host, const std::string &name, const std::string &value, std::string *error);

// The host in use, loaded on first use from KEP_SIMHOST or the default
// host. A host that cannot be loaded is empty (no adapters) and its reason
// is printed once on standard error.
const SimHost &SimHostCurrent(void);
// The host in use when it has been loaded already, else null (nothing is
// loaded or created).
const SimHost *SimHostIfLoaded(void);
// Ends the process as SIGKILL would from outside: no handler, no flush (the
// kill points of the rename and file switches).
[[noreturn]] void SimKillProcess(void);
// Whether the host in use (loaded now when it was not yet) could be loaded;
// a missing or unreadable host is not, and names no operating system.
bool SimHostUsable(void);

// Whether a driver is loaded on the current host (it owns an adapter or is
// listed in [host] drivers, and no fault unloads it).
bool SimHostDriverLoaded(const std::string &driver);

// A fault switch's value, or empty when not set. Asked at every register
// access: the names are views, so a literal name costs no allocation.
std::string SimHostFault(std::string_view adapter, std::string_view fault);

// File of the host under its directory ("<host>/<relative>").
std::string SimHostFile(const std::string &relative);

// Writes a whole file atomically (temporary file and rename), never
// following a symbolic link; creates missing parent directories with mode
// 0700. False on failure.
bool SimWriteFile(const std::string &path, const std::string &content);
// Reads a whole file without following a final symbolic link.
bool SimReadFile(const std::string &path, std::string *content);

// What a file was like when it was read: its identity, size and times. A
// stamp is settled when those times lay well before the moment it was
// taken (further than the file system's clock steps): any later change of
// the file then gives it other times, so a stat that finds the same fields
// proves the content unchanged. An unsettled stamp proves nothing.
struct SimFileStamp {
    bool settled = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified[2] = {0, 0}; // seconds, nanoseconds
    int64_t changed[2] = {0, 0};
};
// SimReadFile that also stamps what it read (from the open file, before
// reading it, so that a change during the read shows at the next check).
bool SimReadFileStamped(const std::string &path, std::string *content, SimFileStamp *stamp);
// Stamps an open file as it is now.
bool SimStampDescriptor(int descriptor, SimFileStamp *stamp);
// Whether the file at path (not following a final link), or the open file,
// is still the one stamped, unchanged: false for an unsettled stamp.
bool SimFileUnchanged(const std::string &path, const SimFileStamp &stamp);
bool SimDescriptorUnchanged(int descriptor, const SimFileStamp &stamp);
// A path relative to the working directory made absolute (lexically, so
// that a later change of directory leaves it meaning the same place).
std::string SimAbsolutePath(const std::string &path);
// Creates a directory and its missing parents with mode 0700; an existing
// one must be a real directory (not a symbolic link).
bool SimMakeDirectories(const std::string &path);
// Drops what SimMakeDirectories remembers of the folders it checked (the
// host's folder and those above it are checked once per host).
void SimForgetCheckedFolders(void);

// Creates the files derived from the description that are missing (the
// host's /proc, /etc, /var and per-adapter state). Existing files are kept,
// so edits made by tests and state written by earlier runs survive.
bool SimHostMaterialize(const SimHost &host, std::string *error);

// The built-in default description.
std::string SimHostDefaultDescriptionText(void);

// Per-process state of the other files of sim/, dropped when the host is
// reloaded.
void SimShellHostReset(void);

// The host's own answer to a shell command (without a silent redirection):
// true with the exit code and output when the host knows the command.
bool SimShellHostAnswer(const std::string &command, int *exitStatus, std::string *output);

// Module name of the own kernel access driver; "[host] drivers" lists it
// when that driver is loaded.
#define SIM_OWN_DRIVER_MODULE "revazoza64e"

// The adapter with that vmnic name, or null.
const SimAdapter *SimHostFindVmnic(const std::string &vmnic);

// "ssss:bb:dd.f" of an adapter.
std::string SimAdapterLocationText(const SimAdapter &adapter);

// Reads and checks directory/host.ini without loading the host.
bool SimHostReadDescription(const std::string &directory, SimHost *host, std::string *error);

// Switches the virtual clock on, continuing from the real monotonic time so
// that a program that read the clock before its host loaded never sees time
// run backwards.
void SimClockStartVirtualAtRealTime(void);
