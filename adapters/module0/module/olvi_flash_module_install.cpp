// The installers of the integrated-NVM generations' flash operation slots:
// the rows of olvi_flash_module_slots.inc run in order over the facts of the
// adapter (MAC id, flash mode read afresh, device ID), after the flash has
// been identified.
#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepflashsw.h"
#include "kepmactypes.h"
#include "kepslotlist.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"
#include "olvi_flash_update.h"
#include "olvi_i.h"
#include "olvi_slot_facts.h"
#include "olvi_table.h"

namespace {
// The conditions of the rows: the installer runs only for its MAC id, so
// every condition holds for one generation at most.
bool Q70(const OLVI_FILL_FACTS *F) { return F->MacId == KEP_MAC_TYPE_1G_70; }
bool Q71(const OLVI_FILL_FACTS *F) { return F->MacId == KEP_MAC_TYPE_1G_72; }
bool Installed(const OLVI_FILL_FACTS *F) { return Q70(F) || Q71(F); }
bool BlankNvm(const OLVI_FILL_FACTS *F) { return Installed(F) && _KepOlviIsBlankNvmDeviceId(F->DeviceId); }
bool NoFlashMode(const OLVI_FILL_FACTS *F) { return Installed(F) && F->FlashMode == OLVI_FLASH_MODE_NO_FLASH; }
bool ProtectedMode(const OLVI_FILL_FACTS *F)
{
    return Installed(F) && F->FlashMode == OLVI_FLASH_MODE_DISABLED && !_KepOlviIsBlankNvmDeviceId(F->DeviceId);
}
bool ProtectedModeQ70(const OLVI_FILL_FACTS *F) { return ProtectedMode(F) && Q70(F); }
bool ProtectedModeQ71(const OLVI_FILL_FACTS *F) { return ProtectedMode(F) && Q71(F); }

#define OLVI_SLOT(Index, Operation, Condition, Implementation) KEP_SLOT_LIST_CHECK(Index, Operation)
#define OLVI_SLOT_EMPTY OLVI_SLOT
#define OLVI_SLOT_CLEARED(Index, Operation, Condition) KEP_SLOT_LIST_CHECK(Index, Operation)
#include "olvi_flash_module_slots.inc"
#undef OLVI_SLOT
#undef OLVI_SLOT_EMPTY
#undef OLVI_SLOT_CLEARED

const OLVI_FILL_ROW kRows[] = {
#define OLVI_SLOT KEP_SLOT_LIST_ROW_OF
#define OLVI_SLOT_EMPTY KEP_SLOT_LIST_EMPTY_ROW_OF
#define OLVI_SLOT_CLEARED(Index, Operation, Condition) \
    {Index, Condition, KepSlotListEmpty<&KEP_ADAPTER_FUNCTION_TABLE::Operation>, true, OLVI_SLOT_CLEARED_NAME},
#include "olvi_flash_module_slots.inc"
#undef OLVI_SLOT
#undef OLVI_SLOT_EMPTY
#undef OLVI_SLOT_CLEARED
};
constexpr uint32_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

KEP_STATUS Install(KEP_ADAPTER_HANDLE Handle, uint64_t MacId)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->MacType != MacId) {
        return KEP_SUCCESS;
    }
    OLVI_FILL_FACTS facts;
    _KepOlviGatherFillFacts(adapter, adapter->InitFlags, &facts);
    facts.FlashMode = _KepOlviGetFlashMode(Handle);
    KepRunSlotList(kRows, kRowCount, &facts, adapter);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepQ70InstallFlashOperations(KEP_ADAPTER_HANDLE Handle) { return Install(Handle, KEP_MAC_TYPE_1G_70); }

KEP_STATUS _KepQ71InstallFlashOperations(KEP_ADAPTER_HANDLE Handle) { return Install(Handle, KEP_MAC_TYPE_1G_72); }
