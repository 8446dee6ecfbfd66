// A device and a new image for the preservation tests: the fake adapter's
// EEPROM (mirrored into its flash) and an image of flash bytes with the
// same word count, plus the access-layer operations the family handlers
// ask for (MAC addresses by index, the ETrack ID, the modules of a combo
// image, the security check, the feature configuration). One at a time.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "kepprivatetable.h"
#include "kepstatus.h"
#include "nvm_fake_adapter.h"
#include "vud_image.h"
#include "vud_image_access.h"

namespace preservetest {

struct PreserveRig;
inline PreserveRig *g_rig = nullptr;

struct PreserveRig {
    explicit PreserveRig(uint64_t MacType, uint32_t Words = 0x8000, uint32_t EepromKind = 0)
        : Adapter(MacType, Words, EepromKind), Image(Words, 0xFFFF), Bytes(2ull * Words, 0xFF)
    {
        g_rig = this;
        for (uint32_t i = 0; i < 16; i++) {
            Pf[i] = {0x00, 0xAA, 0xBB, 0xCC, static_cast<uint8_t>(i), 0x10};
        }
        for (uint32_t j = 0; j < 4; j++) {
            Port[j] = Pf[j];
        }
        KEP_ADAPTER_FUNCTION_TABLE &table = Adapter.Record->FunctionTable;
        table.ReadMacAddressFromEepromByIndex = [](KEP_ADAPTER_HANDLE, uint32_t Kind, uint8_t *Mac, uint32_t Index) {
            const auto &source = Kind == 3 ? g_rig->Port.at(Index) : g_rig->Pf.at(Index);
            std::memcpy(Mac, source.data(), 6);
            return KEP_STATUS(0);
        };
        table.ReadETrackId = [](KEP_ADAPTER_HANDLE, uint32_t *ETrack) {
            *ETrack = g_rig->ETrackId;
            return KEP_STATUS(0);
        };
        table.GetModuleFromComboImage = [](KEP_ADAPTER_HANDLE, uint32_t Module, void *Data, uint32_t Size,
                                           void **Start, uint32_t *ModuleSize) {
            if (Module == 12 && !g_rig->ImageMetadata.empty()) {
                *Start = g_rig->ImageMetadata.data();
                *ModuleSize = static_cast<uint32_t>(g_rig->ImageMetadata.size());
                return KEP_STATUS(0);
            }
            if (Module != 0) {
                return KEP_STATUS_NOT_IMPLEMENTED;
            }
            *Start = Data;
            *ModuleSize = Size;
            return KEP_STATUS(0);
        };
        // Flash module 12 is the device's metadata, module 0 its shadow RAM.
        table.GetFlashModuleSize = [](KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t *Size) {
            *Size = Module == 12 ? static_cast<uint32_t>(g_rig->DeviceMetadata.size())
                                 : static_cast<uint32_t>(2 * g_rig->Device().size());
            return Module == 12 || Module == 0 ? KEP_STATUS(0) : KEP_STATUS_NOT_IMPLEMENTED;
        };
        table.IsFlashModuleSupported = [](KEP_ADAPTER_HANDLE, uint32_t Module) { return Module == 0 || Module == 12; };
        table.ReadFlashModule = [](KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t Offset, void *Buffer,
                                   uint32_t Length) {
            std::vector<uint8_t> bytes = Module == 12 ? g_rig->DeviceMetadata : std::vector<uint8_t>();
            if (Module == 0) {
                for (uint16_t w : g_rig->Device()) {
                    bytes.push_back(static_cast<uint8_t>(w));
                    bytes.push_back(static_cast<uint8_t>(w >> 8));
                }
            }
            if (Offset + Length > bytes.size()) {
                return KEP_STATUS_NOT_IMPLEMENTED;
            }
            std::memcpy(Buffer, bytes.data() + Offset, Length);
            return KEP_STATUS(0);
        };
        table.IsSecurityCheckDisabled = [](KEP_ADAPTER_HANDLE, bool *Disabled) {
            *Disabled = g_rig->SecurityDisabled;
            return KEP_STATUS(0);
        };
        Adapter.Record->PrivateFunctionTable->PreserveFeatureConfiguration =
            [](KEP_ADAPTER_HANDLE, uint16_t *, uint32_t, void *) { return KEP_STATUS_FEATURE_NOT_ENABLED; };
    }
    ~PreserveRig() { g_rig = nullptr; }
    PreserveRig(const PreserveRig &) = delete;
    PreserveRig &operator=(const PreserveRig &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return Adapter.Handle(); }
    std::vector<uint16_t> &Device() { return Adapter.Eeprom; }
    void Both(uint32_t Word, uint16_t Value)
    {
        Device().at(Word) = Value;
        Image.at(Word) = Value;
    }
    // Copies the device words into its flash and the image words into the
    // handle's bytes (little-endian); call after changing either side.
    VUD_IMAGE_HANDLE *Ready()
    {
        for (size_t i = 0; i < Device().size() && 2 * i + 1 < Adapter.Flash.size(); i++) {
            Adapter.PutFlashWord(static_cast<uint32_t>(i), Device()[i]);
        }
        for (size_t i = 0; i < Image.size(); i++) {
            Bytes[2 * i] = static_cast<uint8_t>(Image[i]);
            Bytes[2 * i + 1] = static_cast<uint8_t>(Image[i] >> 8);
        }
        Handle_ = {};
        Handle_.Kind = VUD_IMAGE_FLASH;
        Handle_.Buffer = Handle_.Data = Bytes.data();
        Handle_.BufferSize = Handle_.DataSize = static_cast<uint32_t>(Bytes.size());
        return &Handle_;
    }
    // The handle's words as they are now.
    std::vector<uint16_t> Result() const
    {
        std::vector<uint16_t> words(Bytes.size() / 2);
        for (size_t i = 0; i < words.size(); i++) {
            words[i] = static_cast<uint16_t>(Bytes[2 * i] | Bytes[2 * i + 1] << 8);
        }
        return words;
    }

    NvmFakeAdapter Adapter;
    std::vector<uint16_t> Image;
    std::vector<uint8_t> Bytes;
    std::array<std::array<uint8_t, 6>, 16> Pf = {};
    std::array<std::array<uint8_t, 6>, 4> Port = {};
    uint32_t ETrackId = 0x80001234u;
    std::vector<uint8_t> DeviceMetadata;  // flash module 12 of the device
    std::vector<uint8_t> ImageMetadata;   // module 12 inside the image
    bool SecurityDisabled = false;

private:
    VUD_IMAGE_HANDLE Handle_ = {};
};

// Every word of Actual against Expected; at most a few lines per mismatch run.
inline void ExpectWords(const std::vector<uint16_t> &Expected, const std::vector<uint16_t> &Actual)
{
    ASSERT_EQ(Expected.size(), Actual.size());
    uint32_t shown = 0;
    for (size_t i = 0; i < Expected.size(); i++) {
        if (Expected[i] != Actual[i] && shown++ < 8) {
            ADD_FAILURE() << "word 0x" << std::hex << i << ": expected 0x" << Expected[i] << ", got 0x" << Actual[i];
        }
    }
}

// CRC-8 (polynomial 0x07, initial 0), words fed low byte first.
inline uint8_t Crc8(const uint16_t *Words, size_t Count)
{
    uint8_t crc = 0;
    for (size_t i = 0; i < 2 * Count; i++) {
        crc ^= static_cast<uint8_t>(i % 2 == 0 ? Words[i / 2] : Words[i / 2] >> 8);
        for (int bit = 0; bit < 8; bit++) {
            crc = static_cast<uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        }
    }
    return crc;
}

}  // namespace preservetest
