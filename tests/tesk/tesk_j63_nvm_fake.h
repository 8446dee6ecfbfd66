// A command-level J63 firmware for the NVM road's tests: behind the driver
// window of a TeskFakeDevice (HICR 0x82048, descriptor window 0x85000,
// buffer window 0x84000) it takes each started command, logs it, and
// answers it from a per-opcode handler or from its own small NVM model: a
// flat flash, a Shadow RAM, module records, the NVM resource, the checksum
// and activation answers. The firmware answers at once; busy answers and
// refusals are switches. Waits run on the virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "kepadminq.h"
#include "tesk_fake_device.h"

// Firmware return values the fake uses.
constexpr uint16_t kJ63RcOk = 0;
constexpr uint16_t kJ63RcNotSupported = 3;
constexpr uint16_t kJ63RcEio = 5;
constexpr uint16_t kJ63RcBusy = 12;
constexpr uint16_t kJ63RcInvalid = 14;

// A J63 device ID (not the FPGA one).
constexpr uint16_t kJ63DeviceId = 0x57AE;

class TeskJ63NvmFake {
public:
    // One command as the firmware found it.
    struct Command {
        KEP_ADMINQ_DESCRIPTOR Desc;
        std::vector<uint8_t> Buffer; // the buffer window's datalen bytes (when a buffer came)
        uint64_t AtMs;               // virtual ms since the fake was made
        uint16_t Opcode() const { return KepAdminQGetOpcode(&Desc); }
        uint8_t Param8(uint32_t Offset) const { return KepAdminQGetParameter8(&Desc, Offset); }
        uint16_t Param16(uint32_t Offset) const { return KepAdminQGetParameter16(&Desc, Offset); }
        uint32_t Param32(uint32_t Offset) const { return KepAdminQGetParameter32(&Desc, Offset); }
        uint16_t Flags() const { return KepAdminQGetFlags(&Desc); }
        // The 24-bit offset of a read or write.
        uint32_t NvmOffset() const;
    };
    // Answers one command: may change the descriptor's parameters and the
    // buffer; returns the retval.
    using Handler = std::function<uint16_t(KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer)>;

    explicit TeskJ63NvmFake(uint16_t DeviceId = kJ63DeviceId);
    TeskJ63NvmFake(const TeskJ63NvmFake &) = delete;
    TeskJ63NvmFake &operator=(const TeskJ63NvmFake &) = delete;

    tesk_hw *Hw() { return m_device.Hw(); }
    TeskFakeDevice &Device() { return m_device; }

    // Commands in the order the firmware took them, and those of one opcode.
    std::vector<Command> Commands;
    std::vector<Command> CommandsOf(uint16_t Opcode) const;

    // A handler that replaces the model for one opcode.
    std::map<uint16_t, Handler> Handlers;
    // The next commands of an opcode (0: any) answered busy.
    std::map<uint16_t, uint32_t> BusyAnswers;

    // ---- The NVM model ----
    // The flash (module 0 without the Shadow-RAM flag); reads past its end
    // answer kJ63RcInvalid.
    std::vector<uint8_t> Flash;
    // The Shadow RAM as words (module 0 with the Shadow-RAM flag).
    std::vector<uint16_t> ShadowRam;
    // Other modules' contents by module type ID.
    std::map<uint16_t, std::vector<uint8_t>> Modules;
    // Fills ShadowRam with Words words and sets register 0xB6100 to match
    // (Words = 512 << n).
    void SetShadowRamWords(uint32_t Words);
    // The verify result of 0x0706, the response flags of 0x0707, the status
    // byte of 0x070C, the reset level answered by 0x0703.
    uint16_t ChecksumResult = 0xBABA;
    uint8_t ActivateResponse = 0;
    uint8_t SanitizeStatus = 0;
    uint8_t ResetLevel = 0;
    // The NVM resource: the firmware refuses it (busy with this time left)
    // this many more times.
    uint32_t ResourceRefusals = 0;
    uint32_t ResourceTimeLeftMs = 1000;
    bool ResourceHeld = false;
    uint32_t ResourceAccess = 0;
    // Blank mode (register 0xB6108 bit 6 clear).
    void SetBlankMode(bool Blank);

    uint64_t ElapsedMs() const { return m_device.ElapsedMs(); }

private:
    bool OnHicrWrite(uint32_t Value);
    uint16_t Answer(KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer);
    uint16_t AnswerRead(KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer);
    uint16_t AnswerWrite(KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer);

    TeskFakeDevice m_device;
    uint32_t m_hicr;
};
