// Helpers of the 40-gigabit NVM image tests: the simulated adapter's device,
// a synthetic image put on it, and its Shadow RAM as words.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dorv_type.h"
#include "sim_device.h"
#include "sim_fw40_nvm_image.h"
#include "sim_host.h"

constexpr uint32_t kDorvImageTestInitFlags = 0x60000000u; // Shadow RAM and flash operations
constexpr uint32_t kDorvImageTestWords = 0x8000;

inline SimDevice *DorvImageTestDevice() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

// Length bytes of the adapter's NVM at Offset.
inline std::vector<uint8_t> DorvImageTestDeviceBytes(uint32_t Offset, uint32_t Length)
{
    std::vector<uint8_t> bytes(Length);
    EXPECT_TRUE(SimDeviceReadNvm(DorvImageTestDevice(), Offset, bytes.data(), Length));
    return bytes;
}

// The Shadow RAM words at the start of an image.
inline std::vector<uint16_t> DorvImageTestWords(const std::vector<uint8_t> &Image)
{
    std::vector<uint16_t> words(kDorvImageTestWords);
    for (uint32_t i = 0; i < kDorvImageTestWords; i++) {
        words[i] = SimFw40ImageWord(Image, i);
    }
    return words;
}

// A whole image whose module bodies are erased but for the firmware's
// version (byte programming of every module byte takes minutes under the
// sanitizers): both Shadow RAM banks and the EMP image's version stay.
inline std::vector<uint8_t> DorvImageTestShortImage(const SimFw40NvmImageSpec &Spec)
{
    std::vector<uint8_t> image = SimFw40BuildNvmImage(Spec);
    const uint16_t pointer = SimFw40ImageWord(image, 0x0B);
    const uint32_t emp = (pointer & 0x8000u) != 0 ? (pointer & 0x7FFFu) * 4096u : pointer * 2u;
    const uint32_t version = emp + 968;
    for (uint32_t i = 2 * SIM_FW40_SR_BANK_SIZE; i < image.size(); i++) {
        if (i < version || i >= version + 4) {
            image[i] = 0xFF;
        }
    }
    return image;
}

inline std::vector<uint16_t> DorvImageTestMacWords(const SimMac &Mac)
{
    return {static_cast<uint16_t>(Mac[0] | Mac[1] << 8), static_cast<uint16_t>(Mac[2] | Mac[3] << 8),
            static_cast<uint16_t>(Mac[4] | Mac[5] << 8)};
}

// The device spec and the new image spec the update tests share: other MAC
// addresses, PF allocation, NVM version and ETrack ID in the new image.
inline void DorvImageTestSpecs(SimFw40NvmImageSpec *Device, SimFw40NvmImageSpec *New)
{
    *Device = SimFw40DefaultNvmImageSpec();
    Device->oemWord = 0x0005;
    *New = SimFw40DefaultNvmImageSpec();
    New->macSeed = 0x20;
    New->pfAllocationSeed = 0x0200;
    New->versions.nvmVersion = 0x7003;
    New->versions.etrack = 0x80004444u;
}

// The reset an NVM bank update needs, as the adapter's firmware names it in
// the bank's completion (host key bank_reset), and the level it gives.
struct DorvBankResetRow {
    const char *BankReset;
    uint32_t Level;
};
inline constexpr DorvBankResetRow kDorvBankResetRows[] = {
    {"power_on", DORV_RESET_LEVEL_POWER_ON},
    {"pcie", DORV_RESET_LEVEL_PCI_EXPRESS},
};
