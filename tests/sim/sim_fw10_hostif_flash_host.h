// The J47 family's host-interface flash commands as a test sends them: the
// command bytes, one round trip through the mailbox RAM and HICR, and the
// flash bytes behind the NVM file's Shadow RAM area.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_test_host.h"

namespace hostif_flash {

struct Mailbox {
    bool completed = false;
    std::vector<uint8_t> bytes; // the RAM after the command
    uint8_t Status() const { return bytes.size() > 2 ? static_cast<uint8_t>(bytes[2] & 0x0F) : 0; }
};

inline std::string Adapter(const char *name, uint16_t deviceId, unsigned bus, const std::string &extra = std::string())
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "[adapter %s]\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\ndriver = teskn\nfamily = 10g\n", name, bus,
                  deviceId);
    return text + extra;
}

// Writes the command into the RAM, starts it and polls HICR as the shared
// code does; then reads back readBytes of the RAM.
inline Mailbox Send(SimDevice *device, std::vector<uint8_t> command, uint32_t readBytes = 16)
{
    command.resize((command.size() + 3) / 4 * 4, 0);
    for (size_t i = 0; i < command.size(); i += 4) {
        EXPECT_TRUE(
            SimDeviceWriteRegister(device, SIM_FW10_HI_RAM + static_cast<uint32_t>(i), KepGetLe32(&command[i])));
    }
    uint32_t hicr = 0;
    EXPECT_TRUE(SimDeviceReadRegister(device, SIM_FW10_HICR, &hicr));
    EXPECT_TRUE(SimDeviceWriteRegister(device, SIM_FW10_HICR, hicr | SIM_FW10_HICR_COMMAND));
    Mailbox box;
    for (int poll = 0; poll < 20 && !box.completed; poll++) {
        EXPECT_TRUE(SimDeviceReadRegister(device, SIM_FW10_HICR, &hicr));
        box.completed = (hicr & SIM_FW10_HICR_COMMAND) == 0 && (hicr & SIM_FW10_HICR_STATUS_VALID) != 0;
        AdvanceUs(1000);
    }
    for (uint32_t i = 0; i < readBytes; i += 4) {
        uint32_t dword = 0;
        EXPECT_TRUE(SimDeviceReadRegister(device, SIM_FW10_HI_RAM + i, &dword));
        uint8_t b[4];
        KepPutLe32(b, dword);
        box.bytes.insert(box.bytes.end(), b, b + 4);
    }
    return box;
}

inline void PutBe32(std::vector<uint8_t> *bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        (*bytes)[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

inline std::vector<uint8_t> FlashRead(uint32_t address, uint16_t count)
{
    std::vector<uint8_t> c = {SIM_FW10_HI_CMD_FLASH_READ, 6, 0, SIM_FW10_HI_NO_CHECKSUM, 0, 0, 0, 0, 0, 0, 0, 0};
    PutBe32(&c, 4, address);
    c[8] = static_cast<uint8_t>(count >> 8);
    c[9] = static_cast<uint8_t>(count);
    return c;
}

// A write of data; countField overrides the count the command names.
inline std::vector<uint8_t> FlashWrite(uint32_t address, const std::vector<uint8_t> &data, int countField = -1)
{
    const uint16_t count = static_cast<uint16_t>(countField < 0 ? data.size() : static_cast<size_t>(countField));
    const uint16_t length = static_cast<uint16_t>(data.size() + 8);
    std::vector<uint8_t> c = {SIM_FW10_HI_CMD_FLASH_WRITE, static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length), SIM_FW10_HI_NO_CHECKSUM, 0, 0, 0, 0, 0, 0, 0, 0};
    PutBe32(&c, 4, address);
    c[8] = static_cast<uint8_t>(count >> 8);
    c[9] = static_cast<uint8_t>(count);
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

inline std::vector<uint8_t> FlashErase(uint32_t address, uint8_t sectors)
{
    std::vector<uint8_t> c = {SIM_FW10_HI_CMD_FLASH_ERASE, 5, 0, SIM_FW10_HI_NO_CHECKSUM, 0, 0, 0, 0, sectors, 0, 0, 0};
    PutBe32(&c, 4, address);
    return c;
}

inline std::vector<uint8_t> Bare(uint8_t code, uint8_t length = 0, uint8_t byte4 = 0)
{
    std::vector<uint8_t> c = {code, length, 0, SIM_FW10_HI_NO_CHECKSUM, byte4, 0, 0, 0, 0, 0, 0, 0};
    return c;
}

// Flash bytes (the NVM file from SIM_FW10_FLASH_BASE on).
inline std::vector<uint8_t> FlashBytes(SimDevice *device, uint32_t offset, uint32_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    EXPECT_TRUE(SimDeviceReadNvm(device, SIM_FW10_FLASH_BASE + offset, bytes.data(), length));
    return bytes;
}

inline void SetFlashBytes(SimDevice *device, uint32_t offset, const std::vector<uint8_t> &bytes)
{
    ASSERT_TRUE(SimDeviceWriteNvm(device, SIM_FW10_FLASH_BASE + offset, bytes.data(),
                                  static_cast<uint32_t>(bytes.size())));
}

// The whole NVM file.
inline std::vector<uint8_t> NvmFile(SimDevice *device)
{
    std::vector<uint8_t> bytes(device->adapter->nvmSize, 0);
    EXPECT_TRUE(SimDeviceReadNvm(device, 0, bytes.data(), device->adapter->nvmSize));
    return bytes;
}

inline std::vector<uint8_t> Pattern(uint32_t length, uint8_t seed)
{
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; i++) {
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}

} // namespace hostif_flash
