// A 1-gigabit shared-code record over a test adapter whose registers behave
// like the integrated-NVM (Q70) and 2.5-gigabit (Q71) MACs' NVM side: the
// EEPROM read register and the shadow-RAM write register over a shadow RAM,
// EECD's flash-present bit and the flash update (done bit 26, start bit 23)
// that copies the shadow RAM into the flash, the software semaphore with a
// firmware that can hold SMBI, SW_FW_SYNC with firmware-held bits, the 64
// iNVM dwords, and Q71's FLSW command, data and burst-counter registers with
// a flash behind them. Every register access is logged in order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fumo_chip_model_base.h"
#include "fumo_hw.h"
#include "fumo_nvm.h"
#include "fumo_q70_regs.h"

class FumoQ7xChip : public FumoLoggedChipModel<FumoQ7xChip> {
public:
    struct FlashCommand {
        uint32_t Opcode;
        uint32_t Address;
        uint32_t Burst;                    // burst counter when the command came
    };

    explicit FumoQ7xChip(uint32_t MacType, uint32_t Words = 4096)
        : m_shadow(Words, 0xFFFF), m_flash(Words > 0x2000 ? Words : 0x2000, 0xFFFF), m_invm(FUMO_INVM_SIZE, 0)
    {
        m_hw.mac.type = MacType;
        m_hw.nvm.word_size = static_cast<uint16_t>(Words);
        m_registers[FUMO_EECD] = FUMO_EECD_FLASH_PRESENT;
        m_registers[FUMO_Q71_FLSWCTL] = FUMO_Q71_FLSWCTL_DONE;
    }
    std::vector<uint16_t> &Shadow() { return m_shadow; }
    std::vector<uint16_t> &Flash() { return m_flash; }
    std::vector<uint32_t> &Invm() { return m_invm; }
    const std::vector<FlashCommand> &FlashCommands() const { return m_commands; }
    void ClearLog()
    {
        m_log.clear();
        m_commands.clear();
    }

    void SetFlashPresent(bool Present)
    {
        m_registers[FUMO_EECD] = Present ? (m_registers[FUMO_EECD] | FUMO_EECD_FLASH_PRESENT)
                                         : (m_registers[FUMO_EECD] & ~FUMO_EECD_FLASH_PRESENT);
    }
    // The flash update never reports done (or stops reporting it once started).
    void SetUpdateNeverDone(bool Never) { m_updateNeverDone = Never; }
    void SetUpdateStuckAfterStart(bool Stuck) { m_updateStuckAfterStart = Stuck; }
    // SMBI reads set for the next N reads of the software semaphore (~0u: for ever).
    void HoldSmbi(uint32_t Reads) { m_smbiHeldReads = Reads; }
    // Writes of SWESMBI do not stick.
    void RefuseSwesmbi(bool Refuse) { m_refuseSwesmbi = Refuse; }
    // Bits of SW_FW_SYNC the firmware holds.
    void HoldSync(uint32_t Bits) { m_syncHeld = Bits; }
    // The shadow-RAM write register completes only the first N words (~0u: all).
    void SrwrCompletes(uint32_t Words) { m_srwrLeft = Words; }
    // FLSW: never ready for a command; refuses commands.
    void SetFlswNeverReady(bool Never) { m_flswNeverReady = Never; }
    void SetFlswRefuses(bool Refuse) { m_flswRefuses = Refuse; }

    uint32_t SoftwareSyncBits() const { return Value(FUMO_Q7X_SW_FW_SYNC) & 0xFFFFu; }
    uint32_t FlashUpdates() const { return m_flashUpdates; }
    // How many writes of the register each hold of the NVM's SW_FW_SYNC bit saw.
    std::vector<uint32_t> WritesPerNvmHold(uint32_t Offset) const
    {
        std::vector<uint32_t> holds;
        bool held = false;
        for (const Access &a : m_log) {
            if (a.Write && a.Offset == FUMO_Q7X_SW_FW_SYNC) {
                const bool now = (a.Value & 0x1u) != 0;
                if (now && !held) {
                    holds.push_back(0);
                }
                held = now;
            } else if (a.Write && a.Offset == Offset && held && !holds.empty()) {
                holds.back()++;
            }
        }
        return holds;
    }

    // A shadow RAM whose words 0x00-0x3F add up to 0xBABA.
    void FillValidImage() { FumoFillValidImage(m_shadow); }

private:
    friend class FumoChipModel<FumoQ7xChip>;

    uint32_t Value(uint32_t Offset) const
    {
        auto it = m_registers.find(Offset);
        return it == m_registers.end() ? 0 : it->second;
    }

    uint32_t Read(uint32_t Offset)
    {
        uint32_t value = Value(Offset);
        if (Offset == FUMO_EECD) {
            value &= ~FUMO_Q7X_EECD_FLUDONE;
            const bool started = (value & FUMO_Q7X_EECD_FLUPD) != 0 || m_updateStarted;
            if (!m_updateNeverDone && !(started && m_updateStuckAfterStart)) {
                value |= FUMO_Q7X_EECD_FLUDONE;
            }
        } else if (Offset == FUMO_Q7X_SWSM && m_smbiHeldReads > 0) {
            value |= FUMO_Q7X_SWSM_SMBI;
            if (m_smbiHeldReads != ~0u) {
                m_smbiHeldReads--;
            }
        } else if (Offset == FUMO_Q7X_SW_FW_SYNC) {
            value |= m_syncHeld;
        } else if (Offset >= FUMO_INVM_DATA && Offset < FUMO_INVM_DATA + 4 * FUMO_INVM_SIZE) {
            value = m_invm[(Offset - FUMO_INVM_DATA) / 4];
        } else if (Offset == FUMO_Q71_FLSWCTL) {
            value = (m_flswNeverReady ? 0u : FUMO_Q71_FLSWCTL_DONE) | (m_commandAccepted ? FUMO_Q71_FLSWCTL_CMDV : 0u);
        }
        m_log.push_back({false, Offset, value});
        return value;
    }

    void Write(uint32_t Offset, uint32_t Data)
    {
        m_log.push_back({true, Offset, Data});
        if (Offset == FUMO_EERD && (Data & FUMO_NVM_RW_REG_START) != 0) {
            AnswerEerd(Offset, Data, m_shadow);
            return;
        }
        if (Offset == FUMO_Q7X_SRWR && (Data & FUMO_NVM_RW_REG_START) != 0) {
            if (m_srwrLeft == 0) {
                m_registers[Offset] = Data & ~FUMO_NVM_RW_REG_DONE;
                return;
            }
            if (m_srwrLeft != ~0u) {
                m_srwrLeft--;
            }
            StoreWordWrite(Offset, Data, m_shadow);
            return;
        }
        if (Offset == FUMO_EECD) {
            if ((Data & FUMO_Q7X_EECD_FLUPD) != 0) {
                m_updateStarted = true;
                if (!m_updateNeverDone && !m_updateStuckAfterStart) {
                    // The chip copies the shadow RAM into the flash and clears the start bit.
                    for (uint32_t i = 0; i < m_shadow.size() && i < m_flash.size(); i++) {
                        m_flash[i] = m_shadow[i];
                    }
                    m_flashUpdates++;
                    Data &= ~FUMO_Q7X_EECD_FLUPD;
                }
            }
            m_registers[Offset] = Data & ~FUMO_Q7X_EECD_FLUDONE;
            return;
        }
        if (Offset == FUMO_Q7X_SWSM) {
            m_registers[Offset] = m_refuseSwesmbi ? (Data & ~FUMO_Q7X_SWSM_SWESMBI) : Data;
            return;
        }
        if (Offset == FUMO_Q71_FLSWCTL) {
            m_commandAccepted = !m_flswRefuses;
            if (m_commandAccepted) {
                const uint32_t opcode = Data & 0xFF000000u;
                const uint32_t address = Data & 0x00FFFFFFu;
                m_commands.push_back({opcode, address, Value(FUMO_Q71_FLSWCNT)});
                if (opcode == FUMO_Q71_FLSW_ERASE_SECTOR) {
                    for (uint32_t i = 0; i < 0x800; i++) {
                        if (address / 2 + i < m_flash.size()) {
                            m_flash[address / 2 + i] = 0xFFFF;
                        }
                    }
                } else if (opcode == FUMO_Q71_FLSW_WRITE) {
                    m_writeAddress = address;
                }
            }
            return;
        }
        if (Offset == FUMO_Q71_FLSWDATA) {
            if (m_writeAddress / 2 < m_flash.size()) {
                // Flash programming only clears bits.
                m_flash[m_writeAddress / 2] = static_cast<uint16_t>(m_flash[m_writeAddress / 2] & Data);
            }
            return;
        }
        m_registers[Offset] = Data;
    }

    std::vector<uint16_t> m_shadow;
    std::vector<uint16_t> m_flash;
    std::vector<uint32_t> m_invm;
    std::vector<FlashCommand> m_commands;
    bool m_updateNeverDone = false;
    bool m_updateStuckAfterStart = false;
    bool m_updateStarted = false;
    uint32_t m_flashUpdates = 0;
    uint32_t m_smbiHeldReads = 0;
    bool m_refuseSwesmbi = false;
    uint32_t m_syncHeld = 0;
    uint32_t m_srwrLeft = ~0u;
    bool m_flswNeverReady = false;
    bool m_flswRefuses = false;
    bool m_commandAccepted = false;
    uint32_t m_writeAddress = 0;
};
