// The 1-gigabit shared code's PHY accessors against the simulated PHY,
// through a record whose register slots reach the simulated device: PHY
// identification of every identifier the table lists and the address
// search, MDIC with the error bit, retries and the retry switch, each
// family's page scheme (KYT, STV, STV 2, ZBT with its wake-up and debug
// windows, Q79, GPY), MMD, the SGMII PHY and SFP bytes over I2CCMD.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_sim_record_fixture.h"
#include "kepdebugcategories.h"
#include "olvi_devids.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_phy.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "test_adapter.h"

namespace {

// Walks the device table and returns the first ID of the MAC type that olvi_identify_device_id
// maps to itself; a row whose ID is identified as a different one is skipped. Gives 0 when the
// type has no such row.
uint16_t DeviceIdOf(uint32_t macType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType &&
            olvi_identify_device_id(olvi_device_id_table[i].DeviceId) == olvi_device_id_table[i].DeviceId) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

// The acquire and release operations receive nothing but the hardware record, so their call counts
// live at file scope. Start() zeroes both, and the counts a test expects run from its last
// Start().
uint32_t g_acquired = 0;
uint32_t g_released = 0;
int32_t CountingAcquire(fumo_hw *)
{
    g_acquired++;
    return FUMO_SUCCESS;
}
void CountingRelease(fumo_hw *) { g_released++; }
int32_t RefusingAcquire(fumo_hw *) { return FUMO_ERR_SWFW_SYNC; }

class FumoPhySim : public FumoSimRecordTest {
protected:
    // Brings up a simulated adapter and sets up the record by hand. extra is joined straight to
    // the adapter section, so its lines have to be keys of that section; faults gets a section of
    // its own behind it. A test that wants another PHY address or accessor has to set it after
    // this call, which would overwrite it.
    void Start(uint32_t macType, const std::string &extra = std::string(), const std::string &faults = "")
    {
        StartHost(AdapterSection(DeviceIdOf(macType)) + extra + (faults.empty() ? "" : "[faults]\n" + faults));
        if (!m_host->Ok()) {
            return;
        }
        m_hw.mac.type = macType;
        fumo_init_phy_ops_generic(&m_hw);
        // These assignments follow the generic initialization so that, whatever it puts into the
        // operation table, the counting and MDIC functions are the ones in force.
        m_hw.phy.ops.acquire = CountingAcquire;
        m_hw.phy.ops.release = CountingRelease;
        m_hw.phy.ops.read_reg = fumo_read_phy_reg_mdic;
        m_hw.phy.ops.write_reg = fumo_write_phy_reg_mdic;
        m_hw.phy.addr = 1;
        g_acquired = g_released = 0;
    }

    // Looks into the simulator's own registers instead of going through the accessors. A write and
    // a read that both went to the wrong page or address would agree with each other, and this
    // look from outside shows it. A register the simulator does not have fails the expectation.
    uint16_t Held(uint32_t address, uint32_t page, uint32_t reg)
    {
        uint16_t value = 0;
        EXPECT_TRUE(SimFw1PhyRegister(Device(), address, page, reg, &value));
        return value;
    }
};

// Each table row gets its own simulated PHY behind the same MAC type, and its identifier is read
// back through the registers. The rows are also counted by type: the type lookup works from the
// same table, so it would agree with a row that has the wrong type.
TEST_F(FumoPhySim, EveryIdentifierOfTheTableIsIdentifiedWithItsType)
{
    ASSERT_EQ(32u, fumo_phy_id_count);
    uint32_t perType[17] = {};
    for (uint32_t i = 0; i < fumo_phy_id_count; i++) {
        const fumo_phy_id_row &row = fumo_phy_id_table[i];
        SCOPED_TRACE(row.id);
        perType[row.type]++;
        char line[40];
        // The low bits carry the revision: an identifier ending in 0 is presented ending in 3, and
        // fumo_get_phy_id has to split that into the bare identifier and revision 3.
        std::snprintf(line, sizeof line, "phy_id = 0x%08X\n", row.id | 0x3u);
        Start(fumo_Q60, line);
        ASSERT_EQ(FUMO_SUCCESS, fumo_get_phy_id(&m_hw));
        EXPECT_EQ(row.id, m_hw.phy.id);
        EXPECT_EQ(3u, m_hw.phy.revision);
        EXPECT_EQ(row.type, fumo_phy_type_for_id(m_hw.phy.id));
    }
    // The position is the type number and the value its number of rows, 32 in all. A type of 17 or
    // more would need larger arrays and a larger loop bound.
    const uint32_t expected[17] = {0, 0, 10, 0, 1, 1, 1, 4, 2, 4, 4, 1, 1, 1, 0, 1, 1};
    for (uint32_t type = 0; type < 17; type++) {
        EXPECT_EQ(expected[type], perType[type]) << "type " << type;
    }
    EXPECT_EQ(FUMO_PHY_ID_Q63_A + 0x10, FUMO_PHY_ID_Q63_B);
    EXPECT_EQ(FUMO_PHY_ID_Q63_B + 0x10, FUMO_PHY_ID_Q63_C);
    EXPECT_EQ(FUMO_PHY_ID_Q63_C + 0x10, FUMO_PHY_ID_Q63_D);
    // 0x01410C10 lies just 0x10 above the identifier the Q79 test starts its PHY with; a near
    // match must not be enough to get a type.
    EXPECT_EQ(FUMO_PHY_TYPE_UNKNOWN, fumo_phy_type_for_id(0x01410C10));
    EXPECT_EQ(FUMO_PHY_TYPE_UNKNOWN, fumo_phy_type_for_id(0));
}

TEST_F(FumoPhySim, IdentificationWithoutReadOperationDoesNothing)
{
    Start(fumo_Q60);
    m_hw.phy.ops.read_reg = nullptr;
    m_hw.phy.id = 0x1234;
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_phy_id(&m_hw));
    EXPECT_EQ(0x1234u, m_hw.phy.id);
}

TEST_F(FumoPhySim, IdentificationReturnsTheReadError)
{
    Start(fumo_Q60, "phy_address = 4\n");
    m_hw.phy.addr = 1;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_get_phy_id(&m_hw));
}

TEST_F(FumoPhySim, AddressSearchFindsThePhyOrReportsNone)
{
    Start(fumo_Q64, "phy_address = 6\n");
    m_hw.phy.addr = 0;
    EXPECT_EQ(FUMO_SUCCESS, fumo_find_phy_address(&m_hw));
    EXPECT_EQ(6u, m_hw.phy.addr);
    EXPECT_EQ(SimFw1PhyDefaultId(fumo_Q64), m_hw.phy.id);

    // The PHY does answer here, but with an identifier of no known type. An answer alone must not
    // end the search, which goes through the addresses and reports the type error.
    Start(fumo_Q64, "phy_id = 0x00112230\n"); // a PHY the table does not know
    // The simulated clock counts nanoseconds, so 80 waits of 1 ms come to 80,000,000. The check is
    // a lower bound because the reads may take time of their own.
    const uint64_t before = SimClockNow();
    EXPECT_EQ(FUMO_ERR_PHY_TYPE, fumo_find_phy_address(&m_hw));
    // Eight addresses, ten reads each, 1 ms apart.
    EXPECT_GE(SimClockNow() - before, 80ull * 1000000ull);
}

TEST_F(FumoPhySim, MdicReadsAndWritesTheRequestedRegister)
{
    Start(fumo_Q60);
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_mdic(&m_hw, 4, 0x0DE1));
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_mdic(&m_hw, 4, &value));
    EXPECT_EQ(0x0DE1u, value);
    EXPECT_EQ(0x0DE1u, Held(1, 0, 4));
    // 32 is the first number past the registers 0 to 31. The write to 0x40 has to be refused too:
    // cut to five bits it would land in register 0.
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_phy_reg_mdic(&m_hw, 32, &value));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_write_phy_reg_mdic(&m_hw, 0x40, 1));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_phy_reg_mdic(&m_hw, 2, nullptr));
}

// The first attempt logs one MDI error, and each further attempt adds a retry message and another
// error. A count of 0 gives one error and no message, a count of 2 three errors and two messages.
TEST_F(FumoPhySim, MdicErrorRetriesAsTheRetryCountSays)
{
    struct Case {
        uint32_t Retries;
        size_t Messages;
    } cases[] = {{0, 0}, {2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Retries);
        Start(fumo_Q60);
        m_hw.phy.addr = 3; // nobody there: the error bit
        m_hw.phy.retry_count = c.Retries;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t value = 0;
        EXPECT_EQ(FUMO_ERR_PHY, fumo_read_phy_reg_mdic(&m_hw, 2, &value));
        const std::string text = debug.Text();
        size_t retries = 0, errors = 0;
        for (size_t at = text.find("Perform retry on PHY transaction..."); at != std::string::npos;
             at = text.find("Perform retry on PHY transaction...", at + 1)) {
            retries++;
        }
        for (size_t at = text.find("fumo_read_phy_reg_mdic: MDI Error\n"); at != std::string::npos;
             at = text.find("fumo_read_phy_reg_mdic: MDI Error\n", at + 1)) {
            errors++;
        }
        EXPECT_EQ(c.Messages, retries);
        EXPECT_EQ(c.Retries + 1, errors);
    }
}

TEST_F(FumoPhySim, RetrySwitchSavesAndRestoresTheCount)
{
    Start(fumo_Q60);
    m_hw.phy.addr = 3;
    m_hw.phy.retry_count = 4;
    uint32_t saved = 0;
    fumo_disable_phy_retry_mechanism(&m_hw, &saved);
    EXPECT_EQ(4u, saved);
    EXPECT_EQ(0u, m_hw.phy.retry_count);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    uint16_t value = 0;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_phy_reg_mdic(&m_hw, 2, &value));
    EXPECT_EQ(std::string::npos, debug.Text().find("Perform retry"));
    fumo_enable_phy_retry_mechanism(&m_hw, saved);
    EXPECT_EQ(4u, m_hw.phy.retry_count);
}

TEST_F(FumoPhySim, M88AndKytAccessorsHoldTheSemaphore)
{
    Start(fumo_Q60, "phy_id = 0x04B10060\n");
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_kyt(&m_hw, fumo_phy_paged_address(769, 17), 0x1717));
    EXPECT_EQ(0x1717u, Held(1, 769, 17));
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_kyt(&m_hw, fumo_phy_paged_address(769, 17), &value));
    EXPECT_EQ(0x1717u, value);
    EXPECT_EQ(2u, g_acquired);
    EXPECT_EQ(2u, g_released);
    // The locked forms leave the semaphore alone; offsets up to 15 need no page.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_kyt_locked(&m_hw, 9, 0x0200));
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_kyt_locked(&m_hw, 9, &value));
    EXPECT_EQ(0x0200u, value);
    EXPECT_EQ(2u, g_acquired);
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_m88(&m_hw, 0x24, 0x0024)); // register & 0x1F
    // 0x24 & 0x1F is 4, so the M88 accessor reaches register 4, whereas the MDIC accessor refuses
    // numbers above 31.
    EXPECT_EQ(0x0024u, Held(1, 0, 4));
    EXPECT_EQ(3u, g_released);
    // With the semaphore refused, the error has to reach the caller and nothing may be released:
    // the count stays at 3, from two KYT calls and one M88 call.
    m_hw.phy.ops.acquire = RefusingAcquire;
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_read_phy_reg_m88(&m_hw, 4, &value));
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_read_phy_reg_kyt(&m_hw, 4, &value));
    EXPECT_EQ(3u, g_released);
}

TEST_F(FumoPhySim, KytPageSelectLogsAndMovesToAddressOne)
{
    Start(fumo_Q60, "phy_id = 0x04B10060\n");
    m_hw.phy.addr = 2;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // The argument is the page already shifted left by five, not the page number: 776 << 5 is
    // 0x6100, and the message gives both. Selecting a page also moves the record from address 2 to
    // 1.
    ASSERT_EQ(FUMO_SUCCESS, fumo_set_page_kyt(&m_hw, static_cast<uint16_t>(776 << 5)));
    EXPECT_EQ(1u, m_hw.phy.addr);
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_set_page_kyt: Setting page 776 (0x6100)\n"));
}

TEST_F(FumoPhySim, StvSpreadsPagesOverTwoAddresses)
{
    Start(fumo_voglan);
    struct Case {
        uint32_t Page, Reg, Address;
    } cases[] = {{0, 5, 2}, {0, 25, 1}, {0, 20, 2}, {3, 20, 2}, {769, 17, 1}, {776, 18, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Page) + "." + std::to_string(c.Reg));
        const uint32_t offset = fumo_phy_paged_address(c.Page, c.Reg);
        EXPECT_EQ(c.Address, fumo_stv_phy_address(offset));
        // Page times three plus register differs in each row (5, 25, 20, 29, 2324, 2346), so a
        // value left by an earlier row cannot pass for this one's.
        const uint16_t data = static_cast<uint16_t>(c.Page * 3 + c.Reg);
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_stv(&m_hw, offset, data));
        uint16_t value = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_stv(&m_hw, offset, &value));
        EXPECT_EQ(data, value);
        EXPECT_EQ(data, Held(c.Address, c.Reg > 15 ? c.Page : 0, c.Reg));
    }
    // STV 2 keeps to address 1 and pages by register 22.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_stv2(&m_hw, fumo_phy_paged_address(5, 19), 0x0519));
    EXPECT_EQ(1u, m_hw.phy.addr);
    EXPECT_EQ(0x0519u, Held(1, 5, 19));
}

TEST_F(FumoPhySim, WakeupRegistersBehindPage800)
{
    Start(fumo_voglan);
    // 0x0031 has bits 5-4 set and bit 2 clear, the opposite of what an open wake-up window has, so
    // both opening and restoring show up in the register.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_stv(&m_hw, fumo_phy_paged_address(769, 17), 0x0031));
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_stv(&m_hw, fumo_phy_paged_address(800, 5), 0xA55A));
    EXPECT_EQ(0xA55Au, SimFw1PhyWakeupRegister(Device(), 5));
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_zbt(&m_hw, fumo_phy_paged_address(800, 5), &value));
    EXPECT_EQ(0xA55Au, value);
    // The port control register is restored after each access.
    EXPECT_EQ(0x0031u, Held(1, 769, 17));

    uint16_t saved = 0;
    // The caller keeps the old port control value between the two calls, so neither of them
    // accepts a null pointer for it.
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_enable_phy_wakeup_reg_access_stv(&m_hw, nullptr));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_disable_phy_wakeup_reg_access_stv(&m_hw, nullptr));
    ASSERT_EQ(FUMO_SUCCESS, fumo_enable_phy_wakeup_reg_access_stv(&m_hw, &saved));
    EXPECT_EQ(0x0031u, saved);
    // 0x0031 without 0x0030 is 0x0001, and with 0x0004 added it is 0x0005.
    EXPECT_EQ(0x0005u, Held(1, 769, 17)); // bits 5-4 cleared, bit 2 set
    value = 0x0777;
    // The test opens and closes the window itself around this access. The first flag, false, makes
    // it a write, with value as the source.
    ASSERT_EQ(FUMO_SUCCESS, fumo_access_phy_wakeup_reg_stv(&m_hw, fumo_phy_paged_address(800, 7), &value, false, true));
    EXPECT_EQ(0x0777u, SimFw1PhyWakeupRegister(Device(), 7));
    ASSERT_EQ(FUMO_SUCCESS, fumo_disable_phy_wakeup_reg_access_stv(&m_hw, &saved));
    EXPECT_EQ(0x0031u, Held(1, 769, 17));
}

TEST_F(FumoPhySim, ZbtPage768IsPageZeroOnAddressOne)
{
    Start(fumo_vog2lan);
    // Page 768 is translated to page 0 at address 1, while page 0 itself belongs to address 2. The
    // accessor leaves the chosen address in the record.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_zbt(&m_hw, fumo_phy_paged_address(768, 17), 0x7681));
    EXPECT_EQ(1u, m_hw.phy.addr);
    EXPECT_EQ(0x7681u, Held(1, 0, 17));
    EXPECT_EQ(1u, g_acquired);
    // Page 0 on address 2, and a high page with its select.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_zbt(&m_hw, fumo_phy_paged_address(0, 4), 0x0004));
    EXPECT_EQ(2u, m_hw.phy.addr);
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_zbt_locked(&m_hw, fumo_phy_paged_address(778, 20), 0x7782));
    EXPECT_EQ(0x7782u, Held(1, 778, 20));
    EXPECT_EQ(2u, g_acquired);
    // Without page set: the page stays where it was selected.
    uint16_t value = 0;
    // Depends on page 778 still being selected by the locked write before it; another paged access
    // in between would send this read elsewhere.
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_page_zbt(&m_hw, fumo_phy_paged_address(778, 20), &value));
    EXPECT_EQ(0x7782u, value);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_zbt(&m_hw, fumo_phy_paged_address(768, 17), &value));
    EXPECT_EQ(0x7681u, value);
    // The message names page 0 and not the requested 768, because the translation has already
    // happened by then.
    EXPECT_NE(std::string::npos, debug.Text().find("read PHY page 0 reg 17 value 0x7681\n"));
}

TEST_F(FumoPhySim, ZbtDebugRegistersAndThePowerDownStep)
{
    Start(fumo_vog2lan);
    // Nothing in this test identifies the PHY, so type and revision are set by hand. The type
    // decides which pair of ports reaches the debug registers.
    m_hw.phy.type = FUMO_PHY_TYPE_VOG;
    m_hw.phy.revision = 1;
    // Pages 1..767 reach the debug registers through ports 29/30 on type 9.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_zbt(&m_hw, fumo_phy_paged_address(1, 9), 0x0909));
    // The low six bits of the offset select the debug register, hence the mask; likewise 67 & 0x3F
    // below is register 3.
    EXPECT_EQ(0x0909u, SimFw1PhyDebugRegister(Device(), fumo_phy_paged_address(1, 9) & 0x3F));
    // Powering down at address 2 sets debug register 67 first.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_zbt(&m_hw, fumo_phy_paged_address(0, 0), 0x0800));
    EXPECT_EQ(0x7EFFu, SimFw1PhyDebugRegister(Device(), 67 & 0x3F));
    EXPECT_EQ(0x0800u, Held(2, 0, 0));
    // Other types use ports 16/17.
    m_hw.phy.type = FUMO_PHY_TYPE_VOG_EEE;
    uint16_t value = 0x1616;
    ASSERT_EQ(FUMO_SUCCESS, fumo_access_phy_debug_regs_zbt(&m_hw, 0x12, &value, false));
    value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_access_phy_debug_regs_zbt(&m_hw, 0x12, &value, true));
    EXPECT_EQ(0x1616u, value);
}

TEST_F(FumoPhySim, Q79PagesByTheOffsetsUpperHalf)
{
    Start(fumo_Q70, "phy_id = 0x01410C00\n");
    // The page stands in the upper 16 bits and the register in the lower ones: page 3, register 16
    // is 0x30010.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_q79(&m_hw, (3u << 16) | 16u, 0x0316));
    EXPECT_EQ(0x0316u, Held(1, 3, 16));
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_q79(&m_hw, (3u << 16) | 16u, &value));
    EXPECT_EQ(0x0316u, value);
    EXPECT_EQ(2u, g_released);
}

TEST_F(FumoPhySim, GpyAndMmdRegisters)
{
    Start(fumo_Q71);
    m_hw.phy.addr = 0; // the internal PHY's address, which the Q71's code never sets
    m_hw.phy.ops.read_reg = fumo_read_phy_reg_gpy;
    m_hw.phy.ops.write_reg = fumo_write_phy_reg_gpy;
    ASSERT_EQ(FUMO_SUCCESS, fumo_get_phy_id(&m_hw));
    EXPECT_EQ(FUMO_PHY_ID_GPY, m_hw.phy.id);
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_gpy(&m_hw, 0x10004, 0x2000));
    EXPECT_EQ(0x2000u, SimFw1PhyMmdRegister(Device(), 0, 1, 4));
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_gpy(&m_hw, 0x10004, &value));
    EXPECT_EQ(0x2000u, value);
    // These calls take the register first and the device second, here 60 and 7, while the
    // simulator's lookup takes the device before the register.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_xmdio_reg(&m_hw, 60, 7, 0x0006));
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_xmdio_reg(&m_hw, 60, 7, &value));
    EXPECT_EQ(0x0006u, value);
    EXPECT_EQ(0x0006u, SimFw1PhyMmdRegister(Device(), 0, 7, 60));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_xmdio_reg(&m_hw, 60, 7, nullptr));
}

TEST_F(FumoPhySim, SgmiiPhyOverI2c)
{
    Start(fumo_Q60, "media = sgmii\nphy_address = 2\n");
    m_hw.phy.addr = 2;
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_i2c(&m_hw, 2, &value));
    EXPECT_EQ(SimFw1PhyDefaultId(fumo_Q60) >> 16, value);
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_i2c(&m_hw, 4, 0x01E1));
    EXPECT_EQ(0x01E1u, Held(2, 0, 4));
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // Two different failures follow. Address 5 is accepted but no PHY answers there, so the error
    // bit is reported as FUMO_ERR_PHY; address 8 is refused as out of range with FUMO_ERR_CONFIG.
    m_hw.phy.addr = 5;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_phy_reg_i2c(&m_hw, 2, &value));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_read_phy_reg_i2c: I2CCMD Error bit set\n"));
    m_hw.phy.addr = 8;
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_write_phy_reg_i2c(&m_hw, 4, 0));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_write_phy_reg_i2c: PHY I2C Address 8 is out of range.\n"));
}

TEST_F(FumoPhySim, SfpBytesReadAndWritten)
{
    Start(fumo_Q60, "media = serdes\nsfp = t\n");
    uint8_t byte = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_sfp_data_byte(&m_hw, 0, &byte));
    EXPECT_EQ(0x03u, byte);
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_sfp_data_byte(&m_hw, 6, &byte));
    EXPECT_EQ(0x08u, byte);
    // A write keeps the byte beside it.
    const uint8_t beside = SimFw1SfpByte(Device(), 300 + 1);
    // The value of byte 301 was taken before this write, so the check on it notices a write that
    // changes both bytes.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_sfp_data_byte(&m_hw, 300, 0x5C));
    EXPECT_EQ(0x5Cu, SimFw1SfpByte(Device(), 300));
    EXPECT_EQ(beside, SimFw1SfpByte(Device(), 301));
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_sfp_data_byte(&m_hw, 300, &byte));
    EXPECT_EQ(0x5Cu, byte);
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_sfp_data_byte(&m_hw, 511, &byte));

    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t before = SimClockNow();
    // 511 was the last offset accepted. FUMO_ERR_PHY is also the result when no module answers, so
    // the message and the unmoved clock are what show that the range check refused these calls.
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_sfp_data_byte(&m_hw, 512, 1));
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_sfp_data_byte(&m_hw, 512, &byte));
    EXPECT_EQ(before, SimClockNow()); // refused at once
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_write_sfp_data_byte: I2CCMD command address exceeds upper limit\n"));

    Start(fumo_Q60); // no module: nobody acknowledges
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_sfp_data_byte(&m_hw, 0, &byte));
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_sfp_data_byte(&m_hw, 0, 1));
}

TEST_F(FumoPhySim, ResetBlockFollowsManageabilityControl)
{
    Start(fumo_Q60);
    EXPECT_EQ(FUMO_SUCCESS, fumo_check_reset_block_generic(&m_hw));
    // The same call answered success before this bit was set, so the changed answer shows that it
    // follows the register.
    fumo_write_reg(&m_hw, FUMO_MANC, FUMO_MANC_BLK_PHY_RST_ON_IDE);
    EXPECT_EQ(FUMO_BLK_PHY_RESET, fumo_check_reset_block_generic(&m_hw));
}

// Link set-up and status against the simulated PHY: the advertisement the
// set-up writes is what the PHY holds afterwards, and the link probe reads
// the PHY's link state.
TEST_F(FumoPhySim, AdvertisementAndLinkProbeReachThePhy)
{
    struct Case {
        const char *Name;
        uint16_t Advertised;
        uint32_t FlowControl;
        uint16_t Register4Bits;  // bits 11..5 of register 4
        uint16_t Register9Bits;  // bits 9..8 of register 9
    };
    // In register 4, 0x0DE0 is both pause bits (0x0C00) plus the four 10 and 100 Mb/s modes
    // (0x01E0), and 0x0D00 is both pause bits plus 100 full (0x0100). Receive pause therefore
    // advertises the same pause bits as full flow control, and transmit pause just the asymmetric
    // one, 0x0800.
    const Case cases[] = {
        {"everything, full flow control", 0x2F, FUMO_FC_FULL, 0x0DE0, 0x0200},
        {"100 full only, receive pause", 0x08, FUMO_FC_RX_PAUSE, 0x0D00, 0x0000},
        {"1000 full only, transmit pause", 0x20, FUMO_FC_TX_PAUSE, 0x0800, 0x0200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Start(fumo_Q60);
        // Mask, advertised modes and flow control mode have to be in the record before the call,
        // which derives both registers from them.
        m_hw.phy.autoneg_mask = 0x2F;
        m_hw.phy.autoneg_advertised = c.Advertised;
        m_hw.fc.current_mode = c.FlowControl;
        ASSERT_EQ(FUMO_SUCCESS, fumo_phy_setup_autoneg(&m_hw));
        EXPECT_EQ(c.Register4Bits, Held(1, 0, 4) & 0x0FE0);
        EXPECT_EQ(c.Register9Bits, Held(1, 0, 9) & 0x0300);
    }
    for (const char *link : {"Up", "Down"}) {
        SCOPED_TRACE(link);
        Start(fumo_Q60, std::string("link = ") + link + "\n");
        bool up = false;
        // A link that is down is no error: the call succeeds in both rounds, and the answer is in
        // up alone.
        ASSERT_EQ(FUMO_SUCCESS, fumo_phy_has_link_generic(&m_hw, 1, 0, &up));
        EXPECT_EQ(std::string(link) == "Up", up);
    }
}

} // namespace
