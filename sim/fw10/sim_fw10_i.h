// Inside the 10-gigabit firmware emulator: the facts of each MAC type, the
// per-device record and the parts the register dispatcher reaches.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_gorlance.h"
#include "sim_fw10_irq.h"
#include "sim_fw_rsc.h"
#include "sim_fw_semaphores.h"

// How a generation tells the size of the flash behind its BAR.
enum class SimFw10FlashInfo : uint8_t {
    None, // no flash presence register
    J23,  // 0x110F4: size code in bits 10-8, bit 13 "no window taken off"
    J47,  // 0x11048: size code in bits 8-6, bit 2 "no window taken off"
    J63,  // 0x11048 as J47, bit 3 "exposed through the BAR"
};

// What differs between the MAC types, one row each.
struct SimFw10Facts {
    uint32_t macType;
    uint32_t window; // register map bytes
    const SimFw10Registers *registers;
    bool physical;            // a physical function (the register file below is decoded)
    bool eeprom;              // EEC and EERD/EEWR
    uint8_t eepromExponent;   // EEC bits 14-11: 64 << n words
    bool wideAddressing;      // EEC bit 10: a serial EEPROM with 16-bit addresses
    bool registerSemaphore;   // SW_FW_SYNC bit 31 and the second generation's firmware bits
    bool hostInterface;       // HICR and its mailbox RAM
    bool phyToken;            // the firmware grants the PHY token (command 0x0A)
    bool driverInfo;          // the firmware takes the driver-information command (0xDD)
    SimFw10FlashInfo flashInfo;
    bool nvmFacts;            // the J63 NVM registers 0xB6100/0xB6108
};

// A firmware hold set by a fault switch (sim_fw_semaphores.h).
using SimFw10Hold = SimFwHold;

struct SimFw10Nvm; // the EEPROM or Shadow RAM side (sim_fw10_eeprom.cpp)
struct SimFw10Flash; // FLA erases and the flash window (sim_fw10_flash.cpp)
struct SimFw10J63;   // the J63 firmware's command windows (sim_fw10_j63.cpp)
struct SimFw10I2c;   // the bit-banged module I2C bus (sim_fw10_i2c.cpp)
struct SimFw10Vf;    // the VFs' mailboxes (sim_fw10_vf.cpp)
struct SimFw10Diag;  // the diagnostic side (sim_fw10_diag.h)

struct SimFw10 {
    SimDevice *device = nullptr;
    const SimFw10Facts *facts = nullptr;
    // EERD/EEWR as the host last left them (done bit and data); an idle
    // engine reads done.
    uint32_t eerd = SIM_FW10_EERD_DONE;
    uint32_t eewr = SIM_FW10_EERD_DONE;
    // Host interface: the mailbox RAM and the command in progress.
    uint32_t ram[SIM_FW10_HI_RAM_SIZE / 4] = {};
    bool commandPending = false;
    bool commandDropped = false; // the firmware will never answer it
    bool statusValid = false;
    // The software semaphore register and SW_FW_SYNC (the shared model,
    // sim_fw_semaphores.h; set up for physical functions).
    SimFwSemaphores semaphores;
    // PHY token: granted to this port.
    bool tokenHeld = false;
    SimFwHolds holds;
    SimFw10Nvm *nvm = nullptr; // made on first use
    SimFw10Flash *flash = nullptr; // made on first use
    SimFw10J63 *j63 = nullptr;     // made on first use (J63)
    // The MDIO master: the command and data registers as the host reads
    // them, and the register the last address cycle named.
    uint32_t mdioCommand = 0;
    uint32_t mdioData = 0;
    uint32_t mdioRegister = 0;
    SimFw10I2c *i2c = nullptr;     // the module I2C bus, made on first use
    // The KWBX sideband of the embedded MACs: the control word the host
    // last wrote and the registers of each target (key: target << 32 |
    // address); kept for the life of the device.
    uint32_t sidebandControl = 0;
    std::map<uint64_t, uint32_t> sideband;
    // The firmware-managed PHY: the link request of the last set-up.
    uint32_t fwPhySetup = 0;
    // The Gorlance table: the hash words of the filters added, and the
    // filters themselves for the steering of received frames.
    std::set<uint32_t> gorlance;
    SimFw10GorlanceTable gorlanceFilters;
    // Frames sent while MAC loopback was off (sim_fw10_queues.h).
    std::vector<std::vector<uint8_t>> wire;
    // The frames the port handed to its cable or plug, by the speed LINKS
    // showed as they went ("10g", "1g", ...; sim_fw10_links.cpp).
    std::map<std::string, uint64_t> wireFramesBySpeed;
    // The PF side of the VFs' mailboxes (sim_fw10_vf.h), made on first use.
    SimFw10Vf *vf = nullptr;
    // The analog registers of J21 and J23 (key: page << 8 | register), the
    // page register 1 selected and the core-control register's last value.
    std::map<uint32_t, uint8_t> analog;
    uint32_t analogPage = 0;
    uint32_t analogControl = 0;
    // Host register writes in order, with register_write_log = yes.
    std::vector<SimFw10RegisterWrite> writes;
    SimFw10Diag *diag = nullptr; // the IEEE 1588 clock and IPsec tables (sim_fw10_diag.h), made on first use
    SimFw10Msix msix;            // the MSI-X table (sim_fw10_irq.h)
    std::vector<SimFwRscFlow> rscFlows; // the receive flows being coalesced (sim_fw10_rsc.cpp)
};

SimFw10 *SimFw10Of(SimDevice *device);
uint64_t SimFw10NowUs(void);
// Whether the fault switch `name` (milliseconds or "always") holds now.
bool SimFw10Held(SimFw10 *fw, const char *name);
// The host took the held bits away: the hold is over.
void SimFw10EndHold(SimFw10 *fw, const char *name);

// Semaphore registers (sim_fw10_semaphores.cpp): true when the offset is one.
bool SimFw10SemaphoreRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10SemaphoreWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
// The two registers from the stored register file, and back to it.
void SimFw10SemaphoresLoad(SimFw10 *fw);
void SimFw10SemaphoresSave(SimFw10 *fw);
// The firmware half of SW_FW_SYNC for a software resource mask.
uint32_t SimFw10FirmwareBits(const SimFw10Facts &facts, uint32_t mask);

// Host interface (sim_fw10_host_if.cpp): true when the offset is HICR or in
// the mailbox RAM.
bool SimFw10HostIfRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10HostIfWrite(SimFw10 *fw, uint32_t offset, uint32_t value);

// The EEPROM or Shadow RAM behind EEC and EERD/EEWR (sim_fw10_eeprom.cpp).
// EEC as the host reads it, from the value the register file composed.
uint32_t SimFw10EepromControl(SimFw10 *fw, uint32_t value);
// A host write of EEC (value) whose host bits are `kept`: what to store.
uint32_t SimFw10EepromControlWritten(SimFw10 *fw, uint32_t kept, uint32_t value);
// An EERD or EEWR start: true with the register's new value when the NVM
// side answered it (false: the flat NVM file answers).
bool SimFw10EepromRead(SimFw10 *fw, uint32_t command, uint32_t *eerd);
bool SimFw10EepromWrite(SimFw10 *fw, uint32_t command, uint32_t *eewr);
void SimFw10EepromRelease(SimFw10 *fw);
// The Shadow RAM commands of the J47 family's host interface: whether the
// firmware of this adapter takes the code, whether it stays silent on it
// (the EEPROM that stops answering), and its answer: the status byte, and
// the reply bytes from byte 4 on with their count.
bool SimFw10ShadowRamCommand(const SimFw10 *fw, uint8_t code);
bool SimFw10ShadowRamSilent(SimFw10 *fw, uint8_t code);
uint8_t SimFw10ShadowRamAnswer(SimFw10 *fw, const uint8_t *command, uint32_t length, uint8_t *reply,
                               uint32_t *replyLength);
// The checksum word of a MAC type's layout for these words (sim_fw10_nvm_image.cpp).
uint16_t SimFw10NvmChecksum(uint32_t macType, const std::vector<uint16_t> &words);
// The generated words of an adapter (sim_fw10_nvm_image.cpp); without its
// identity the MAC address and PBA words are left erased.
std::vector<uint16_t> SimFw10GeneratedWords(const SimAdapter &adapter, bool fillIdentity);
// J46's firmware module words at a flash offset of the image: the
// manageability pointers and the version block with that revision word.
void SimFw10PutJ46FirmwareWords(std::string *flash, uint32_t offset, uint16_t revision);

// The flash side (sim_fw10_flash.cpp): FLA, whose lines reach the serial
// chip and whose J46 erase and busy bits the model runs, and the flash
// window behind the register map. True when the offset is one of them.
bool SimFw10FlashRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10FlashWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
// The bytes of the flash the presence register shows (0: none), and where
// the window onto it starts in the register space (0: no window).
uint32_t SimFw10FlashWindowBytes(const SimFw10 *fw);
uint32_t SimFw10FlashWindowOffset(const SimFw10 *fw);
void SimFw10FlashRelease(SimFw10 *fw);

// The J47 family's flash and module commands of the host interface
// (sim_fw10_hostif_flash*.cpp): whether this adapter's firmware takes the
// code, whether the command carries a 16-bit length in bytes 1-2, and its
// answer: the status byte and the reply bytes from byte 4 on with their
// count. A command during which the flash loses its power (the flash-road
// faults) is never answered.
bool SimFw10HostIfFlashCommand(const SimFw10 *fw, uint8_t code);
bool SimFw10HostIfWideLength(uint8_t code);
uint8_t SimFw10HostIfFlashAnswer(SimFw10 *fw, const uint8_t *command, uint32_t length, uint8_t *reply,
                                 uint32_t *replyLength);

// LINKS and the KWBX sideband (sim_fw10_links.cpp, sim_fw10_sideband.cpp):
// true when the offset is theirs.
bool SimFw10LinksRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
// The speed LINKS shows now ("10g", "1g", ...), empty while the link is down.
std::string SimFw10LinkSpeed(SimFw10 *fw);
bool SimFw10SidebandRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10SidebandWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
// The firmware-managed PHY's activity command of the host interface
// (sim_fw10_fw_phy.cpp): the reply status, with four big-endian words in
// the reply from its byte 0.
bool SimFw10FirmwarePhy(const SimFw10 *fw);
uint8_t SimFw10FirmwarePhyAnswer(SimFw10 *fw, const uint8_t *command, uint32_t length, uint8_t *reply,
                                 uint32_t *replyLength);

// The Gorlance table's control and command registers
// (sim_fw10_gorlance.cpp): true when the offset is one of them.
bool SimFw10GorlanceWrite(SimFw10 *fw, uint32_t offset, uint32_t value);

// The bits a register with read-only or reserved bits keeps of a write
// (sim_fw10_reg_bits.cpp): false for a register that keeps them all.
bool SimFw10KeptBits(const SimFw10 *fw, uint32_t offset, uint32_t *bits);

// The device reset (sim_fw10_reset.cpp): the registers of the reset domain
// back to their power-on values.
void SimFw10DeviceReset(SimFw10 *fw);
// Receive address 0 loaded with the port's LAN address from the NVM
// (sim_fw10_reset.cpp).
void SimFw10LoadReceiveAddress0(SimFw10 *fw);

// The J63 firmware's record goes with the device (sim_fw10_j63.cpp).
void SimFw10J63Release(SimFw10 *fw);
// The J63 power cycle of a host reboot (sim_fw10_j63_nvm.cpp): the
// activated modules become active.
void SimFw10J63PowerCycle(SimFw10 *fw);
// Whether the J63 firmware holds the port in PHY loopback (set PHY
// loopback, sim_fw10_j63_phy.cpp).
bool SimFw10J63PhyLoopbackOn(const SimDevice *device);

// The analog registers of J21 and J23 behind their core-control register
// (sim_fw10_analog.cpp): true when the offset is that register.
bool SimFw10AnalogRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10AnalogWrite(SimFw10 *fw, uint32_t offset, uint32_t value);

// The MDIO master (sim_fw10_mdio.cpp): true when the offset is its command
// or data register.
bool SimFw10MdioRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10MdioWrite(SimFw10 *fw, uint32_t offset, uint32_t value);

// The hardware alarms their fault switches raise (sim_fw10_alarms.cpp): the
// fan sense pin of ESDP (true when the offset is ESDP and the fan has
// failed), the bits a register read gains, and those a PHY register read gains.
bool SimFw10FanRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
uint32_t SimFw10AlarmBits(SimFw10 *fw, uint32_t offset);
uint16_t SimFw10PhyAlarmBits(SimFw10 *fw, uint32_t device, uint32_t reg);

// The bit-banged module I2C bus (sim_fw10_i2c.cpp): true when the offset is
// the MAC type's I2C control register.
bool SimFw10I2cRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10I2cWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
void SimFw10I2cRelease(SimFw10 *fw);
// The module's ID EEPROM (sim_fw10_module.cpp): its two pages, 0xA0 and
// 0xA2, from the host description; false when the cage is empty.
bool SimFw10ModulePages(const SimAdapter &adapter, std::vector<uint8_t> *a0, std::vector<uint8_t> *a2);
