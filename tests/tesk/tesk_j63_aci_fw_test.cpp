// The J63 firmware commands: version, driver version, PF context, resource
// request and the polling acquire, the firmware-log configuration, and the
// checks of firmware-log entries, EEPROM parameters and Shadow RAM runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "tesk_j63_aci_fake.h"
#include "tesk_j63_fw.h"

namespace {

uint8_t DescByte(const KEP_ADMINQ_DESCRIPTOR &Desc, uint32_t Byte) { return Desc.Bytes[Byte]; }
// Puts the value together from the lowest byte up, so it does not depend on the host's byte order.
// The casts come before the shifts because a byte would otherwise be promoted to int, and a shift
// by 24 could reach its sign bit.
uint32_t DescU32(const KEP_ADMINQ_DESCRIPTOR &Desc, uint32_t Byte)
{
    return static_cast<uint32_t>(Desc.Bytes[Byte]) | static_cast<uint32_t>(Desc.Bytes[Byte + 1]) << 8 |
           static_cast<uint32_t>(Desc.Bytes[Byte + 2]) << 16 | static_cast<uint32_t>(Desc.Bytes[Byte + 3]) << 24;
}
void SetDescU32(KEP_ADMINQ_DESCRIPTOR &Desc, uint32_t Byte, uint32_t Value)
{
    for (uint32_t b = 0; b < 4; ++b) {
        Desc.Bytes[Byte + b] = static_cast<uint8_t>(Value >> (8 * b));
    }
}

// The handler writes the same version bytes for both return values. On retval 5 the fields
// therefore have to stay at the zeros of a new fake, although the answer holds a complete version.
TEST(TeskJ63AciFw, VersionIsStoredOnlyOnSuccess)
{
    for (uint16_t retval : {0, 5}) {
        SCOPED_TRACE(testing::Message() << "retval " << retval);
        J63AciFake fake;
        fake.Handler = [retval](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
            // Bytes 20 to 23 carry the build number, 24 to 27 the firmware's branch, major, minor
            // and patch, and 28 to 31 the same four for the interface version.
            SetDescU32(answer, 20, 0x00012345u);
            const uint8_t version[8] = {1, 7, 3, 9, 0, 1, 40, 2};
            std::memcpy(&answer.Bytes[24], version, sizeof(version));
            KepAdminQSetReturnValue(&answer, retval);
        };
        tesk_hw *hw = fake.Hw();
        const int32_t status = tesk_aci_get_fw_ver(hw);
        ASSERT_EQ(1u, fake.Commands.size());
        EXPECT_EQ(TESK_ACI_OPC_GET_VER, KepAdminQGetOpcode(&fake.Commands[0].Desc));
        if (retval == 0) {
            EXPECT_EQ(TESK_SUCCESS, status);
            EXPECT_EQ(0x12345u, hw->fw_build);
            EXPECT_EQ((std::vector<int>{1, 7, 3, 9}),
                      (std::vector<int>{hw->fw_branch, hw->fw_maj_ver, hw->fw_min_ver, hw->fw_patch}));
            EXPECT_EQ((std::vector<int>{0, 1, 40, 2}),
                      (std::vector<int>{hw->api_branch, hw->api_maj_ver, hw->api_min_ver, hw->api_patch}));
        } else {
            EXPECT_EQ(TESK_ERR_ACI_ERROR, status);
            EXPECT_EQ(0u, hw->fw_build);
            EXPECT_EQ(0, hw->api_min_ver);
        }
    }
}

TEST(TeskJ63AciFw, DriverVersionStringRunsToItsFirstNonPositiveByte)
{
    struct Case {
        const char *Name;
        std::string Text;
        int32_t Status;
        uint16_t Length;
    };
    // The text length is found by reading bytes as signed values: 0x80 is negative and ends the
    // string after "abc", for a length of 3. That literal is in two pieces because d, e and f are
    // hex digits and would otherwise become part of the escape. The last case passes its length of
    // 4 so that the leading zero byte gets into the std::string. It leaves nothing to send and is
    // refused.
    const Case cases[] = {
        {"plain", "kep-1.2", TESK_SUCCESS, 7},
        {"high byte ends it", std::string("abc\x80" "def"), TESK_SUCCESS, 3},
        {"longer than 32", std::string(40, 'x'), TESK_SUCCESS, 32},
        {"first byte zero", std::string("\0abc", 4), TESK_ERR_PARAM, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        tesk_driver_ver dv = {};
        dv.major_ver = 4;
        dv.minor_ver = 3;
        dv.build_ver = 2;
        dv.subbuild_ver = 1;
        // The copy is cut to the size of the field, so the text of 40 characters leaves no zero
        // byte in it and the length has to stop at the field's end.
        std::memcpy(dv.driver_string, c.Text.data(), std::min<size_t>(c.Text.size(), TESK_DRV_VER_STR_LEN));
        EXPECT_EQ(c.Status, tesk_aci_send_driver_ver(fake.Hw(), &dv));
        if (c.Status != TESK_SUCCESS) {
            EXPECT_TRUE(fake.Commands.empty());
            continue;
        }
        ASSERT_EQ(1u, fake.Commands.size());
        const KEP_ADMINQ_DESCRIPTOR &sent = fake.Commands[0].Desc;
        EXPECT_EQ(TESK_ACI_OPC_DRIVER_VER, KepAdminQGetOpcode(&sent));
        EXPECT_NE(0u, KepAdminQGetFlags(&sent) & TESK_ACI_FLAG_RD);
        // The version numbers go out as the bytes 4, 3, 2, 1 from byte 16 on, major first, which
        // reads as 0x01020304 in little-endian order.
        EXPECT_EQ(0x01020304u, DescU32(sent, 16));
        EXPECT_EQ(c.Length, KepAdminQGetDataLength(&sent));
        // Compares only the bytes that the command announces; for the high-byte case that is
        // "abc".
        EXPECT_EQ(0, std::memcmp(fake.Commands[0].Buffer.data(), c.Text.data(), c.Length));
    }
    J63AciFake fake;
    EXPECT_EQ(TESK_ERR_PARAM, tesk_aci_send_driver_ver(fake.Hw(), nullptr));
    // A zero length and a null string are both refused before anything is sent, as the empty
    // command list below confirms.
    EXPECT_EQ(TESK_ERR_PARAM, tesk_set_fw_drv_ver_J63(fake.Hw(), 1, 2, 3, 4, 0, "abc"));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_set_fw_drv_ver_J63(fake.Hw(), 1, 2, 3, 4, 3, nullptr));
    EXPECT_TRUE(fake.Commands.empty());
    // The J63 form keeps the bytes in the order given.
    ASSERT_EQ(TESK_SUCCESS, tesk_set_fw_drv_ver_J63(fake.Hw(), 9, 8, 7, 6, 5, "drv-x"));
    ASSERT_EQ(1u, fake.Commands.size());
    // Major 9 is in byte 16 and the last number, 6, in byte 19, hence 0x06070809.
    EXPECT_EQ(0x06070809u, DescU32(fake.Commands[0].Desc, 16));
    EXPECT_EQ(5u, KepAdminQGetDataLength(&fake.Commands[0].Desc));
}

// The context number 3 differs from the adapter's own function 1, so the two bytes cannot be mixed
// up unnoticed: the context command carries its argument, the receive disable the function from
// bus.func.
TEST(TeskJ63AciFw, PfContextAndReceiveDisableCarryTheirByte)
{
    J63AciFake fake;
    fake.Hw()->bus.func = 1;
    ASSERT_EQ(TESK_SUCCESS, tesk_aci_set_pf_context(fake.Hw(), 3));
    ASSERT_EQ(TESK_SUCCESS, tesk_aci_disable_rx(fake.Hw()));
    ASSERT_EQ(2u, fake.Commands.size());
    EXPECT_EQ(TESK_ACI_OPC_SET_PF_CONTEXT, KepAdminQGetOpcode(&fake.Commands[0].Desc));
    EXPECT_EQ(3u, DescByte(fake.Commands[0].Desc, 16));
    EXPECT_EQ(TESK_ACI_OPC_DISABLE_RXEN, KepAdminQGetOpcode(&fake.Commands[1].Desc));
    EXPECT_EQ(1u, DescByte(fake.Commands[1].Desc, 16));
}

TEST(TeskJ63AciFw, ResourceRequestReportsTheHoldingTime)
{
    struct Case {
        const char *Name;
        uint16_t Resource;
        uint16_t Retval;
        int32_t Status;
        uint32_t Timeout;
    };
    // A granted request passes on the time from the answer. After a refusal the NVM resource still
    // reports it, so the caller knows how long the owner may hold on, while another resource
    // reports 0 even though the answer says 3000.
    const Case cases[] = {
        {"NVM granted", TESK_NVM_RES_ID, 0, TESK_SUCCESS, 3000},
        {"NVM refused: the owner's time", TESK_NVM_RES_ID, 5, TESK_ERR_ACI_ERROR, 3000},
        {"other granted", 2, 0, TESK_SUCCESS, 3000},
        {"other refused", 2, 5, TESK_ERR_ACI_ERROR, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        fake.Handler = [&c](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
            SetDescU32(answer, 20, 3000);
            KepAdminQSetReturnValue(&answer, c.Retval);
        };
        // The same variable goes both ways: its 500 is sent in bytes 20 to 23, then it is
        // overwritten by the result. Starting from a value that no case expects back shows that
        // the call always wrote to it here.
        uint32_t timeout = 500;
        EXPECT_EQ(c.Status, tesk_aci_req_res(fake.Hw(), c.Resource, TESK_RES_WRITE, &timeout));
        EXPECT_EQ(c.Timeout, timeout);
        ASSERT_EQ(1u, fake.Commands.size());
        const KEP_ADMINQ_DESCRIPTOR &sent = fake.Commands[0].Desc;
        EXPECT_EQ(TESK_ACI_OPC_REQ_RES, KepAdminQGetOpcode(&sent));
        // The resource is in the low half of the word and the access type in the high half.
        EXPECT_EQ(c.Resource | (uint32_t{TESK_RES_WRITE} << 16), DescU32(sent, 16));
        EXPECT_EQ(500u, DescU32(sent, 20));
        EXPECT_EQ(0u, DescU32(sent, 24));
    }
}

TEST(TeskJ63AciFw, AcquirePollsWhileTheOwnerStillHoldsTheResource)
{
    struct Case {
        const char *Name;
        int Refusals;        // requests refused before the grant
        uint32_t HoldMs;     // what a refusal reports
        int32_t Status;
        size_t Requests;
    };
    // The 1000 ms asked for below is not what limits the polling once a refusal names a shorter
    // time. With 30 ms reported, the call gives up after the fourth request, although the owner
    // would refuse up to 100 times. A refusal that reports 0 ms leaves nothing to wait for and
    // ends the call after one request.
    const Case cases[] = {
        {"granted at once", 0, 0, TESK_SUCCESS, 1},
        {"granted after three refusals", 3, 100, TESK_SUCCESS, 4},
        {"the owner holds it past the time left", 100, 30, TESK_ERR_ACI_ERROR, 4},
        {"refused without a holding time", 100, 0, TESK_ERR_ACI_ERROR, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        int requests = 0;
        fake.Handler = [&c, &requests](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer,
                                       std::vector<uint8_t> &) {
            // Counts granted requests too. With Refusals 3, the requests numbered 0, 1 and 2 are
            // refused and the fourth falls through to the echoed request with return value 0,
            // which grants it.
            if (requests++ < c.Refusals) {
                SetDescU32(answer, 20, c.HoldMs);
                KepAdminQSetReturnValue(&answer, 5);
            }
        };
        EXPECT_EQ(c.Status, tesk_acquire_res(fake.Hw(), TESK_NVM_RES_ID, TESK_RES_READ, 1000));
        EXPECT_EQ(c.Requests, fake.Commands.size());
        // There is one delay between two requests, none before the first and none after the last.
        // Four requests therefore take exactly three delays, measured on the virtual clock.
        EXPECT_EQ((c.Requests - 1) * TESK_ACQUIRE_RES_DELAY_MS, fake.ElapsedMs());
    }
}

TEST(TeskJ63AciFw, ReleaseSendsTheResource)
{
    J63AciFake fake;
    ASSERT_EQ(TESK_SUCCESS, tesk_release_res(fake.Hw(), TESK_NVM_RES_ID));
    ASSERT_EQ(1u, fake.Commands.size());
    EXPECT_EQ(TESK_ACI_OPC_RELEASE_RES, KepAdminQGetOpcode(&fake.Commands[0].Desc));
    // The whole word is compared, so the two bytes above the resource id must be zero.
    EXPECT_EQ(TESK_NVM_RES_ID, DescU32(fake.Commands[0].Desc, 16));
}

TEST(TeskJ63AciFw, FirmwareLogQueryFillsAtMostThirtyTwoEntries)
{
    struct Case {
        uint16_t Entries;
        uint16_t Filled;
    };
    // The firmware may report more entries than the configuration has room for. Of 40 only the
    // first 32 are taken; of 10 all are taken and the rest of the table has to be zero.
    for (const Case &c : {Case{40, 32}, Case{10, 10}}) {
        SCOPED_TRACE(testing::Message() << c.Entries << " entries");
        J63AciFake fake;
        fake.Handler = [&c](const J63FakeCommand &cmd, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &buffer) {
            EXPECT_EQ(TESK_FWLOG_CMD_IS_REGISTERED, cmd.Desc.Bytes[16]);
            answer.Bytes[16] = TESK_FWLOG_CMD_ARQ_ENA | TESK_FWLOG_CMD_IS_REGISTERED;
            answer.Bytes[20] = 9;
            answer.Bytes[22] = static_cast<uint8_t>(c.Entries);
            KepAdminQSetFlags(&answer, KepAdminQGetFlags(&answer) | TESK_ACI_FLAG_BUF);
            // Each entry takes four bytes, with the module id from byte 0 and the log level in
            // byte 2. Ids start at 1 so that even the first filled entry differs from a cleared
            // one.
            for (uint32_t i = 0; i < c.Entries; ++i) {
                buffer[4 * i] = static_cast<uint8_t>(i + 1);
                buffer[4 * i + 2] = static_cast<uint8_t>(i % 5);
            }
        };
        tesk_fwlog_cfg cfg;
        // The pattern makes sure that the zeros expected behind the filled entries were written by
        // the call and were not there before.
        std::memset(&cfg, 0x5A, sizeof(cfg));
        ASSERT_EQ(TESK_SUCCESS, tesk_aci_fwlog_get(fake.Hw(), &cfg));
        EXPECT_EQ(9u, cfg.log_resolution);
        EXPECT_EQ(TESK_FWLOG_OPTION_ARQ_ENA | TESK_FWLOG_OPTION_IS_REGISTERED, cfg.options);
        for (uint32_t i = 0; i < TESK_FWLOG_MODULE_ENTRIES; ++i) {
            const bool filled = i < c.Filled;
            EXPECT_EQ(filled ? i + 1 : 0u, cfg.module_entries[i].module_id) << "entry " << i;
            EXPECT_EQ(filled ? i % 5 : 0u, cfg.module_entries[i].log_level) << "entry " << i;
        }
    }
}

TEST(TeskJ63AciFw, FirmwareLogSetSendsFlagsAndEntries)
{
    J63AciFake fake;
    // The id 0x0102 has two different bytes, so the buffer check can tell their order: it goes out
    // as 0x02, 0x01. It is above the highest id that tesk_fwlog_valid_cfg accepts, and the set
    // command sends it all the same.
    const tesk_fwlog_module_entry entries[2] = {{0x0102, 3}, {31, 4}};
    ASSERT_EQ(TESK_SUCCESS, tesk_aci_fwlog_set(fake.Hw(), entries, 2,
                                               TESK_FWLOG_OPTION_ARQ_ENA | TESK_FWLOG_OPTION_UART_ENA, 64));
    ASSERT_EQ(1u, fake.Commands.size());
    const J63FakeCommand &cmd = fake.Commands[0];
    EXPECT_EQ(TESK_ACI_OPC_FW_LOGS_CONFIG, KepAdminQGetOpcode(&cmd.Desc));
    EXPECT_NE(0u, KepAdminQGetFlags(&cmd.Desc) & TESK_ACI_FLAG_RD);
    EXPECT_EQ(0x0Bu, cmd.Desc.Bytes[16]);
    // The resolution 64 fills the low half of the word and the number of entries, 2, the high
    // half.
    EXPECT_EQ(64u | (2u << 16), DescU32(cmd.Desc, 20));
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x01, 3, 0, 31, 0, 4, 0}),
              std::vector<uint8_t>(cmd.Buffer.begin(), cmd.Buffer.begin() + 8));
}

TEST(TeskJ63AciFw, FirmwareLogConfigurationChecks)
{
    // Resolutions 1 and 128 are both inside the range. The zeroed module entries pass as well,
    // since id 0 and level 0 are valid.
    tesk_fwlog_cfg good = {};
    good.log_resolution = 1;
    EXPECT_TRUE(tesk_fwlog_valid_cfg(&good));
    good.log_resolution = 128;
    EXPECT_TRUE(tesk_fwlog_valid_cfg(&good));
    struct Case {
        const char *Name;
        uint8_t Resolution;
        uint16_t ModuleId;
        uint8_t Level;
        const char *Message;
    };
    // Each case breaks one rule by the smallest step past its limit and keeps the other values
    // valid, so the message must come from the rule under test.
    const Case cases[] = {
        {"resolution 0", 0, 0, 0, "Unsupported log_resolution 0, must be between 1 and 128\n"},
        {"resolution 129", 129, 0, 0, "Unsupported log_resolution 129, must be between 1 and 128\n"},
        {"module id 32", 10, 32, 0, "Invalid module_id 32, max valid module_id is 31\n"},
        {"log level 5", 10, 0, 5, "Invalid log_level 5, max valid log_level is 4\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new capture for each case keeps the message of an earlier one from satisfying the
        // search.
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        tesk_fwlog_cfg cfg = {};
        cfg.log_resolution = c.Resolution;
        // Entry 7 is used so that a check of the first entry alone would not be enough.
        cfg.module_entries[7].module_id = c.ModuleId;
        cfg.module_entries[7].log_level = c.Level;
        EXPECT_FALSE(tesk_fwlog_valid_cfg(&cfg));
        EXPECT_NE(std::string::npos, capture.Text().find(c.Message));
    }
    EXPECT_FALSE(tesk_fwlog_valid_cfg(nullptr));
    EXPECT_FALSE(tesk_fwlog_valid_module_entries(nullptr, 3));
    // A count of 0 is refused even though the table itself is valid.
    EXPECT_FALSE(tesk_fwlog_valid_module_entries(good.module_entries, 0));
}

TEST(TeskJ63AciFw, EepromParamsFollowTheShadowRamSizeBits)
{
    struct Case {
        uint32_t Gens;
        uint16_t Words;
    };
    // The size is 512 words shifted left by the number in bits 5 to 7. 0x60 holds 3 there and
    // gives 512 << 3 = 4096, and 0xC0 holds 6 and gives 32768. In 0x20 | 0x1F the low five bits
    // are set as well but must not count: the number is 1, so the result is 1024.
    for (const Case &c : {Case{0x00, 512}, Case{0x60, 4096}, Case{0x20 | 0x1F, 1024}, Case{0xC0, 32768}}) {
        SCOPED_TRACE(testing::Message() << "register 0x" << std::hex << c.Gens);
        J63AciFake fake;
        fake.SetReg(TESK_J63_GLNVM_GENS, c.Gens);
        ASSERT_EQ(TESK_SUCCESS, tesk_init_eeprom_params_J63(fake.Hw()));
        EXPECT_EQ(TESK_EEPROM_TYPE_FLASH, fake.Hw()->eeprom.type);
        EXPECT_EQ(c.Words, fake.Hw()->eeprom.word_size);
    }
    // Parameters that already have a type are kept. The call succeeds, but the word size stays 77,
    // although the register would give 4096.
    J63AciFake fake;
    fake.Hw()->eeprom.type = 1;
    fake.Hw()->eeprom.word_size = 77;
    fake.SetReg(TESK_J63_GLNVM_GENS, 0x60);
    ASSERT_EQ(TESK_SUCCESS, tesk_init_eeprom_params_J63(fake.Hw()));
    EXPECT_EQ(77u, fake.Hw()->eeprom.word_size);
}

TEST(TeskJ63AciFw, ShadowRamRunsStayInsideOneSectorAndTheWordSize)
{
    struct Case {
        uint32_t Offset;
        uint16_t Words;
        int32_t Status;
    };
    // A sector has 2048 words, so a run from 2047 may hold one word but not two, and 2048 words
    // fit only from a sector's start. Offset 4095 is the last word of the 4096 set below. In the
    // last case offset plus length wraps to 1 in 32 bits, so a check of that sum alone would let
    // the run through.
    const Case cases[] = {
        {0, 1, TESK_SUCCESS},          {2047, 1, TESK_SUCCESS},        {2047, 2, TESK_ERR_PARAM},
        {2048, 2048, TESK_SUCCESS},    {4095, 1, TESK_SUCCESS},        {4095, 2, TESK_ERR_PARAM},
        {0, 2049, TESK_ERR_PARAM},     {0xFFFFFFFFu, 2, TESK_ERR_PARAM},
    };
    J63AciFake fake;
    fake.Hw()->eeprom.word_size = 4096;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Words << " words at " << c.Offset);
        EXPECT_EQ(c.Status, tesk_check_sr_access_params(fake.Hw(), c.Offset, c.Words));
    }
}

TEST(TeskJ63AciFw, ReceiveDisableClearsThePauseBitAndFallsBackToTheRegister)
{
    struct Case {
        const char *Name;
        uint32_t Rxctrl;
        uint32_t Pause;
        uint16_t Retval;
        size_t Commands;
        uint32_t RxctrlAfter;
        uint32_t PauseAfter;
        bool Remembered;
    };
    // With bit 0 of the receive control clear, reception is already off: no command goes out, and
    // the pause bit stays set and is not remembered. When the firmware does the work, the driver
    // leaves the receive control at 0x3 and only clears the pause bit, from 0x5 to 0x4. When the
    // firmware fails, the driver clears bit 0 itself, which turns 0x3 into 0x2.
    const Case cases[] = {
        {"reception off", 0x0, 0x1, 0, 0, 0x0, 0x1, false},
        {"pause bit set, firmware stops", 0x3, 0x5, 0, 1, 0x3, 0x4, true},
        {"pause bit clear, firmware fails", 0x3, 0x4, 5, 1, 0x2, 0x4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        fake.SetReg(TESK_RXCTRL, c.Rxctrl);
        fake.SetReg(TESK_J63_PFLAN_RX_PAUSE, c.Pause);
        fake.Handler = [&c](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
            KepAdminQSetReturnValue(&answer, c.Retval);
        };
        tesk_disable_rx_J63(fake.Hw());
        // Tells only whether a command was sent, not how many, so a repeated command would pass as
        // well.
        EXPECT_EQ(c.Commands, fake.Commands.size() > 0 ? 1u : 0u);
        EXPECT_EQ(c.RxctrlAfter, fake.Reg(TESK_RXCTRL));
        EXPECT_EQ(c.PauseAfter, fake.Reg(TESK_J63_PFLAN_RX_PAUSE));
        // The flag records that the pause bit was set before the call cleared it. It stays false
        // when the bit was clear already, and also when reception was off and the bit was not
        // touched.
        EXPECT_EQ(c.Remembered, fake.Hw()->rx_pause_was_set);
    }
}

} // namespace
