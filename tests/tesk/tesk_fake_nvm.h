// A bit-level SPI EEPROM behind the fake device's EEC register, with the
// EERD and EEWR word engines over the same words: what the EEPROM routines
// of the older generations drive. The EEPROM samples data on the rising
// clock edge while selected, knows read, write, write enable and read
// status (8 or 16 address bits, the ninth address bit in the opcode with 8),
// wraps a write within its page, stays busy for a number of status reads
// after each write, and records every command it saw and every rule the
// driver broke.
#pragma once

#include <cstdint>
#include <vector>

#include "tesk_fake_device.h"

// One command as the EEPROM saw it, complete when chip select went high.
struct TeskSpiCommand {
    uint8_t Opcode = 0;
    uint32_t ByteAddress = 0; // ninth bit included
    uint32_t DataBytes = 0;   // bytes clocked in (write) or out (read, status)
};

class TeskFakeNvm {
public:
    struct Config {
        uint32_t Words = 256;       // EEPROM size in words
        bool Present = true;        // EEC bit 8
        bool Addr16 = false;        // EEC bit 10: 16 address bits
        uint32_t SizeExponent = 2;  // EEC bits 11-14
        uint32_t PageWords = 16;    // a write wraps within this many words
    };

    TeskFakeNvm(TeskFakeDevice &Device, const Config &Cfg);
    ~TeskFakeNvm();
    TeskFakeNvm(const TeskFakeNvm &) = delete;
    TeskFakeNvm &operator=(const TeskFakeNvm &) = delete;

    // The EEPROM as EEC describes it; a test may change it on the way.
    Config &Cfg() { return m_cfg; }

    uint16_t Word(uint32_t Index) const;
    void SetWord(uint32_t Index, uint16_t Value);
    void SetWords(uint32_t Start, const std::vector<uint16_t> &Values);
    std::vector<uint16_t> Words(uint32_t Start, uint32_t Count) const;

    // Commands of one opcode family (read: 0x03/0x0B, write: 0x02/0x0A).
    std::vector<TeskSpiCommand> ReadCommands() const;
    std::vector<TeskSpiCommand> WriteCommands() const;

    std::vector<TeskSpiCommand> Commands;
    // Rules the driver broke: a command other than read status while a
    // write is in progress, a write without write enable, an opcode the
    // EEPROM does not know (0x0B/0x0A with 16 address bits included),
    // clocking while the EEPROM is not granted.
    uint32_t Violations = 0;

    // Faults.
    bool RefuseGrant = false;         // EEC never grants
    uint64_t WriteCycleUs = 5000;     // a write keeps the EEPROM busy this long (virtual time)
    bool AlwaysBusy = false;          // a write never finishes
    uint32_t BusyStatusReads = 0;     // status reads that found the EEPROM busy
    uint32_t EerdCompletions = UINT32_MAX; // EERD reads that complete; later ones never do
    uint32_t EewrCompletions = UINT32_MAX;

private:
    bool OnRead(uint32_t Offset, uint32_t *Value);
    bool OnWrite(uint32_t Offset, uint32_t Value);
    void OnEec(uint32_t Value);
    void RisingEdge(bool Di);
    void EndCommand();
    uint8_t Byte(uint32_t Address) const;

    enum class Phase { Opcode, Address, ReadData, WriteData, Status, Ignore };

    TeskFakeDevice &m_device;
    Config m_cfg;
    uint32_t m_eecReg;
    std::vector<uint8_t> m_bytes;
    uint32_t m_eec = 0; // the bits software wrote
    bool m_do = false;
    Phase m_phase = Phase::Opcode;
    uint32_t m_shift = 0;
    uint32_t m_bits = 0;
    TeskSpiCommand m_cmd;
    bool m_inCommand = false;
    bool m_wel = false;
    uint64_t m_busyUntilNs = 0;
    bool Busy() const;
    std::vector<std::pair<uint32_t, uint8_t>> m_pending; // bytes of a write, by address
    uint32_t m_outByte = 0;
    uint32_t m_eerd = 0;
    uint32_t m_eewr = 0;
    uint32_t m_eerdDone = 0;
    uint32_t m_eewrDone = 0;
};

// A fake device (a J21 unless told otherwise) with the EEPROM attached,
// whose shared code is initialized again once the EEPROM answers, since
// the generic initializer looks at EEC once to choose the read road.
struct TeskNvmRig {
    TeskFakeDevice Device;
    TeskFakeNvm Nvm;
    explicit TeskNvmRig(const TeskFakeNvm::Config &Cfg, uint16_t DeviceId = 0x10C6);
    tesk_hw *Hw() { return Device.Hw(); }
};
