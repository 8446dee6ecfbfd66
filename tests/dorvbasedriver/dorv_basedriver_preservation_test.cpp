// The preservation choice of a 40-gigabit module update reaches the firmware
// the same way on both roads: the driver turns the choice it carries in its
// NVM requests into the firmware's command flags exactly as the module's own
// NVM update command does (second generation: choice 1 as 0x06, choice 2 as
// 0x02; the first generation's firmware gets none).
#include "dorv_basedriver_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

#include "dorv_basedriver.h"
#include "dorv_flash_update.h"
#include "dorv_nvm_update.h"

namespace {
constexpr uint32_t kModule = 3; // 8 KB: two pages
constexpr uint32_t kModuleSize = 0x2000;
constexpr uint8_t kPreservationBits = 0x06;
constexpr uint32_t kUpdateToolFlags = 0x68001020u;

class DorvPreservationRoads : public DorvBaseDriverTest {
protected:
    void SetUp() override {}
    // The preservation bits of the module's last page as the firmware got them.
    uint8_t SentBits(bool BaseDriver, const std::string &Adapter, uint32_t Choice)
    {
        if (BaseDriver) {
            StartHost(std::string(), Adapter);
        } else {
            StartOwnDriverHost(Adapter);
        }
        EXPECT_EQ(0u, Open(kUpdateToolFlags));
        std::vector<uint8_t> module(kModuleSize, static_cast<uint8_t>(0x40 + Choice));
        KEP_STATUS status =
            BaseDriver ? _KepDorvBaseDriverUpdateFlashModuleEx(Handle(), kModule, Choice, 0, module.data(), kModuleSize)
                       : _KepDorvUpdateFlashModuleEx(Handle(), kModule, Choice, 0, module.data(), kModuleSize);
        EXPECT_EQ(0u, status);
        const uint8_t bits = LastUpdateFlags() & kPreservationBits;
        Close();
        return bits;
    }
};

TEST_F(DorvPreservationRoads, DriverPassesTheChoiceAsTheFirmwareCodesIt)
{
    const std::string second = "device = 0x37D0\nnvm_size = 0x800000\n";
    const std::string first = "device = 0x1572\nnvm_size = 0x800000\n";
    const struct {
        const char *Case;
        const std::string &Adapter;
        uint32_t Choice;
        uint8_t Bits;
    } rows[] = {
        {"second generation, choice 1", second, 1, 0x06},
        {"second generation, choice 2", second, 2, 0x02},
        {"second generation, no preservation", second, 0, 0x00},
        {"first generation, choice 1", first, 1, 0x00},
        {"first generation, choice 2", first, 2, 0x00},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Case);
        EXPECT_EQ(row.Bits, SentBits(true, row.Adapter, row.Choice));
        EXPECT_EQ(row.Bits, SentBits(false, row.Adapter, row.Choice));
    }
}
} // namespace
