// PHY identification: the identifier table, the identifier read from PHY
// registers 2 and 3, and the search of PHY addresses 0 to 7 for a PHY the
// table knows.
#include "fumo_phy.h"

#include "fumo_api.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

constexpr uint32_t kIdTries = 2;
constexpr uint32_t kIdReadDelayUs = 20;
constexpr uint16_t kRevisionMask = 0x000Fu;
constexpr uint16_t kId2Mask = 0xFFF0u;
constexpr uint32_t kNoPhyId = 0xFFFFFFF0u;     // what a missing PHY answers (all ones)
constexpr uint32_t kSearchAddresses = 8;
constexpr uint32_t kSearchReads = 10;
constexpr uint32_t kSearchDelayMs = 1;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

} // namespace

const fumo_phy_id_row fumo_phy_id_table[] = {
    {FUMO_PHY_ID_M88_0C20, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_M88_0C30, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_M88_0C50, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_M88_0C90, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_M88_0CC0, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_M88_0CD0, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_M88_0DC0, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_M88E1512, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_M88_0DF0, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_M88E1543, FUMO_PHY_TYPE_M88},
    {FUMO_PHY_ID_KYT2, FUMO_PHY_TYPE_KYT2},
    {FUMO_PHY_ID_Q67, FUMO_PHY_TYPE_Q67},
    {FUMO_PHY_ID_KYT3, FUMO_PHY_TYPE_KYT3},
    {FUMO_PHY_ID_ZAV_A, FUMO_PHY_TYPE_ZAV},
    {FUMO_PHY_ID_ZAV_B, FUMO_PHY_TYPE_ZAV},
    {FUMO_PHY_ID_ZAV_C, FUMO_PHY_TYPE_ZAV},
    {FUMO_PHY_ID_ZAV_D, FUMO_PHY_TYPE_ZAV},
    {FUMO_PHY_ID_STV_A, FUMO_PHY_TYPE_STV},
    {FUMO_PHY_ID_STV_B, FUMO_PHY_TYPE_STV},
    {FUMO_PHY_ID_VOG_A, FUMO_PHY_TYPE_VOG},
    {FUMO_PHY_ID_VOG_B, FUMO_PHY_TYPE_VOG},
    {FUMO_PHY_ID_VOG_C, FUMO_PHY_TYPE_VOG},
    {FUMO_PHY_ID_VOG_D, FUMO_PHY_TYPE_VOG},
    {FUMO_PHY_ID_Q63_A, FUMO_PHY_TYPE_Q63},
    {FUMO_PHY_ID_Q63_B, FUMO_PHY_TYPE_Q63},
    {FUMO_PHY_ID_Q63_C, FUMO_PHY_TYPE_Q63},
    {FUMO_PHY_ID_Q63_D, FUMO_PHY_TYPE_Q63},
    {FUMO_PHY_ID_VOG_EEE, FUMO_PHY_TYPE_VOG_EEE},
    {FUMO_PHY_ID_VOG_EEE2, FUMO_PHY_TYPE_VOG_EEE2},
    {FUMO_PHY_ID_Q64, FUMO_PHY_TYPE_Q64},
    {FUMO_PHY_ID_M88_INTERNAL, FUMO_PHY_TYPE_M88_INTERNAL},
    {FUMO_PHY_ID_GPY, FUMO_PHY_TYPE_GPY},
};
const uint32_t fumo_phy_id_count = sizeof fumo_phy_id_table / sizeof fumo_phy_id_table[0];

uint32_t fumo_phy_type_for_id(uint32_t phy_id)
{
    for (const fumo_phy_id_row &row : fumo_phy_id_table) {
        if (row.id == phy_id) {
            return row.type;
        }
    }
    return FUMO_PHY_TYPE_UNKNOWN;
}

int32_t fumo_get_phy_id(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.ops.read_reg == nullptr) {
        return FUMO_SUCCESS;
    }
    for (uint32_t attempt = 0; attempt < kIdTries; attempt++) {
        uint16_t id1 = 0;
        uint16_t id2 = 0;
        int32_t status = hw->phy.ops.read_reg(hw, FUMO_PHY_REG_ID1, &id1);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        KepDelayMicroseconds(kIdReadDelayUs);
        status = hw->phy.ops.read_reg(hw, FUMO_PHY_REG_ID2, &id2);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        hw->phy.id = (static_cast<uint32_t>(id1) << 16) | (id2 & kId2Mask);
        hw->phy.revision = id2 & kRevisionMask;
        if (hw->phy.id != 0 && hw->phy.id != kNoPhyId) {
            break;
        }
    }
    return FUMO_SUCCESS;
}

int32_t fumo_find_phy_address(fumo_hw *hw)
{
    Trace(__func__);
    hw->phy.id = 0;
    for (uint32_t address = 0; address < kSearchAddresses; address++) {
        hw->phy.addr = address;
        for (uint32_t read = 0; read < kSearchReads; read++) {
            (void)fumo_get_phy_id(hw);
            if (fumo_phy_type_for_id(hw->phy.id) != FUMO_PHY_TYPE_UNKNOWN) {
                return FUMO_SUCCESS;
            }
            KepDelayMilliseconds(kSearchDelayMs);
        }
    }
    return FUMO_ERR_PHY_TYPE;
}
