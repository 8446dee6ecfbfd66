// The J63 capability lists: the list command, and the parsing of device and
// function elements into the hardware record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "tesk_j63_aci_fake.h"
#include "tesk_j63_fw.h"

namespace {

// Checks how firmware capability lists end up in the hardware record, with a fake admin queue in
// place of the device. Most tests describe elements as plain structs, install a handler that
// encodes them into the command buffer, call tesk_get_caps and compare the fields of dev_caps and
// func_caps. The handler has to be in place before the call, since it answers while the command
// runs. The device list is read before the function list, and some function values are worked out
// from what the device list reported. The remaining tests cover refused opcodes, firmware errors,
// unknown ids and a count larger than the buffer.
struct Elem {
    uint16_t Cap;
    uint32_t Number;
    uint32_t Logical;
    uint32_t Physical;
};

// Writes the value least significant byte first, whatever the host's byte order: 9728 (0x2600)
// becomes 00 26 00 00. The buffer is not grown, so at + 4 must lie within it.
void PutU32(std::vector<uint8_t> &buf, size_t at, uint32_t value)
{
    for (uint32_t b = 0; b < 4; ++b) {
        buf[at + b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

// A firmware that lists these device and function elements.
void ListCaps(J63AciFake &fake, std::vector<Elem> Device, std::vector<Elem> Function, uint16_t DeviceRetval = 0)
{
    // The lists are captured by value because the handler runs after ListCaps has returned, when
    // its parameters are gone.
    fake.Handler = [Device, Function, DeviceRetval](const J63FakeCommand &cmd, KEP_ADMINQ_DESCRIPTOR &answer,
                                                    std::vector<uint8_t> &buffer) {
        const bool device = KepAdminQGetOpcode(&cmd.Desc) == TESK_ACI_OPC_LIST_DEV_CAPS;
        // Any opcode other than the device list gets the function elements.
        const std::vector<Elem> &list = device ? Device : Function;
        for (size_t i = 0; i < list.size(); ++i) {
            // Elements sit at a fixed stride: id in bytes 0-1, then number, logical id and
            // physical id at 4, 8 and 12. Bytes 2-3 are not written. Indexing is unchecked, so a
            // list must fit in the command's buffer.
            const size_t at = i * TESK_ACI_CAP_ELEM_SIZE;
            buffer[at] = static_cast<uint8_t>(list[i].Cap);
            buffer[at + 1] = static_cast<uint8_t>(list[i].Cap >> 8);
            PutU32(buffer, at + 4, list[i].Number);
            PutU32(buffer, at + 8, list[i].Logical);
            PutU32(buffer, at + 12, list[i].Physical);
        }
        // Parameter 4 carries the element count back to the driver.
        KepAdminQSetParameter32(&answer, 4, static_cast<uint32_t>(list.size()));
        KepAdminQSetFlags(&answer, KepAdminQGetFlags(&answer) | TESK_ACI_FLAG_BUF);
        // Only the device answer takes the chosen return value, so a test can fail the first
        // command of tesk_get_caps without touching the second.
        if (device) {
            KepAdminQSetReturnValue(&answer, DeviceRetval);
        }
    };
}

TEST(TeskJ63AciCaps, ListRefusesOtherOpcodesAndReportsTheCountWhateverTheResult)
{
    J63AciFake fake;
    std::vector<uint8_t> buf(TESK_ACI_CAPS_BUFFER_SIZE);
    // Starts at a value the firmware never reports, so the 2 below must have been written by the
    // call.
    uint32_t count = 99;
    EXPECT_EQ(TESK_ERR_PARAM, tesk_aci_list_caps(fake.Hw(), buf.data(), 4096, &count, TESK_ACI_OPC_DISABLE_RXEN));
    // The wrong opcode is turned down before anything is sent.
    EXPECT_TRUE(fake.Commands.empty());
    // Return value 5 makes the command fail, yet the answer still holds two elements and their
    // count.
    ListCaps(fake, {{0x47, 1500, 0, 0}, {0x41, 8, 0, 0}}, {}, 5);
    EXPECT_EQ(TESK_ERR_ACI_ERROR, tesk_aci_list_caps(fake.Hw(), buf.data(), 4096, &count, TESK_ACI_OPC_LIST_DEV_CAPS));
    EXPECT_EQ(2u, count);
}

TEST(TeskJ63AciCaps, CommonCapabilitiesOfBothLists)
{
    const std::vector<Elem> common = {
        {0x0005, 0x3, 0, 0},         {0x0012, 1, 0, 0},      {0x0014, 2, 0, 0},
        {0x0018, 1, 0xF, 8},         {0x0040, 512, 64, 0},   {0x0041, 16, 0, 32},
        {0x0042, 24, 0, 48},         {0x0043, 65, 0, 1},     {0x0047, 9728, 0, 0},
        {0x0048, 1, 0, 0},           {0x0049, 0, 0, 0},      {0x004B, 0, 0, 0},
        {0x0076, 7, 0, 0},           {0x0077, 2, 0, 0},      {0x0080, 0x2B, 0, 0},
        {0x0082, 0x11, 0x22, 0x0503}, {0x0090, 1, 0, 0},     {0x0097, 1, 0, 0},
    };
    J63AciFake fake;
    ListCaps(fake, common, common);
    ASSERT_EQ(TESK_SUCCESS, tesk_get_caps(fake.Hw()));
    // One command per list, device first.
    ASSERT_EQ(2u, fake.Commands.size());
    EXPECT_EQ(TESK_ACI_OPC_LIST_DEV_CAPS, KepAdminQGetOpcode(&fake.Commands[0].Desc));
    EXPECT_EQ(TESK_ACI_OPC_LIST_FUNC_CAPS, KepAdminQGetOpcode(&fake.Commands[1].Desc));
    // Both records embed the same common structure, and both lists hold the same elements, so one
    // set of expectations serves for both.
    const tesk_hw_common_caps *lists[] = {&fake.Hw()->dev_caps.common_cap, &fake.Hw()->func_caps.common_cap};
    for (const tesk_hw_common_caps *c : lists) {
        SCOPED_TRACE(c == lists[0] ? "device" : "function");
        EXPECT_EQ(0x3u, c->valid_functions);
        EXPECT_EQ(1u, c->sr_iov_1_1);
        EXPECT_EQ(0u, c->qorvix); // only a number of 1 sets it
        EXPECT_EQ(1u, c->dcb);
        // One element can fill several fields: 0x0018 gives dcb from its number, the bitmap 0xF
        // from its logical id and maxtc 8 from its physical id.
        EXPECT_EQ(0xFu, c->active_tc_bitmap);
        EXPECT_EQ(8u, c->maxtc);
        EXPECT_EQ(512u, c->rss_table_size);
        EXPECT_EQ(64u, c->rss_table_entry_width);
        EXPECT_EQ(16u, c->num_rxq);
        EXPECT_EQ(32u, c->rxq_first_id);
        EXPECT_EQ(24u, c->num_txq);
        EXPECT_EQ(48u, c->txq_first_id);
        EXPECT_EQ(65u, c->num_msix_vectors);
        EXPECT_EQ(1u, c->msix_vector_first_id);
        EXPECT_EQ(9728u, c->max_mtu);
        EXPECT_EQ(1u, c->update_pending_nvm);
        EXPECT_EQ(1u, c->update_pending_orom);
        EXPECT_EQ(0u, c->update_pending_netlist);
        EXPECT_EQ(1u, c->pcie_reset_avoidance);
        EXPECT_EQ(0u, c->reset_restrict_support);
        // 0x2B: bits 0, 1, 3 and 5.
        EXPECT_EQ(1u, c->sec_rev_disabled);
        EXPECT_EQ(1u, c->update_disabled);
        EXPECT_EQ(1u, c->nvm_unified_update);
        EXPECT_EQ(1u, c->netlist_auth);
        // Element 0x0082 fills index 1: number and logical id give the two version halves. Its
        // physical id 0x0503 splits into part number 0x05 in the high byte and the load and
        // program enables in the low byte 0x03.
        EXPECT_EQ(0x11u, c->ext_topo_dev_img_ver_high[1]);
        EXPECT_EQ(0x22u, c->ext_topo_dev_img_ver_low[1]);
        EXPECT_EQ(0x05u, c->ext_topo_dev_img_part_num[1]);
        EXPECT_EQ(1u, c->ext_topo_dev_img_load_en[1]);
        EXPECT_EQ(1u, c->ext_topo_dev_img_prog_en[1]);
        EXPECT_EQ(0u, c->ext_topo_dev_img_ver_high[0]);
        EXPECT_EQ(1u, c->orom_recovery_update);
        EXPECT_EQ(0u, c->next_cluster_id_support);
        EXPECT_EQ(1u, c->ptp_by_phy_support);
    }
}

// The same id can mean different things in each list. 0x0013 gives the exposed VF count in the
// device list, but in the function list it gives the allocated VFs (8) and, from the logical id,
// the first VF (16).
TEST(TeskJ63AciCaps, DeviceAndFunctionOwnCapabilities)
{
    J63AciFake fake;
    ListCaps(fake,
             {{0x0005, 0x0B, 0, 0}, {0x0013, 64, 0, 0}, {0x0017, 768, 0, 0}, {0x0045, 8192, 0, 0},
              {0x0046, 0x03000000u | 0xBA, 0x3, 0x5}},
             {{0x0013, 8, 16, 0}, {0x0017, 0, 0, 0}, {0x0046, 0x00150017u, 0, 0}});
    ASSERT_EQ(TESK_SUCCESS, tesk_get_caps(fake.Hw()));
    const tesk_hw_dev_caps &dev = fake.Hw()->dev_caps;
    // Number of bits set in valid functions: 0x0B has three.
    EXPECT_EQ(3u, dev.num_funcs);
    EXPECT_EQ(64u, dev.num_vfs_exposed);
    EXPECT_EQ(768u, dev.num_vsi_allocd_to_host);
    EXPECT_EQ(8192u, dev.num_gorlance_fltr);
    // 0xBA: owner 2, owned, owner 3, owned; bits 24 and 25.
    EXPECT_EQ(2u, dev.ts_dev_info.tmr0_owner);
    EXPECT_EQ(1u, dev.ts_dev_info.tmr0_owned);
    EXPECT_EQ(3u, dev.ts_dev_info.tmr1_owner);
    EXPECT_EQ(1u, dev.ts_dev_info.tmr1_owned);
    EXPECT_EQ(1u, dev.ts_dev_info.ieee_1588);
    // The 1588 flag is kept twice, in the timer details and in the common capabilities, and the
    // two must agree.
    EXPECT_EQ(1u, dev.common_cap.ieee_1588);
    EXPECT_EQ(1u, dev.ts_dev_info.tmr0_ena);
    EXPECT_EQ(0u, dev.ts_dev_info.tmr1_ena);
    // The enabled ports come from the element's logical id and the ownership map from its physical
    // id, not from the number decoded above.
    EXPECT_EQ(3u, dev.ts_dev_info.ena_ports);
    EXPECT_EQ(5u, dev.ts_dev_info.tmr_own_map);
    const tesk_hw_func_caps &func = fake.Hw()->func_caps;
    EXPECT_EQ(8u, func.num_allocd_vfs);
    EXPECT_EQ(16u, func.vf_base_id);
    // Valid functions 0x0B: three of bits 0-7.
    EXPECT_EQ(256u, func.guar_num_vsi);
    // 0x00150017: bits 0, 1, 2, 4; clock frequency 5; clock source.
    EXPECT_EQ(1u, func.ts_func_info.ieee_1588);
    EXPECT_EQ(1u, func.common_cap.ieee_1588);
    EXPECT_EQ(1u, func.ts_func_info.src_tmr_owned);
    EXPECT_EQ(1u, func.ts_func_info.tmr_ena);
    EXPECT_EQ(1u, func.ts_func_info.tmr_index_owned);
    EXPECT_EQ(5u, func.ts_func_info.clk_freq);
    EXPECT_EQ(5u, func.ts_func_info.valid_clk_freq);
    EXPECT_EQ(1u, func.ts_func_info.clk_src);
    EXPECT_EQ(0u, func.ts_func_info.tmr_index_assoc);
}

// The share is 768 divided by the functions set in bits 0-7 of the device list's valid functions.
// No 0x0017 element is in the device list here, so the 768 is not taken from firmware. This is why
// the device list must be parsed first.
TEST(TeskJ63AciCaps, GuaranteedVsisShareAmongTheDevicesFunctions)
{
    struct Case {
        uint32_t ValidFunctions;
        uint32_t Vsi;
    };
    // 0x3 has two functions, giving 384, and 0xFF has eight, giving 96. 0x300 has bits only above
    // bit 7, so it counts as no functions, like 0, and the result is 0 instead of a division by
    // zero.
    for (const Case &c : {Case{0x3, 384}, Case{0x1, 768}, Case{0xFF, 96}, Case{0x300, 0}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "valid functions 0x" << std::hex << c.ValidFunctions);
        J63AciFake fake;
        ListCaps(fake, {{0x0005, c.ValidFunctions, 0, 0}}, {{0x0017, 0, 0, 0}});
        ASSERT_EQ(TESK_SUCCESS, tesk_get_caps(fake.Hw()));
        EXPECT_EQ(c.Vsi, fake.Hw()->func_caps.guar_num_vsi);
    }
}

TEST(TeskJ63AciCaps, UnknownClockFrequencyIsKeptButNotValid)
{
    for (uint32_t freq : {6u, 7u}) {
        SCOPED_TRACE(testing::Message() << "frequency " << freq);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        J63AciFake fake;
        // The frequency field starts at bit 16, so 6 is sent as 0x00060000.
        ListCaps(fake, {}, {{0x0046, freq << 16, 0, 0}});
        // An unknown frequency is logged but does not fail the call; callers tell the cases apart
        // by valid_clk_freq.
        ASSERT_EQ(TESK_SUCCESS, tesk_get_caps(fake.Hw()));
        EXPECT_EQ(freq, fake.Hw()->func_caps.ts_func_info.clk_freq);
        EXPECT_EQ(0u, fake.Hw()->func_caps.ts_func_info.valid_clk_freq);
        EXPECT_NE(std::string::npos,
                  capture.Text().find("1588 func caps: unknown clock frequency " + std::to_string(freq) + "\n"));
    }
}

TEST(TeskJ63AciCaps, UnknownIdsAreLoggedAndTheRecordStillFilled)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    J63AciFake fake;
    // The unknown element comes last in one list and first in the other, so parsing has to carry
    // on past it to reach max_mtu in the function list. 0x0146 shares its low byte with the known
    // 0x0046, which shows that the whole 16-bit id is compared.
    ListCaps(fake, {{0x0047, 1500, 0, 0}, {0x0999, 1, 0, 0}}, {{0x0046 + 0x100, 1, 0, 0}, {0x0047, 9000, 0, 0}});
    ASSERT_EQ(TESK_SUCCESS, tesk_get_caps(fake.Hw()));
    EXPECT_EQ(1500u, fake.Hw()->dev_caps.common_cap.max_mtu);
    EXPECT_EQ(9000u, fake.Hw()->func_caps.common_cap.max_mtu);
    const std::string text = capture.Text();
    // The bracketed number is the element's position in its own list, counted from 0.
    EXPECT_NE(std::string::npos, text.find("dev caps: unknown capability[1]: 0x999\n"));
    EXPECT_NE(std::string::npos, text.find("func caps: unknown capability[0]: 0x146\n"));
    EXPECT_NE(std::string::npos, text.find("dev caps: max_mtu = 1500\n"));
}

TEST(TeskJ63AciCaps, AFailedDeviceListLeavesTheRecordsAndSkipsTheFunctionList)
{
    J63AciFake fake;
    // Marker values that differ from those in the lists, so any parsing after the failure would
    // show as 1500 or 9000.
    fake.Hw()->dev_caps.common_cap.max_mtu = 1234;
    fake.Hw()->func_caps.common_cap.max_mtu = 4321;
    ListCaps(fake, {{0x0047, 1500, 0, 0}}, {{0x0047, 9000, 0, 0}}, 5);
    EXPECT_EQ(TESK_ERR_ACI_ERROR, tesk_get_caps(fake.Hw()));
    EXPECT_EQ(1u, fake.Commands.size());
    EXPECT_EQ(1234u, fake.Hw()->dev_caps.common_cap.max_mtu);
    EXPECT_EQ(4321u, fake.Hw()->func_caps.common_cap.max_mtu);
}

TEST(TeskJ63AciCaps, ACountBeyondTheBufferIsBounded)
{
    J63AciFake fake;
    fake.Handler = [](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &buffer) {
        // Fills the whole buffer with max_mtu elements of value 0x10, so the result is the same
        // however many of them are parsed.
        for (size_t i = 0; i < buffer.size(); i += TESK_ACI_CAP_ELEM_SIZE) {
            buffer[i] = 0x47;
            buffer[i + 4] = 0x10;
        }
        // At 16 bytes or more per element, 100000 elements would take at least 1,600,000 bytes.
        // The parser must stop at the end of the buffer instead of trusting this count.
        KepAdminQSetParameter32(&answer, 4, 100000u);
        KepAdminQSetFlags(&answer, KepAdminQGetFlags(&answer) | TESK_ACI_FLAG_BUF);
    };
    // Reads the device list alone, and the oversized count is not treated as an error.
    EXPECT_EQ(TESK_SUCCESS, tesk_read_dev_caps(fake.Hw(), &fake.Hw()->dev_caps));
    EXPECT_EQ(0x10u, fake.Hw()->dev_caps.common_cap.max_mtu);
}

} // namespace
