// PHY register roads of the server family (the SGMII PHY over I2C and the
// Q64 MDIO pair, each under the PHY semaphore), the SGMII PHY's soft reset,
// the init scripts of the two external m88 PHYs and the EMI registers.
#include "fumo_q60_phy.h"

#include <cstddef>

#include "fumo_api.h"
#include "fumo_phy.h"
#include "fumo_q60_phy_i.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q60_phy_regs;

namespace {

constexpr uint32_t kScriptSettleMs = 1000;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

struct PhyWrite {
    uint32_t Register;
    uint16_t Value;
};

// clang-format off
const PhyWrite kM88E1512Script[] = {
    {22, 0x00FF}, {17, 0x214B}, {16, 0x2144}, {17, 0x0C28}, {16, 0x2146}, {17, 0xB233}, {16, 0x214D},
    {17, 0xCC0C}, {16, 0x2159}, {22, 0x00FB}, {7, 0x000D}, {22, 0x0012}, {20, 0x8001}, {22, 0x0000},
};
const PhyWrite kM88E1543Script[] = {
    {22, 0x00FF}, {17, 0x214B}, {16, 0x2144}, {17, 0x0C28}, {16, 0x2146}, {17, 0xB233}, {16, 0x214D},
    {17, 0xDC0C}, {16, 0x2159}, {22, 0x00FB}, {7, 0xC00D}, {22, 0x0012}, {20, 0x8001}, {22, 0x0001},
    {0, 0x9140}, {22, 0x0000},
};
// clang-format on

// Writes the script through the PHY's write operation, commits it and lets
// the PHY settle; the first failing step ends it with its status.
int32_t RunScript(fumo_hw *hw, const PhyWrite *Script, size_t Count, const char *Function)
{
    for (size_t i = 0; i < Count; i++) {
        const int32_t status = fumo_write_phy_reg(hw, Script[i].Register, Script[i].Value);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    const int32_t status = fumo_phy_sw_reset(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error committing the PHY changes\n", Function);
        return status;
    }
    KepDelayMilliseconds(kScriptSettleMs);
    return FUMO_SUCCESS;
}

} // namespace

int32_t fumo_read_phy_reg_sgmii_Q60(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    if (offset >= kSgmiiRegisterLimit) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY Address %u is out of range\n", __func__, offset);
        return FUMO_ERR_PARAM;
    }
    int32_t status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_read_phy_reg_i2c(hw, offset, data);
    fumo_release_phy(hw);
    return status;
}

int32_t fumo_write_phy_reg_sgmii_Q60(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    if (offset >= kSgmiiRegisterLimit) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY Address %d is out of range\n", __func__, static_cast<int>(offset));
        return FUMO_ERR_PARAM;
    }
    int32_t status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_write_phy_reg_i2c(hw, offset, data);
    fumo_release_phy(hw);
    return status;
}

int32_t fumo_read_phy_reg_Q64(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    int32_t status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_read_phy_reg_mdic(hw, offset, data);
    fumo_release_phy(hw);
    return status;
}

int32_t fumo_write_phy_reg_Q64(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    int32_t status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_write_phy_reg_mdic(hw, offset, data);
    fumo_release_phy(hw);
    return status;
}

int32_t fumo_phy_hw_reset_sgmii_Q60(fumo_hw *hw)
{
    Trace(__func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Soft resetting SGMII attached PHY...\n", __func__);
    if (hw->phy.ops.write_reg == nullptr) {
        return FUMO_SUCCESS;
    }
    // The SGMII PHY's extended control: SGMII to copper, then a reset.
    int32_t status = hw->phy.ops.write_reg(hw, kPhyM88ExtendedControl, kPhyM88SgmiiReset);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_phy_sw_reset(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_initialize_M88E1512_phy(hw);
}

int32_t fumo_initialize_M88E1512_phy(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.id != FUMO_Q60_PHY_ID_M88E1512) {
        return FUMO_SUCCESS;
    }
    return RunScript(hw, kM88E1512Script, sizeof(kM88E1512Script) / sizeof(kM88E1512Script[0]), __func__);
}

int32_t fumo_initialize_M88E1543_phy(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.id != FUMO_Q60_PHY_ID_M88E1543) {
        return FUMO_SUCCESS;
    }
    return RunScript(hw, kM88E1543Script, sizeof(kM88E1543Script) / sizeof(kM88E1543Script[0]), __func__);
}

int32_t __fumo_access_emi_reg(fumo_hw *hw, uint16_t address, uint16_t *data, bool read)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    int32_t status = fumo_write_phy_reg(hw, kPhyEmiAddress, address);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return read ? fumo_read_phy_reg(hw, kPhyEmiData, data) : fumo_write_phy_reg(hw, kPhyEmiData, *data);
}

int32_t fumo_read_emi_reg(fumo_hw *hw, uint16_t addr, uint16_t *data)
{
    Trace(__func__);
    return __fumo_access_emi_reg(hw, addr, data, true);
}
