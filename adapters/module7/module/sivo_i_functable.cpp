// The operation installer of the 100-gigabit module: the rows of its own
// list (sivo_slots.inc) and of the groups of the module's other parts, one
// list each, expanded with kepslotlist.h and run in a fixed order, so that a
// later row overwrites an earlier one.
#include "devicegen_ops_i.h"
#include "kepadapterrecords.h"
#include "kepbringup.h"
#include "kepflashlayer.h"
#include "kepmodule.h"
#include "kepphyflash.h"
#include "kepqeb.h"
#include "kepslotlist.h"
#include "sivo_adapter_ctl.h"
#include "sivo_bit_bang.h"
#include "sivo_cgu_ops.h"
#include "sivo_eeprom.h"
#include "sivo_flash.h"
#include "sivo_fwdebug.h"
#include "sivo_fwsvc.h"
#include "sivo_i.h"
#include "sivo_link_ops.h"
#include "sivo_phy.h"
#include "sivo_phyfw.h"
#include "sivo_slot_facts.h"
#include "sivo_srev.h"
#include "sivo_topology.h"
#include "sivo_txrx.h"
#include "sivo_update_check.h"

namespace {
using namespace sivo_slot_conditions;

// The lists are included in the order the installer runs them.

#define SIVO_SLOT(Index, Operation, Condition, Implementation) KEP_SLOT_LIST_CHECK(Index, Operation)
#include "sivo_slots.inc"
#include "sivo_svc_slots.inc"
#include "sivo_ctl_slots.inc"
#include "sivo_flash_slots.inc"
#include "sivo_phy_slots.inc"
#include "sivo_topology_slots.inc"
#include "sivo_srev_slots.inc"
#include "sivo_mrvl_slots.inc"
#include "sivo_cgu_slots.inc"
#include "sivo_fwdebug_slots.inc"
#include "sivo_txrx_slots.inc"
#undef SIVO_SLOT

const KEP_SLOT_LIST_ROW<SIVO_FILL_FACTS> kSivoFillRows[] = {
#define SIVO_SLOT KEP_SLOT_LIST_ROW_OF
#include "sivo_slots.inc"
#include "sivo_svc_slots.inc"
#include "sivo_ctl_slots.inc"
#include "sivo_flash_slots.inc"
#include "sivo_phy_slots.inc"
#include "sivo_topology_slots.inc"
#include "sivo_srev_slots.inc"
#include "sivo_mrvl_slots.inc"
#include "sivo_cgu_slots.inc"
#include "sivo_fwdebug_slots.inc"
#include "sivo_txrx_slots.inc"
#undef SIVO_SLOT
};
constexpr uint32_t kSivoFillRowCount = sizeof(kSivoFillRows) / sizeof(kSivoFillRows[0]);
} // namespace

KEP_STATUS _KepSivoSetFunctionTable(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    SIVO_FILL_FACTS facts = {};
    facts.InitFlags = InitFlags;
    facts.FlashMode = _KepSivoGetFlashModeOfHw(hw);
    facts.AltRam = InitFlags != 0 && (!KepIsDriverlessMode() || hw->tools_q_in_csr != 0);
    facts.WindowMapped = adapter->FlashInfo.WindowBase != nullptr;
    facts.PhyPartNumber = hw->phy_node_part_number;
    facts.MacType = adapter->MacType;
    // Slot 0 is a member of the module's entry interface, not a named
    // function, so it is written here rather than by a row.
    adapter->FunctionTable.InitializeAdapter = _KepModule7EntryInterface.InitializeAdapter;
    KepRunSlotList(kSivoFillRows, kSivoFillRowCount, &facts, adapter);
    // Both PHYs with their own flash are reached through the PHY flash
    // operations their rows install.
    if (PhyTamsker(&facts) || PhyMtd(&facts)) {
        adapter->ApiState.PhyNvmKind = KEP_PHY_NVM_FLASH;
    }
    return KEP_SUCCESS;
}
