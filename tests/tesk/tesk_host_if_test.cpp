// The host-interface command against a fake management firmware: the
// checksum, the length, enable and alignment checks, completion, busy and
// silent firmware on the virtual clock, the status-valid rule, the reply
// read-back and the management-firmware resource around it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "tesk_api.h"
#include "tesk_fake_device.h"
#include "tesk_host_if.h"
#include "tesk_semaphore.h"

namespace {

constexpr uint16_t kJ47 = 0x1563;

bool Contains(const std::string &text, const char *line) { return text.find(line) != std::string::npos; }

// A command buffer of the given length in bytes with code and data length.
std::vector<uint32_t> Command(uint8_t code, uint8_t data_length, uint32_t length, bool checksum = true)
{
    std::vector<uint32_t> dwords((length + 3) / 4);
    auto *bytes = reinterpret_cast<uint8_t *>(dwords.data());
    bytes[0] = code;
    bytes[1] = data_length;
    for (uint32_t i = 4; i < 4u + data_length && i < length; i++) {
        bytes[i] = static_cast<uint8_t>(0x10 + i);
    }
    bytes[3] = checksum ? tesk_calculate_checksum(bytes, 4u + data_length) : TESK_HI_CHECKSUM_NONE;
    return dwords;
}

uint8_t Byte(const std::vector<uint32_t> &dwords, size_t i) { return reinterpret_cast<const uint8_t *>(dwords.data())[i]; }

TEST(TeskHostInterface, Checksum)
{
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        uint8_t Expected;
    };
    const Case cases[] = {
        {"abc", {0x61, 0x62, 0x63}, 0xDA},
        {"one byte", {0x01}, 0xFF},
        {"sums to 256", {0x80, 0x80}, 0x00},
        {"carries past a byte", {0xFF, 0xFF, 0xFF}, 0x03},
        {"empty", {}, 0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Expected, tesk_calculate_checksum(c.Bytes.data(), static_cast<uint32_t>(c.Bytes.size())));
    }
    EXPECT_EQ(0, tesk_calculate_checksum(nullptr, 12));
}

TEST(TeskHostInterface, LengthAndEnableChecks)
{
    struct Case {
        const char *Name;
        uint32_t Length;
        bool Enabled;
        int32_t Expected;
        bool StatusRegisterWritten;
        const char *Line;
    };
    const Case cases[] = {
        {"empty", 0, true, TESK_ERR_HOST_INTERFACE_COMMAND, false,
         "tesk_hic_unlocked: Buffer length failure buffersize=0.\n"},
        {"too long", 1793, true, TESK_ERR_HOST_INTERFACE_COMMAND, false,
         "tesk_hic_unlocked: Buffer length failure buffersize=1793.\n"},
        {"interface disabled", 8, false, TESK_ERR_HOST_INTERFACE_COMMAND, true,
         "tesk_hic_unlocked: TESK_HOST_EN bit disabled.\n"},
        {"not dword aligned", 6, true, TESK_ERR_INVALID_ARGUMENT, true,
         "tesk_hic_unlocked: Buffer length failure, not aligned to dword"},
        {"longest", 1792, true, TESK_SUCCESS, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskFakeDevice d(kJ47);
        d.Handler = [](std::vector<uint8_t> &b) { b[2] = TESK_HI_STATUS_SUCCESS; };
        if (!c.Enabled) {
            d.SetReg(TESK_HICR, 0);
        }
        std::vector<uint32_t> buffer = Command(0xDE, 0, c.Length < 4 ? 4 : c.Length);
        const size_t before = d.AccessCount();
        EXPECT_EQ(c.Expected, tesk_hic_unlocked(d.Hw(), buffer.data(), c.Length, 10));
        if (!c.StatusRegisterWritten) {
            EXPECT_EQ(before, d.AccessCount());
        } else {
            ASSERT_EQ(1u, d.WritesTo(TESK_FWSTS).size());
            EXPECT_NE(0u, d.WritesTo(TESK_FWSTS)[0] & TESK_FWSTS_BIT9);
        }
        // Refused commands never reach the firmware.
        EXPECT_EQ(c.Expected == TESK_SUCCESS ? 1u : 0u, d.Commands.size());
        EXPECT_EQ(c.Expected == TESK_SUCCESS ? 1u : 0u, d.WritesTo(TESK_HICR).size());
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line));
        }
    }
}

TEST(TeskHostInterface, CompletionStatusValidAndTimeouts)
{
    struct Case {
        const char *Name;
        uint8_t Code;
        uint32_t Timeout;
        bool Silent;
        bool NoStatusValid;
        bool StatusValidBefore; // HICR already shows status valid when the command starts
        int32_t Expected;
        uint64_t ElapsedMs;
    };
    const Case cases[] = {
        {"answered", 0xDE, 500, false, false, false, TESK_SUCCESS, 0},
        {"firmware busy to the end", 0xDE, 50, true, false, false, TESK_ERR_HOST_INTERFACE_COMMAND, 50},
        {"completed without status", 0xDE, 50, false, true, false, TESK_ERR_HOST_INTERFACE_COMMAND, 0},
        {"apply command never completes", 0x38, 50, true, false, false, TESK_SUCCESS, 50},
        {"apply command without a wait", 0x38, 0, true, false, false, TESK_SUCCESS, 0},
        {"no wait, status valid already", 0xDE, 0, true, false, true, TESK_SUCCESS, 0},
        {"no wait, no status", 0xDE, 0, true, false, false, TESK_ERR_HOST_INTERFACE_COMMAND, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskFakeDevice d(kJ47);
        d.Silent = c.Silent;
        d.NoStatusValid = c.NoStatusValid;
        d.Handler = [](std::vector<uint8_t> &b) { b[2] = TESK_HI_STATUS_SUCCESS; };
        if (c.StatusValidBefore) {
            d.SetReg(TESK_HICR, TESK_HOST_EN | TESK_HICR_SV);
        }
        std::vector<uint32_t> buffer = Command(c.Code, 4, 8);
        EXPECT_EQ(c.Expected, tesk_hic_unlocked(d.Hw(), buffer.data(), 8, c.Timeout));
        EXPECT_EQ(c.ElapsedMs, d.ElapsedMs());
        ASSERT_EQ(1u, d.Commands.size());
        EXPECT_EQ(0, std::memcmp(buffer.data(), d.Commands[0].data(), 8));
        if (c.Expected != TESK_SUCCESS) {
            EXPECT_TRUE(Contains(capture.Text(), "tesk_hic_unlocked: Command has failed with no status valid.\n\n"));
        }
    }
}

TEST(TeskHostInterface, RoundTripCopiesTheReplyUnderTheManagementResource)
{
    struct Case {
        const char *Name;
        uint8_t Code;
        uint32_t Length;       // caller's buffer
        uint8_t ReplyLength;   // byte 1 of the reply
        uint8_t ReplyByte2;    // status byte (and high length bits for reads)
        bool ReturnData;
        int32_t Expected;
        uint32_t CopiedDwords; // dwords of the buffer that hold the reply afterwards
    };
    const Case cases[] = {
        {"reply with data", 0xDE, 16, 8, 1, true, TESK_SUCCESS, 3},
        {"reply length 0 copies the header only", 0xDE, 16, 0, 1, true, TESK_SUCCESS, 1},
        {"no reply asked", 0xDE, 16, 8, 1, false, TESK_SUCCESS, 0},
        {"reply larger than the buffer", 0xDE, 8, 12, 1, true, TESK_ERR_HOST_INTERFACE_COMMAND, 1},
        // Read replies: a 12-byte header and a 12-bit length (byte 1, and
        // bits 5-7 of byte 2 as bits 8-10) counted from the end of dword 0;
        // the buffer must hold the header and that length.
        {"shadow-RAM read reply", 0x31, 24, 12, 1, true, TESK_SUCCESS, 4},
        {"shadow-RAM read reply, buffer short of the rule", 0x31, 20, 12, 1, true, TESK_ERR_HOST_INTERFACE_COMMAND,
         3},
        {"flash read reply with a 12-bit length", 0x30, 280, 12, 0x21, true, TESK_SUCCESS, 68},
        {"read reply into a too short buffer", 0x30, 8, 4, 1, true, TESK_ERR_HOST_INTERFACE_COMMAND, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(kJ47);
        d.Handler = [&c](std::vector<uint8_t> &b) {
            b[1] = c.ReplyLength;
            b[2] = c.ReplyByte2;
            for (size_t i = 4; i < b.size(); i++) {
                b[i] = static_cast<uint8_t>(0xA0 + i);
            }
        };
        std::vector<uint32_t> buffer = Command(c.Code, 0, c.Length);
        std::vector<uint32_t> sentinel(c.Length / 4 + 4, 0x5A5A5A5Au);
        std::memcpy(sentinel.data(), buffer.data(), c.Length);
        EXPECT_EQ(c.Expected, tesk_host_interface_command(d.Hw(), sentinel.data(), c.Length, 500, c.ReturnData));
        for (uint32_t i = 0; i < sentinel.size(); i++) {
            SCOPED_TRACE(testing::Message() << "dword " << i);
            if (i < c.CopiedDwords) {
                EXPECT_EQ(d.Reg(TESK_FLEX_MNG + 4 * i), sentinel[i]);
            } else if (i < c.Length / 4) {
                EXPECT_EQ(buffer[i], sentinel[i]);
            } else {
                EXPECT_EQ(0x5A5A5A5Au, sentinel[i]); // nothing written past the buffer
            }
        }
        // The management-firmware resource was held while the firmware
        // worked and is free again.
        ASSERT_EQ(1u, d.SyncAtCommand.size());
        EXPECT_NE(0u, d.SyncAtCommand[0] & TESK_GSSR_SW_MNG_SM);
        EXPECT_EQ(0u, d.Sync() & TESK_GSSR_SW_MNG_SM);
    }
}

TEST(TeskHostInterface, FailuresOfTheFullCommand)
{
    struct Case {
        const char *Name;
        uint32_t Length;
        bool ResourceBusy;
        bool Silent;
        int32_t Expected;
        size_t Commands;
    };
    const Case cases[] = {
        {"length refused before the resource", 1793, false, false, TESK_ERR_HOST_INTERFACE_COMMAND, 0},
        {"resource busy", 8, true, false, TESK_ERR_SWFW_SYNC, 0},
        {"no answer", 8, false, true, TESK_ERR_HOST_INTERFACE_COMMAND, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(kJ47);
        d.Silent = c.Silent;
        if (c.ResourceBusy) {
            d.HoldSmbi(kHoldForever);
        }
        std::vector<uint32_t> buffer = Command(0xDE, 4, c.Length < 8 ? 8 : c.Length);
        const size_t before = d.AccessCount();
        EXPECT_EQ(c.Expected, tesk_host_interface_command(d.Hw(), buffer.data(), c.Length, 20, true));
        EXPECT_EQ(c.Commands, d.Commands.size());
        if (c.Length > TESK_HI_MAX_BLOCK_BYTE_LENGTH) {
            EXPECT_EQ(before, d.AccessCount());
        }
        EXPECT_EQ(0u, d.Sync() & TESK_GSSR_SW_MNG_SM);
        EXPECT_EQ(0u, d.Swsm() & TESK_SWSM_SMBI);
    }
}

TEST(TeskHostInterface, FirmwareStatusOfTheReply)
{
    struct Case {
        const char *Name;
        bool GoodChecksum;
        bool Modelled;        // the firmware knows the command
        uint8_t Status;       // what the firmware answers a known command with
        int32_t Expected;     // tesk_get_hi_status
        uint8_t StatusByte;
    };
    const Case cases[] = {
        {"success", true, true, TESK_HI_STATUS_SUCCESS, TESK_SUCCESS, 1},
        {"bad checksum", false, true, TESK_HI_STATUS_SUCCESS, TESK_ERR_HOST_INTERFACE_COMMAND, kFakeFwStatusFailed},
        {"unknown command", true, false, TESK_HI_STATUS_SUCCESS, TESK_ERR_HOST_INTERFACE_COMMAND, kFakeFwStatusFailed},
        {"firmware error", true, true, 0x04, TESK_ERR_HOST_INTERFACE_COMMAND, 0x04},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskFakeDevice d(kJ47);
        if (c.Modelled) {
            d.Handler = [&c](std::vector<uint8_t> &b) {
                b[1] = 0;
                b[2] = c.Status;
            };
        }
        std::vector<uint32_t> buffer = Command(0xDD, 5, 12);
        if (!c.GoodChecksum) {
            reinterpret_cast<uint8_t *>(buffer.data())[3] ^= 0x01;
        }
        EXPECT_EQ(TESK_SUCCESS, tesk_host_interface_command(d.Hw(), buffer.data(), 12, 500, true));
        EXPECT_EQ(c.StatusByte, Byte(buffer, 2));
        uint8_t status = 0;
        EXPECT_EQ(c.Expected, tesk_get_hi_status(d.Hw(), &status));
        EXPECT_EQ(c.StatusByte, status);
        EXPECT_EQ(c.Expected, tesk_get_hi_status(d.Hw(), nullptr));
        if (c.Expected != TESK_SUCCESS) {
            char line[64];
            std::snprintf(line, sizeof(line), "tesk_get_hi_status: Host interface error=%x.\n", c.StatusByte);
            EXPECT_TRUE(Contains(capture.Text(), line));
        }
    }
}

} // namespace
