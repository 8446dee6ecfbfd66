// The PHY ID NVM of simulated 40-gigabit OCP boards: found on port 1 or,
// failing that, port 3 (which then serves every later access), absent, or
// not looked for on the first MAC generation; bytes and images written and
// read back through the operation table, with the progress steps and the
// refusal of images that are not whole words within the NVM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv_module_fixture.h"
#include "dorv_phy_id_nvm.h"
#include "kepfunctiontable.h"
#include "kepphynvm.h"

namespace {
constexpr uint32_t kAdminQueueFlags = 0x10000000u;
constexpr uint32_t kFullFlags = 0x70000000u;

std::vector<uint32_t> *g_progress = nullptr;
void Progress(uint32_t Percent) { g_progress->push_back(Percent); }

class DorvPhyIdNvmTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return m_device; }
    std::string AdapterLines() const override { return m_lines; }
    void SetUp() override {}
    void Start(uint16_t Device, const std::string &Lines)
    {
        m_device = Device;
        m_lines = Lines;
        DorvModuleTest::SetUp();
    }

    uint16_t m_device = 0x37D0;
    std::string m_lines;
};

TEST_F(DorvPhyIdNvmTest, DetectionByBoard)
{
    const struct {
        const char *Name;
        uint16_t Device;
        const char *Lines;
        KEP_STATUS Status;
        bool Supported;
        uint8_t Port;
    } boards[] = {
        {"NVM on port 1", 0x37D0, "phy_id_nvm_port = 1\n", 0, true, 1},
        {"NVM on port 3 only", 0x37D0, "phy_id_nvm_port = 3\n", 0, true, 3},
        {"no NVM", 0x37D0, "", 0, false, 3},
        {"first MAC generation", 0x1572, "phy_id_nvm_port = 1\n", 1, false, 0},
    };
    for (const auto &board : boards) {
        SCOPED_TRACE(board.Name);
        Start(board.Device, board.Lines);
        ASSERT_EQ(0u, Open(kAdminQueueFlags));
        EXPECT_EQ(board.Status, _KepDorvGetPhyIdNvmConfiguration(Handle()));
        EXPECT_EQ(board.Supported, Record()->ApiState.PhyIdNvm.Supported != 0);
        EXPECT_EQ(board.Port, Record()->ApiState.PhyIdNvm.Port);
        EXPECT_EQ(board.Supported, KepIsPhyIdNvmSupported(Handle()));
        TearDown();
    }
}

// Found on port 3, the NVM is written and read there: bytes, and images
// word by word with progress every word below 20 bytes and every tenth of
// a longer image.
TEST_F(DorvPhyIdNvmTest, BytesAndImagesOnThePortWhereItWasFound)
{
    Start(0x37D0, "phy_id_nvm_port = 3\n");
    ASSERT_EQ(0u, Open(kFullFlags));
    ASSERT_TRUE(KepIsPhyIdNvmSupported(Handle()));
    ASSERT_EQ(0u, KepWritePhyIdNvm8(Handle(), 5, 0x6B));
    uint8_t byte = 0;
    ASSERT_EQ(0u, KepReadPhyIdNvm8(Handle(), 5, &byte));
    EXPECT_EQ(0x6Bu, byte);
    ASSERT_EQ(0u, KepReadPhyIdNvm8(Handle(), 4, &byte));
    EXPECT_EQ(0xFFu, byte); // its neighbour in the word kept

    const struct {
        uint32_t Length;
        std::vector<uint32_t> Progress;
    } images[] = {
        {10, {0, 20, 40, 60, 80}},
        {200, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
    };
    for (const auto &row : images) {
        SCOPED_TRACE(row.Length);
        std::vector<uint8_t> image(row.Length);
        for (uint32_t i = 0; i < row.Length; i++) {
            image[i] = static_cast<uint8_t>(i * 3 + row.Length);
        }
        std::vector<uint32_t> progress;
        g_progress = &progress;
        uint64_t before = NowMs();
        ASSERT_EQ(0u, KepWritePhyIdNvmImage(Handle(), image.data(), row.Length, Progress));
        EXPECT_EQ(row.Progress, progress);
        EXPECT_LE(before + 10 * row.Length / 2, NowMs()); // 10 ms after every word
        std::vector<uint8_t> back(row.Length);
        progress.clear();
        ASSERT_EQ(0u, KepReadPhyIdNvmImage(Handle(), back.data(), row.Length, Progress));
        EXPECT_EQ(row.Progress, progress);
        EXPECT_EQ(image, back);
        EXPECT_EQ(0u, Record()->ApiState.PhyFlashOwned);
    }

    // Not whole words within the 256 bytes: refused, the NVM untouched.
    std::vector<uint8_t> odd(7, 0x11);
    std::vector<uint8_t> large(258, 0x22);
    EXPECT_EQ(1u, KepWritePhyIdNvmImage(Handle(), odd.data(), 7, nullptr));
    EXPECT_EQ(1u, KepWritePhyIdNvmImage(Handle(), large.data(), 258, nullptr));
    EXPECT_EQ(1u, KepWritePhyIdNvmImage(Handle(), nullptr, 8, nullptr));
    ASSERT_EQ(0u, KepReadPhyIdNvm8(Handle(), 0, &byte));
    EXPECT_EQ(200u, byte);
}

} // namespace
