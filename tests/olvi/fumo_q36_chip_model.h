// A 1-gigabit shared-code record over a test adapter whose registers behave
// like a Q36-generation MAC (MAC types 13-17): EERD and EEWR over the NVM
// words the hardware serves, the flash behind a flash-backed NVM with its
// commit (EECD bit 19 reads set for a chosen time of the virtual clock, or
// for ever, after software sets it; the words land in the flash when it
// starts), the software semaphore with a firmware that can hold SMBI or
// refuse SWESMBI, the MDIO ownership bit that can be refused, the global
// reset bit that clears itself. Every register access is logged in order.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "fumo_chip_model_base.h"
#include "fumo_hw.h"
#include "fumo_nvm.h"
#include "sim_control.h"

namespace fumo_q36_test {

constexpr uint32_t kCtrl = 0x0000;
constexpr uint32_t kStatus = 0x0008;
constexpr uint32_t kEecd = 0x0010;
constexpr uint32_t kEecdGrant = 0x80;
constexpr uint32_t kEecdAutoReadDone = 0x200;
constexpr uint32_t kEecdWide = 0x400;
constexpr uint32_t kEecdAddr8 = 0x8000;
constexpr uint32_t kEecdAddr16 = 0x10000;
constexpr uint32_t kEecdCommit = 0x80000;
constexpr uint32_t kEecdBit20 = 0x100000;
constexpr uint32_t kCtrlExt = 0x0018;
constexpr uint32_t kCtrlExtReload = 0x2000;
constexpr uint32_t kCtrlGlobalReset = 0x04000000;
constexpr uint32_t kTxcw = 0x0178;
constexpr uint32_t kRxcw = 0x0180;
constexpr uint32_t kExtcnf = 0x0F00;
constexpr uint32_t kMdioOwnership = 0x20;
constexpr uint32_t kPhyCtrl = 0x0F10;
constexpr uint32_t kEemngctl = 0x1010;
constexpr uint32_t kFlop = 0x103C;
constexpr uint32_t kHicr = 0x8F00;
constexpr uint32_t kSwsm = 0x5B50;
constexpr uint32_t kSmbi = 0x1;
constexpr uint32_t kSwesmbi = 0x2;
constexpr uint32_t kFwsm = 0x5B54;
constexpr uint32_t kFirstPortMark = 0x5B58;
constexpr uint32_t kLedctl = 0x0E00;
constexpr uint32_t kVfta = 0x5600;
constexpr uint32_t kMta = 0x5200;
constexpr uint32_t kMdic = 0x0020;
constexpr uint32_t kMdicRead = 0x08000000;
constexpr uint32_t kMdicReady = 0x10000000;

class FumoQ36Chip : public FumoLoggedChipModel<FumoQ36Chip> {
public:
    explicit FumoQ36Chip(uint32_t MacType, uint32_t Words = 2048) : m_words(Words, 0xFFFF), m_flash(Words, 0xFFFF)
    {
        m_hw.mac.type = MacType;
        m_hw.nvm.word_size = static_cast<uint16_t>(Words);
        m_registers[kEecd] = kEecdAutoReadDone | kEecdGrant;
    }
    std::vector<uint16_t> &Words() { return m_words; }
    std::vector<uint16_t> &Flash() { return m_flash; }
    void ClearLog() { m_log.clear(); }

    // The commit takes this many virtual milliseconds (~0u: never ends).
    void SetCommitMs(uint32_t Ms) { m_commitMs = Ms; }
    // SMBI reads set for the next N reads (~0u: for ever).
    void HoldSmbi(uint32_t Reads) { m_smbiHeldReads = Reads; }
    void RefuseSwesmbi(bool Refuse) { m_refuseSwesmbi = Refuse; }
    void RefuseMdio(bool Refuse) { m_refuseMdio = Refuse; }
    // The receive configuration register's successive values (the last one repeats).
    void SetRxcw(std::vector<uint32_t> Values) { m_rxcw = std::move(Values); }
    uint32_t Commits() const { return m_commits; }
    // The PHY registers behind MDIC (registers 0-31 of any address).
    uint16_t &Phy(uint32_t Reg) { return m_phy[Reg]; }

    std::vector<uint32_t> WritesTo(uint32_t Offset) const
    {
        std::vector<uint32_t> values;
        for (const Access &a : m_log) {
            if (a.Write && a.Offset == Offset) {
                values.push_back(a.Value);
            }
        }
        return values;
    }
    // Words 0x00-0x3F made to add up to 0xBABA.
    void FillValidImage() { FumoFillValidImage(m_words); }

private:
    friend class FumoChipModel<FumoQ36Chip>;

    bool Committing() const
    {
        return m_commitStarted && (m_commitMs == ~0u || SimClockNow() < m_commitEnd);
    }

    uint32_t Read(uint32_t Offset)
    {
        uint32_t value = m_registers[Offset];
        if (Offset == kEecd) {
            value = (value & ~kEecdCommit) | (Committing() ? kEecdCommit : 0);
        } else if (Offset == FUMO_EEWR) {
            value |= FUMO_NVM_RW_REG_DONE;
        } else if (Offset == kSwsm && m_smbiHeldReads > 0) {
            value |= kSmbi;
            if (m_smbiHeldReads != ~0u) {
                m_smbiHeldReads--;
            }
        } else if (Offset == kRxcw && !m_rxcw.empty()) {
            value = m_rxcw.front();
            if (m_rxcw.size() > 1) {
                m_rxcw.erase(m_rxcw.begin());
            }
        }
        m_log.push_back({false, Offset, value});
        return value;
    }

    void Write(uint32_t Offset, uint32_t Data)
    {
        m_log.push_back({true, Offset, Data});
        if (Offset == FUMO_EERD && (Data & FUMO_NVM_RW_REG_START) != 0) {
            AnswerEerd(Offset, Data, m_words);
            return;
        }
        if (Offset == FUMO_EEWR && (Data & FUMO_NVM_RW_REG_START) != 0) {
            StoreWordWrite(Offset, Data, m_words);
            return;
        }
        if (Offset == kMdic) {
            // The PHY at any address answers at once.
            const uint32_t reg = (Data >> 16) & 0x1F;
            if ((Data & kMdicRead) != 0) {
                m_registers[Offset] = (Data & ~0xFFFFu) | m_phy[reg] | kMdicReady;
            } else {
                m_phy[reg] = static_cast<uint16_t>(Data);
                m_registers[Offset] = Data | kMdicReady;
            }
            return;
        }
        if (Offset == kEecd) {
            if ((Data & kEecdCommit) != 0 && !Committing()) {
                m_commitStarted = true;
                m_commitEnd = SimClockNow() + static_cast<uint64_t>(m_commitMs) * 1000000u;
                m_flash = m_words;
                m_commits++;
            }
            m_registers[Offset] = Data & ~kEecdCommit;
            return;
        }
        if (Offset == kSwsm && m_refuseSwesmbi) {
            Data &= ~kSwesmbi;
        }
        if (Offset == kExtcnf && m_refuseMdio) {
            Data &= ~kMdioOwnership;
        }
        if (Offset == kCtrl) {
            Data &= ~kCtrlGlobalReset;
        }
        if (Offset == kCtrlExt && (Data & kCtrlExtReload) != 0) {
            m_words = m_flash;
            Data &= ~kCtrlExtReload;
        }
        m_registers[Offset] = Data;
    }

    std::map<uint32_t, uint16_t> m_phy;
    std::vector<uint16_t> m_words;
    std::vector<uint16_t> m_flash;
    std::vector<uint32_t> m_rxcw;
    uint32_t m_commitMs = 0;
    bool m_commitStarted = false;
    uint64_t m_commitEnd = 0;
    uint32_t m_commits = 0;
    uint32_t m_smbiHeldReads = 0;
    bool m_refuseSwesmbi = false;
    bool m_refuseMdio = false;
};

} // namespace fumo_q36_test
