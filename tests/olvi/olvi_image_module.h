// A 1-gigabit module record for the image writers and the manageability
// CRCs: a registered test adapter of a chosen MAC id with the module's
// operation table, a word store behind the shared code's NVM transfers (so
// that the module's own word access, the public EEPROM entry points and the
// checksum all reach the same words) and a register file; waits run on the
// virtual clock.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q60_word_store.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "sim_control.h"
#include "test_adapter.h"

class OlviImageModule {
public:
    OlviImageModule(uint64_t MacId, uint32_t SharedMacType, uint32_t Words)
    {
        SimClockUseVirtual(true);
        s_current = this;
        std::memset(static_cast<void *>(&m_interface), 0, sizeof(m_interface));
        KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
        record->MacType = MacId;
        record->InitFlags = OLVI_INIT_NVM;
        record->AdapterInterface = &m_interface;
        fumo_hw &hw = m_interface.Hw;
        hw.back = record;
        hw.hw_addr = m_window;
        hw.mac.type = SharedMacType;
        _KepOlviSetupFunctionMappings(record, OLVI_INIT_NVM);
        record->FunctionTable.ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) {
            *Value = s_current->m_registers[Offset];
            return KEP_SUCCESS;
        };
        record->FunctionTable.WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) {
            s_current->m_registers[Offset] = Value;
            // MAC id 20's firmware takes the value the word-0x12 patch left
            // in word 0x3F into word 0x12.
            if (Offset == OLVI_REGISTER_HICR && Value == OLVI_HICR_PATCH_START && s_current->m_firmwarePatches) {
                s_current->m_store.Words[OLVI_EEPROM_SIZE_WORD] = s_current->m_store.Words[OLVI_EEPROM_CHECKSUM_WORD];
            }
            return KEP_SUCCESS;
        };
        m_store.Attach(&hw, Words);
        hw.nvm.type = FUMO_NVM_EEPROM_SPI;
        hw.nvm.ops.validate = fumo_validate_nvm_checksum_generic;
        hw.nvm.ops.update = fumo_update_nvm_checksum_generic;
        KEP_EEPROM_INFO &info = record->EepromInfo;
        info.SizeInWords = Words;
        // The integrated-NVM generations answer from their Shadow RAM.
        info.Kind = MacId >= KEP_MAC_TYPE_1G_70 ? KEP_EEPROM_KIND_SHADOW_RAM : KEP_EEPROM_KIND_SPI;
        info.SizeKnown = 1;
        info.KindKnown = 1;
        info.SettingsKnown = 1;
        info.Present = 1;
        info.ContentsUsable = 1;
    }
    ~OlviImageModule()
    {
        m_adapter.Record()->AdapterInterface = nullptr;
        s_current = nullptr;
        SimClockUseVirtual(false);
    }
    OlviImageModule(const OlviImageModule &) = delete;
    OlviImageModule &operator=(const OlviImageModule &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_adapter.Record(); }
    fumo_hw &Hw() { return m_interface.Hw; }
    FumoWordStore &Store() { return m_store; }
    std::vector<uint16_t> &Words() { return m_store.Words; }
    uint32_t &Register(uint32_t Offset) { return m_registers[Offset]; }
    void FirmwareAppliesWord12Patch(bool Applies) { m_firmwarePatches = Applies; }
    // Words 0x00..0x3F add up to 0xBABA.
    bool ChecksumValid() const
    {
        uint16_t sum = 0;
        for (uint32_t i = 0; i <= OLVI_EEPROM_CHECKSUM_WORD; i++) {
            sum = static_cast<uint16_t>(sum + m_store.Words[i]);
        }
        return sum == OLVI_EEPROM_CHECKSUM_SUM;
    }
    // Was the word written (whatever the value)?
    bool WasWritten(uint32_t Word) const
    {
        for (const auto &entry : m_store.Written) {
            if (entry.first == Word) {
                return true;
            }
        }
        return false;
    }

private:
    static inline OlviImageModule *s_current = nullptr;
    TestAdapter m_adapter;
    KEP_OLVI_ADAPTER_INTERFACE m_interface{};
    FumoWordStore m_store;
    uint8_t m_window[4] = {};
    std::map<uint32_t, uint32_t> m_registers;
    bool m_firmwarePatches = false;
};
