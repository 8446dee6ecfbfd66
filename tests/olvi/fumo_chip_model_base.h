// The common part of the shared code's chip models: a 1-gigabit shared-code
// record over a test adapter whose MAC register slots reach the model's own
// Read and Write (the model that was made last answers), and the register
// store behind them. A model derives from FumoChipModel<Model> (or from
// FumoLoggedChipModel<Model> for a log of every access) and befriends it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "fumo_hw.h"
#include "fumo_nvm.h"
#include "test_adapter.h"

template <typename Model>
class FumoChipModel {
public:
    FumoChipModel(const FumoChipModel &) = delete;
    FumoChipModel &operator=(const FumoChipModel &) = delete;

    fumo_hw &Hw() { return m_hw; }
    uint32_t &Register(uint32_t Offset) { return m_registers[Offset]; }

protected:
    FumoChipModel()
    {
        s_current = static_cast<Model *>(this);
        m_adapter.Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            *Value = s_current->Read(Offset);
            return KEP_SUCCESS;
        };
        m_adapter.Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
            s_current->Write(Offset, Value);
            return KEP_SUCCESS;
        };
        m_hw.back = m_adapter.Record();
        m_hw.hw_addr = m_window;
    }
    ~FumoChipModel()
    {
        if (static_cast<FumoChipModel *>(s_current) == this) {
            s_current = nullptr;
        }
    }

    // A read command of the EEPROM read register answered from the words
    // (0xFFFF past their end), done at once.
    void AnswerEerd(uint32_t Offset, uint32_t Data, const std::vector<uint16_t> &Words)
    {
        const uint32_t word = (Data >> FUMO_NVM_RW_ADDR_SHIFT) & 0x3FFF;
        const uint16_t data = word < Words.size() ? Words[word] : 0xFFFF;
        m_registers[Offset] = (static_cast<uint32_t>(data) << 16) | (word << 2) | FUMO_NVM_RW_REG_DONE;
    }
    // A write command of a word write register stored into the words (none
    // past their end), done at once.
    void StoreWordWrite(uint32_t Offset, uint32_t Data, std::vector<uint16_t> &Words)
    {
        const uint32_t word = (Data >> FUMO_NVM_RW_ADDR_SHIFT) & 0x3FFF;
        if (word < Words.size()) {
            Words[word] = static_cast<uint16_t>(Data >> 16);
        }
        m_registers[Offset] = Data | FUMO_NVM_RW_REG_DONE;
    }

    static inline Model *s_current = nullptr;
    TestAdapter m_adapter;
    fumo_hw m_hw{};
    uint8_t m_window[4] = {};
    std::map<uint32_t, uint32_t> m_registers;
};

// A chip model that logs every register access in order.
template <typename Model>
class FumoLoggedChipModel : public FumoChipModel<Model> {
public:
    struct Access {
        bool Write;
        uint32_t Offset;
        uint32_t Value;
    };

    const std::vector<Access> &Log() const { return m_log; }
    uint32_t CountWrites(uint32_t Offset) const
    {
        uint32_t n = 0;
        for (const Access &a : m_log) {
            n += (a.Write && a.Offset == Offset) ? 1u : 0u;
        }
        return n;
    }
    uint32_t CountReads(uint32_t Offset) const
    {
        uint32_t n = 0;
        for (const Access &a : m_log) {
            n += (!a.Write && a.Offset == Offset) ? 1u : 0u;
        }
        return n;
    }

protected:
    FumoLoggedChipModel() = default;

    std::vector<Access> m_log;
};

// Words filled with a pattern, words 0x00-0x3F made to add up to 0xBABA.
inline void FumoFillValidImage(std::vector<uint16_t> &Words)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < Words.size(); i++) {
        Words[i] = static_cast<uint16_t>(0x1000 + 7 * i);
    }
    for (uint32_t i = 0; i < FUMO_NVM_CHECKSUM_REG; i++) {
        sum = static_cast<uint16_t>(sum + Words[i]);
    }
    Words[FUMO_NVM_CHECKSUM_REG] = static_cast<uint16_t>(FUMO_NVM_SUM - sum);
}
