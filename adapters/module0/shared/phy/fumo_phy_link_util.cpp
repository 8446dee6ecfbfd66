// The copper link routines' PHY access helpers, waits and the link probe.
#include "fumo_phy_link.h"
#include "fumo_phy_link_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace fumo_link {

bool IsNewerM88(uint32_t phy_id)
{
    switch (phy_id) {
    case kPhyIdGpy:
    case kPhyIdInternal:
    case kPhyIdPage5:
    case kPhyIdPage7A:
    case kPhyIdPage7B:
    case kPhyIdPage7C:
    case kPhyIdPage7D:
        return true;
    default:
        return false;
    }
}

int32_t Read(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    if (hw->phy.ops.read_reg == nullptr) {
        return FUMO_ERR_CONFIG;
    }
    return hw->phy.ops.read_reg(hw, offset, data);
}

int32_t Write(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    if (hw->phy.ops.write_reg == nullptr) {
        return FUMO_ERR_CONFIG;
    }
    return hw->phy.ops.write_reg(hw, offset, data);
}

int32_t Modify(fumo_hw *hw, uint32_t offset, uint16_t clear, uint16_t set)
{
    uint16_t value = 0;
    int32_t ret = Read(hw, offset, &value);
    if (ret != 0) {
        return ret;
    }
    value = static_cast<uint16_t>((value & ~clear) | set);
    return Write(hw, offset, value);
}

void WaitMicroseconds(uint32_t usec)
{
    if (usec >= 1000) {
        KepDelayMilliseconds(usec / 1000);
    } else {
        KepDelayMicroseconds(usec);
    }
}

int32_t WaitForcedLink(fumo_hw *hw, const char *func, const char *waiting_message, const char *late_message)
{
    bool link = false;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, waiting_message, func);
    int32_t ret = fumo_phy_has_link_generic(hw, 20, 100000, &link);
    if (ret != 0) {
        return ret;
    }
    if (!link && late_message != nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, late_message, func);
    }
    return fumo_phy_has_link_generic(hw, 20, 100000, &link);
}

void SetCollisionDistance(fumo_hw *hw)
{
    if (hw->mac.ops.config_collision_dist != nullptr) {
        hw->mac.ops.config_collision_dist(hw);
    }
}

}  // namespace fumo_link

using namespace fumo_link;

int32_t fumo_phy_has_link_generic(fumo_hw *hw, uint32_t iterations, uint32_t usec_interval, bool *success)
{
    if (success != nullptr) {
        *success = false;
    }
    if (hw->phy.ops.read_reg == nullptr) {
        return 0;
    }
    int32_t ret = 0;
    uint32_t i = 0;
    for (; i < iterations; i++) {
        uint16_t status = 0;
        // The link bit latches low: the first read may fail or be stale.
        ret = hw->phy.ops.read_reg(hw, kPhyStatus, &status);
        if (ret != 0) {
            WaitMicroseconds(usec_interval);
        }
        ret = hw->phy.ops.read_reg(hw, kPhyStatus, &status);
        if (ret != 0) {
            break;
        }
        if ((status & kStatusLink) != 0) {
            break;
        }
        WaitMicroseconds(usec_interval);
    }
    if (success != nullptr) {
        *success = ret == 0 && i < iterations;
    }
    return ret;
}
