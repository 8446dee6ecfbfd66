// An integrated-NVM adapter (MAC id 70 or 72) for the flash update tests: a
// registered test adapter whose registers are a small model of the FLSW
// controller (control, data and burst-count registers over a flash byte
// array; commands accepted or refused, busy for a few polls, a device erase
// that can hang), of the firmware update status register with its
// authentication verdicts (accept, reject, never), and of plain registers
// (EECD, the firmware state, the erase control). The Shadow RAM words are
// the flash's bank 0, as the device reads them. The flash byte, word and
// dword slots are the access layer's FLSW routines over this model, the
// module map is the module's own; waits run on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashsw.h"
#include "kepmactypes.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_eeprom.h"
#include "olvi_flash_module.h"
#include "olvi_flash_update.h"
#include "olvi_flash_update_i.h"
#include "olvi_fw.h"
#include "olvi_i.h"
#include "sim_control.h"
#include "test_adapter.h"

class OlviFlashUpdateFake {
public:
    static constexpr uint32_t kControl = 0x12048;
    static constexpr uint32_t kData = 0x1204C;
    static constexpr uint32_t kCount = 0x12050;
    static constexpr uint32_t kAccepted = 1u << 28;
    static constexpr uint32_t kWorking = 1u << 29;
    static constexpr uint32_t kDone = 1u << 30;

    enum class Verdict { Accept, Reject, Never };

    explicit OlviFlashUpdateFake(uint64_t MacId, uint32_t FlashSize = 0x200000)
    {
        s_current = this;
        SimClockUseVirtual(true);
        KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
        record->MacType = MacId;
        record->Marker = _KepGetAdapterMarker(record);  // as the adapter life cycle marks it
        record->AdapterInterface = &m_interface;
        m_interface.Hw.back = record;
        record->FlashInfo.FlashSoftwareControlRegister = kControl;
        record->FlashInfo.FlashSoftwareDataRegister = kData;
        record->FlashInfo.FlashSoftwareCountRegister = kCount;
        m_flash.assign(FlashSize, 0xFF);
        Registers[OLVI_REGISTER_EECD] = OLVI_EECD_DUMP_DONE;
        Registers[OLVI_REGISTER_FIRMWARE_STATE] = OLVI_FIRMWARE_STATE_VALID;
        Registers[OLVI_REGISTER_FLASH_ERASE_CONTROL] = OLVI_FLASH_ERASE_CONTROL_BIT19 | 0x1u;
        m_update = OLVI_FW_UPDATE_DONE;
        InstallSlots(MacId);
    }
    ~OlviFlashUpdateFake()
    {
        m_adapter.Record()->AdapterInterface = nullptr;
        s_current = nullptr;
        SimClockUseVirtual(false);
    }
    OlviFlashUpdateFake(const OlviFlashUpdateFake &) = delete;
    OlviFlashUpdateFake &operator=(const OlviFlashUpdateFake &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    TestAdapter &Adapter() { return m_adapter; }
    std::vector<uint8_t> &Flash() { return m_flash; }
    uint32_t UpdateRegister() const { return m_update; }

    // A Shadow RAM word (bank 0 of the flash).
    uint16_t Word(uint32_t Number) const
    {
        return static_cast<uint16_t>(m_flash[2 * Number] | m_flash[2 * Number + 1] << 8);
    }
    void SetWord(uint32_t Number, uint16_t Value)
    {
        m_flash[2 * Number] = static_cast<uint8_t>(Value);
        m_flash[2 * Number + 1] = static_cast<uint8_t>(Value >> 8);
    }
    void Fill(uint32_t Offset, uint32_t Length, uint8_t Seed)
    {
        for (uint32_t i = 0; i < Length; i++) {
            m_flash[Offset + i] = static_cast<uint8_t>(Seed + i * 7 + (i >> 8));
        }
    }

    // Plain registers (everything that is not FLSW or the update register).
    std::map<uint32_t, uint32_t> Registers;
    // FLSW behaviour.
    bool RefuseCommands = false;      // commands never read back accepted
    uint32_t BusyPolls = 2;           // control reads that show working after each command
    uint32_t HangingErases = 0;       // the next device erases never finish
    bool Hanging = false;             // the controller is stuck working now
    // Authentication behaviour: the verdict and the status reads it takes.
    Verdict AuthVerdict = Verdict::Accept;
    uint32_t AuthReads = 3;
    // What happened.
    std::vector<uint32_t> Commands;   // control writes (opcode | address)
    uint32_t DeviceErases = 0;
    uint32_t UpdateStarts = 0;
    uint32_t ChecksumUpdates = 0;
    uint32_t MacWrites = 0;
    std::vector<uint8_t> WrittenMac;
    uint32_t Acquired = 0;
    uint32_t Released = 0;
    std::vector<uint16_t> EepromImage; // the last KepWriteEepromImage
    uint8_t EepromImageFlags = 0xFF;
    KEP_STATUS EepromImageStatus = KEP_SUCCESS;
    KEP_STATUS MacReadStatus = KEP_SUCCESS;

private:
    uint32_t ReadRegister(uint32_t Offset)
    {
        if (Offset == kControl) {
            if (Hanging) {
                return m_control | kWorking;
            }
            if (m_busy > 0) {
                m_busy--;
                return m_control | kWorking;
            }
            return m_control | kDone;
        }
        if (Offset == kData) {
            uint32_t value = 0;
            for (uint32_t i = 0; i < 4; i++) {
                const uint32_t at = m_position + i;
                value |= static_cast<uint32_t>(at < m_flash.size() ? m_flash[at] : 0xFF) << (8 * i);
            }
            m_position += 4;
            return value;
        }
        if (Offset == OLVI_REGISTER_FW_UPDATE) {
            return ReadUpdate();
        }
        return Registers[Offset];
    }

    void WriteRegister(uint32_t Offset, uint32_t Value)
    {
        if (Offset == kControl) {
            Command(Value);
        } else if (Offset == kCount) {
            m_count = Value;
        } else if (Offset == kData) {
            for (uint32_t i = 0; i < 4 && i < m_count; i++) {
                const uint32_t at = m_position + i;
                if (at < m_flash.size()) {
                    m_flash[at] &= static_cast<uint8_t>(Value >> (8 * i));  // programming clears bits only
                }
            }
            m_position += 4;
            m_count = m_count > 4 ? m_count - 4 : 0;
        } else if (Offset == OLVI_REGISTER_FW_UPDATE) {
            m_update = Value;
            if ((Value & OLVI_FW_UPDATE_START) != 0 && (Value & OLVI_FW_UPDATE_DONE) == 0) {
                UpdateStarts++;
                m_authLeft = AuthReads;
            }
        } else {
            Registers[Offset] = Value;
        }
    }

    void Command(uint32_t Value)
    {
        Commands.push_back(Value);
        Hanging = false;
        if (RefuseCommands) {
            m_control = Value & ~kAccepted;
            return;
        }
        m_control = Value | kAccepted;
        m_busy = BusyPolls;
        const uint32_t opcode = Value & 0x0F000000u;
        const uint32_t address = Value & 0xFFFFFFu;
        m_position = address;
        if (opcode == KEP_FLSW_SECTOR_ERASE) {
            for (uint32_t i = address & ~0xFFFu; i < (address & ~0xFFFu) + 0x1000 && i < m_flash.size(); i++) {
                m_flash[i] = 0xFF;
            }
        } else if (opcode == KEP_FLSW_DEVICE_ERASE) {
            DeviceErases++;
            if (HangingErases > 0) {
                HangingErases--;
                Hanging = true;
            } else {
                std::fill(m_flash.begin(), m_flash.end(), 0xFF);
            }
        }
    }

    // The device's side of the handshake: after the reads it takes, the
    // verdict; an accepted image becomes the running firmware (the firmware
    // pointer takes the free area's place).
    uint32_t ReadUpdate()
    {
        if ((m_update & OLVI_FW_UPDATE_START) == 0 || AuthVerdict == Verdict::Never) {
            return m_update;
        }
        if (m_authLeft > 0) {
            m_authLeft--;
            return m_update;
        }
        m_update &= ~OLVI_FW_UPDATE_START;
        m_update |= OLVI_FW_UPDATE_DONE;
        if (AuthVerdict == Verdict::Reject) {
            m_update |= OLVI_FW_UPDATE_REJECTED;
        } else if (m_adapter.Record()->MacType == KEP_MAC_TYPE_1G_72) {
            // The secured module moves; the firmware starts 0x20000 into it.
            const uint16_t area = Word(OLVI_WORD_FREE_AREA_POINTER);
            SetWord(OLVI_WORD_SECURED_DEFAULT, area);
            SetWord(OLVI_WORD_FIRMWARE_POINTER, static_cast<uint16_t>(area + (0x20000u >> 12)));
        } else {
            SetWord(OLVI_WORD_FIRMWARE_POINTER, Word(OLVI_WORD_FREE_AREA_POINTER));
        }
        return m_update;
    }

    void InstallSlots(uint64_t MacId)
    {
        const bool q71 = MacId == KEP_MAC_TYPE_1G_72;
        KEP_ADAPTER_FUNCTION_TABLE &t = m_adapter.Table();
        t.ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            *Value = s_current->ReadRegister(Offset);
            return KEP_SUCCESS;
        };
        t.WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
            s_current->WriteRegister(Offset, Value);
            return KEP_SUCCESS;
        };
        t.GetFlashSize = [](KEP_ADAPTER_HANDLE, uint32_t *Size) -> KEP_STATUS {
            *Size = static_cast<uint32_t>(s_current->m_flash.size());
            return KEP_SUCCESS;
        };
        t.GetFlashInfo = [](KEP_ADAPTER_HANDLE, KEP_FLASH_INFO *Info) -> KEP_STATUS {
            *Info = KEP_FLASH_INFO{};
            Info->FlashSize = static_cast<uint32_t>(s_current->m_flash.size());
            return KEP_SUCCESS;
        };
        t.ReadFlash32 = KepFlswReadFlash32;
        t.ReadFlash16 = KepFlswReadFlash16;
        t.ReadFlash8 = KepFlswReadFlash8;
        t.WriteFlash32 = KepFlswWriteFlash32;
        t.WriteFlash16 = KepFlswWriteFlash16;
        t.WriteFlash8 = KepFlswWriteFlash8;
        t.EraseFlashRegion = KepFlswEraseFlashRegion;
        t.EraseFlashImage = _KepQ70EraseFlashmage;
        t.WriteFlashRegion = q71 ? _KepQ71WriteFlashRegionProtected : _KepQ70WriteFlashRegionProtected;
        t.AcquireFlashOwnership = [](KEP_ADAPTER_HANDLE, bool) -> KEP_STATUS {
            s_current->Acquired++;
            return KEP_SUCCESS;
        };
        t.ReleaseFlashOwnership = [](KEP_ADAPTER_HANDLE) -> KEP_STATUS {
            s_current->Released++;
            return KEP_SUCCESS;
        };
        t.ReadEeprom16 = [](KEP_ADAPTER_HANDLE, uint32_t Word, uint16_t *Value) -> KEP_STATUS {
            *Value = s_current->Word(Word);
            return KEP_SUCCESS;
        };
        t.WriteEeprom16 = [](KEP_ADAPTER_HANDLE, uint32_t Word, uint16_t Value) -> KEP_STATUS {
            s_current->SetWord(Word, Value);
            return KEP_SUCCESS;
        };
        t.ReadMacAddressFromEeprom = [](KEP_ADAPTER_HANDLE, uint32_t, uint8_t *Mac) -> KEP_STATUS {
            for (uint32_t i = 0; i < 6; i++) {
                Mac[i] = s_current->m_flash[i];
            }
            return s_current->MacReadStatus;
        };
        t.WriteMacAddressToEeprom = [](KEP_ADAPTER_HANDLE, uint32_t, uint8_t *Mac) -> KEP_STATUS {
            s_current->MacWrites++;
            s_current->WrittenMac.assign(Mac, Mac + 6);
            return KEP_SUCCESS;
        };
        t.UpdateEepromChecksum = [](KEP_ADAPTER_HANDLE) -> KEP_STATUS {
            s_current->ChecksumUpdates++;
            return KEP_SUCCESS;
        };
        t.WriteEepromImage = [](KEP_ADAPTER_HANDLE, uint16_t *Image, uint32_t Count, uint8_t Flags,
                                void *) -> KEP_STATUS {
            s_current->EepromImage.assign(Image, Image + Count);
            s_current->EepromImageFlags = Flags;
            return s_current->EepromImageStatus;
        };
        if (q71) {
            t.IsFlashModuleSupported = _KepQ71IsFlashModuleSupported;
            t.GetFlashModuleSize = _KepQ71GetFlashModuleSize;
            t.GetFlashModuleSizeFromBuffer = _KepQ71GetFlashModuleSizeFromBuffer;
            t.GetFlashModuleOffset = _KepQ71GetFlashModuleOffset;
            t.ReadFlashModule = _KepQ71ReadFlashModule;
            t.GetModuleFromComboImage = _KepQ71GetModuleFromComboImage;
            t.UpdateFlashModule = _KepQ71UpdateFlashModule;
            t.WriteSharedFlashImageEx = _KepQ71WriteSharedFlashImageEx;
            t.VerifyFlash = _KepQ71VerifyFlash;
        } else {
            t.IsFlashModuleSupported = _KepQ70IsFlashModuleSupported;
            t.GetFlashModuleSize = _KepQ70GetFlashModuleSize;
            t.GetFlashModuleSizeFromBuffer = _KepQ70GetFlashModuleSizeFromBuffer;
            t.GetFlashModuleOffset = _KepQ70GetFlashModuleOffset;
            t.ReadFlashModule = _KepQ70ReadFlashModule;
            t.GetModuleFromComboImage = _KepQ70GetModuleFromComboImage;
            t.UpdateFlashModule = _KepQ70UpdateFlashModule;
            t.WriteSharedFlashImageEx = _KepQ70WriteSharedFlashImageEx;
            t.VerifyFlash = _KepQ70VerifyFlash;
        }
        t.WriteFlashImage = _KepQ70WriteFlashImageDefault;
    }

    static inline OlviFlashUpdateFake *s_current = nullptr;
    TestAdapter m_adapter;
    KEP_OLVI_ADAPTER_INTERFACE m_interface{};
    std::vector<uint8_t> m_flash;
    uint32_t m_control = 0;
    uint32_t m_count = 0;
    uint32_t m_position = 0;
    uint32_t m_busy = 0;
    uint32_t m_update = 0;
    uint32_t m_authLeft = 0;
};

// A layout of the device and of combined images: the two Shadow RAM banks,
// the option ROM at 0x2000, the firmware and the free area by pointer words.
struct OlviFlashLayout {
    uint32_t Firmware;     // byte offsets
    uint32_t FreeArea;
    uint32_t AreaSize;     // word 0x41, in bytes
};

inline uint16_t OlviSectorPointer(uint32_t Offset) { return static_cast<uint16_t>(0x8000u | (Offset >> 12)); }

// Gives the device the layout: bank 0 valid, the pointer and size words.
inline void OlviLayDevice(OlviFlashUpdateFake &Fake, const OlviFlashLayout &Layout)
{
    Fake.SetWord(OLVI_WORD_BANK_CONTROL, 0x4000);
    Fake.SetWord(OLVI_WORD_FIRMWARE_POINTER, OlviSectorPointer(Layout.Firmware));
    Fake.SetWord(OLVI_WORD_FREE_AREA_POINTER, OlviSectorPointer(Layout.FreeArea));
    Fake.SetWord(OLVI_WORD_FREE_AREA_SIZE, static_cast<uint16_t>(Layout.AreaSize >> 12));
}

// MAC id 72's layout: the secured module (its pointer in word 0x7F0, word
// 0x4A empty: no option ROM) holding the firmware 0x20000 bytes in, and the
// free area; both 0x7B000 bytes.
constexpr uint32_t kOlviQ71ModuleSize = 0x7B000;
inline void OlviLayQ71Device(OlviFlashUpdateFake &Fake, uint32_t Secured, uint32_t FreeArea)
{
    OlviLayDevice(Fake, {Secured + 0x20000, FreeArea, kOlviQ71ModuleSize});
    Fake.SetWord(OLVI_WORD_SECURED_POINTER, 0xFFFF);
    Fake.SetWord(OLVI_WORD_SECURED_DEFAULT, OlviSectorPointer(Secured));
}

// A combined image of Length bytes with the layout; every module byte
// follows a pattern of Seed.
inline std::vector<uint8_t> OlviComboImage(const OlviFlashLayout &Layout, uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> image(Length, 0xFF);
    for (uint32_t i = 0; i < Length; i++) {
        image[i] = static_cast<uint8_t>(Seed + i * 13 + (i >> 9));
    }
    auto word = [&image](uint32_t Number, uint16_t Value) {
        image[2 * Number] = static_cast<uint8_t>(Value);
        image[2 * Number + 1] = static_cast<uint8_t>(Value >> 8);
    };
    word(OLVI_WORD_BANK_CONTROL, 0x4000);  // bank 0 valid (its control byte 0x25 is 0x40)
    word(OLVI_WORD_FIRMWARE_POINTER, OlviSectorPointer(Layout.Firmware));
    word(OLVI_WORD_FREE_AREA_POINTER, OlviSectorPointer(Layout.FreeArea));
    word(OLVI_WORD_FREE_AREA_SIZE, static_cast<uint16_t>(Layout.AreaSize >> 12));
    word(OLVI_WORD_SECURED_POINTER, 0xFFFF);
    word(OLVI_WORD_SECURED_DEFAULT, 0xFFFF);
    word(0x2F, 0xFFFF);
    word(0x37, 0xFFFF);
    // Bank 1 invalid.
    image[OLVI_IMAGE_BANK1_CONTROL_BYTE] = 0xFF;
    return image;
}

// MAC id 72's combined image: the secured module at Secured, the firmware
// pointer 0x20000 into it, the free area at FreeArea.
inline std::vector<uint8_t> OlviQ71ComboImage(uint32_t Secured, uint32_t FreeArea, uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> image = OlviComboImage({Secured + 0x20000, FreeArea, kOlviQ71ModuleSize}, Length, Seed);
    const uint16_t pointer = OlviSectorPointer(Secured);
    image[2 * OLVI_WORD_SECURED_DEFAULT] = static_cast<uint8_t>(pointer);
    image[2 * OLVI_WORD_SECURED_DEFAULT + 1] = static_cast<uint8_t>(pointer >> 8);
    return image;
}
