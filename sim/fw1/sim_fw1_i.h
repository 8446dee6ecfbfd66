// The per-device record of the simulated 1-gigabit controller (the
// device's state->family) and what its files share.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_fw1.h"

struct SimFw1Eeprom; // sim_fw1_eeprom.h
struct SimFw1Phy;    // sim_fw1_phy.h
struct SimFw1Hostif; // sim_fw1_hostif.h
struct SimFw1Sync;   // sim_fw1_sync.h
struct SimFw1Shadow; // sim_fw1_shadow.h
struct SimFw1Invm;   // sim_fw1_invm.h
struct SimFw1Q36;    // sim_fw1_q36.h
struct SimFw1Q66lan; // sim_fw1_q66lan.h
struct SimFw1LomFlash; // sim_fw1_lom_flash.h
struct SimFw1Lom;      // sim_fw1_lom.h
struct SimFw1Flsw;     // sim_fw1_flsw.h
struct SimFw1Otp;      // sim_fw1_otp.h
struct SimFw1Mdio;     // sim_fw1_mdio.h
struct SimFw1Timesync; // sim_fw1_timesync.h
struct SimFw1Vf;       // sim_fw1_vf.h
struct SimFw1Qav;      // sim_fw1_qav.h
struct SimFw1Pktbuf;   // sim_fw1_pktbuf.h

struct SimFw1Ipsec;
struct SimFw1Breaker;  // sim_fw1_breaker.h
struct SimFw1 {
    SimDevice *device = nullptr;
    uint32_t macType = 0;                          // 0: a device ID the family does not list
    const SimFw1Generation *generation = nullptr;  // null with macType 0
    // The power state bits of the PM control/status register, read from the
    // configuration image when the record is made and kept by every
    // configuration write that reaches it.
    uint32_t powerState = 0;
    // The PCI I/O configuration window's address register as last written.
    uint32_t windowAddress = 0;
    // A register access through the configuration window is in progress: it
    // reaches the register file whatever the memory window does.
    bool throughConfigWindow = false;
    // The LOM indirect window's command register (its done bit included).
    uint32_t indirectCommand = 0;
    // The MSI-X table, per process (a function reset clears it on the hardware).
    uint32_t msix[SIM_FW1_MSIX_VECTORS * SIM_FW1_MSIX_ENTRY_SIZE / 4] = {};
    // The vectors whose message waits for their vector control to unmask them.
    uint32_t msixPending = 0;
    bool logWrites = false;
    std::vector<SimFw1RegisterWrite> writes;
    int logDescriptor = -1; // register_writes.txt, opened for appending on the first write
    SimFw1Eeprom *eeprom = nullptr; // the serial EEPROM, null for an adapter without one
    SimFw1Phy *phy = nullptr;       // the PHY behind MDIC/I2CCMD and the SFP module, null for a VF
    uint64_t lastTransmitNs = 0;    // the seam's clock at the last frame sent (sim_fw1_eee.h)
    // The manageability firmware behind HICR and FWSM, null for a generation without it.
    SimFw1Hostif *hostif = nullptr;
    // The NVM side of the server family, Q70 and Q71, each null where the
    // generation has none: the software semaphore and SW_FW_SYNC, the Shadow
    // RAM with its flash update, the Q70's integrated NVM records.
    SimFw1Sync *sync = nullptr;
    SimFw1Shadow *shadow = nullptr;
    SimFw1Invm *invm = nullptr;
    // The flash registers around a named serial flash chip (sim_fw1_flash.h):
    // an FLA erase the fla_erase_stuck fault keeps running for ever.
    bool flaEraseStuck = false;
    // The Q36 generation (MAC types 13-17): its inter-port semaphore, global
    // reset and flash-backed NVM; null for other generations.
    SimFw1Q36 *q36 = nullptr;
    // The server chipset LAN MAC's semaphores, Trallow interconnect and
    // configuration-done register, null for another generation.
    SimFw1Q66lan *q66lan = nullptr;
    // The LOM chipsets' flash controller and NVM banks, null on other generations.
    SimFw1LomFlash *lomFlash = nullptr;
    // The LOM chipsets' software flag, reset, status bits, FWSM and
    // interconnect, null on other generations.
    SimFw1Lom *lom = nullptr;
    // Q70 and Q71: the flash-software controller with the firmware's image
    // authentication (null without a flash) and the OTP memory.
    SimFw1Flsw *flsw = nullptr;
    SimFw1Otp *otp = nullptr;
    // Q19 (MAC type 2): the MDIO lines on the device control register's
    // software pins, null on other generations.
    SimFw1Mdio *mdio = nullptr;
    // Frames the queues put on the wire rather than looping them back.
    std::vector<std::vector<uint8_t>> wire;
    // The 1588 clock and its time stamps.
    SimFw1Timesync *timesync = nullptr;
    // A virtual function's mailbox and the PF driver answering it, null on a PF.
    SimFw1Vf *vf = nullptr;
    // The credit-based shaper of the Q70 and Q71, null on other generations.
    SimFw1Qav *qav = nullptr;
    // The IPsec tables of the MAC type that has them, else null.
    SimFw1Ipsec *ipsec = nullptr;
    // The manageability circuit breaker of the LOM chipsets and the Q60, else null.
    SimFw1Breaker *breaker = nullptr;
    // The packet buffer's size registers and window, null where the
    // generation's are the stored register file.
    SimFw1Pktbuf *pktbuf = nullptr;
    // A cabled port's link as the last ICR read saw it (sim_fw1_irq.h).
    bool cableLinkUp = true;
};

// The device's record, or null for a device of another family.
SimFw1 *SimFw1Of(SimDevice *device);
// The configuration image's offset of the PM control/status register, 0 when
// the generation has none.
uint32_t SimFw1PmControlOffset(const SimFw1 &fw);
// Reads a configuration dword of the image the host's configuration reads
// and writes reach (the function's /proc/bus/pci file when the host lists it,
// else its state's config.bin); false when it cannot be read.
bool SimFw1ReadConfigImage(const SimDevice *device, uint32_t offset, uint32_t *value);
