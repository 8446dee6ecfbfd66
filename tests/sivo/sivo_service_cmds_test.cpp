// Formats of the 100-gigabit shared code's service and board commands,
// checked against a fake firmware behind the CSR mailbox: what each wrapper
// puts in the descriptor, what it takes from the answer, and the arguments
// it refuses before sending.
#include <gtest/gtest.h>

#include <vector>

#include "sivo_aq_desc.h"
#include "sivo_common.h"
#include "sivo_fake_csr.h"
#include "sivo_link.h"
#include "sivo_port_cmds.h"
#include "sivo_service_cmds.h"

namespace {

// The answer splits the offset: the high part is at byte 20 and the low 32 bits at byte 24. The
// wrapper has to join them, extend the sign from bit 47 and divide by 1000.
TEST(SivoServiceCmds, DpllPhaseOffsetIsASigned48BitValueInThousandths)
{
    FakeCsrDevice fw;
    // 0xFFFF and 0xFFFFFC18 join to 0xFFFFFFFFFC18, which is -1000 in 48 bits and so -1 after the
    // division; without the sign extension it would come out as a huge positive number. 2500 gives
    // 2, because the division drops the fraction. The last case is the largest positive value,
    // where bit 47 is still clear.
    struct Case {
        uint32_t High, Low;
        int64_t Offset;
    } cases[] = {{0xFFFF, 0xFFFFFC18u, -1}, {0, 2500, 2}, {0x7FFF, 0xFFFFFFFFu, 0x7FFFFFFFFFFFll / 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Offset);
        fw.Handler = [&](KEP_ADMINQ_DESCRIPTOR &d, std::vector<uint8_t> &) {
            sivo_desc_set8(&d, 17, 3);
            sivo_desc_set16(&d, 18, 0x0102);
            sivo_desc_set32(&d, 20, c.High);
            sivo_desc_set32(&d, 24, c.Low);
            sivo_desc_set8(&d, 28, 4);
        };
        uint8_t ref = 0, mode = 0;
        uint16_t state = 0;
        int64_t offset = 0;
        ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_cgu_dpll_status(fw.Hw(), 1, &ref, &state, &offset, &mode));
        EXPECT_EQ(c.Offset, offset);
        EXPECT_EQ(3, ref);
        EXPECT_EQ(0x0102, state);
        EXPECT_EQ(4, mode);
        // Byte 16 is not written by the handler, so the 1 found there is the DPLL number passed
        // in.
        EXPECT_EQ(1, sivo_desc_get8(&fw.Commands.back().Desc, 16));
    }
}

TEST(SivoServiceCmds, WrongSizesAreRefusedBeforeSending)
{
    FakeCsrDevice fw;
    std::vector<uint8_t> buffer(4096);
    uint8_t data[16] = {};
    sivo_aqc_link_topo_addr addr = {};
    uint16_t value = 0;
    // The wrappers run while this table is being filled, so each call has been made before the
    // loop starts. The loop only compares the stored statuses.
    struct Case {
        const char *Name;
        sivo_status Status;
    } cases[] = {
        {"OEM revocation of 3475 bytes", sivo_aq_update_oem_rot_revocation(fw.Hw(), buffer.data(), 3475)},
        {"revocation command of 37 bytes", sivo_aq_rot_revocation_cmd(fw.Hw(), SIVO_ROT_READ_REVOCATION, buffer.data(), 37)},
        {"0x0C6F with 8 bytes", sivo_aq_opcode_0c6f(fw.Hw(), 0x10, data, 8)},
        {"0x0C90 index 16", sivo_aq_write_0c90(fw.Hw(), 16, 1)},
        {"empty fuse data", sivo_aq_program_fuse_bits(fw.Hw(), 0, false, buffer.data(), 0)},
        {"I2C write of 5 bytes", sivo_aq_write_i2c(fw.Hw(), addr, 0x50, 0, 5, data, nullptr)},
        {"I2C read of 16 bytes", sivo_aq_read_i2c(fw.Hw(), addr, 0x50, 0, 16, data, nullptr)},
        {"MDIO device 32", sivo_aq_read_mdio(fw.Hw(), addr, 32, true, 0, &value)},
        {"module EEPROM address 0x100", sivo_aq_sff_eeprom(fw.Hw(), 0, 0xA0, 0x100, 0, 0, data, 1, false, nullptr)},
        {"topology NVM read of 9 bytes", sivo_aq_read_topology_device_nvm(fw.Hw(), data, 0, data, 9, nullptr)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_NE(SIVO_SUCCESS, c.Status);
    }
    // The loop accepts any error, so this call is repeated to pin the exact status for an index
    // out of range.
    EXPECT_EQ(SIVO_ERR_OUT_OF_RANGE, sivo_aq_write_0c90(fw.Hw(), 16, 1));
    // This has to come before the accepted sizes below, since those do add commands.
    EXPECT_TRUE(fw.Commands.empty());
    // The sizes the firmware takes go out.
    EXPECT_EQ(SIVO_SUCCESS, sivo_aq_update_oem_rot_revocation(fw.Hw(), buffer.data(), SIVO_AQC_OEM_ROT_REVOCATION_SIZE));
    // One byte less than the refused size of 8. The length then shows up at byte 18 of the
    // descriptor.
    EXPECT_EQ(SIVO_SUCCESS, sivo_aq_opcode_0c6f(fw.Hw(), 0x10, data, 7));
    // Calling back() on an empty list is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(fw.Commands.empty());
    EXPECT_EQ(SIVO_AQC_OPC_0C6F, KepAdminQGetOpcode(&fw.Commands.back().Desc));
    EXPECT_EQ(7, sivo_desc_get8(&fw.Commands.back().Desc, 18));
}

TEST(SivoServiceCmds, SidebandReadTakesTheDataFromTheCompletion)
{
    FakeCsrDevice fw;
    // The register value comes back in bytes 4 to 7 of the buffer, lowest byte first: 78 56 34 12
    // reads as 0x12345678.
    fw.Handler = [](KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &b) {
        b[4] = 0x78;
        b[5] = 0x56;
        b[6] = 0x34;
        b[7] = 0x12;
    };
    sivo_sbq_msg_input message = {2, SIVO_SBQ_MSG_READ, 0x1234, 0x0005, 0};
    ASSERT_EQ(SIVO_SUCCESS, sivo_sbq_rw_reg(fw.Hw(), &message, 0x400));
    // The message started with 0 in its last field, so the value can only have come from the
    // completion.
    EXPECT_EQ(0x12345678u, message.data);
    const FakeCommand &sent = fw.Commands.back();
    EXPECT_EQ(SIVO_AQC_OPC_SBQ_RW_REG, KepAdminQGetOpcode(&sent.Desc));
    EXPECT_EQ(12, sivo_desc_get16(&sent.Desc, 16));
    EXPECT_EQ(2, sent.Buffer[0]);
    EXPECT_EQ(0x40, sent.Buffer[3]);
    // The recorded buffer is the message as it was sent: byte 4 is still 0x0F although the handler
    // put 0x78 there for the answer.
    EXPECT_EQ(0x0F, sent.Buffer[4]);
    // The low byte of 0x1234 is at byte 6, and the 0x0005 that follows it in the message starts at
    // byte 8.
    EXPECT_EQ(0x34, sent.Buffer[6]);
    EXPECT_EQ(0x05, sent.Buffer[8]);
}

TEST(SivoServiceCmds, MdioAndModuleEepromDescriptors)
{
    FakeCsrDevice fw;
    fw.Handler = [](KEP_ADMINQ_DESCRIPTOR &d, std::vector<uint8_t> &) { sivo_desc_set16(&d, 26, 0xBEEF); };
    sivo_aqc_link_topo_addr addr = {1, 1, 0x20, 2, 0x0304};
    uint16_t value = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_read_mdio(fw.Hw(), addr, 3, true, 0x1000, &value));
    EXPECT_EQ(0xBEEF, value);
    const KEP_ADMINQ_DESCRIPTOR &mdio = fw.Commands.back().Desc;
    // The low bits carry device 3 and the bool selects the bit above them: true gives 0x40 | 3 =
    // 0x43, and false gives 0x20 | 3 = 0x23 in the second read.
    EXPECT_EQ(0x43, sivo_desc_get8(&mdio, 22));
    EXPECT_EQ(0x1000, sivo_desc_get16(&mdio, 24));
    EXPECT_EQ(0x0304, sivo_desc_get16(&mdio, 20));
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_read_mdio(fw.Hw(), addr, 3, false, 0x10, &value));
    EXPECT_EQ(0x23, sivo_desc_get8(&fw.Commands.back().Desc, 22));

    uint8_t data[2] = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_sff_eeprom(fw.Hw(), 0x102, 0xA2, 0x7F, 3, 1, data, 2, true, nullptr));
    const KEP_ADMINQ_DESCRIPTOR &sff = fw.Commands.back().Desc;
    // The flag is masked out before comparing, so other flags in the descriptor do not matter.
    EXPECT_EQ(0x0400 & KepAdminQGetFlags(&sff), 0x0400);
    // The port argument 0x102 is split: its low byte 2 goes to byte 16 and the remaining 1 to byte
    // 17.
    EXPECT_EQ(2, sivo_desc_get8(&sff, 16));
    EXPECT_EQ(1, sivo_desc_get8(&sff, 17));
    // The module address 0xA2 is sent without its lowest bit, as 0xA2 >> 1 = 0x51. Bit 11 holds
    // the argument 1 that follows the page, and bit 15 marks the write.
    EXPECT_EQ(0x8000 | (1 << 11) | 0x51, sivo_desc_get16(&sff, 18));
    EXPECT_EQ(0x7F, sivo_desc_get16(&sff, 20));
    // Page 3 travels in the high byte of this field, hence 0x0300.
    EXPECT_EQ(0x0300, sivo_desc_get16(&sff, 22));
}

} // namespace

namespace {

// The MAC configuration: the frame size at bytes 16-17, the port's pause
// quanta and refresh threshold from the MAC type's registers outside switch
// mode, the drop request only for a firmware that knows it, and no command
// for a size of 0.
TEST(SivoServiceCmds, MacConfigurationCarriesTheFrameSizeAndThePortsPauseValues)
{
    // API 1.3 leaves the drop byte 0 although a drop is asked for, while 1.5 sets it. In switch
    // mode both pause values stay 0 even though the registers hold values.
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint8_t SwitchMode;
        uint8_t ApiMinor;
        bool Drop;
        uint16_t Quanta, Refresh;
        uint8_t DropByte;
    } cases[] = {
        {"MAC type 3", SIVO_MAC_TYPE_3, 0, 5, true, 0x1111, 0x2222, 1},
        {"MAC type 1", SIVO_MAC_TYPE_1, 0, 5, true, 0x3333, 0x4444, 1},
        {"old firmware, no drop flag", SIVO_MAC_TYPE_1, 0, 3, true, 0x3333, 0x4444, 0},
        {"no drop asked", SIVO_MAC_TYPE_1, 0, 5, false, 0x3333, 0x4444, 0},
        {"switch mode", SIVO_MAC_TYPE_1, 1, 5, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new device for each case starts with no commands, which the empty check after the
        // refused size 0 relies on.
        FakeCsrDevice fw;
        fw.SetReg(0x1E32A0, 0x1111);
        fw.SetReg(0x1E3320, 0x2222);
        // The upper half 0xABCD must not reach the descriptor: only the low 16 bits, 0x3333, are
        // the quanta.
        fw.SetReg(0x1E37E0, 0xABCD3333u);
        fw.SetReg(0x1E3900, 0x4444);
        fw.Hw()->mac_type = c.MacType;
        fw.Hw()->switch_mode = c.SwitchMode;
        fw.Hw()->api_major = 1;
        fw.Hw()->api_minor = c.ApiMinor;
        EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_set_mac_cfg(fw.Hw(), 0, c.Drop, nullptr));
        EXPECT_TRUE(fw.Commands.empty());
        ASSERT_EQ(SIVO_SUCCESS, sivo_aq_set_mac_cfg(fw.Hw(), 9728, c.Drop, nullptr));
        ASSERT_FALSE(fw.Commands.empty());
        const KEP_ADMINQ_DESCRIPTOR &d = fw.Commands.back().Desc;
        EXPECT_EQ(SIVO_AQC_OPC_SET_MAC_CFG, KepAdminQGetOpcode(&d));
        EXPECT_EQ(9728, sivo_desc_get16(&d, 16));
        EXPECT_EQ(c.Quanta, sivo_desc_get16(&d, 20));
        EXPECT_EQ(c.Refresh, sivo_desc_get16(&d, 22));
        EXPECT_EQ(c.DropByte, sivo_desc_get8(&d, 24));
    }
}

} // namespace
