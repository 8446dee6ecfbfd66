// The 40-gigabit operation table: the filler and its conditions over the
// rows of dorv_slots.inc (expanded with kepslotlist.h), and the operations
// that exist only as table entries.
#include "dorv_table.h"

#include "devicegen_ops_i.h"
#include "dorv_basedriver.h"
#include "dorv_data_services.h"
#include "dorv_i.h"
#include "dorv_ext_phy.h"
#include "dorv_i2c_bitbang.h"
#include "dorv_phy_qeb.h"
#include "dorv_i_i2c.h"
#include "dorv_i_phy.h"
#include "dorv_vf.h"
#include "dorv_led_ops.h"
#include "dorv_link_ops.h"
#include "dorv_loopback.h"
#include "dorv_timesync.h"
#include "dorv_nvm_fields.h"
#include "dorv_image_write.h"
#include "dorv_nvm_update.h"
#include "dorv_services.h"
#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_flash_update.h"
#include "dorv_nvm_layout.h"
#include "dorv_phy_id_nvm.h"
#include "dorv_shadow_ram.h"
#include "dorv_switch_ops.h"
#include "dorv_queue_state.h"
#include "dorv_queue.h"
#include "dorv_txrx.h"
#include "dorv_port_filters.h"
#include "kepbringup.h"
#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepphyeeprom.h"
#include "kepphyflash.h"
#include "kepqeb.h"

namespace {

// ---- Conditions ----------------------------------------------------------------------

bool Always(const DORV_FILL_FACTS *) { return true; }
bool CsrByPciIo(const DORV_FILL_FACTS *F) { return (F->FillerInitFlags & DORV_INIT_CSR_BY_PCI_IO) != 0; }
bool RegisterLess(const DORV_FILL_FACTS *F) { return F->RegisterLess; }
bool OwnDriverFirmware(const DORV_FILL_FACTS *F) { return F->OwnDriverFirmware; }
bool BaseDriver(const DORV_FILL_FACTS *F) { return F->BaseDriver; }
bool FirmwareReachable(const DORV_FILL_FACTS *F) { return F->OwnDriverFirmware || F->BaseDriver; }
bool IsDevice(const DORV_FILL_FACTS *F, uint16_t Id) { return F->DeviceId == Id; }
bool FlaggedDevice37D1Or37D3(const DORV_FILL_FACTS *F)
{
    return F->InitFlags != 0 && (IsDevice(F, 0x37D1) || IsDevice(F, 0x37D3));
}
bool Device1586Or1589(const DORV_FILL_FACTS *F) { return IsDevice(F, 0x1586) || IsDevice(F, 0x1589); }
bool Device1589(const DORV_FILL_FACTS *F) { return IsDevice(F, 0x1589); }
bool Device37D2(const DORV_FILL_FACTS *F) { return IsDevice(F, 0x37D2); }
bool Device37D3(const DORV_FILL_FACTS *F) { return IsDevice(F, 0x37D3); }
bool Device0DD2Or101FOr15FF(const DORV_FILL_FACTS *F)
{
    return IsDevice(F, 0x0DD2) || IsDevice(F, 0x101F) || IsDevice(F, 0x15FF);
}
bool Device158AOr158B(const DORV_FILL_FACTS *F) { return IsDevice(F, 0x158A) || IsDevice(F, 0x158B); }
bool MacGeneration2(const DORV_FILL_FACTS *F) { return F->MacType == KEP_MAC_TYPE_40G_GENERATION_2; }
bool ShadowRam(const DORV_FILL_FACTS *F) { return (F->InitFlags & DORV_INIT_SHADOW_RAM) != 0; }
bool ShadowRamBlankFlash(const DORV_FILL_FACTS *F) { return ShadowRam(F) && F->FlashMode == DORV_FLASH_MODE_BLANK; }
bool ShadowRamBaseDriver(const DORV_FILL_FACTS *F) { return ShadowRam(F) && F->BaseDriver; }
bool ShadowRamBaseDriverFlag(const DORV_FILL_FACTS *F) { return ShadowRamBaseDriver(F) && F->BaseDriverFlag; }
bool Flash(const DORV_FILL_FACTS *F) { return (F->InitFlags & DORV_INIT_FLASH) != 0; }
bool FlashWindowMapped(const DORV_FILL_FACTS *F) { return Flash(F) && F->WindowMapped; }
bool FlashSerialBlank(const DORV_FILL_FACTS *F)
{
    return Flash(F) && !F->WindowMapped && F->FlashMode == DORV_FLASH_MODE_BLANK;
}
bool FlashDebug(const DORV_FILL_FACTS *F) { return Flash(F) && F->FlashMode != DORV_FLASH_MODE_NORMAL; }
bool FlashDebugGeneration2(const DORV_FILL_FACTS *F) { return FlashDebug(F) && MacGeneration2(F); }
bool FlashDebugOther(const DORV_FILL_FACTS *F) { return FlashDebug(F) && !MacGeneration2(F); }
bool FlashDebugOtherBlankWindow(const DORV_FILL_FACTS *F)
{
    return FlashDebugOther(F) && F->FlashMode == DORV_FLASH_MODE_BLANK && F->WindowMapped;
}
bool FlashNotBlank(const DORV_FILL_FACTS *F) { return Flash(F) && F->FlashMode != DORV_FLASH_MODE_BLANK; }
bool FlashBaseDriver(const DORV_FILL_FACTS *F) { return Flash(F) && F->BaseDriver; }
bool FlashBaseDriverGeneration2(const DORV_FILL_FACTS *F) { return FlashBaseDriver(F) && MacGeneration2(F); }

// Each row's index is its operation's slot number.
#define DORV_SLOT(Index, Operation, Condition, Implementation) KEP_SLOT_LIST_CHECK(Index, Operation)
#define DORV_SLOT_EMPTY DORV_SLOT
#define DORV_PRIVATE_SLOT(Index, Operation, Implementation) KEP_PRIVATE_SLOT_LIST_CHECK(Index, Operation)
#define DORV_PRIVATE_SLOT_EMPTY DORV_PRIVATE_SLOT
#include "dorv_slots.inc"
#undef DORV_SLOT
#undef DORV_SLOT_EMPTY
#undef DORV_PRIVATE_SLOT
#undef DORV_PRIVATE_SLOT_EMPTY

// The PHY kind of the devices whose external PHY has an NVM of its own.
struct PhyKindRow {
    uint16_t DeviceId;
    uint32_t Kind;
};
constexpr PhyKindRow kPhyKinds[] = {
    {0x1586, KEP_PHY_NVM_FLASH},
    {0x1589, KEP_PHY_NVM_FLASH},
    {0x37D2, KEP_PHY_NVM_FLASH},
    {0x37D3, KEP_PHY_NVM_EEPROM},
};

} // namespace

const DORV_FILL_ROW _KepDorvFillRows[] = {
#define DORV_SLOT KEP_SLOT_LIST_ROW_OF
#define DORV_SLOT_EMPTY KEP_SLOT_LIST_EMPTY_ROW_OF
#define DORV_PRIVATE_SLOT(Index, Operation, Implementation)
#define DORV_PRIVATE_SLOT_EMPTY(Index, Operation, Implementation)
#include "dorv_slots.inc"
#undef DORV_SLOT
#undef DORV_SLOT_EMPTY
#undef DORV_PRIVATE_SLOT
#undef DORV_PRIVATE_SLOT_EMPTY
};
const uint32_t _KepDorvFillRowCount = sizeof(_KepDorvFillRows) / sizeof(_KepDorvFillRows[0]);

const DORV_PRIVATE_FILL_ROW _KepDorvPrivateFillRows[] = {
#define DORV_SLOT(Index, Operation, Condition, Implementation)
#define DORV_SLOT_EMPTY(Index, Operation, Condition, Implementation)
#define DORV_PRIVATE_SLOT KEP_PRIVATE_SLOT_LIST_ROW_OF
#define DORV_PRIVATE_SLOT_EMPTY KEP_PRIVATE_SLOT_LIST_EMPTY_ROW_OF
#include "dorv_slots.inc"
#undef DORV_SLOT
#undef DORV_SLOT_EMPTY
#undef DORV_PRIVATE_SLOT
#undef DORV_PRIVATE_SLOT_EMPTY
};
const uint32_t _KepDorvPrivateFillRowCount = sizeof(_KepDorvPrivateFillRows) / sizeof(_KepDorvPrivateFillRows[0]);

void _KepDorvGatherFillFacts(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags, DORV_FILL_FACTS *Facts)
{
    *Facts = {};
    Facts->FillerInitFlags = InitFlags;
    Facts->InitFlags = Adapter->InitFlags;
    Facts->BaseDriverFlag = Adapter->BaseDriverConnected != 0;
    Facts->RegisterLess = _KepDorvIsRegisterLess(Adapter);
    Facts->OwnDriverFirmware = Adapter->InitFlags != 0 && !KepIsDriverlessMode();
    Facts->BaseDriver = _KepDorvIsBaseDriverMode(Adapter);
    Facts->WindowMapped = Adapter->FlashInfo.WindowBase != nullptr;
    Facts->FlashMode = Adapter->AdapterInterface != nullptr ? _KepDorvGetFlashMode(Adapter) : DORV_FLASH_MODE_NORMAL;
    Facts->MacType = Adapter->MacType;
    Facts->DeviceId = Adapter->DeviceId;
}

void _KepDorvFillFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags)
{
    DORV_FILL_FACTS facts = {};
    _KepDorvGatherFillFacts(Adapter, InitFlags, &facts);
    for (const PhyKindRow &row : kPhyKinds) {
        if (row.DeviceId == facts.DeviceId) {
            Adapter->ApiState.PhyNvmKind = row.Kind;
        }
    }
    KepRunSlotList(_KepDorvFillRows, _KepDorvFillRowCount, &facts, Adapter);
    KepRunPrivateSlotList(_KepDorvPrivateFillRows, _KepDorvPrivateFillRowCount, Adapter);
}

KEP_STATUS _KepDorvFillFunctionTableSlot(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags)
{
    _KepDorvFillFunctionTable(_KepDorvAdapter(Handle), InitFlags);
    return KEP_SUCCESS;
}

uint32_t _KepDorvGetAdapterModuleId(KEP_ADAPTER_HANDLE) { return KEP_MODULE_ID_40G; }

uint32_t _KepDorvGetMsixTableWindowSize(KEP_ADAPTER_HANDLE) { return DORV_MSIX_WINDOW_SIZE; }

uint32_t _KepDorvGetFilterCount(KEP_ADAPTER_HANDLE, uint32_t) { return 0; }

KEP_STATUS _KepDorvSetupEthertypeFilter(KEP_ADAPTER_HANDLE, uint8_t, uint8_t, uint16_t, uint8_t)
{
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepDorvEnableDceMode(KEP_ADAPTER_HANDLE, bool, uint32_t *) { return KEP_STATUS_NOT_IMPLEMENTED; }

uint32_t _KepDorvGetMsixVectorMask(KEP_ADAPTER_HANDLE) { return 0xFFFFFFFFu; }

KEP_STATUS _KepDorvAcquirePhyFlashOwnershipStub(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

KEP_STATUS _KepDorvReleasePhyFlashOwnershipStub(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

uint8_t _KepDorvIsFpgaPlatform(KEP_ADAPTER_HANDLE Handle)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    return hw != nullptr && hw->fpga_platform ? 1 : 0;
}

bool _KepDorvSlot257Stub(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepGetMacType(Handle);
    return false;
}

KEP_STATUS _KepDorvPrivateOperationNotImplemented(KEP_VIRTUAL_ADAPTER_HANDLE, uint32_t, uint32_t, uint32_t, uint32_t,
                                                  uint32_t)
{
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepDorvPfSendMessageToVfNotImplemented(KEP_VIRTUAL_ADAPTER_HANDLE, uint32_t, void *, uint16_t)
{
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepDorvVfFreeReceiveResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue)
{
    return KepVfDisableQueue(VirtualAdapter, Queue, 0);
}
