// The Strevan PHY's wake-up register pages 800 and 801, reached through the
// page-769 enable bit with the MDIC routines while the PHY is held.
#include "olvi_phy.h"

#include "fumo_api.h"
#include "fumo_phy.h"

namespace {

constexpr uint32_t kPageSelect = 31u;
constexpr uint16_t kPage769Select = 0x6020u;     // page 769 × 32
constexpr uint32_t kEnableRegister = 17u;        // page 769: the wake-up access enable
constexpr uint16_t kEnableHostBits = 0x30u;      // bits 4 and 5 cleared for the access
constexpr uint16_t kEnableWakeUpAccess = 0x4u;   // bit 2
constexpr uint32_t kAddressRegister = 17u;       // page 800/801: address opcode
constexpr uint32_t kDataRegister = 18u;          // page 800/801: data
constexpr uint32_t kPageShift = 5u;
constexpr uint32_t kWakeUpPhyAddress = 1u;
constexpr uint16_t kPage800 = 800u;
constexpr uint16_t kPage801 = 801u;

int32_t Steps(fumo_hw *Hw, uint32_t Offset, uint16_t *Value, bool Read, bool Page801)
{
    int32_t ret = fumo_write_phy_reg_mdic(Hw, kPageSelect, kPage769Select);
    uint16_t saved = 0;
    if (ret == FUMO_SUCCESS) {
        ret = fumo_read_phy_reg_mdic(Hw, kEnableRegister, &saved);
    }
    if (ret != FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_PHY_LOCK, "Couldnt read PHY page 769\n");
        return ret;
    }
    const uint16_t cleared = static_cast<uint16_t>(saved & ~kEnableHostBits);
    if ((ret = fumo_write_phy_reg_mdic(Hw, kEnableRegister, cleared)) != FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_PHY_LOCK, "Couldnt clear PHY page 769 bit 4\n");
        return ret;
    }
    if ((ret = fumo_write_phy_reg_mdic(Hw, kEnableRegister, static_cast<uint16_t>(cleared | kEnableWakeUpAccess))) !=
        FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_PHY_LOCK, "Couldnt write PHY page 769 bit 2\n");
        return ret;
    }
    const uint16_t page = Page801 ? kPage801 : kPage800;
    ret = fumo_write_phy_reg_mdic(Hw, kPageSelect, static_cast<uint16_t>(page << kPageShift));
    if (ret == FUMO_SUCCESS) {
        ret = fumo_write_phy_reg_mdic(Hw, kAddressRegister, static_cast<uint16_t>(Offset));
    }
    if (ret != FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_PHY_LOCK, "Couldnt write address opcode to page 800\n");
        return ret;
    }
    ret = Read ? fumo_read_phy_reg_mdic(Hw, kDataRegister, Value) : fumo_write_phy_reg_mdic(Hw, kDataRegister, *Value);
    if (ret != FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_PHY_LOCK, "Couldnt read data value from page 800\n");
        return ret;
    }
    ret = fumo_write_phy_reg_mdic(Hw, kPageSelect, kPage769Select);
    if (ret == FUMO_SUCCESS) {
        ret = fumo_write_phy_reg_mdic(Hw, kEnableRegister, saved);
    }
    if (ret != FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_PHY_LOCK, "Couldnt clear PHY page 769 bit 2\n");
    }
    return ret;
}

} // namespace

int32_t _KepOlviAccessWakeUpRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value, bool Read,
                                     bool Page801)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr || Value == nullptr) {
        return FUMO_ERR_PARAM;
    }
    fumo_hw *hw = &interface->Hw;
    int32_t ret = fumo_acquire_phy(hw);
    if (ret != FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_PHY_LOCK, "Couldnt acquire PHY\n");
        return ret;
    }
    hw->phy.addr = kWakeUpPhyAddress;
    ret = Steps(hw, Offset, Value, Read, Page801);
    fumo_release_phy(hw);
    return ret;
}
