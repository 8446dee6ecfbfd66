// A 1-gigabit module record for the firmware and identity operations: a
// registered test adapter of a chosen MAC id with the module's family record,
// an EEPROM model behind the word slots and a register file behind the
// register slots, where a write of the NVM reload bit loads receive address
// 0 from words 0-2 the way the device does; waits run on the virtual clock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "sim_control.h"
#include "test_adapter.h"

class OlviFwModule {
public:
    explicit OlviFwModule(uint64_t MacId, uint8_t Function = 0)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = 0x40;
        location.DeviceFunction = static_cast<uint8_t>(Function << 5);
        SimClockUseVirtual(true);
        m_adapter = std::make_unique<TestAdapter>(location);
        s_current = this;
        KEP_ADAPTER_STRUCTURE *record = m_adapter->Record();
        record->MacType = MacId;
        record->AdapterInterface = &m_interface;
        m_interface.Hw.back = record;
        m_interface.Hw.hw_addr = m_window;
        m_adapter->AttachEeprom(512);
        m_adapter->SetWrap(false);
        m_adapter->Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            *Value = s_current->m_registers[Offset];
            return KEP_SUCCESS;
        };
        m_adapter->Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
            s_current->m_registers[Offset] = Value;
            if (Offset == OLVI_REGISTER_EXTENDED_CONTROL && (Value & OLVI_EXTENDED_CONTROL_NVM_RELOAD) != 0) {
                s_current->Reload();
            }
            return KEP_SUCCESS;
        };
    }
    ~OlviFwModule()
    {
        m_adapter->Record()->AdapterInterface = nullptr;
        s_current = nullptr;
        SimClockUseVirtual(false);
    }
    OlviFwModule(const OlviFwModule &) = delete;
    OlviFwModule &operator=(const OlviFwModule &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter->Handle(); }
    TestAdapter &Adapter() { return *m_adapter; }
    fumo_hw &Hw() { return m_interface.Hw; }
    uint32_t &Register(uint32_t Offset) { return m_registers[Offset]; }
    std::vector<uint16_t> &Words() { return m_adapter->Eeprom(); }
    uint32_t Reloads() const { return m_reloads; }

private:
    void Reload()
    {
        m_reloads++;
        const std::vector<uint16_t> &words = m_adapter->Eeprom();
        m_registers[0x5400] = words[0] | static_cast<uint32_t>(words[1]) << 16;
        m_registers[0x5404] = words[2];
        m_registers[OLVI_REGISTER_EXTENDED_CONTROL] &= ~OLVI_EXTENDED_CONTROL_NVM_RELOAD;
    }

    static inline OlviFwModule *s_current = nullptr;
    std::unique_ptr<TestAdapter> m_adapter;
    KEP_OLVI_ADAPTER_INTERFACE m_interface{};
    uint8_t m_window[4] = {};
    std::map<uint32_t, uint32_t> m_registers;
    uint32_t m_reloads = 0;
};
