// The J63 PHY, topology and flow-control commands against a fake firmware:
// the descriptor bytes each command sends, the answers it takes back, the
// refusals made before anything is sent, and the PHY configuration the
// flow-control set-up writes (or does not).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tesk_j63_aci_fake.h"
#include "tesk_j63_aux.h"
#include "tesk_j63_link.h"
#include "tesk_j63_phy_ctrl.h"

namespace {

// N counts from the start of the descriptor, not from its parameters; the tables below use bytes
// 16 and up.
uint8_t Byte(const J63FakeCommand &Command, uint32_t N) { return Command.Desc.Bytes[N]; }

// Each row runs on its own fake and must cause exactly one command. Only the bytes a row lists are
// compared, so a new row should name every byte that matters to it.
TEST(TeskJ63PhyCmds, DescriptorBytesOfEachCommand)
{
    struct Case {
        const char *Name;
        std::function<int32_t(tesk_hw *)> Send;
        uint16_t Opcode;
        std::vector<std::pair<uint32_t, uint8_t>> Bytes; // descriptor byte, value
    };
    // Values wider than a byte are expected low byte first: the GPIO handle 0x0102 shows up as
    // 0x02 in byte 16 and 0x01 in byte 17, the event mask 0x1234 as 0x34 and 0x12 in bytes 24 and
    // 25.
    const Case cases[] = {
        {"PHY loopback on", [](tesk_hw *hw) { return tesk_aci_set_phy_loopback(hw, true); }, 0x0619, {{19, 1}}},
        {"PHY control", [](tesk_hw *hw) { return tesk_aci_set_phy_control(hw, 1, 0x18, 0x5); }, 0x0622,
         {{16, 1}, {18, 0x5}, {19, 0x18}}},
        {"TDR test", [](tesk_hw *hw) { return tesk_aci_set_tdr_test(hw, false, true); }, 0x0624, {{16, 0}, {17, 1}}},
        {"LED identify", [](tesk_hw *hw) { return tesk_aci_set_port_id_led(hw, false); }, 0x06E9,
         {{16, 1}, {17, 1}, {18, 1}}},
        {"LED restore", [](tesk_hw *hw) { return tesk_aci_set_port_id_led(hw, true); }, 0x06E9, {{18, 0}}},
        {"module EEPROM read of 0xA2", [](tesk_hw *hw) {
             // Byte 18 holds the 7-bit I2C address, so 0xA2 is sent as 0xA2 >> 1 = 0x51 and 0xA0
             // in the next row as 0x50. A write differs by the 0x80 in byte 19.
             uint8_t b = 0;
             return tesk_read_i2c_sff8472_J63(hw, 0x60, &b);
         }, 0x06EE, {{18, 0x51}, {19, 0x00}, {20, 0x60}}},
        {"module EEPROM write of 0xA0", [](tesk_hw *hw) { return tesk_write_i2c_eeprom_J63(hw, 0x10, 0xAB); },
         0x06EE, {{18, 0x50}, {19, 0x80}, {20, 0x10}}},
        {"module EEPROM bank 5 is bank 1", [](tesk_hw *hw) {
             uint8_t b = 0;
             // Only the low two bits of the bank count: 5 & 3 = 1, placed three bits up in byte 19
             // as 0x08. Without the mask a 5 would give 0x28 and spill into a neighbouring bit.
             return tesk_aci_sff_eeprom(hw, 0x123, 0xA0, 0, 2, 5, &b, 1, false);
         }, 0x06EE, {{16, 0x23}, {17, 0x1}, {19, 0x08}, {23, 2}}},
        {"MDIO read, mode flag", [](tesk_hw *hw) {
             tesk_aci_link_topo_addr a = {};
             a.node_type_ctx = TESK_TOPO_CTX_PORT_PHY;
             uint16_t v = 0;
             // Byte 22 joins the device number with a mode bit: 0x40 | 7 = 0x47 for true here, and
             // 0x20 | 3 = 0x23 for false in the write below.
             return tesk_aci_read_mdio(hw, &a, 7, true, 0x20, &v);
         }, 0x06E4, {{18, 0x50}, {22, 0x47}, {24, 0x20}}},
        {"MDIO write, clause-22 flag", [](tesk_hw *hw) {
             tesk_aci_link_topo_addr a = {};
             // The data word 0xBEEF travels as 0xEF in byte 26 and 0xBE in byte 27.
             return tesk_aci_write_mdio(hw, &a, 3, false, 0x10, 0xBEEF);
         }, 0x06E5, {{22, 0x23}, {24, 0x10}, {26, 0xEF}, {27, 0xBE}}},
        {"GPIO set", [](tesk_hw *hw) { return tesk_aci_set_gpio(hw, 0x0102, 3, 1); }, 0x06EC,
         {{16, 0x02}, {17, 0x01}, {18, 3}, {19, 1}}},
        {"recovered clock", [](tesk_hw *hw) {
             uint32_t v = 0;
             return tesk_aci_set_phy_recovered_clock(hw, 1, 1, &v);
         }, 0x0630, {{16, 1}, {17, 0xFF}, {18, 1}}},
        {"event mask", [](tesk_hw *hw) { return tesk_aci_set_event_mask(hw, 1, 0x1234); }, 0x0613,
         {{16, 0}, {24, 0x34}, {25, 0x12}}},
        {"restart autonegotiation", [](tesk_hw *hw) { return tesk_aci_restart_an(hw, true); }, 0x0605, {{18, 6}}},
        {"link information with events", [](tesk_hw *hw) { return tesk_aci_get_link_info(hw, true, nullptr); },
         0x0607, {{18, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        // A function number other than 0 makes a port number visible in the descriptor: the LED
        // calls take no port argument, yet their rows expect 1 in byte 16.
        fake.Hw()->bus.func = 1;
        ASSERT_EQ(0, c.Send(fake.Hw()));
        // The count is asserted before Commands[0] is touched, since indexing an empty vector is
        // undefined.
        ASSERT_EQ(1u, fake.Commands.size());
        EXPECT_EQ(c.Opcode, KepAdminQGetOpcode(&fake.Commands[0].Desc));
        for (const auto &[n, value] : c.Bytes) {
            EXPECT_EQ(value, Byte(fake.Commands[0], n)) << "byte " << n;
        }
    }
}

// The fake has no handler here and needs none: the arguments have to be turned down before the
// transport is reached, which the empty command list confirms.
TEST(TeskJ63PhyCmds, RefusalsSendNothing)
{
    struct Case {
        const char *Name;
        std::function<int32_t(tesk_hw *)> Send;
    };
    const Case cases[] = {
        {"I2C write of 5 bytes", [](tesk_hw *hw) {
             tesk_aci_link_topo_addr a = {};
             const uint8_t d[5] = {};
             return tesk_aci_write_i2c(hw, &a, 0, 0, 5, d);
         }},
        {"I2C read without output", [](tesk_hw *hw) {
             tesk_aci_link_topo_addr a = {};
             return tesk_aci_read_i2c(hw, &a, 0, 0, 1, nullptr);
         }},
        {"MDIO device 32", [](tesk_hw *hw) {
             tesk_aci_link_topo_addr a = {};
             uint16_t v = 0;
             // Device 32 is 0x20, which does not fit the five device bits and would land on the
             // mode bit that shares its byte.
             return tesk_aci_read_mdio(hw, &a, 32, true, 0, &v);
         }},
        {"module EEPROM address 0x100", [](tesk_hw *hw) {
             uint8_t b = 0;
             // The memory address has one byte in the descriptor, so 0x100 would be cut to 0 and
             // reach the wrong place if it were let through.
             return tesk_aci_sff_eeprom(hw, 0, 0xA0, 0x100, 0, 0, &b, 1, false);
         }},
        {"topology NVM of 9 bytes", [](tesk_hw *hw) {
             const uint8_t a[4] = {};
             // The buffer really has 9 bytes, so it is the length itself that is refused; the next
             // row tries the other end with 0.
             uint8_t d[9] = {};
             return tesk_aci_read_topo_dev_nvm(hw, a, 0, d, 9);
         }},
        {"topology NVM of 0 bytes", [](tesk_hw *hw) {
             const uint8_t a[4] = {};
             uint8_t d[1] = {};
             return tesk_aci_read_topo_dev_nvm(hw, a, 0, d, 0);
         }},
        {"SPDM slot 4", [](tesk_hw *hw) {
             const uint8_t c[4] = {};
             return tesk_program_spdm_cert_slot_J63(hw, 4, c, sizeof c);
         }},
        {"SPDM URL without length out", [](tesk_hw *hw) {
             uint8_t b[4] = {};
             return tesk_get_distribution_point_url_J63(hw, b, sizeof b, nullptr);
         }},
        {"capabilities without answer", [](tesk_hw *hw) {
             return tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_ACTIVE_CFG, nullptr);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        EXPECT_EQ(TESK_ERR_PARAM, c.Send(fake.Hw()));
        EXPECT_TRUE(fake.Commands.empty());
    }
}

TEST(TeskJ63PhyCmds, AnswersAreTakenOnlyWhenTheCommandSucceeds)
{
    // A TDR result not done leaves the pair outputs untouched; done copies them.
    for (const uint8_t done : {0, 1}) {
        SCOPED_TRACE(done ? "done" : "not done");
        J63AciFake fake;
        fake.Handler = [done](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
            answer.Bytes[16] = done;
            for (uint32_t i = 0; i < 8; i++) {
                // Bytes 17 to 20 are the four pair codes and 21 to 24 the four lengths, so the
                // values 0x10 to 0x17 put 0x10 in codes[0] and 0x17 in lengths[3].
                answer.Bytes[17 + i] = static_cast<uint8_t>(0x10 + i);
            }
        };
        uint8_t status = 0xFF;
        // 0xEE appears nowhere in the answer, so finding it afterwards means the output was not
        // written.
        uint8_t codes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        uint8_t lengths[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        ASSERT_EQ(0, tesk_aci_get_tdr_test_results(fake.Hw(), &status, codes, lengths));
        // The status is handed back in both cases, which lets a caller poll until the test is
        // done.
        EXPECT_EQ(done, status);
        EXPECT_EQ(done ? 0x10 : 0xEE, codes[0]);
        EXPECT_EQ(done ? 0x17 : 0xEE, lengths[3]);
    }
    // A topology lookup that the firmware refuses is "not found", whatever it answered.
    J63AciFake fake;
    fake.Handler = [](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        KepAdminQSetReturnValue(&answer, 2);
    };
    uint8_t params[16] = {};
    // A recognisable start value shows below that neither failed lookup wrote to the handle. The
    // first lookup also shows that the part number output may be null.
    uint16_t handle = 0x7777;
    EXPECT_EQ(TESK_ERR_NOT_FOUND, tesk_aci_get_link_topo_handle(fake.Hw(), params, nullptr, &handle));
    EXPECT_EQ(TESK_ERR_NOT_FOUND, tesk_aci_get_netlist_node(fake.Hw(), params, &handle));
    EXPECT_EQ(0x7777, handle);
    // A search stops at the first failing index (the transport's own
    // retries of the topology command all ask index 0).
    fake.Commands.clear();
    EXPECT_EQ(TESK_ERR_NOT_FOUND, tesk_find_netlist_node(fake.Hw(), 9, 0x24, &handle));
    ASSERT_FALSE(fake.Commands.empty());
    for (const J63FakeCommand &command : fake.Commands) {
        // Byte 19 is the index asked for; a 1 here would mean that the search went on after a
        // failure.
        EXPECT_EQ(0, Byte(command, 19));
    }
}

TEST(TeskJ63PhyCmds, SearchTriesTenIndexesForAnAbsentPart)
{
    J63AciFake fake;
    fake.Handler = [](const J63FakeCommand &request, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        // Every index gets a successful answer, so a search for a part that is not there can end
        // only at its own limit.
        answer.Bytes[20] = request.Desc.Bytes[19]; // handle = index
        answer.Bytes[22] = static_cast<uint8_t>(0x40 + request.Desc.Bytes[19]); // part numbers 0x40-0x49
    };
    uint16_t handle = 0;
    // 0x99 lies outside the part numbers 0x40 to 0x49, so the indexes 0 to 9 are all tried before
    // the search gives up.
    EXPECT_EQ(TESK_ERR_NOT_FOUND, tesk_find_netlist_node(fake.Hw(), 11, 0x99, &handle));
    EXPECT_EQ(10u, fake.Commands.size());
    fake.Commands.clear();
    // Part 0x48 sits at index 8, and the search stops there: nine commands for the indexes 0 to 8,
    // and the handle equals the index.
    EXPECT_EQ(0, tesk_find_netlist_node(fake.Hw(), 11, 0x48, &handle));
    EXPECT_EQ(8, handle);
    EXPECT_EQ(9u, fake.Commands.size());
    EXPECT_EQ(11, Byte(fake.Commands[8], 18));
}

TEST(TeskJ63PhyCmds, FlowControlWritesOnlyAChangedPauseSetting)
{
    struct Case {
        const char *Name;
        uint32_t Requested;
        uint8_t ActiveCaps; // the active configuration's caps
        bool Writes;
        uint8_t WrittenCaps;
    };
    // The low two bits of the caps are the pause bits, 1 for transmit and 2 for receive. A write
    // keeps the 0x08 and adds 0x20: receive pause gives 0x08 | 0x20 | 0x02 = 0x2A. In the first
    // row the pause bits are 3 already, so nothing is written.
    const Case cases[] = {
        {"full, both already advertised", TESK_FC_FULL, 0x0B, false, 0},
        {"full from none", TESK_FC_FULL, 0x08, true, 0x2B},
        {"receive pause", TESK_FC_RX_PAUSE, 0x0B, true, 0x2A},
        {"transmit pause", TESK_FC_TX_PAUSE, 0x08, true, 0x29},
        {"none", TESK_FC_NONE, 0x0B, true, 0x28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        const uint8_t caps = c.ActiveCaps;
        fake.Handler = [caps](const J63FakeCommand &request, KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &buffer) {
            // Only the capability read gets data; the configuration write passes through
            // unchanged, so its recorded buffer is what the driver built.
            if (KepAdminQGetOpcode(&request.Desc) == TESK_ACI_OPC_GET_PHY_CAPS) {
                std::fill(buffer.begin(), buffer.end(), 0);
                buffer[0] = 0x04; // 1000BASE-T
                buffer[16] = caps;
            }
        };
        fake.Hw()->mac.fc.requested_mode = c.Requested;
        ASSERT_EQ(0, tesk_setup_fc_J63(fake.Hw()));
        // The capability read is sent in every row and the write is the optional second command.
        // Asserting the count also guards the access to Commands[1].
        ASSERT_EQ(c.Writes ? 2u : 1u, fake.Commands.size());
        if (c.Writes) {
            EXPECT_EQ(TESK_ACI_OPC_SET_PHY_CFG, KepAdminQGetOpcode(&fake.Commands[1].Desc));
            EXPECT_EQ(c.WrittenCaps, fake.Commands[1].Buffer[16]);
            // The PHY type read from the active configuration must come back unchanged in the
            // write, since only the pause setting is meant to differ.
            EXPECT_EQ(0x04, fake.Commands[1].Buffer[0]);
        }
    }
}

} // namespace

namespace {

TEST(TeskJ63PhyCmds, NvmAccessReachesOnlyTheAllowedRegisters)
{
    struct Case {
        uint32_t Offset;
        int32_t Allowed;
    };
    // The rows probe the edges: 0x81000 and 0x81FFC are in while 0x80FFC just below is out,
    // 0x82044 is in and 0x82048 out. 0x81002 lies inside a range but is not a multiple of 4.
    const Case cases[] = {
        {0xB6100, 0},    {0x83048, 0},    {0x82044, 0},    {0x82000, 0},  {0x8203C, 0},
        {0x82040, 0},    {0x81000, 0},    {0x81FFC, 0},    {0x81002, -46}, {0x82048, -46},
        {0x80FFC, -46},  {0x00000, -46},  {0xB6104, -46},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Offset);
        EXPECT_EQ(c.Allowed, tesk_nvm_access_reg_allowed(c.Offset));
    }
    J63AciFake fake;
    fake.SetReg(0x83048, 0x00300000);
    tesk_nvm_access_cmd read = {TESK_NVM_ACCESS_READ_REG, 0x83048, 4};
    // All ones differ from the register's value, so the comparison after the read fails if nothing
    // was stored.
    uint32_t data = 0xFFFFFFFF;
    ASSERT_EQ(0, tesk_nvm_access_register(fake.Hw(), &read, &data));
    EXPECT_EQ(0x00300000u, data);
    tesk_nvm_access_cmd write = {TESK_NVM_ACCESS_WRITE_REG, 0x82044, 4};
    // 0x82044 passed the check in the table above, yet writing it is refused: being on that list
    // is not enough for a write. The empty write log shows that the register was not touched.
    EXPECT_EQ(-46, tesk_nvm_access_register(fake.Hw(), &write, &data));
    EXPECT_TRUE(fake.WritesTo(0x82044).empty());
    // The offset is the one the read has just accepted, so the parameter error can come only from
    // the command 13, which is neither a read nor a write.
    tesk_nvm_access_cmd other = {13, 0x83048, 4};
    EXPECT_EQ(TESK_ERR_PARAM, tesk_nvm_access_register(fake.Hw(), &other, &data));
}

TEST(TeskJ63PhyCmds, ExpanderIsLookedUpOnce)
{
    J63AciFake fake;
    fake.Handler = [](const J63FakeCommand &request, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        // One handler serves both steps: the lookup is given handle 0x1234, low byte first, and
        // any other command gets the pin byte.
        if (KepAdminQGetOpcode(&request.Desc) == TESK_ACI_OPC_GET_LINK_TOPO_HANDLE) {
            answer.Bytes[20] = 0x34;
            answer.Bytes[21] = 0x12;
            answer.Bytes[22] = 0x21; // the expander's part number
        } else {
            answer.Bytes[16] = 0x5A; // the pin byte
        }
    };
    uint8_t pins = 0;
    ASSERT_EQ(0, tesk_read_sw_expander_pins(fake.Hw(), 3, &pins));
    EXPECT_EQ(0x5A, pins);
    // The first call needs the topology lookup and then the I2C read.
    ASSERT_EQ(2u, fake.Commands.size());
    fake.Commands.clear();
    ASSERT_EQ(0, tesk_read_sw_expander_pins(fake.Hw(), 3, &pins));
    ASSERT_EQ(1u, fake.Commands.size()); // no second lookup
    EXPECT_EQ(TESK_ACI_OPC_READ_I2C, KepAdminQGetOpcode(&fake.Commands[0].Desc));
    EXPECT_EQ(0x40, Byte(fake.Commands[0], 18));
    // The read carries handle 0x1234 although no lookup came before it this time, so it was kept
    // from the first call. Byte 22 is the register 3 that the caller asked for.
    EXPECT_EQ(0x34, Byte(fake.Commands[0], 20));
    EXPECT_EQ(0x12, Byte(fake.Commands[0], 21));
    EXPECT_EQ(3, Byte(fake.Commands[0], 22));
    EXPECT_EQ(1, Byte(fake.Commands[0], 24));
}

} // namespace
