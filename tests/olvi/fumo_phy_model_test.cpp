// The 1-gigabit shared code's PHY transports against register models that
// misbehave on purpose: an MDIC completion echoing another register, one
// that never completes, the slow Q63 revision and the vog2lan settle
// time, the Trallow control register's command words, the mPHY window's
// order of accesses and its busy bit, and I2CCMD timeouts.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_phy.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"
#include "test_adapter.h"

namespace {

// Registers in a map; a write may be answered by a responder that sets what
// the register reads next.
class Responder {
public:
    Responder()
    {
        s_current = this;
        SimClockUseVirtual(true);
        m_adapter.Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            s_current->m_log.emplace_back('R', Offset, 0);
            *Value = s_current->m_registers[Offset];
            return KEP_SUCCESS;
        };
        m_adapter.Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
            s_current->m_log.emplace_back('W', Offset, Value);
            s_current->m_registers[Offset] = Value;
            auto found = s_current->m_answers.find(Offset);
            if (found != s_current->m_answers.end()) {
                s_current->m_registers[Offset] = found->second(Value);
            }
            return KEP_SUCCESS;
        };
        m_hw.back = m_adapter.Record();
        m_hw.hw_addr = m_window;
        m_hw.mac.type = fumo_Q60;
        m_hw.phy.addr = 1;
        fumo_init_phy_ops_generic(&m_hw);
    }
    ~Responder()
    {
        SimClockUseVirtual(false);
        s_current = nullptr;
    }

    fumo_hw &Hw() { return m_hw; }
    uint32_t &Register(uint32_t Offset) { return m_registers[Offset]; }
    void Answer(uint32_t Offset, std::function<uint32_t(uint32_t)> Fn) { m_answers[Offset] = std::move(Fn); }
    struct Access {
        char Kind;
        uint32_t Offset;
        uint32_t Value;
        Access(char K, uint32_t O, uint32_t V) : Kind(K), Offset(O), Value(V) {}
    };
    const std::vector<Access> &Log() const { return m_log; }
    std::vector<std::pair<uint32_t, uint32_t>> Writes() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> writes;
        for (const Access &a : m_log) {
            if (a.Kind == 'W') {
                writes.emplace_back(a.Offset, a.Value);
            }
        }
        return writes;
    }

private:
    static inline Responder *s_current = nullptr;
    TestAdapter m_adapter;
    fumo_hw m_hw{};
    uint8_t m_window[4] = {};
    std::map<uint32_t, uint32_t> m_registers;
    std::map<uint32_t, std::function<uint32_t(uint32_t)>> m_answers;
    std::vector<Access> m_log;
};

size_t Count(const std::string &Text, const std::string &Part)
{
    size_t n = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
        n++;
    }
    return n;
}

TEST(FumoPhyModel, MdicEchoOfAnotherRegisterFailsWithoutTheErrorBit)
{
    Responder model;
    model.Answer(FUMO_MDIC, [](uint32_t Command) {
        return ((Command & ~FUMO_MDIC_REG_MASK) | (5u << FUMO_MDIC_REG_SHIFT) | FUMO_MDIC_READY) & ~0xFFFFu;
    });
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    uint16_t value = 0x1234;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_phy_reg_mdic(&model.Hw(), 4, &value));
    EXPECT_EQ(0x1234u, value);
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_phy_reg_mdic(&model.Hw(), 4, 1));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_read_phy_reg_mdic: MDI Read offset error - requested 4, returned 5\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_write_phy_reg_mdic: MDI Write offset error - requested 4, returned 5\n"));
    EXPECT_EQ(0u, Count(text, "MDI Error"));
}

TEST(FumoPhyModel, MdicErrorBitWithAnotherRegisterLogsBoth)
{
    Responder model;
    model.Answer(FUMO_MDIC, [](uint32_t Command) {
        return (Command & ~FUMO_MDIC_REG_MASK) | (7u << FUMO_MDIC_REG_SHIFT) | FUMO_MDIC_READY | FUMO_MDIC_ERROR;
    });
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    uint16_t value = 0;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_phy_reg_mdic(&model.Hw(), 2, &value));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_read_phy_reg_mdic: MDI Error\n"));
    EXPECT_NE(std::string::npos, text.find("MDI Read offset error - requested 2, returned 7\n"));
}

TEST(FumoPhyModel, MdicRetryGetsThroughAfterAStuckCommand)
{
    Responder model;
    model.Hw().phy.retry_count = 1;
    static uint32_t s_commands = 0;
    s_commands = 0;
    // The first command never completes, the second does.
    model.Answer(FUMO_MDIC, [](uint32_t Command) {
        return ++s_commands == 1 ? Command : (Command & ~0xFFFFu) | 0x0141u | FUMO_MDIC_READY;
    });
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t before = SimClockNow();
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_mdic(&model.Hw(), 2, &value));
    EXPECT_EQ(0x0141u, value);
    EXPECT_EQ(2u, s_commands);
    // 1920 polls of 50 us, the 10 ms retry wait, one poll.
    EXPECT_GE(SimClockNow() - before, 1921ull * 50000ull + 10000000ull);
    const std::string text = debug.Text();
    EXPECT_EQ(1u, Count(text, "fumo_read_phy_reg_mdic: MDI Read did not complete\n"));
    EXPECT_EQ(1u, Count(text, "fumo_read_phy_reg_mdic: Perform retry on PHY transaction...\n"));
}

TEST(FumoPhyModel, MdicCommandWordsAndTheirData)
{
    Responder model;
    model.Hw().phy.addr = 3;
    model.Answer(FUMO_MDIC, [](uint32_t Command) { return (Command & ~0xFFFFu) | 0xBEEF | FUMO_MDIC_READY; });
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_mdic(&model.Hw(), 9, &value));
    EXPECT_EQ(0xBEEFu, value);
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_mdic(&model.Hw(), 10, 0x0300));
    const auto writes = model.Writes();
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(std::make_pair(FUMO_MDIC, (9u << 16) | (3u << 21) | FUMO_MDIC_OP_READ), writes[0]);
    EXPECT_EQ(std::make_pair(FUMO_MDIC, (10u << 16) | (3u << 21) | 0x0300u | FUMO_MDIC_OP_WRITE), writes[1]);
}

TEST(FumoPhyModel, MdicThatNeverCompletesPollsFor96ms)
{
    Responder model;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t before = SimClockNow();
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_phy_reg_mdic(&model.Hw(), 1, 0));
    const uint64_t spent = SimClockNow() - before;
    EXPECT_GE(spent, 1920ull * 50000ull);
    EXPECT_LT(spent, 1921ull * 50000ull + 1000000ull);
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_write_phy_reg_mdic: MDI Write did not complete\n"));
}

TEST(FumoPhyModel, SettleTimesOfTheSlowQ63AndOfVog2lan)
{
    struct Case {
        const char *Name;
        uint32_t MacType, PhyType;
        uint8_t Revision;
        uint64_t Extra; // ns beyond the first 50 us poll
    } cases[] = {
        {"plain", fumo_Q60, FUMO_PHY_TYPE_M88, 0, 0},
        {"Q63 rev 2", fumo_Q60, FUMO_PHY_TYPE_Q63, 2, 10000000},
        {"Q63 rev 3", fumo_Q60, FUMO_PHY_TYPE_Q63, 3, 0},
        {"vog2lan", fumo_vog2lan, FUMO_PHY_TYPE_VOG, 0, 100000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Responder model;
        model.Hw().mac.type = c.MacType;
        model.Hw().phy.type = c.PhyType;
        model.Hw().revision_id = c.Revision;
        model.Answer(FUMO_MDIC, [](uint32_t Command) { return Command | FUMO_MDIC_READY; });
        const uint64_t before = SimClockNow();
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_mdic(&model.Hw(), 1, 0));
        const uint64_t spent = SimClockNow() - before;
        EXPECT_GE(spent, 50000u + c.Extra);
        EXPECT_LT(spent, 50000u + c.Extra + 20000u);
    }
}

TEST(FumoPhyModel, I2cTimeoutsAndTheRegisterRange)
{
    Responder model;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    uint16_t value = 0;
    const uint64_t before = SimClockNow();
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_phy_reg_i2c(&model.Hw(), 2, &value));
    EXPECT_GE(SimClockNow() - before, 200ull * 50000ull);
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_phy_reg_i2c(&model.Hw(), 2, 0x1234));
    uint8_t byte = 0;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_sfp_data_byte(&model.Hw(), 3, &byte));
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_sfp_data_byte(&model.Hw(), 3, 1));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_read_phy_reg_i2c: I2CCMD Read did not complete\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_write_phy_reg_i2c: I2CCMD Write did not complete\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_read_sfp_data_byte: I2CCMD Read did not complete\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_write_sfp_data_byte: I2CCMD Write did not complete\n"));
    // The write sends the value byte-swapped.
    const auto writes = model.Writes();
    EXPECT_EQ(std::make_pair(FUMO_I2CCMD, (2u << 16) | (1u << 24) | 0x3412u), writes.at(1));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_phy_reg_i2c(&model.Hw(), 0x100, &value));
    model.Hw().phy.addr = 0;
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_read_phy_reg_i2c(&model.Hw(), 2, &value));
}

TEST(FumoPhyModel, TrallowCommandWords)
{
    Responder model;
    uint32_t acquired = 0;
    static uint32_t *s_acquired = nullptr;
    s_acquired = &acquired;
    model.Hw().phy.ops.acquire = [](fumo_hw *) -> int32_t {
        (*s_acquired)++;
        return FUMO_SUCCESS;
    };
    model.Answer(FUMO_TRLW_CTRL, [](uint32_t Command) { return (Command & ~0xFFFFu) | 0x0C0D; });
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_trlw_reg_generic(&model.Hw(), 0x27, &value));
    EXPECT_EQ(0x0C0Du, value);
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_trlw_reg_locked(&model.Hw(), 7, 0x0002));
    EXPECT_EQ(1u, acquired);
    const auto writes = model.Writes();
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(std::make_pair(FUMO_TRLW_CTRL, (7u << 16) | FUMO_TRLW_READ_ENABLE), writes[0]); // register & 0x1F
    EXPECT_EQ(std::make_pair(FUMO_TRLW_CTRL, (7u << 16) | 0x0002u), writes[1]);
    model.Hw().phy.ops.acquire = [](fumo_hw *) -> int32_t { return FUMO_ERR_SWFW_SYNC; };
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_write_trlw_reg_generic(&model.Hw(), 7, 0));
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_trlw_reg_locked(&model.Hw(), 7, &value));
}

TEST(FumoPhyModel, MphyWindowOrderAndOverride)
{
    Responder model;
    model.Register(FUMO_MPHY_ADDR_CTRL) = FUMO_MPHY_ACCESS_DISABLED | 0x00120000u;
    model.Register(FUMO_MPHY_DATA) = 0xCAFEF00Du;
    uint32_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg_mphy(&model.Hw(), 0x1234, &value, false));
    EXPECT_EQ(0xCAFEF00Du, value);
    auto writes = model.Writes();
    ASSERT_EQ(3u, writes.size());
    const uint32_t opened = FUMO_MPHY_ACCESS_DISABLED | FUMO_MPHY_ENABLE_ACCESS | 0x00120000u;
    EXPECT_EQ(std::make_pair(FUMO_MPHY_ADDR_CTRL, opened), writes[0]);
    EXPECT_EQ(std::make_pair(FUMO_MPHY_ADDR_CTRL, (opened & 0xDFFF0000u) | 0x1234u), writes[1]);
    EXPECT_EQ(std::make_pair(FUMO_MPHY_ADDR_CTRL, FUMO_MPHY_ACCESS_DISABLED), writes[2]);

    Responder second;
    second.Register(FUMO_MPHY_ADDR_CTRL) = 0x00120000u;
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg_mphy(&second.Hw(), 0x0042, 0x01020304u, true));
    writes = second.Writes();
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ(std::make_pair(FUMO_MPHY_ADDR_CTRL, 0x00120000u | FUMO_MPHY_ADDRESS_OVERRIDE | 0x0042u), writes[0]);
    EXPECT_EQ(std::make_pair(FUMO_MPHY_DATA, 0x01020304u), writes[1]);
    EXPECT_EQ(std::make_pair(FUMO_MPHY_ADDR_CTRL, FUMO_MPHY_ACCESS_DISABLED), writes[2]);
}

TEST(FumoPhyModel, MphyBusyFailsAfterTwoReads)
{
    Responder model;
    model.Register(FUMO_MPHY_ADDR_CTRL) = FUMO_MPHY_BUSY;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t before = SimClockNow();
    EXPECT_FALSE(fumo_is_mphy_ready(&model.Hw()));
    EXPECT_GE(SimClockNow() - before, 20000u);
    EXPECT_LT(SimClockNow() - before, 21000u);
    uint32_t value = 0;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_phy_reg_mphy(&model.Hw(), 1, &value, false));
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_phy_reg_mphy(&model.Hw(), 1, 0, false));
    EXPECT_TRUE(model.Writes().empty());
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_is_mphy_ready: ERROR READING mPHY control register, phy is busy.\n"));
    model.Register(FUMO_MPHY_ADDR_CTRL) = 0;
    EXPECT_TRUE(fumo_is_mphy_ready(&model.Hw()));
}

TEST(FumoPhyModel, PagedAddressForm)
{
    EXPECT_EQ((17u) | (768u << 5), fumo_phy_paged_address(768, 17));
    const uint32_t wide = fumo_phy_paged_address(800, 0x45);
    EXPECT_EQ((0x45u & 0x1F) | (800u << 5) | ((0x45u & ~0x1Fu) << 16), wide);
    EXPECT_EQ(800u, fumo_phy_page_of(wide));
    EXPECT_EQ(0x45u, fumo_phy_reg_of(wide));
    EXPECT_EQ(1u, fumo_zbt_phy_address(768));
    EXPECT_EQ(2u, fumo_zbt_phy_address(767));
    EXPECT_EQ(2u, fumo_zbt_phy_address(0));
}

} // namespace
