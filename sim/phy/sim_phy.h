// External PHY models of a simulated adapter ("external_phy" in its host.ini
// section): an SPI flash behind the NVR registers, a configuration EEPROM
// behind PHY registers (over MDIO or I2C), or the QEB I2C-over-MDIO EEPROM
// bridge with its SBus. The PHY's NVM lives in <host>/state/<adapter>/phy_nvm.bin
// (erased to 0xFF when first made), so one run's writes are seen by the next.
// Family models and test family modules reach the PHY with the MDIO and I2C
// access functions below.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim_host.h"

#define SIM_PHY_NONE ""
#define SIM_PHY_NVR "nvr"
#define SIM_PHY_CORTINA "cortina"
#define SIM_PHY_CORTINA_I2C "cortina_i2c"
#define SIM_PHY_QEB "qeb"
#define SIM_PHY_MRVL "mrvl"
#define SIM_PHY_BCM "bcm"
// A plain clause-45 PHY at its MDIO address: the registers phy_registers
// gives, its identifier phy_id, and reset and restart bits that finish at
// once.
#define SIM_PHY_MDIO "mdio"

// The firmware of the MDIO-download PHY ("mrvl"): the flash holds its
// version words at this byte offset (0xFFFF words: the phy_firmware value).
#define SIM_PHY_MRVL_VERSION_OFFSET 0x10u
#define SIM_PHY_MRVL_FLASH_SIZE 0x80000u
// The NVR PHY's firmware ("nvr") and the Cortina PHY's EEPROM image carry
// the version their PHY reports at this byte offset, as little-endian
// words: nvr the registers 1E.0020, 1E.C885 and 1E.C88F, Cortina register
// 0x24. A PHY takes them when its processor starts from its NVM (first use,
// the NVR hand-back, the Cortina reload); erased words (0xFFFF) leave the
// phy_firmware value and the registers as they are. A Cortina image counts
// only when its byte 0 is neither 0x00 nor 0xFF.
#define SIM_PHY_VERSION_OFFSET 0x10u
#define SIM_PHY_NVR_VERSION_WORDS 3u

// Files of an update of that PHY (sim_phy_mrvl_image.cpp): the helper
// program downloaded into its RAM, and a firmware image for its flash with
// the version major, minor, build, patch.
std::vector<uint8_t> SimPhyMrvlHelperImage(void);
std::vector<uint8_t> SimPhyMrvlFirmwareImage(const uint8_t version[4]);

// State of the NVR interface and its SPI flash.
struct SimPhyNvr {
    bool hostHolds = false;      // the host took the flash (else the PHY's processor has it)
    bool resetSeen = false;      // standard-control reset while provisioning 3 was 3
    bool writeEnabled = false;   // the flash's write-enable latch
    bool powerOfTwoPages = true; // DataFlash page-size bit
    uint32_t cursor = 0;         // flash address of the next data byte
    bool versionLoaded = false;  // the running firmware's version words were taken from the flash
    uint16_t version[SIM_PHY_NVR_VERSION_WORDS] = {};
    bool versionStored[SIM_PHY_NVR_VERSION_WORDS] = {};
};

// State of the MDIO-download PHY: its boot state, RAM and helper program.
struct SimPhyMrvl {
    bool downloadMode = false;  // came out of its last reset in MDIO download mode
    bool helperRunning = false; // the downloaded code was started
    bool ramWritten = false;
    uint32_t ramAddress = 0;
    uint16_t ramChecksum = 0;   // bytes written since it was last read
    std::map<uint32_t, uint8_t> ram;
    uint16_t reply = 0;
    uint32_t flashTarget = 0;
    uint16_t bufferWords = 0;
    uint16_t wordsWritten = 0;
    uint16_t writtenChecksum = 0;
    uint16_t buffersWritten = 0; // since the last erase
};

// State of the RAM-booted PHY ("bcm"): the words its loader took and
// whether its processor runs.
struct SimPhyBcm {
    bool loading = false;        // the RAM window is open for the image
    bool running = false;
    uint32_t imageSum = 0;       // 32-bit sum of the words loaded
    uint32_t imageWords = 0;
};

// State of the QEB PHY's firmware (sim_phy_qeb_fw.cpp): the NIMB RAM and
// the code its microcontroller runs, and the SBus controller's and the
// SerDes' instruction memories with the code their SPICOs run.
struct SimPhyQebCore {
    bool loading = false;          // the instruction memory takes burst words
    std::vector<uint32_t> burst;   // words taken since loading began
    bool loaded = false;           // a burst was loaded and started
    bool intact = true;            // the code running passed its CRC
    uint16_t version = 0;          // firmware and build version of the code running
    uint16_t build = 0;
};
struct SimPhyQeb {
    bool started = false;          // versions taken from phy_firmware
    std::vector<uint16_t> nimbRam; // 0x8000 words
    uint32_t nimbPointer = 0;
    bool nimbWritten = false;      // words written since the last boot
    uint32_t nimbWords = 0;        // words written before the last boot
    SimPhyQebCore sbus;
    SimPhyQebCore serdes;
    int32_t temperature = 40;      // degrees Celsius the sensor measures
    bool temperatureAlarm = false; // latched by a reading above the threshold
};

// Per-process state of one adapter's PHY, kept in its device's state and
// released with it when the host is reloaded.
struct SimPhy {
    const SimAdapter *adapter = nullptr;
    std::map<uint32_t, uint16_t> registers; // (device << 16 | register) -> value
    std::map<uint32_t, uint32_t> sbus;      // SBus (receiver << 8 | register) -> value
    SimPhyNvr nvr;
    SimPhyMrvl mrvl;
    SimPhyBcm bcm;
    SimPhyQeb qeb;
    bool eepromVersionLoaded = false; // Cortina: the version taken at the last EEPROM load
    uint16_t eepromVersion = 0;
    uint64_t busyAnswers = 0;               // answers given under the phy_busy fault
    std::vector<std::pair<uint32_t, uint16_t>> i2cWrites; // (register, value) writes taken over I2C, in order
    int nvmDescriptor = -1;                 // open phy_nvm.bin
    uint32_t nvmSize = 0;
};

// The PHY of an adapter of the current host, or null when it has none
// (made on first use).
SimPhy *SimPhyOf(const SimAdapter &adapter);
// The PHY of the adapter with that name on the current host, or null.
SimPhy *SimPhyFind(const std::string &adapterName);
// Closes the PHY's NVM file and frees it (the device state's release).
void SimPhyRelease(SimPhy *phy);

// MDIO clause-45 access at an MDIO address; false when no PHY answers there
// (a read then gives 0xFFFF). A PHY with phy_id answers its identifier at
// 1.2 (high word) and 1.3 (low word), whatever its model.
bool SimPhyMdioRead(SimPhy *phy, uint32_t address, uint32_t device, uint32_t reg, uint16_t *value);
bool SimPhyMdioWrite(SimPhy *phy, uint32_t address, uint32_t device, uint32_t reg, uint16_t value);
// I2C access to a PHY register (a PHY of kind cortina_i2c at its I2C address).
bool SimPhyI2cRead(SimPhy *phy, uint32_t i2cAddress, uint32_t reg, uint16_t *value);
bool SimPhyI2cWrite(SimPhy *phy, uint32_t i2cAddress, uint32_t reg, uint16_t value);

// Bytes of the PHY's NVM (the model's contents); false outside it.
bool SimPhyReadNvm(SimPhy *phy, uint32_t offset, uint8_t *data, uint32_t length);
bool SimPhyWriteNvm(SimPhy *phy, uint32_t offset, const uint8_t *data, uint32_t length);
uint32_t SimPhyNvmSize(const SimPhy *phy);

// The models' register logic (sim_phy_nvr.cpp, sim_phy_eeprom.cpp,
// sim_phy_qeb.cpp) on top of the plain register file of sim_phy.cpp.
uint16_t SimPhyStored(const SimPhy *phy, uint32_t device, uint32_t reg);
void SimPhyStore(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value);
// True while the phy_busy fault keeps the PHY's NVM interface busy (each
// call counts one answer).
bool SimPhyBusyAnswer(SimPhy *phy);

uint16_t SimPhyNvrRead(SimPhy *phy, uint32_t device, uint32_t reg);
void SimPhyNvrWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value);
uint32_t SimPhyNvrFlashSize(const SimAdapter &adapter);
// The NVR interface handed over by the adapter's firmware (the 100-gigabit
// PHY debug mode stops the PHY's processor for the host, and leaving it
// restarts the processor from its flash), without the host's own take
// sequence.
void SimPhyNvrHandOver(SimPhy *phy, bool toHost);
uint16_t SimPhyEepromRead(SimPhy *phy, uint32_t device, uint32_t reg);
void SimPhyEepromWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value);
uint16_t SimPhyQebRead(SimPhy *phy, uint32_t device, uint32_t reg);
// The QEB PHY's firmware side: true when the register belongs to it (read
// answers in *value); a write is seen before it is stored. An SBus write
// to a receiver register: true when the firmware answered it.
bool SimPhyQebFirmwareRead(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t *value);
void SimPhyQebFirmwareWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value);
bool SimPhyQebSbusWritten(SimPhy *phy, uint32_t key, uint32_t value);
void SimPhyQebWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value);
// The QEB PHY loops the MAC's signal back at its PMA: the loopback bit (bit
// 0) set and low power (bit 11) clear in the PMA control of all four lanes
// (1.0000, 1.2000, 1.4000, 1.6000).
bool SimPhyQebPmaLoopClosed(const SimPhy *phy);
uint16_t SimPhyMrvlRead(SimPhy *phy, uint32_t device, uint32_t reg);
void SimPhyMrvlWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value);
uint16_t SimPhyMdioModelRead(SimPhy *phy, uint32_t device, uint32_t reg);
void SimPhyMdioModelWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value);
uint16_t SimPhyBcmRead(SimPhy *phy, uint32_t device, uint32_t reg);
void SimPhyBcmWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value);
