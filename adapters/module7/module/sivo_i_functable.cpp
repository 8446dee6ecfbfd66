// The operation installer of the 100-gigabit module: its own slots from the
// rows of sivo_slots.inc (expanded with kepslotlist.h), then the groups of
// the module's other parts, which depend on its InitFlags and mode.
#include "kepbringup.h"
#include "kepmodule.h"
#include "kepslotlist.h"
#include "sivo_adapter_ctl.h"
#include "sivo_flash.h"
#include "sivo_i.h"
#include "sivo_phy.h"
#include "sivo_topology.h"
#include "sivo_phyfw.h"
#include "sivo_srev.h"

namespace {
// What the list's conditions read, gathered at the start of each run.
struct SivoFillFacts {
    uint32_t InitFlags;
    bool AltRam;  // InitFlags non-zero, and the firmware reachable
};

bool Always(const SivoFillFacts *) { return true; }
bool FirmwareQueues(const SivoFillFacts *F) { return (F->InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) != 0; }
bool AltRam(const SivoFillFacts *F) { return F->AltRam; }
bool TxRx(const SivoFillFacts *F) { return (F->InitFlags & SIVO_INIT_FLAG_TXRX) != 0; }

#define SIVO_SLOT(Index, Operation, Condition, Implementation) KEP_SLOT_LIST_CHECK(Index, Operation)
#include "sivo_slots.inc"
#undef SIVO_SLOT

const KEP_SLOT_LIST_ROW<SivoFillFacts> kSivoFillRows[] = {
#define SIVO_SLOT KEP_SLOT_LIST_ROW_OF
#include "sivo_slots.inc"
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
    KEP_ADAPTER_FUNCTION_TABLE *t = &adapter->FunctionTable;
    const bool altRam = InitFlags != 0 && (!KepIsDriverlessMode() || hw->tools_q_in_csr != 0);
    const SivoFillFacts facts = {InitFlags, altRam};
    t->InitializeAdapter = _KepModule7EntryInterface.InitializeAdapter;
    KepRunSlotList(kSivoFillRows, kSivoFillRowCount, &facts, adapter);
    _KepSivoFillServiceOperations(t, InitFlags, _KepSivoGetFlashModeOfHw(hw));
    _KepSivoFillControlOperations(t, InitFlags, _KepSivoGetFlashModeOfHw(hw), altRam);
    _KepSivoFillFlashOperations(t, InitFlags, _KepSivoGetFlashModeOfHw(hw), adapter->FlashInfo.WindowBase != nullptr);
    _KepSivoFillPhyOperations(t);
    _KepSivoFillTopologyOperations(adapter, hw->phy_node_part_number, InitFlags, _KepSivoGetFlashModeOfHw(hw));
    _KepSivoFillSecurityOperations(t, adapter->MacType);
    if (hw->phy_node_part_number == kSivoMtdPhyPartNumber) {
        _KepSivoFillMrvlPhyOperations(adapter);
    }
    return KEP_SUCCESS;
}
