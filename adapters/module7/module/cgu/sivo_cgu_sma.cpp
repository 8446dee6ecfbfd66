// SMA pin configuration and the PHY recovered-clock outputs of the
// 100-gigabit time-sync boards: the SMA states encoded in the software
// expander's pin-state byte, and the recovered clock of a PHY output.
#include "sivo_cgu.h"
#include "sivo_cgu_ops.h"
#include "sivo_port_cmds.h"

namespace {

constexpr uint8_t kIoMapRegister = 9;
constexpr uint8_t kKeptBits = 0x07;
constexpr uint8_t kSma1Mask = 0x30;
constexpr uint8_t kSma2Mask = 0xC8;
// Pin-state bits of each SMA state, by state.
constexpr uint8_t kSma1Bits[] = {0x30, 0x10, 0x20, 0x00};
constexpr uint8_t kSma2Bits[] = {0xC8, 0x48, 0x88, 0xC0, 0x40};
constexpr uint32_t kSma1States = sizeof(kSma1Bits);
constexpr uint32_t kSma2States = sizeof(kSma2Bits);
constexpr uint32_t kInvalidState = 255;
constexpr uint8_t kAnyPort = 255;
constexpr uint8_t kClockEnabled = 0x01;

uint32_t Decode(const uint8_t *table, uint32_t count, uint8_t bits)
{
    for (uint32_t state = 0; state < count; state++) {
        if (table[state] == bits) {
            return state;
        }
    }
    return kInvalidState;
}

} // namespace

KEP_STATUS _KepSivoGetSmaConfiguration(KEP_ADAPTER_HANDLE Handle, void *SmaConfig)
{
    auto *config = static_cast<SIVO_SMA_CONFIG *>(SmaConfig);
    return _KepSivoCguRecordOperation(Handle, "_KepSivoGetSmaConfiguration", config, "SmaConfig", [&](sivo_hw *hw) {
        uint8_t pins = 0;
        if (sivo_read_sma_ctrl(hw, &pins) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to read state of SW expander pins\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        config->Sma1 = Decode(kSma1Bits, kSma1States, pins & kSma1Mask);
        config->Sma2 = Decode(kSma2Bits, kSma2States, pins & kSma2Mask);
        if (config->Sma2 == kInvalidState) {
            KepDebugPrint(kSivoModuleLog, "Error: Invalid state of SMA2 control pins\n");
        }
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoSetSmaConfiguration(KEP_ADAPTER_HANDLE Handle, void *SmaConfig)
{
    auto *config = static_cast<SIVO_SMA_CONFIG *>(SmaConfig);
    return _KepSivoCguRecordOperation(Handle, "_KepSivoSetSmaConfiguration", config, "SmaConfig", [&](sivo_hw *hw) {
        uint8_t map = 0;
        if (sivo_read_sw_expander_reg(hw, kIoMapRegister, &map) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to read SW expander IO map\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        if (sivo_write_sw_expander_reg(hw, kIoMapRegister, map & kKeptBits) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to write SW expander IO map\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        uint8_t pins = 0;
        if (sivo_read_sma_ctrl(hw, &pins) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to read state of SW expander pins\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        pins &= kKeptBits;
        if (config->Sma1 >= kSma1States) {
            KepDebugPrint(kSivoModuleLog, "Error: Invalid SMA1 configuration\n");
            return KEP_INVALID_PARAMETER;
        }
        pins |= kSma1Bits[config->Sma1];
        if (config->Sma2 >= kSma2States) {
            KepDebugPrint(kSivoModuleLog, "Error: Invalid SMA2 configuration\n");
            return KEP_INVALID_PARAMETER;
        }
        pins |= kSma2Bits[config->Sma2];
        if (sivo_write_sma_ctrl(hw, pins) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to write new state of SW expander pins\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoGetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Enabled)
{
    auto *enabled = static_cast<uint8_t *>(Enabled);
    return _KepSivoCguRecordOperation(
        Handle, "_KepSivoGetPhyRecoveredClockOutput", enabled, "Enabled", [&](sivo_hw *hw) {
        uint8_t port = kAnyPort;
        uint8_t flags = 0;
        uint32_t freq = 0;
        if (sivo_aq_get_phy_rec_clk_out(hw, Output, &port, &flags, &freq) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog,
                          "Error: Failed to obtain status of phy recovered clock output - last AQ error: 0x%02X\n",
                          hw->adminq.sq_last_status);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        *enabled = (flags & kClockEnabled) != 0 ? 1 : 0;
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoSetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Output, uint8_t Enable)
{
    if (!_KepSivoCguEnter(Handle, "_KepSivoSetPhyRecoveredClockOutput")) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoCguOperation(Handle, [&](sivo_hw *hw) {
        uint32_t freq = 0;
        if (sivo_aq_set_phy_rec_clk_out(hw, Output, Enable != 0, &freq) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog,
                          "Error: Failed to set phy recovered clock output - last AQ error: 0x%02X\n",
                          hw->adminq.sq_last_status);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        KepDebugPrint(kSivoModuleLog, "Recovered clock output pin %u %s\n", Output,
                      Enable != 0 ? "enabled" : "disabled");
        return KEP_SUCCESS;
    });
}
