// Promiscuous modes, VLAN filtering and tagging, and the MAC address of the
// PF's VSI for the 40-gigabit diagnostics, through the firmware's switch
// commands.
#include <cstring>
#include <vector>

#include "dorv_aq_cmds.h"
#include "dorv_i.h"
#include "dorv_module_aq.h"
#include "dorv_port_filters.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"
#include "dorv_vsi_context.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "keptxrx.h"
#include "kepfunctiontable.h"

namespace {
constexpr uint16_t kSectionsPortVlan = 7; // switch, security and VLAN sections
constexpr uint16_t kSectionsVlanOnly = 5; // switch and VLAN sections
constexpr uint8_t kPortVlanSingle = 0x1F;
constexpr uint8_t kPortVlanRange = 3;
constexpr uint8_t kSecurityVlanBits = 0x6; // bits 2..1
constexpr uint32_t kRxDescriptor32 = 1;
constexpr uint32_t kMacLength = 6;

uint16_t Seid(struct dorv_hw *Hw) { return static_cast<uint16_t>(Hw->main_vsi_seid); }

void PutElement(uint8_t *Element, const uint8_t *Address, uint16_t Vlan, uint16_t Flags)
{
    std::memset(Element, 0, DORV_MACVLAN_ELEMENT_SIZE);
    std::memcpy(Element, Address, kMacLength);
    KepPutLe16(Element + DORV_MACVLAN_VLAN, Vlan);
    KepPutLe16(Element + DORV_MACVLAN_FLAGS, Flags);
}

std::vector<uint8_t> RangeElements(const uint8_t *Address, bool Single, uint16_t First)
{
    const uint32_t count = Single ? 1 : DORV_VLAN_RANGE;
    std::vector<uint8_t> elements(count * DORV_MACVLAN_ELEMENT_SIZE);
    for (uint32_t i = 0; i < count; i++) {
        PutElement(elements.data() + i * DORV_MACVLAN_ELEMENT_SIZE, Address, static_cast<uint16_t>(First + i),
                   DORV_MACVLAN_PERFECT_MATCH);
    }
    return elements;
}

uint16_t Count(const std::vector<uint8_t> &Elements)
{
    return static_cast<uint16_t>(Elements.size() / DORV_MACVLAN_ELEMENT_SIZE);
}

// The VSI's VLAN section, written with the sections that go with it.
KEP_STATUS WriteVsi(struct dorv_hw *Hw, const char *Name)
{
    if (dorv_aq_update_vsi_params(Hw, &Hw->vsi_info, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to setup VSI loopback (SC %d)\n", Name,
                      static_cast<int>(Hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS EnableFiltering(struct dorv_hw *Hw, const std::vector<uint8_t> &Elements, bool Single, uint16_t First)
{
    static const char *const name = "_KepDorvSetupVlanFilteringEx";
    Hw->vsi_info.valid_sections = kSectionsPortVlan;
    if (Single) {
        Hw->vsi_info.pvid = First;
        Hw->vsi_info.port_vlan_flags = kPortVlanSingle;
        Hw->vsi_info.sec_flags = static_cast<uint8_t>(Hw->vsi_info.sec_flags & ~kSecurityVlanBits);
    } else {
        Hw->vsi_info.port_vlan_flags = kPortVlanRange;
        Hw->vsi_info.sec_flags = static_cast<uint8_t>(Hw->vsi_info.sec_flags | kSecurityVlanBits);
    }
    KEP_STATUS status = WriteVsi(Hw, name);
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::vector<uint8_t> copy = Elements;
    if (dorv_aq_add_macvlan(Hw, Seid(Hw), copy.data(), Count(copy), nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unable to enable VLAN tagging\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    Hw->vlan_filtering = true;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvSetPromiscueousMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    const uint16_t seid = Seid(hw);
    if (dorv_aq_set_vsi_broadcast(hw, seid, (Mode & DORV_PROMISCUOUS_BROADCAST) != 0, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvSetPromiscueousMode: Failed to set/remove broadcast filters");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if (dorv_aq_set_vsi_unicast_promiscuous(hw, seid, (Mode & DORV_PROMISCUOUS_UNICAST) != 0, nullptr, false) !=
        DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvSetPromiscueousMode: Failed to set/remove unicast filters");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if (dorv_aq_set_vsi_multicast_promiscuous(hw, seid, (Mode & DORV_PROMISCUOUS_MULTICAST) != 0, nullptr) !=
        DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvSetPromiscueousMode: Failed to set/remove multicast filters");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetupVlanFilteringEx(KEP_ADAPTER_HANDLE Handle, bool Enable, bool Single, uint16_t FirstVlan)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    KEP_STATUS status = KepSetRxDescriptorType(Handle, kRxDescriptor32);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t address[kMacLength] = {};
    status = KepReadAdapterMacAddress(Handle, address);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const std::vector<uint8_t> elements = RangeElements(address, Single, FirstVlan);
    if (!hw->vlan_filtering) {
        return Enable ? EnableFiltering(hw, elements, Single, FirstVlan) : KEP_SUCCESS;
    }
    std::vector<uint8_t> copy = elements;
    const bool removed = dorv_aq_remove_macvlan(hw, Seid(hw), copy.data(), Count(copy), nullptr) == DORV_SUCCESS;
    hw->vlan_filtering = false;
    if (Single && !Enable) {
        if (dorv_aq_get_vsi_params(hw, &hw->vsi_info, nullptr) != DORV_SUCCESS) {
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        hw->vsi_info.valid_sections = kSectionsVlanOnly;
        hw->vsi_info.port_vlan_flags = kPortVlanRange;
        return WriteVsi(hw, "_KepDorvSetupVlanFilteringEx");
    }
    if (!removed) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unable to disable VLAN tagging\n");
        if (!Enable) {
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
    return Enable ? EnableFiltering(hw, elements, Single, FirstVlan) : KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetupVlanFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    return _KepDorvSetupVlanFilteringEx(Handle, Enable, false, 1);
}

bool _KepDorvIsVlanIdEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t VlanId)
{
    return VlanId < DORV_VLAN_ID_LIMIT && _KepDorvHw(Handle)->vlan_filtering;
}

KEP_STATUS _KepDorvChangeVlanTag(KEP_ADAPTER_HANDLE Handle, uint16_t VlanId)
{
    static const char *const name = "_KepDorvChangeVlanTag";
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (dorv_aq_get_vsi_params(hw, &hw->vsi_info, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to read VSI configuration (SC %d)\n", name,
                      static_cast<int>(hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    hw->vsi_info.valid_sections = kSectionsVlanOnly;
    hw->vsi_info.pvid = VlanId;
    if (dorv_aq_update_vsi_params(hw, &hw->vsi_info, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to setup VSI configuration (SC %d)\n", name,
                      static_cast<int>(hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t, uint8_t *Address)
{
    if (Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint8_t element[DORV_MACVLAN_ELEMENT_SIZE];
    PutElement(element, Address, 0, DORV_MACVLAN_PERFECT_MATCH | DORV_MACVLAN_IGNORE_VLAN);
    if (dorv_aq_add_macvlan(hw, Seid(hw), element, 1, nullptr) != DORV_SUCCESS) {
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address)
{
    if (Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const dorv_status shared = dorv_get_mac_addr(_KepDorvHw(Handle), Address);
    (void)_KepDorvReleaseToolsAq(Handle);
    return shared == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}
