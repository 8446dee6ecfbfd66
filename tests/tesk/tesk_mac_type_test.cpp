// The MAC type and register values of every device ID of the family, the
// refusal of foreign and unlisted identities, and what the generation
// initializers of tesk_init_shared_code install.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "debug_capture.h"
#include "tesk_api.h"
#include "tesk_semaphore.h"

namespace {

struct DeviceRow {
    uint16_t DeviceId;
    tesk_mac_type Type;
};

// Every device ID the family supports, by MAC type.
const DeviceRow kDevices[] = {
    {0x10B6, tesk_mac_J21}, {0x10C6, tesk_mac_J21}, {0x10C7, tesk_mac_J21}, {0x10C8, tesk_mac_J21},
    {0x10DB, tesk_mac_J21}, {0x10DD, tesk_mac_J21}, {0x10E1, tesk_mac_J21}, {0x10EC, tesk_mac_J21},
    {0x10F1, tesk_mac_J21}, {0x10F4, tesk_mac_J21}, {0x1508, tesk_mac_J21}, {0x150B, tesk_mac_J21},
    {0x10D8, tesk_mac_J23}, {0x10F7, tesk_mac_J23}, {0x10F8, tesk_mac_J23}, {0x10F9, tesk_mac_J23},
    {0x10FA, tesk_mac_J23}, {0x10FB, tesk_mac_J23}, {0x10FC, tesk_mac_J23}, {0x1507, tesk_mac_J23},
    {0x1514, tesk_mac_J23}, {0x1517, tesk_mac_J23}, {0x151C, tesk_mac_J23}, {0x1529, tesk_mac_J23},
    {0x152A, tesk_mac_J23}, {0x154A, tesk_mac_J23}, {0x154D, tesk_mac_J23}, {0x1557, tesk_mac_J23},
    {0x1558, tesk_mac_J23}, {0x155D, tesk_mac_J23}, {0xF0C4, tesk_mac_J23},
    {0x10ED, tesk_mac_J23_vf}, {0x152E, tesk_mac_J23_vf},
    {0x1512, tesk_mac_J46}, {0x1528, tesk_mac_J46}, {0x155C, tesk_mac_J46}, {0x1560, tesk_mac_J46},
    {0xF0C2, tesk_mac_J46},
    {0x1515, tesk_mac_J46_vf}, {0x1530, tesk_mac_J46_vf},
    {0x1562, tesk_mac_J47}, {0x1563, tesk_mac_J47}, {0x15D1, tesk_mac_J47}, {0xF0C6, tesk_mac_J47},
    {0x15A7, tesk_mac_J47EM_x}, {0x15AA, tesk_mac_J47EM_x}, {0x15AB, tesk_mac_J47EM_x},
    {0x15AC, tesk_mac_J47EM_x}, {0x15AD, tesk_mac_J47EM_x}, {0x15AE, tesk_mac_J47EM_x},
    {0x15B0, tesk_mac_J47EM_x}, {0xF0C7, tesk_mac_J47EM_x},
    {0x1306, tesk_mac_J47EM_a}, {0x1307, tesk_mac_J47EM_a}, {0x15C2, tesk_mac_J47EM_a},
    {0x15C3, tesk_mac_J47EM_a}, {0x15C4, tesk_mac_J47EM_a}, {0x15C6, tesk_mac_J47EM_a},
    {0x15C7, tesk_mac_J47EM_a}, {0x15C8, tesk_mac_J47EM_a}, {0x15CA, tesk_mac_J47EM_a},
    {0x15CC, tesk_mac_J47EM_a}, {0x15CE, tesk_mac_J47EM_a}, {0x15E4, tesk_mac_J47EM_a},
    {0x15E5, tesk_mac_J47EM_a}, {0xF0C9, tesk_mac_J47EM_a},
    {0x1564, tesk_mac_J47_vf}, {0x1565, tesk_mac_J47_vf},
    {0x15A8, tesk_mac_J47EM_x_vf}, {0x15A9, tesk_mac_J47EM_x_vf},
    {0x15B4, tesk_mac_J47EM_a_vf}, {0x15C5, tesk_mac_J47EM_a_vf},
    {0x57AC, tesk_mac_J63}, {0x57AE, tesk_mac_J63}, {0x57AF, tesk_mac_J63}, {0x57B0, tesk_mac_J63},
    {0x57B1, tesk_mac_J63}, {0x57B2, tesk_mac_J63},
    {0x57AD, tesk_mac_J63_vf},
};

// The register-value instance each MAC type uses.
const tesk_reg_values *ExpectedRegValues(tesk_mac_type type)
{
    switch (type) {
    case tesk_mac_J46:
    case tesk_mac_J46_vf:
        return &tesk_reg_values_J46;
    case tesk_mac_J47:
    case tesk_mac_J47_vf:
        return &tesk_reg_values_J47;
    case tesk_mac_J47EM_x:
    case tesk_mac_J47EM_x_vf:
        return &tesk_reg_values_J47EM_x;
    case tesk_mac_J47EM_a:
    case tesk_mac_J47EM_a_vf:
    case tesk_mac_J63:
    case tesk_mac_J63_vf:
        return &tesk_reg_values_J47EM_a;
    default:
        return &tesk_reg_values_base;
    }
}

tesk_hw RecordFor(uint16_t vendor, uint16_t device)
{
    tesk_hw hw{};
    hw.vendor_id = vendor;
    hw.device_id = device;
    return hw;
}

TEST(TeskMacType, EveryDeviceIdGivesItsMacTypeAndRegisterValues)
{
    for (const DeviceRow &row : kDevices) {
        SCOPED_TRACE(testing::Message() << "device 0x" << std::hex << row.DeviceId);
        tesk_hw hw = RecordFor(0x8086, row.DeviceId);
        EXPECT_EQ(TESK_SUCCESS, tesk_set_mac_type(&hw));
        EXPECT_EQ(row.Type, hw.mac.type);
        EXPECT_EQ(ExpectedRegValues(row.Type), hw.reg_values);
        // The table the module and the simulated host read agrees.
        EXPECT_EQ(static_cast<uint32_t>(row.Type), tesk_mac_type_for_device_id(0x8086, row.DeviceId));
    }
}

TEST(TeskMacType, TheDeviceIdTableHoldsExactlyTheFamilysIds)
{
    std::set<uint16_t> expected;
    for (const DeviceRow &row : kDevices) {
        expected.insert(row.DeviceId);
    }
    std::set<uint16_t> listed;
    for (uint32_t i = 0; i < tesk_device_id_count; i++) {
        EXPECT_TRUE(listed.insert(tesk_device_id_table[i].DeviceId).second)
            << "listed twice: 0x" << std::hex << tesk_device_id_table[i].DeviceId;
    }
    EXPECT_EQ(expected, listed);
}

TEST(TeskMacType, ForeignVendorAndUnlistedDevicesAreRefused)
{
    struct Case {
        const char *Name;
        uint16_t Vendor;
        uint16_t Device;
        const char *Line;
        bool RegValuesReset; // reg_values points at the base instance afterwards
    };
    const Case cases[] = {
        {"unlisted inside the ID range", 0x8086, 0x1509, "tesk_set_mac_type: Unsupported device id: 1509\n", true},
        {"another family's device", 0x8086, 0x1592, "tesk_set_mac_type: Unsupported device id: 1592\n", true},
        {"zero device", 0x8086, 0x0000, "tesk_set_mac_type: Unsupported device id: 0\n", true},
        {"foreign vendor with a listed device", 0x15B3, 0x10FB, "tesk_set_mac_type: Unsupported vendor id: 15b3\n",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        tesk_hw hw = RecordFor(c.Vendor, c.Device);
        // What an earlier identification left must survive the refusal.
        hw.mac.type = tesk_mac_J23;
        hw.reg_values = &tesk_reg_values_J47;
        EXPECT_EQ(TESK_ERR_DEVICE_NOT_SUPPORTED, tesk_set_mac_type(&hw));
        EXPECT_EQ(tesk_mac_J23, hw.mac.type);
        EXPECT_EQ(c.RegValuesReset ? &tesk_reg_values_base : &tesk_reg_values_J47, hw.reg_values);
        EXPECT_NE(std::string::npos, capture.Text().find(c.Line));
        EXPECT_EQ(0u, tesk_mac_type_for_device_id(c.Vendor, c.Device));
    }
}

TEST(TeskMacType, RegisterValueInstancesHoldTheGenerationsAddresses)
{
    struct Case {
        const char *Name;
        const tesk_reg_values *Values;
        uint32_t Eec, Swsm, Sync, Fwsm, Factps, Ciaa, Ciad, Sdp0Gpien, Sdp2Cause, I2cDataOe, I2cCtl;
    };
    const Case cases[] = {
        {"base", &tesk_reg_values_base, 0x10010, 0x10140, 0x10160, 0x10148, 0x10150, 0x11088, 0x1108C, 0x1,
         0x4000000, 0, 0x28},
        {"J46", &tesk_reg_values_J46, 0x10010, 0x10140, 0x10160, 0x10148, 0x10150, 0x11088, 0x1108C, 0x2, 0x8000000,
         0, 0x28},
        {"J47", &tesk_reg_values_J47, 0x10010, 0x10140, 0x10160, 0x10148, 0x10150, 0x11508, 0x11510, 0x2, 0x8000000,
         0x800, 0x15F5C},
        {"J47EM_x", &tesk_reg_values_J47EM_x, 0x10010, 0x10140, 0x10160, 0x10148, 0x10150, 0x11508, 0x11510, 0x2,
         0x8000000, 0x800, 0x15F5C},
        {"J47EM_a", &tesk_reg_values_J47EM_a, 0x15FF8, 0x15F70, 0x15F78, 0x15F74, 0x15FEC, 0x11508, 0x11510, 0x2,
         0x8000000, 0x800, 0x15F5C},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Eec, c.Values->eec);
        EXPECT_EQ(c.Swsm, c.Values->swsm);
        EXPECT_EQ(c.Sync, c.Values->sw_fw_sync);
        EXPECT_EQ(c.Fwsm, c.Values->fwsm);
        EXPECT_EQ(c.Factps, c.Values->factps);
        EXPECT_EQ(c.Ciaa, c.Values->ciaa);
        EXPECT_EQ(c.Ciad, c.Values->ciad);
        EXPECT_EQ(c.Sdp0Gpien, c.Values->sdp0_gpien);
        EXPECT_EQ(c.Sdp2Cause, c.Values->sdp2_cause);
        EXPECT_EQ(c.I2cDataOe, c.Values->i2c_data_oe_n_en);
        EXPECT_EQ(c.I2cCtl, c.Values->i2cctl);
    }
    // The device the J47EM_a register values are known by.
    tesk_hw hw = RecordFor(0x8086, 0x1306);
    ASSERT_EQ(TESK_SUCCESS, tesk_set_mac_type(&hw));
    EXPECT_EQ(tesk_mac_J47EM_a, hw.mac.type);
    EXPECT_EQ(0x15FF8u, hw.reg_values->eec);
}

using AcquireFn = int32_t (*)(tesk_hw *, uint32_t);
using ReleaseFn = void (*)(tesk_hw *, uint32_t);

TEST(TeskInitSharedCode, EachGenerationInstallsItsSemaphoresAndFlags)
{
    struct Case {
        uint16_t Device;
        int32_t Status;
        AcquireFn Acquire;
        ReleaseFn Release;
        bool InitSemaphores; // init_sw_fw_semaphores filled
        bool Fpga;
        uint8_t LinkAddress;
    };
    const Case cases[] = {
        {0x10C6, TESK_SUCCESS, tesk_acquire_swfw_sync, tesk_release_swfw_sync, false, false, 0},
        {0x10FB, TESK_SUCCESS, tesk_acquire_swfw_sync, tesk_release_swfw_sync, false, false, 0},
        {0xF0C4, TESK_SUCCESS, tesk_acquire_swfw_sync, tesk_release_swfw_sync, false, true, 0},
        {0x1528, TESK_SUCCESS, tesk_acquire_swfw_sync_J46, tesk_release_swfw_sync_J46, true, false, 0},
        {0xF0C2, TESK_SUCCESS, tesk_acquire_swfw_sync_J46, tesk_release_swfw_sync_J46, true, true, 0},
        {0x1563, TESK_SUCCESS, tesk_acquire_swfw_sync_J46, tesk_release_swfw_sync_J46, true, false, 0},
        {0xF0C6, TESK_SUCCESS, tesk_acquire_swfw_sync_J46, tesk_release_swfw_sync_J46, true, true, 0},
        {0x15AD, TESK_SUCCESS, tesk_acquire_swfw_sync_J47em, tesk_release_swfw_sync_J47em, true, false, 0xBE},
        {0xF0C7, TESK_SUCCESS, tesk_acquire_swfw_sync_J47em, tesk_release_swfw_sync_J47em, true, true, 0xBE},
        {0x15C8, TESK_SUCCESS, tesk_acquire_swfw_sync_J47a, tesk_release_swfw_sync_J47a, true, false, 0},
        {0xF0C9, TESK_SUCCESS, tesk_acquire_swfw_sync_J47a, tesk_release_swfw_sync_J47a, true, true, 0},
        {0x57B0, TESK_SUCCESS, tesk_acquire_swfw_sync_J46, tesk_release_swfw_sync_J46, true, false, 0},
        {0x57AC, TESK_SUCCESS, tesk_acquire_swfw_sync_J46, tesk_release_swfw_sync_J46, true, true, 0},
        // Virtual functions: only the MAC operations a virtual function has.
        {0x10ED, TESK_SUCCESS, nullptr, nullptr, false, true, 0},
        {0x15C5, TESK_SUCCESS, nullptr, nullptr, false, true, 0},
        {0x57AD, TESK_SUCCESS, nullptr, nullptr, false, true, 0},
        // Unsupported: nothing installed, but the poll limit is still set.
        {0x1509, TESK_ERR_DEVICE_NOT_SUPPORTED, nullptr, nullptr, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "device 0x" << std::hex << c.Device);
        tesk_hw hw = RecordFor(0x8086, c.Device);
        EXPECT_EQ(c.Status, tesk_init_shared_code(&hw));
        EXPECT_EQ(c.Acquire, hw.mac.ops.acquire_swfw_sync);
        EXPECT_EQ(c.Release, hw.mac.ops.release_swfw_sync);
        EXPECT_EQ(c.InitSemaphores, hw.mac.ops.init_sw_fw_semaphores != nullptr);
        EXPECT_EQ(c.Fpga, hw.mac.fpga_platform);
        EXPECT_EQ(c.LinkAddress, hw.link.addr);
        EXPECT_EQ(90u, hw.mac.max_link_up_polls);
    }
}

TEST(TeskInitSharedCode, ForeignVendorLeavesEveryTableEmpty)
{
    tesk_hw hw = RecordFor(0x14E4, 0x10FB);
    EXPECT_EQ(TESK_ERR_DEVICE_NOT_SUPPORTED, tesk_init_shared_code(&hw));
    EXPECT_EQ(tesk_mac_unknown, hw.mac.type);
    EXPECT_EQ(90u, hw.mac.max_link_up_polls);
    const tesk_hw empty{};
    EXPECT_EQ(0, std::memcmp(&empty.mac.ops, &hw.mac.ops, sizeof(hw.mac.ops)));
    EXPECT_EQ(0, std::memcmp(&empty.phy.ops, &hw.phy.ops, sizeof(hw.phy.ops)));
    EXPECT_EQ(0, std::memcmp(&empty.eeprom.ops, &hw.eeprom.ops, sizeof(hw.eeprom.ops)));
    EXPECT_EQ(TESK_NOT_IMPLEMENTED, tesk_acquire_swfw_semaphore(&hw, TESK_GSSR_EEP_SM));
}

TEST(TeskInitSharedCode, PhysicalFunctionsStartWithoutAnIdentifiedModule)
{
    for (uint16_t device : {uint16_t{0x10C6}, uint16_t{0x10FB}, uint16_t{0x1528}, uint16_t{0x1563}, uint16_t{0x15AD},
                            uint16_t{0x15C8}, uint16_t{0x57B0}}) {
        SCOPED_TRACE(testing::Message() << "device 0x" << std::hex << device);
        tesk_hw hw = RecordFor(0x8086, device);
        ASSERT_EQ(TESK_SUCCESS, tesk_init_shared_code(&hw));
        EXPECT_EQ(TESK_SFP_TYPE_UNKNOWN, hw.phy.sfp_type);
    }
}

} // namespace
