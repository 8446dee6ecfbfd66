// The link default override of a port: the options, PHY configuration, FEC
// word and PHY types that the NVM's link-override TLV holds for it.
#include "sivo_debug.h"
#include "sivo_nvm.h"
#include "sivo_osdep.h"
#include "sivo_port_cmds.h"

namespace {

constexpr uint16_t kLinkOverrideTlv = 0x134;
constexpr uint16_t kWordsPerPort = 10;
constexpr uint16_t kOptionsWord = 2;
constexpr uint16_t kPhyConfigWord = 3;
constexpr uint16_t kPhyTypesLowWord = 4;
constexpr uint16_t kPhyTypesHighWord = 8;
constexpr uint16_t kPhyTypeWords = 4;
constexpr uint16_t kOptionsMask = 0x3F;
constexpr uint16_t kPhyConfigMask = 0xC3;

// Four words, the first lowest.
int32_t ReadPhyTypes(sivo_hw *hw, uint16_t word, uint64_t *types)
{
    *types = 0;
    for (uint16_t i = 0; i < kPhyTypeWords; i++) {
        uint16_t value = 0;
        const int32_t status = sivo_read_sr_word(hw, static_cast<uint16_t>(word + i), &value);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        *types |= static_cast<uint64_t>(value) << (16 * i);
    }
    return SIVO_SUCCESS;
}

} // namespace

sivo_status sivo_read_link_override(sivo_hw *hw, sivo_link_override *ldo, uint8_t port)
{
    if (hw == nullptr || ldo == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint16_t tlv = 0;
    uint16_t length = 0;
    int32_t status = sivo_get_pfa_module_tlv(hw, &tlv, &length, kLinkOverrideTlv);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_LINK, "Failed to read link override TLV.\n");
        return status;
    }
    const uint16_t base = static_cast<uint16_t>(tlv + kWordsPerPort * port);
    uint16_t value = 0;
    status = sivo_read_sr_word(hw, static_cast<uint16_t>(base + kOptionsWord), &value);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_LINK, "Failed to read override link options.\n");
        return status;
    }
    ldo->options = static_cast<uint8_t>(value & kOptionsMask);
    ldo->phy_config = static_cast<uint8_t>((value >> 8) & kPhyConfigMask);
    status = sivo_read_sr_word(hw, static_cast<uint16_t>(base + kPhyConfigWord), &value);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_LINK, "Failed to read override phy config.\n");
        return status;
    }
    ldo->fec_options = value;
    status = ReadPhyTypes(hw, static_cast<uint16_t>(base + kPhyTypesLowWord), &ldo->phy_type_low);
    if (status == SIVO_SUCCESS) {
        status = ReadPhyTypes(hw, static_cast<uint16_t>(base + kPhyTypesHighWord), &ldo->phy_type_high);
    }
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_LINK, "Failed to read override link options.\n");
    }
    return status;
}
