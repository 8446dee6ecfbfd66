// A 1-gigabit shared-code record over a test adapter whose MAC register
// slots reach a register map with a write log, for the shared code's tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fumo_hw.h"
#include "olvi_devids.h"
#include "test_adapter.h"

class OlviRegisterModel {
public:
    OlviRegisterModel()
    {
        s_current = this;
        m_adapter.Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            s_current->m_reads.push_back(Offset);
            *Value = s_current->m_registers[Offset];
            return KEP_SUCCESS;
        };
        m_adapter.Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
            s_current->m_writes.emplace_back(Offset, Value);
            s_current->m_registers[Offset] = Value & ~s_current->m_dropped[Offset];
            return KEP_SUCCESS;
        };
        m_hw.back = m_adapter.Record();
        m_hw.hw_addr = m_window;
    }
    ~OlviRegisterModel() { s_current = nullptr; }
    OlviRegisterModel(const OlviRegisterModel &) = delete;
    OlviRegisterModel &operator=(const OlviRegisterModel &) = delete;

    fumo_hw &Hw() { return m_hw; }
    TestAdapter &Adapter() { return m_adapter; }
    uint32_t &Register(uint32_t Offset) { return m_registers[Offset]; }
    const std::vector<uint32_t> &Reads() const { return m_reads; }
    const std::vector<std::pair<uint32_t, uint32_t>> &Writes() const { return m_writes; }
    // Bits that writes to the register cannot set (hardware that ignores them).
    void DropWrittenBits(uint32_t Offset, uint32_t Bits) { m_dropped[Offset] = Bits; }
    void ClearLog()
    {
        m_reads.clear();
        m_writes.clear();
    }

private:
    static inline OlviRegisterModel *s_current = nullptr;
    TestAdapter m_adapter;
    fumo_hw m_hw{};
    uint8_t m_window[4] = {};
    std::map<uint32_t, uint32_t> m_registers;
    std::map<uint32_t, uint32_t> m_dropped;
    std::vector<uint32_t> m_reads;
    std::vector<std::pair<uint32_t, uint32_t>> m_writes;
};

inline std::string OlviHex(uint32_t Value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", Value);
    return text;
}

// A device ID of the MAC type from the shared table, 0 when none.
inline uint16_t OlviDeviceIdOfMacType(uint32_t MacType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == MacType) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}
