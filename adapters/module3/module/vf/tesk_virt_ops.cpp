// A VF adapter's operations: start, stop and reset with the reset through
// the PF by mailbox, transmit and receive units, link, MAC address and the
// mailbox messages of the access layer.
#include <cstring>

#include "devicegen_i.h"
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepregister.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"
#include "tesk_api.h"
#include "tesk_mbx.h"
#include "tesk_mbx_message.h"
#include "tesk_txrx.h"
#include "tesk_vf.h"
#include "tesk_virt.h"

namespace {
constexpr uint32_t kInitFlagsHardware = 0x7F000000u;
constexpr uint32_t kStopSettleMs = 500;
constexpr uint32_t kResetPolls = 200;
constexpr uint32_t kResetPollUs = 5;
constexpr uint32_t kResetReplyWaitMs = 10;
constexpr uint32_t kInitSettleMs = 5;
constexpr uint32_t kQueuePolls = 500;
constexpr uint32_t kAckPolls = 1000;
constexpr uint32_t kAckPollMs = 5;
constexpr uint32_t kMessagePolls = 5001;
constexpr uint32_t kRemembered = TESK_VFMAILBOX_PFSTS | TESK_VFMAILBOX_PFACK;
constexpr uint32_t kResetBits = TESK_VFMAILBOX_RSTI | TESK_VFMAILBOX_RSTD;
constexpr uint32_t kLinkSpeedBit = 0x20000000u; // bit 29 of the VF link status
constexpr uint32_t kLinkSpeedHigh = 128;
constexpr uint32_t kLinkSpeedLow = 32;
constexpr uint32_t kLinkChangedBit = 0x80u;
constexpr uint32_t kLinksRegister = 0x42A4;
// Parent registers the receive unit opens.
constexpr uint32_t kParentTxDmaControl = 0x4A80;
constexpr uint32_t kParentRxControl = 0x3000;
constexpr uint32_t kParentRxFilters[] = {0x51E0, 0x51E4, 0x8110, 0x8114};
constexpr uint32_t kParentPoolControl = 0x2F00;
constexpr uint32_t kParentPoolControlBit12 = 0x1000u;
constexpr uint32_t kParentPoolControlBit16 = 0x10000u;
constexpr uint32_t kParentVfWindowAddress = 0x11088;
constexpr uint32_t kParentVfWindowData = 0x1108C;
constexpr uint32_t kParentVfWindowEnable = 0x80000000u;

bool g_lastLinkBit = false;

struct Vf {
    TESK_VF_STATE *state;
    tesk_hw *hw;
    TESK_ADAPTER_INTERFACE *interface;
};

bool Get(KEP_ADAPTER_HANDLE Handle, Vf *Out)
{
    Out->state = _KepTeskVirtGetState(Handle);
    Out->interface = Out->state != nullptr ? _KepTeskGetInterface(Handle) : nullptr;
    Out->hw = Out->interface != nullptr ? &Out->interface->Hw : nullptr;
    return Out->hw != nullptr;
}

uint32_t ReadVf(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)_KepTeskVirtReadMacRegister32(Handle, Offset, &value);
    return value;
}

void WriteVf(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    (void)_KepTeskVirtWriteMacRegister32(Handle, Offset, Value);
}

uint32_t ReadParent(const Vf &V, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(V.state->ParentHandle, Offset, &value);
    return value;
}

void WriteParent(const Vf &V, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(V.state->ParentHandle, Offset, Value);
}

// Sets bit 25 of a VF queue control and waits for it to read set.
bool EnableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Control)
{
    WriteVf(Handle, Control, ReadVf(Handle, Control) | TESK_VF_QUEUE_ENABLE);
    for (uint32_t i = 0; i < kQueuePolls; i++) {
        if ((ReadVf(Handle, Control) & TESK_VF_QUEUE_ENABLE) != 0) {
            return true;
        }
        KepDelayMilliseconds(1);
    }
    return false;
}

void DisableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Control)
{
    WriteVf(Handle, Control, ReadVf(Handle, Control) & ~TESK_VF_QUEUE_ENABLE);
}
} // namespace

KEP_STATUS _KepTeskVirtCheckForReset(KEP_ADAPTER_HANDLE Handle)
{
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t value = ReadVf(Handle, TESK_VFMAILBOX);
    const bool asserted = ((value | v.state->RememberedMailboxBits) & kResetBits) != 0;
    v.state->RememberedMailboxBits = value & kRemembered;
    if (!asserted) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    v.state->ResetEvents++;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtResetAndGetMacAddress(KEP_ADAPTER_HANDLE Handle)
{
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)tesk_stop_adapter(v.hw);
    WriteVf(Handle, TESK_VFCTRL, ReadVf(Handle, TESK_VFCTRL) | TESK_VFCTRL_RST);
    (void)ReadVf(Handle, TESK_VFSTATUS);
    KepDelayMicroseconds(1);
    bool asserted = _KepTeskVirtCheckForReset(Handle) == KEP_SUCCESS;
    uint32_t polls = 0;
    while (asserted && polls < kResetPolls) {
        KepDelayMicroseconds(kResetPollUs);
        polls++;
        asserted = _KepTeskVirtCheckForReset(Handle) == KEP_SUCCESS;
    }
    if (asserted || polls == kResetPolls) {
        return KEP_STATUS_TIMEOUT;
    }
    v.hw->mbx[0].timeout = TESK_MBX_POLL_COUNT;
    uint32_t msg[TESK_VF_PERMADDR_MSG_LEN] = {TESK_VF_RESET};
    if (tesk_write_mbx(v.hw, msg, 1, 0) != TESK_SUCCESS) {
        return KEP_STATUS_TIMEOUT;
    }
    KepDelayMilliseconds(kResetReplyWaitMs);
    if (tesk_poll_mbx(v.hw, msg, TESK_VF_PERMADDR_MSG_LEN, 0) != TESK_SUCCESS) {
        return KEP_STATUS_TIMEOUT;
    }
    if (msg[0] != (TESK_VF_RESET | TESK_VT_MSGTYPE_ACK)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    std::memcpy(v.hw->mac.perm_addr, &msg[1], TESK_ETH_LENGTH_OF_ADDRESS);
    v.hw->mac.mc_filter_type = msg[TESK_VF_MC_TYPE_WORD];
    return KEP_SUCCESS;
}

bool _KepTeskVirtInitHardware(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_INIT, "Entering _KepTeskVirtInitHardware\n");
    Vf v;
    if (!Get(Handle, &v)) {
        return false;
    }
    if (v.state->Initialized) {
        KepDebugPrint(KEP_DEBUG_INIT, "Initialization skipped because NIC is already initialized.\n");
        return true;
    }
    KepDebugPrint(KEP_DEBUG_INIT, "Reading MAC Address from shared code\n");
    (void)tesk_get_mac_addr(v.hw, v.hw->mac.addr);
    (void)_KepTeskVirtResetAndGetMacAddress(Handle);
    KepDelayMilliseconds(kInitSettleMs);
    (void)_KepTeskResetTransmitBufferIndexes(Handle);
    (void)tesk_init_hw(v.hw);
    v.state->Initialized = true;
    return true;
}

KEP_STATUS _KepTeskVirtStartAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskVirtStartAdapter: Begin ");
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!v.state->Stopped) {
        KepDebugPrint(KEP_DEBUG_INIT, "Adapter is already started, exiting _KepTeskVirtStartAdapter\n");
        return KEP_SUCCESS;
    }
    (void)KepStopAdapter(Handle);
    const uint32_t flags = _KepTeskGetAdapter(Handle)->InitFlags;
    const bool initialized = v.state->Initialized;
    if ((flags & kInitFlagsHardware) != 0) {
        (void)_KepTeskVirtInitHardware(Handle);
    }
    if ((flags & TESK_INIT_START) != 0) {
        if (KepAllocateTransmitResources(Handle, TESK_DEFAULT_COUNT, 0) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskVirtStartAdapter failed to allocate TX resources\n");
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        if (KepAllocateReceiveResources(Handle, TESK_DEFAULT_COUNT, 0) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskVirtStartAdapter failed to allocate RX resources\n");
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        const KEP_STATUS rings = _KepTeskVirtSetupRings(Handle);
        if (rings != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskVirtStartAdapter setup TX and RX resources\n");
            return rings;
        }
        if (!initialized && v.state->Initialized) {
            KepDebugPrint(KEP_DEBUG_INIT, "Setting up tx/rx defaults by writing to several tx and rx registers\n");
            (void)_KepTeskVirtSetupReceiveBufferControl(Handle, 0);
        }
    }
    v.state->Stopped = false;
    v.state->Started = true;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtStopAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskVirtStopAdapter: Begin ");
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_INIT, "Stopping the transmit unit, receive unit, and masking off interrupts\n");
    (void)KepSetTransmitUnit(Handle, false);
    (void)KepSetReceiveUnit(Handle, false);
    (void)KepEnableInterrupts(Handle, false);
    v.state->Stopped = true;
    KepDelayMilliseconds(kStopSettleMs);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtResetAdapter(KEP_ADAPTER_HANDLE Handle)
{
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)KepStopAdapter(Handle);
    v.state->Initialized = false;
    return KepStartAdapter(Handle);
}

KEP_STATUS _KepTeskVirtEnableInterrupts(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    (void)Handle;
    (void)Enable;
    return KEP_SUCCESS; // interrupts are not used
}

bool _KepTeskVirtIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit)
{
    const uint32_t control = Transmit ? TESK_VFTXDCTL(Queue) : TESK_VFRXDCTL(Queue);
    return (ReadVf(Handle, control) & TESK_VF_QUEUE_ENABLE) != 0;
}

KEP_STATUS _KepTeskVirtSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Enable) {
        WriteParent(v, kParentTxDmaControl, ReadParent(v, kParentTxDmaControl) | 1u);
        if (!EnableQueue(Handle, TESK_VFTXDCTL(0))) {
            KepDebugPrint(KEP_DEBUG_INIT, "Unable to Set Transmit Path\n");
        }
        return KEP_SUCCESS;
    }
    for (uint32_t q = 0; q < v.interface->TxQueueCount; q++) {
        if (_KepTeskVirtIsQueueEnabled(Handle, q, true)) {
            DisableQueue(Handle, TESK_VFTXDCTL(q));
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t queue = v.interface->CurrentRxQueue;
    if (!Enable) {
        DisableQueue(Handle, TESK_VFRXDCTL(queue));
        return KEP_SUCCESS;
    }
    for (uint32_t reg : kParentRxFilters) {
        WriteParent(v, reg, 0xFFFFFFFFu);
    }
    (void)EnableQueue(Handle, TESK_VFRXDCTL(queue));
    const uint32_t count = v.interface->RxQueues != nullptr ? v.interface->RxQueues[queue].Count : 0;
    WriteVf(Handle, TESK_VFRDT(queue), count != 0 ? count - 1 : 0);
    const uint32_t rxctrl = ReadParent(v, kParentRxControl);
    if ((rxctrl & 1u) == 0) {
        WriteParent(v, kParentRxControl, rxctrl | 1u);
    }
    const uint32_t pool = ReadParent(v, kParentPoolControl);
    if ((pool & kParentPoolControlBit16) == 0) {
        WriteParent(v, kParentPoolControl, pool | kParentPoolControlBit12);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtResetLink(KEP_ADAPTER_HANDLE Handle, void *State, void *Unused)
{
    (void)Unused;
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return KepGetLinkState(v.state->ParentHandle, State);
}

namespace {
// The VF link status register: bit 30 link up, bit 29 the higher speed code.
void _KepTeskVirtGetLinkStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Up, uint32_t *Speed)
{
    const uint32_t links = ReadVf(Handle, TESK_VFLINKS);
    *Up = (links & TESK_VFLINKS_UP) != 0 ? 1u : 0u;
    *Speed = (links & kLinkSpeedBit) != 0 ? kLinkSpeedHigh : kLinkSpeedLow;
}
} // namespace

KEP_STATUS _KepTeskVirtGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State)
{
    Vf v;
    if (!Get(Handle, &v) || State == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t up = 0;
    uint32_t speed = 0;
    _KepTeskVirtGetLinkStatus(Handle, &up, &speed);
    auto *bytes = static_cast<uint8_t *>(State);
    const uint32_t fields[][2] = {{KEP_LINK_STATE_OFFSET_LINK_UP, up},
                                  {KEP_LINK_STATE_OFFSET_LINK_INDICATOR, up},
                                  {KEP_LINK_STATE_OFFSET_SPEED, speed}};
    for (const auto &field : fields) {
        std::memcpy(bytes + field[0], &field[1], sizeof(uint32_t));
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities)
{
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return KepGetLinkCapabilities(v.state->ParentHandle, Capabilities);
}

bool _KepTeskVirtHasLinkChanged(KEP_ADAPTER_HANDLE Handle)
{
    const bool bit = (ReadVf(Handle, kLinksRegister) & kLinkChangedBit) != 0;
    const bool changed = bit != g_lastLinkBit;
    g_lastLinkBit = bit;
    return changed;
}

KEP_STATUS _KepTeskVirtReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress)
{
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return KepGetReceiveAddress(v.state->ParentHandle, v.state->VfCode - TESK_VF_RAR_BIAS, MacAddress, nullptr,
                                nullptr);
}

uint32_t _KepTeskVirtGetMediaType(KEP_ADAPTER_HANDLE Handle)
{
    Vf v;
    return Get(Handle, &v) ? KepGetMediaType(v.state->ParentHandle) : 0xFFFFu;
}

KEP_STATUS _KepTeskVirtInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_INVALID_PARAMETER;
    }
    _KepTeskGetAdapter(Handle)->ApiState.SupportedOffloads = TESK_VF_OFFLOAD_MASK;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtSendMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message)
{
    Vf v;
    if (!Get(Handle, &v) || Message == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t *words = TeskMbxMessageWords(Message);
    const uint16_t size = TeskMbxMessageSize(Message);
    KepDebugPrint(KEP_DEBUG_INIT, "VF Sending Msg: Size = %d\t Data = %8.8x\n", static_cast<int>(size),
                  size != 0 ? words[0] : 0u);
    bool acknowledged = false;
    if (tesk_write_mbx(v.hw, words, size, 0) == TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "Waiting for ACK\n");
        for (uint32_t i = 0; i < kAckPolls && !acknowledged; i++) {
            acknowledged = tesk_check_for_ack(v.hw, 0) == TESK_SUCCESS;
            if (!acknowledged) {
                KepDelayMilliseconds(kAckPollMs);
            }
        }
    }
    const KEP_STATUS status = acknowledged ? KEP_SUCCESS : KEP_STATUS_TIMEOUT;
    KepDebugPrint(KEP_DEBUG_INIT, "Status = %8.8x\n", status);
    return status;
}

KEP_STATUS _KepTeskVirtReceiveMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message)
{
    Vf v;
    if (!Get(Handle, &v) || Message == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_INIT, "VF Receiving Message\n");
    for (uint32_t i = 0; i < kMessagePolls; i++) {
        if (tesk_check_for_msg(v.hw, 0) == TESK_SUCCESS) {
            return tesk_read_mbx(v.hw, TeskMbxMessageWords(Message), TeskMbxMessageSize(Message), 0) == TESK_SUCCESS
                       ? KEP_SUCCESS
                       : KEP_STATUS_TIMEOUT;
        }
        KepDelayMilliseconds(1);
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepTeskVirtWriteRegisterIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Value)
{
    Vf v;
    if (!Get(Handle, &v)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    WriteParent(v, kParentVfWindowAddress, Register * 4 | _KepTeskVirtNumber(v.state) << 16 | kParentVfWindowEnable);
    WriteParent(v, kParentVfWindowData, Value);
    WriteParent(v, kParentVfWindowAddress, 0);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtReadRegisterIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t *Value)
{
    Vf v;
    if (!Get(Handle, &v) || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    WriteParent(v, kParentVfWindowAddress, Register * 4 | _KepTeskVirtNumber(v.state) << 16 | kParentVfWindowEnable);
    *Value = ReadParent(v, kParentVfWindowData);
    WriteParent(v, kParentVfWindowAddress, 0);
    return KEP_SUCCESS;
}
