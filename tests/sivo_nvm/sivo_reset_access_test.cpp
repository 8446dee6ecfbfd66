// Device resets and the NVM tools' register access of the 100-gigabit
// shared code on the simulated adapter; every wait runs on the virtual clock.
#include "sivo_nvm_fixture.h"

#include "sivo_common.h"
#include "sivo_nvm.h"
#include "sivo_status.h"

namespace {
constexpr uint32_t kReadyRegister = 0xB6008;
constexpr uint32_t kNvmStatusRegister = 0xB6108;

uint32_t ConfigOf(uint32_t module, uint32_t flags, uint16_t device)
{
    return module | (flags << 8) | (static_cast<uint32_t>(device) << 16);
}
} // namespace

TEST_F(SivoNvmTest, ResetsWaitForTheDeviceToComeBack)
{
    Open();
    struct Case {
        uint32_t request;
        const char *message;
        bool waits;
    } cases[] = {
        {SIVO_RESET_PFR, nullptr, false},
        {SIVO_RESET_CORER, "CoreR requested", true},
        {SIVO_RESET_GLOBR, "GlobalR requested", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        const uint64_t before = SimClockNow();
        EXPECT_EQ(SIVO_SUCCESS, sivo_reset(hw_, c.request));
        if (c.waits) {
            EXPECT_NE(std::string::npos, Debug().find(c.message));
            // At least one 100 ms wait for the reset to start and end.
            EXPECT_LE(100000000ull, SimClockNow() - before);
        }
    }
    EXPECT_NE(std::string::npos, Debug().find("Global reset processes done. 0"));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_reset(hw_, 5));
}

TEST_F(SivoNvmTest, ToolRegisterAccessReachesOnlyItsRegisters)
{
    Open();
    const uint16_t device = hw_->device_id;
    sivo_nvm_access_data data = {};
    sivo_nvm_access_cmd cmd = {SIVO_NVM_CMD_READ, ConfigOf(14, 15, device), 0, 16};
    ASSERT_EQ(SIVO_SUCCESS, sivo_handle_nvm_access(hw_, &cmd, &data));
    EXPECT_EQ(0u, data.drv_features.major);
    EXPECT_EQ(5u, data.drv_features.minor);
    EXPECT_EQ(16u, data.drv_features.size);
    EXPECT_EQ(0x02u, data.drv_features.features[0]);
    cmd.data_size = 15;
    EXPECT_EQ(SIVO_ERR_NO_MEMORY, sivo_handle_nvm_access(hw_, &cmd, &data));

    struct Case {
        uint32_t command, config, offset, size;
        sivo_status status;
    } cases[] = {
        {SIVO_NVM_CMD_READ, ConfigOf(0, 1, device), kNvmStatusRegister, 4, SIVO_SUCCESS},
        {SIVO_NVM_CMD_READ, ConfigOf(0, 1, device), 0x81FFC, 4, SIVO_SUCCESS},
        {SIVO_NVM_CMD_READ, ConfigOf(0, 1, device), 0x81FFE, 4, SIVO_ERR_OUT_OF_RANGE},
        {SIVO_NVM_CMD_READ, ConfigOf(0, 1, device), kReadyRegister, 4, SIVO_ERR_OUT_OF_RANGE},
        {SIVO_NVM_CMD_READ, ConfigOf(0, 1, device), kNvmStatusRegister, 2, SIVO_ERR_PARAM},
        {SIVO_NVM_CMD_READ, ConfigOf(1, 1, device), kNvmStatusRegister, 4, SIVO_ERR_PARAM},
        {SIVO_NVM_CMD_READ, ConfigOf(0, 1, device) | 0x1000, kNvmStatusRegister, 4, SIVO_ERR_PARAM},
        {SIVO_NVM_CMD_READ, ConfigOf(0, 1, static_cast<uint16_t>(device + 1)), kNvmStatusRegister, 4,
         SIVO_ERR_PARAM},
        {SIVO_NVM_CMD_WRITE, ConfigOf(0, 1, device), 0x82044, 4, SIVO_ERR_OUT_OF_RANGE},
        {SIVO_NVM_CMD_WRITE, ConfigOf(0, 1, device), 0xB8188, 4, SIVO_ERR_OUT_OF_RANGE},
        {13, ConfigOf(0, 1, device), kNvmStatusRegister, 4, SIVO_ERR_PARAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        cmd = {c.command, c.config, c.offset, c.size};
        data.regval = 0xFFFFFFFF;
        EXPECT_EQ(c.status, sivo_handle_nvm_access(hw_, &cmd, &data));
    }
    cmd = {SIVO_NVM_CMD_READ, ConfigOf(0, 1, device), kNvmStatusRegister, 4};
    ASSERT_EQ(SIVO_SUCCESS, sivo_handle_nvm_access(hw_, &cmd, &data));
    EXPECT_NE(0u, data.regval & 0x40); // the flash is not blank
    EXPECT_NE(std::string::npos, Debug().find("NVM access: reading register 000b6108"));
}
