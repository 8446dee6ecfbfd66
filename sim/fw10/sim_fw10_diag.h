// The diagnostic side of the simulated 10-gigabit MAC: the clear-on-read
// statistics counters, the IEEE 1588 system clock with its transmit and
// receive time stamps on the host's clock, and the IPsec SA tables behind
// their index-and-command registers.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct SimFw10;

// ---- Statistics (sim_fw10_stats.cpp) --------------------------------------------
// Whether the offset is a statistics counter of the MAC type, which clears
// when read.
bool SimFw10IsStatisticsRegister(uint32_t macType, uint32_t offset);
// A counter read: its value, then 0.
bool SimFw10StatisticsRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
// A frame through the MAC: the total transmitted (0x40D4) or received
// (0x40D0) packet counter counts it.
void SimFw10CountFrame(SimFw10 *fw, bool transmitted);

// ---- Time sync (sim_fw10_timesync.cpp) ------------------------------------------
// The system time, its increment, its adjustments and the two stamps.
bool SimFw10TimesyncRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10TimesyncWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
// A frame sent or received: an IEEE 1588 frame (EtherType 0x88F7) latches
// the stamp of its direction when stamping is on and none is latched.
void SimFw10TimesyncFrame(SimFw10 *fw, const std::vector<uint8_t> &frame, bool transmitted);

// ---- IPsec tables (sim_fw10_ipsec.cpp) ------------------------------------------
bool SimFw10IpsecRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10IpsecWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
// The IPsec offload under these tables (sim_fw_ipsec.h): on a frame
// leaving (its first data descriptor and context; the transmit entry of
// the context's index gives key and salt), and on a frame received in the
// advanced format (the SPI entry of the frame's SPI whose address entry
// holds its destination, with that entry's key; the write-back bits added).
void SimFw10IpsecTransmit(SimFw10 *fw, const uint32_t *data, const uint32_t *context, std::vector<uint8_t> *frame);
void SimFw10IpsecReceive(SimFw10 *fw, std::vector<uint8_t> *frame, uint32_t *statusBits, uint32_t *firstWordBits);

// ---- Packet and queue memory (sim_fw10_packet_memory.cpp) -----------------------
// The line selects and the indexed window; the memory reads as a pattern.
#define SIM_FW10_PACKET_MEMORY_RX 0xB0000000u
#define SIM_FW10_PACKET_MEMORY_TX 0xB1000000u
#define SIM_FW10_INDEXED_WINDOW_BASE 0xC0000000u
bool SimFw10PacketMemoryWrite(SimFw10 *fw, uint32_t offset, uint32_t value);

// ---- Packet buffer windows (sim_fw10_fifo_window.cpp) ---------------------------
// The receive (0x3600) and transmit (0xC600) packet buffers behind their
// address registers and data windows (0x3610, 32 bytes on the receive side
// from J23 on, else 16): an address with the read bit loads the window from
// the buffer, one with the write bit stores the window's dwords the host
// wrote since into it. The buffers hold what was written, for the run.
// While bit 0 of a buffer's ECC test register (receive 0x3F70, transmit
// 0xCF70) is set, a read command loads the window with zeros: the data
// path's check withholds the dwords.
struct SimFw10FifoWindow {
    std::vector<uint32_t> buffer;  // dwords, made on first use
    uint32_t address = 0;          // the address register as it reads
    uint32_t data[8] = {};         // the window's data registers
    uint32_t written = 0;          // data registers written since the last command (bit per dword)
};
struct SimFw10FifoWindows {
    SimFw10FifoWindow rx, tx;
    uint64_t stored = 0;           // dwords stored into a buffer (the fifo_drop switch counts them)
    uint64_t dropAt = 0;           // fifo_drop: the stored dword that is lost (0: none)
    int64_t shortedDword = -1;     // fifo_short: the receive dword whose bits 0 and 4 are shorted (-1: none)
    bool eccIgnored = false;       // fifo_ecc_off: the ECC test registers change nothing
    uint32_t eccRx = 0, eccTx = 0; // the ECC test registers (0x3F70, 0xCF70)
};
bool SimFw10FifoWindowRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10FifoWindowWrite(SimFw10 *fw, uint32_t offset, uint32_t value);

// ---- Bypass controller (sim_fw10_bypass.cpp) -------------------------------------
// ESDP (0x20) of a bypass board: the serial lines to the controller.
bool SimFw10BypassRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10BypassWrite(SimFw10 *fw, uint32_t offset, uint32_t value);

// The record behind the clock, the tables and the controller, made on
// first use and released with the device.
struct SimFw10Bypass {
    uint32_t status = 0;      // page 0
    uint32_t second = 0;      // page 1
    uint8_t eeprom[256] = {}; // the event-log EEPROM
    uint8_t newestEntry = 0;
    uint32_t esdp = 0;        // the pins as the host last wrote them
    bool active = false;      // between a start and a stop
    uint32_t command = 0;     // the bits taken so far
    uint32_t taken = 0;
    std::vector<uint32_t> commands; // every command taken, in order
};
struct SimFw10Clock {
    uint64_t time = 0;     // at `since`
    uint64_t since = 0;    // host microseconds
    uint32_t heldHigh = 0; // the high half fixed by the last low read
};
struct SimFw10Diag {
    SimFw10Clock clock;
    std::map<uint64_t, std::vector<uint32_t>> ipsec; // key: table << 32 | index
    std::map<uint32_t, uint32_t> ipsecRegisters;     // the index and data registers
    SimFw10Bypass bypass;
    SimFw10FifoWindows fifo;
};
SimFw10Diag *SimFw10DiagOf(SimFw10 *fw);
void SimFw10DiagRelease(SimFw10 *fw);

// ---- What tests look at ---------------------------------------------------------
struct SimDevice;
// The stored words of an IPsec table entry: transmit (table 0: four key
// words and the salt), receive IP address (2: four words), SPI (4: SPI and
// IP index) and key (6: four key words, the salt and the mode word).
std::vector<uint32_t> SimFw10IpsecEntry(SimDevice *device, uint32_t table, uint32_t index);
// The bypass controller's event-log EEPROM and newest entry number, set
// and read back, and its status word.
void SimFw10SetBypassLog(SimDevice *device, const std::vector<uint8_t> &eeprom, uint8_t newestEntry);
std::vector<uint8_t> SimFw10BypassEeprom(SimDevice *device);
uint32_t SimFw10BypassStatus(SimDevice *device);
std::vector<uint32_t> SimFw10BypassCommands(SimDevice *device);
