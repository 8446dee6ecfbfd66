// An integrated-NVM adapter record for the flash-module tests: a test
// adapter of MAC id 70 or 72 whose Shadow RAM words sit in the test
// EEPROM, whose registers are a map, and whose flash is a byte array
// behind the flash read slots, with ownership counted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "kepflash.h"
#include "kepmactypes.h"
#include "kepstatus.h"
#include "olvi_flash_module.h"
#include "olvi_i.h"
#include "test_adapter.h"

class OlviFlashModuleFake {
public:
    explicit OlviFlashModuleFake(uint64_t MacId, uint32_t FlashSize = 0x200000)
    {
        s_current = this;
        m_adapter.Record()->MacType = MacId;
        m_adapter.AttachEeprom(0x800);
        m_flash.assign(FlashSize, 0xFF);
        KEP_ADAPTER_FUNCTION_TABLE &t = m_adapter.Table();
        t.GetFlashSize = [](KEP_ADAPTER_HANDLE, uint32_t *Size) -> KEP_STATUS {
            *Size = static_cast<uint32_t>(s_current->m_flash.size());
            return s_current->FlashSizeStatus;
        };
        t.ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            *Value = s_current->Registers[Offset];
            return KEP_SUCCESS;
        };
        t.WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
            s_current->Registers[Offset] = Value;
            return KEP_SUCCESS;
        };
        t.ReadFlash32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            s_current->Reads32++;
            if (!s_current->Readable(Offset, 4)) {
                return KEP_STATUS_FLASH_READ_FAILED;
            }
            const std::vector<uint8_t> &f = s_current->m_flash;
            *Value = f[Offset] | f[Offset + 1] << 8 | f[Offset + 2] << 16 | static_cast<uint32_t>(f[Offset + 3]) << 24;
            return KEP_SUCCESS;
        };
        t.ReadFlash8 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t *Value) -> KEP_STATUS {
            s_current->Reads8++;
            if (!s_current->Readable(Offset, 1)) {
                return KEP_STATUS_FLASH_READ_FAILED;
            }
            *Value = s_current->m_flash[Offset];
            return KEP_SUCCESS;
        };
        t.AcquireFlashOwnership = [](KEP_ADAPTER_HANDLE, bool Write) -> KEP_STATUS {
            s_current->Acquired++;
            s_current->WriteOwnership = Write;
            return KEP_SUCCESS;
        };
        t.ReleaseFlashOwnership = [](KEP_ADAPTER_HANDLE) -> KEP_STATUS {
            s_current->Released++;
            return KEP_SUCCESS;
        };
    }
    ~OlviFlashModuleFake() { s_current = nullptr; }
    OlviFlashModuleFake(const OlviFlashModuleFake &) = delete;
    OlviFlashModuleFake &operator=(const OlviFlashModuleFake &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    TestAdapter &Adapter() { return m_adapter; }
    uint16_t &Word(uint32_t Number) { return m_adapter.Eeprom()[Number]; }
    std::vector<uint8_t> &Flash() { return m_flash; }

    std::map<uint32_t, uint32_t> Registers;
    KEP_STATUS FlashSizeStatus = KEP_SUCCESS;
    uint32_t FailReadAt = UINT32_MAX;   // a flash read touching this byte fails
    uint32_t Reads32 = 0;
    uint32_t Reads8 = 0;
    uint32_t Acquired = 0;
    uint32_t Released = 0;
    bool WriteOwnership = false;

private:
    bool Readable(uint32_t Offset, uint32_t Width) const
    {
        if (static_cast<uint64_t>(Offset) + Width > m_flash.size()) {
            return false;
        }
        return !(FailReadAt >= Offset && FailReadAt < Offset + Width);
    }

    static inline OlviFlashModuleFake *s_current = nullptr;
    TestAdapter m_adapter;
    std::vector<uint8_t> m_flash;
};

// An image buffer of Length bytes (0xFF) with the given little-endian words.
inline std::vector<uint8_t> OlviModuleImage(uint32_t Length, const std::map<uint32_t, uint16_t> &Words)
{
    std::vector<uint8_t> image(Length, 0xFF);
    for (const auto &[word, value] : Words) {
        image[2 * word] = static_cast<uint8_t>(value);
        image[2 * word + 1] = static_cast<uint8_t>(value >> 8);
    }
    return image;
}
