// A server chipset LAN MAC for the shared code's tests: a register map whose
// MDIC reaches a Q67 PHY (page select 22 for registers 16-29, 29 for 30-31)
// and whose Trallow control register reaches 32 interconnect registers,
// with SWSM and SW_FW_SYNC that a test can make the firmware hold, and
// logs of MAC register writes, PHY accesses and interconnect accesses.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "fumo_chip_model_base.h"
#include "fumo_hw.h"
#include "fumo_phy.h"
#include "fumo_q66lan.h"
#include "sim_control.h"

struct Q66lanPhyAccess {
    bool Write;
    uint32_t Reg;       // the MDIC register number
    uint16_t Value;     // written, or read
    uint64_t AtNs;      // virtual time of the access
    bool operator==(const Q66lanPhyAccess &o) const { return Write == o.Write && Reg == o.Reg && Value == o.Value; }
};

struct Q66lanTrlwAccess {
    bool Read;
    uint32_t Reg;
    uint16_t Value;
    bool operator==(const Q66lanTrlwAccess &o) const { return Read == o.Read && Reg == o.Reg && Value == o.Value; }
};

class Q66lanModel : public FumoChipModel<Q66lanModel> {
public:
    static constexpr uint32_t kMdic = 0x20;
    static constexpr uint32_t kTrlw = 0x34;
    static constexpr uint32_t kSwsm = 0x5B50;
    static constexpr uint32_t kSync = FUMO_Q66LAN_SW_FW_SYNC;

    explicit Q66lanModel(uint16_t DeviceId = 0x1E10)
    {
        m_hw.device_id = DeviceId;
        m_hw.mac.type = fumo_Q66lan;
        m_phy[{0, 2}] = static_cast<uint16_t>(FUMO_PHY_ID_Q67 >> 16);
        m_phy[{0, 3}] = static_cast<uint16_t>(FUMO_PHY_ID_Q67 | 0x2);
        m_phy[{0, 0}] = 0x1140;
    }
    // A Q67 register by page and register number.
    uint16_t &Phy(uint32_t Page, uint32_t Reg) { return m_phy[{Page, Reg}]; }
    uint16_t &Trlw(uint32_t Reg) { return m_trlw[Reg & 0x1F]; }
    uint16_t PageSelect(uint32_t Reg) { return Reg == 29 ? m_page29 : m_page22; }

    // Firmware bits OR-ed into SW_FW_SYNC reads.
    void HoldFirmware(uint32_t Bits) { m_firmware = Bits; }
    // SMBI reads set: the hardware semaphore is never obtained.
    void HoldSmbi(bool Held) { m_smbiHeld = Held; }
    // The page select reads back another value than written.
    void BreakPageReadBack(bool Broken) { m_pageBroken = Broken; }
    // Every MDIC command completes with the error bit.
    void FailMdic(bool Fail) { m_mdicFails = Fail; }

    const std::vector<std::pair<uint32_t, uint32_t>> &Writes() const { return m_writes; }
    const std::vector<Q66lanPhyAccess> &PhyLog() const { return m_phyLog; }
    const std::vector<Q66lanTrlwAccess> &TrlwLog() const { return m_trlwLog; }
    const std::vector<uint32_t> &Reads() const { return m_reads; }
    uint32_t SyncTakes() const { return m_syncTakes; }
    void ClearLogs()
    {
        m_writes.clear();
        m_phyLog.clear();
        m_trlwLog.clear();
        m_reads.clear();
        m_syncTakes = 0;
    }
    // Writes to one register, in order.
    std::vector<uint32_t> WritesTo(uint32_t Offset) const
    {
        std::vector<uint32_t> values;
        for (const auto &write : m_writes) {
            if (write.first == Offset) {
                values.push_back(write.second);
            }
        }
        return values;
    }

private:
    friend class FumoChipModel<Q66lanModel>;

    uint32_t Read(uint32_t Offset)
    {
        m_reads.push_back(Offset);
        if (Offset == kSwsm) {
            return m_registers[kSwsm] | (m_smbiHeld ? 1u : 0u);
        }
        if (Offset == kSync) {
            return m_registers[kSync] | m_firmware;
        }
        return m_registers[Offset];
    }

    uint32_t PageOf(uint32_t Reg) const
    {
        if (Reg < 16 || Reg == 22 || Reg == 29) {
            return 0;
        }
        return Reg >= 30 ? m_page29 : m_page22;
    }

    void Write(uint32_t Offset, uint32_t Value)
    {
        m_writes.emplace_back(Offset, Value);
        if (Offset == kSync && (Value & ~m_registers[kSync] & 0xFFFF) != 0) {
            m_syncTakes++;
        }
        if (Offset == kMdic) {
            RunMdic(Value);
            return;
        }
        if (Offset == kTrlw) {
            const uint32_t reg = (Value >> 16) & 0x1F;
            if ((Value & FUMO_Q66LAN_TRLW_READ_ENABLE) != 0) {
                m_registers[kTrlw] = (Value & ~0xFFFFu) | m_trlw[reg];
                m_trlwLog.push_back({true, reg, m_trlw[reg]});
            } else {
                m_trlw[reg] = static_cast<uint16_t>(Value);
                m_registers[kTrlw] = Value;
                m_trlwLog.push_back({false, reg, static_cast<uint16_t>(Value)});
            }
            return;
        }
        m_registers[Offset] = Value;
    }

    void RunMdic(uint32_t Command)
    {
        const uint32_t reg = (Command >> 16) & 0x1F;
        const bool write = (Command & 0x04000000u) != 0;
        uint32_t result = Command & ~0x5000FFFFu;
        if (m_mdicFails) {
            m_registers[kMdic] = result | 0x50000000u;
            return;
        }
        uint16_t value = static_cast<uint16_t>(Command);
        if (write) {
            if (reg == 22) {
                m_page22 = value;
            } else if (reg == 29) {
                m_page29 = value;
            } else {
                m_phy[{PageOf(reg), reg}] = value;
            }
        } else if (reg == 22 || reg == 29) {
            value = static_cast<uint16_t>((reg == 22 ? m_page22 : m_page29) ^ (m_pageBroken ? 1u : 0u));
        } else {
            value = m_phy[{PageOf(reg), reg}];
        }
        if (write && reg == 0) {
            // Reset and restart of autonegotiation finish at once.
            m_phy[{0, 0}] = static_cast<uint16_t>(value & ~0x8200u);
        }
        m_phyLog.push_back({write, reg, value, SimClockNow()});
        m_registers[kMdic] = result | value | 0x10000000u;
    }

    std::map<std::pair<uint32_t, uint32_t>, uint16_t> m_phy;
    uint16_t m_trlw[32] = {};
    uint16_t m_page22 = 0;
    uint16_t m_page29 = 0;
    uint32_t m_firmware = 0;
    bool m_smbiHeld = false;
    bool m_pageBroken = false;
    bool m_mdicFails = false;
    uint32_t m_syncTakes = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_writes;
    std::vector<Q66lanPhyAccess> m_phyLog;
    std::vector<Q66lanTrlwAccess> m_trlwLog;
    std::vector<uint32_t> m_reads;
};
