// The shared bit-banged SPI road over a recording transaction: the bytes
// of each command, the runs a blank-chip program splits a page into, the
// erase sizes it accepts, and the write-in-progress wait with its count of
// status reads and its time-out on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kepspibitbang.h"
#include "sim_control.h"

namespace {

// What the fake chip saw and how it answers.
struct FakeChip {
    std::vector<std::vector<uint8_t>> transactions;
    uint64_t statusReads = 0;
    uint64_t busyReads = 0; // status reads that still say write in progress
    bool busyForever = false;
    KEP_STATUS statusFailure = KEP_SUCCESS; // what a status read answers
};
FakeChip g_chip;

KEP_STATUS Transfer(KEP_ADAPTER_HANDLE, const uint8_t *Send, uint32_t SendCount, uint8_t *Receive,
                    uint32_t ReceiveLength)
{
    for (uint32_t i = 0; i < ReceiveLength; i++) {
        Receive[i] = 0;
    }
    // Status reads are counted (a time-out makes millions of them).
    if (Send[0] != KEP_SPI_BIT_BANG_OP_READ_STATUS) {
        g_chip.transactions.emplace_back(Send, Send + SendCount);
    } else if (g_chip.statusFailure != KEP_SUCCESS) {
        return g_chip.statusFailure;
    } else if (SendCount == 1 && ReceiveLength == 1) {
        g_chip.statusReads++;
        const bool busy = g_chip.busyForever || g_chip.busyReads > 0;
        if (g_chip.busyReads > 0) {
            g_chip.busyReads--;
        }
        Receive[0] = busy ? KEP_SPI_BIT_BANG_STATUS_WIP : 0;
    }
    return KEP_SUCCESS;
}

// The fake's road: each step runs the shared step of the same name.
extern const KEP_SPI_BIT_BANG_ROAD kRoad;
KEP_STATUS Read(KEP_ADAPTER_HANDLE H, uint32_t A, uint8_t *B, uint32_t L)
{
    return KepSpiBitBangSendCommandRead(&kRoad, H, A, B, L);
}
KEP_STATUS Status(KEP_ADAPTER_HANDLE H, uint8_t *S) { return KepSpiBitBangSendCommandReadStatusRegister(&kRoad, H, S); }
KEP_STATUS WriteEnable(KEP_ADAPTER_HANDLE H) { return KepSpiBitBangSendCommandWriteEnable(&kRoad, H); }
KEP_STATUS PageProgram(KEP_ADAPTER_HANDLE H, uint32_t A, const uint8_t *D, uint32_t L)
{
    return KepSpiBitBangSendCommandPageProgram(&kRoad, H, A, D, L);
}
KEP_STATUS SubsectorErase(KEP_ADAPTER_HANDLE H, uint32_t A) { return KepSpiBitBangSendCommandSubsectorErase(&kRoad, H, A); }
KEP_STATUS BulkErase(KEP_ADAPTER_HANDLE H) { return KepSpiBitBangSendCommandBulkErase(&kRoad, H); }
KEP_STATUS Wait(KEP_ADAPTER_HANDLE H) { return KepSpiBitBangWaitWriteInProgress(&kRoad, H); }
KEP_STATUS RangeRead(KEP_ADAPTER_HANDLE H, uint32_t A, uint8_t *B, uint32_t L) { return KepSpiBitBangRead(&kRoad, H, A, B, L); }
KEP_STATUS ProgramBuffer(KEP_ADAPTER_HANDLE H, uint32_t A, const uint8_t *D, uint32_t L)
{
    return KepSpiBitBangProgramBuffer(&kRoad, H, A, D, L);
}
KEP_STATUS ProgramBlank(KEP_ADAPTER_HANDLE H, uint32_t A, const uint8_t *D, uint32_t L)
{
    return KepSpiBitBangProgramBlank(&kRoad, H, A, D, L);
}
KEP_STATUS Erase(KEP_ADAPTER_HANDLE H, uint32_t A, uint32_t S) { return KepSpiBitBangErase(&kRoad, H, A, S); }
bool NeverGlobalBlank(KEP_ADAPTER_HANDLE) { return false; }

const KEP_SPI_BIT_BANG_ROAD kRoad = {
    Transfer,      Read,          Status,     WriteEnable, PageProgram,      SubsectorErase, BulkErase, Wait,
    RangeRead,     ProgramBuffer, ProgramBlank, Erase,     NeverGlobalBlank, 0x80000u,       "\n",
};

std::string Hex(const std::vector<uint8_t> &Bytes)
{
    std::string text;
    for (uint8_t b : Bytes) {
        char hex[4];
        snprintf(hex, sizeof(hex), "%s%02X", text.empty() ? "" : " ", b);
        text += hex;
    }
    return text;
}

// The transactions other than status reads, as hex text.
std::vector<std::string> Commands()
{
    std::vector<std::string> texts;
    for (const auto &t : g_chip.transactions) {
        texts.push_back(Hex(t));
    }
    return texts;
}

class SpiBitBangRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_chip = FakeChip();
        SimClockUseVirtual(true);
    }
    void TearDown() override { SimClockUseVirtual(false); }
};

TEST_F(SpiBitBangRoadTest, EachCommandSendsItsBytes)
{
    const uint8_t data[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    uint8_t buffer[3] = {};
    uint8_t status = 0xFF;
    ASSERT_EQ(KEP_SUCCESS, KepSpiBitBangSendCommandPageProgram(&kRoad, nullptr, 0x123456, data, 4));
    ASSERT_EQ(KEP_SUCCESS, KepSpiBitBangSendCommandRead(&kRoad, nullptr, 0xABCDEF, buffer, 3));
    ASSERT_EQ(KEP_SUCCESS, KepSpiBitBangSendCommandWriteEnable(&kRoad, nullptr));
    ASSERT_EQ(KEP_SUCCESS, KepSpiBitBangSendCommandSubsectorErase(&kRoad, nullptr, 0x001000));
    ASSERT_EQ(KEP_SUCCESS, KepSpiBitBangSendCommandBulkErase(&kRoad, nullptr));
    ASSERT_EQ(KEP_SUCCESS, KepSpiBitBangSendCommandReadStatusRegister(&kRoad, nullptr, &status));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(1u, g_chip.statusReads);
    EXPECT_EQ((std::vector<std::string>{"02 12 34 56 A1 B2 C3 D4", "03 AB CD EF", "06", "20 00 10 00", "60"}),
              Commands());

    // Refusals send nothing.
    g_chip.transactions.clear();
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSpiBitBangSendCommandPageProgram(&kRoad, nullptr, 0, data, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSpiBitBangSendCommandPageProgram(&kRoad, nullptr, 0, nullptr, 4));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSpiBitBangSendCommandRead(&kRoad, nullptr, 0, nullptr, 4));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSpiBitBangSendCommandReadStatusRegister(&kRoad, nullptr, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSpiBitBangRead(&kRoad, nullptr, 0x1000000, buffer, 1));
    EXPECT_TRUE(g_chip.transactions.empty());
}

// A blank-chip program leaves out the 0xFF bytes an erased chip holds,
// except short gaps inside a run; each run is write enable, page program
// and the wait.
TEST_F(SpiBitBangRoadTest, BlankProgramSplitsAPageIntoRuns)
{
    std::vector<uint8_t> allSet(32);
    for (uint32_t i = 0; i < allSet.size(); i++) {
        allSet[i] = static_cast<uint8_t>(i);
    }
    struct Case {
        const char *Name;
        uint32_t Offset;
        std::vector<uint8_t> Data;
        KEP_STATUS Status;
        std::vector<std::string> Programs; // page-program commands, address and data
    };
    const Case cases[] = {
        {"a long gap ends a run, a short one stays in it",
         0x100,
         {0xFF, 0x11, 0x22, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x33},
         KEP_SUCCESS,
         {"02 00 01 01 11 22 FF FF FF FF", "02 00 01 0A 33"}},
        {"no erased byte: one run", 0x40, allSet, KEP_SUCCESS, {"02 00 00 40 " + Hex(allSet)}},
        {"all erased: nothing to program", 0x200, std::vector<uint8_t>(256, 0xFF), KEP_SUCCESS, {}},
        {"a whole page", 0x100, std::vector<uint8_t>(256, 0x00), KEP_SUCCESS,
         {"02 00 01 00 " + Hex(std::vector<uint8_t>(256, 0x00))}},
        {"crosses a page", 0x1F8, std::vector<uint8_t>(16, 0x00), KEP_INVALID_PARAMETER, {}},
        {"longer than a page", 0, std::vector<uint8_t>(257, 0x00), KEP_INVALID_PARAMETER, {}},
        {"past 24 bits", 0x1000000, std::vector<uint8_t>(1, 0x00), KEP_INVALID_PARAMETER, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        g_chip.transactions.clear();
        EXPECT_EQ(c.Status, KepSpiBitBangProgramBlank(&kRoad, nullptr, c.Offset, c.Data.data(),
                                                      static_cast<uint32_t>(c.Data.size())));
        std::vector<std::string> programs;
        std::vector<std::string> commands = Commands();
        for (size_t i = 0; i < commands.size(); i++) {
            if (commands[i].rfind("02", 0) == 0) {
                EXPECT_TRUE(i > 0 && commands[i - 1] == "06") << "no write enable before " << commands[i];
                programs.push_back(commands[i]);
            }
        }
        EXPECT_EQ(c.Programs, programs);
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSpiBitBangProgramBlank(&kRoad, nullptr, 0, nullptr, 4));
}

TEST_F(SpiBitBangRoadTest, TheWaitPollsTheStatusUntilTheWriteIsDone)
{
    g_chip.busyReads = 3;
    uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_SUCCESS, KepSpiBitBangWaitWriteInProgress(&kRoad, nullptr));
    EXPECT_EQ(4u, g_chip.statusReads);
    // Three waits between the four reads (the clock also ticks as it is read).
    const uint64_t poll = KEP_SPI_BIT_BANG_STATUS_POLL_US * 1000u;
    EXPECT_GE(SimClockNow() - start, 3 * poll);
    EXPECT_LT(SimClockNow() - start, 4 * poll);

    // A chip that stays busy: every poll is made, 18 us apart (about 228 s
    // in all), then the time-out.
    g_chip = FakeChip();
    g_chip.busyForever = true;
    start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepSpiBitBangWaitWriteInProgress(&kRoad, nullptr));
    EXPECT_EQ(uint64_t{KEP_SPI_BIT_BANG_STATUS_POLLS}, g_chip.statusReads);
    const uint64_t waited = SimClockNow() - start;
    EXPECT_GE(waited, uint64_t{KEP_SPI_BIT_BANG_STATUS_POLLS} * poll);
    EXPECT_GT(waited, 227ull * 1000000000ull);
    EXPECT_LT(waited, 229ull * 1000000000ull);

    // A status read that fails ends the wait with its status.
    g_chip = FakeChip();
    g_chip.statusFailure = KEP_STATUS_HARDWARE_FAILURE;
    EXPECT_EQ(KEP_STATUS_HARDWARE_FAILURE, KepSpiBitBangWaitWriteInProgress(&kRoad, nullptr));
    EXPECT_EQ(0u, g_chip.statusReads);
}

} // namespace
