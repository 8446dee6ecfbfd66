// 10-gigabit virtual functions: on the PF, enabling VFs and listing their
// locations; on the VF, an adapter whose registers are reached through the
// parent PF's adapter handle, with the VF's own operation table.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepdevicelocation.h"
#include "kepstatus.h"
#include "module3.h"
#include "tesk_i.h"

#define TESK_MAX_VIRTUAL_DEVICES 64u
// The VF code v of a location: ((device/function byte >> 1) AND 0x3F) - 8;
// the VF number is v - 16, its receive-address entry on the parent v - 15.
#define TESK_VF_CODE_BIAS 8u
#define TESK_VF_NUMBER_BIAS 16u
#define TESK_VF_RAR_BIAS 15u
#define TESK_VF_MAX_RECEIVE_BUFFER 16384u
#define TESK_VF_OFFLOAD_MASK 0x2055u

// PF configuration space of the VFs (dword offsets as bytes).
#define TESK_SRIOV_CONTROL 0x168u
#define TESK_SRIOV_CONTROL_VFE 0x1u  // VF enable
#define TESK_SRIOV_CONTROL_MSE 0x8u  // VF memory space enable
#define TESK_SRIOV_NUM_VFS 0x170u
#define TESK_SRIOV_NUM_VFS_MASK 0xFu
#define TESK_SRIOV_OFFSET_STRIDE 0x174u
#define TESK_PCI_EX_CONFIG_BYTES 4096u

// The VF's own state beside the family's interface, which comes first so
// that the family's accessors find it.
struct TESK_VF_STATE {
    bool IsVf;
    uint32_t VfCode;                   // v
    KEP_DEVICE_LOCATION ParentLocation;
    KEP_ADAPTER_HANDLE ParentHandle;   // opened by the initializer, released last
    void *ParentRegisterSet;
    bool Initialized;                  // the hardware was initialized
    bool Started;
    bool Stopped;
    uint32_t ReceiveBufferSize;
    uint32_t RememberedMailboxBits;    // bits 5-4 of the last mailbox status read
    uint32_t ResetEvents;
    // The good-packet counters extended to 64 bits, with their wrap counts.
    uint64_t GoodPacketsTransmitted;
    uint64_t GoodPacketsReceived;
    uint32_t TransmittedWraps;
    uint32_t ReceivedWraps;
};

struct TESK_VF_ADAPTER_INTERFACE {
    TESK_ADAPTER_INTERFACE Base;
    TESK_VF_STATE Vf;
};

// The VF state of a handle, or null for a PF or an invalid handle.
TESK_VF_STATE *_KepTeskVirtGetState(KEP_ADAPTER_HANDLE Handle);
// The VF number (v - 16) of a VF handle.
uint32_t _KepTeskVirtNumber(const TESK_VF_STATE *State);

// PF slots.
KEP_STATUS _KepTeskEnableVirtualDevices(KEP_ADAPTER_HANDLE Handle, uint32_t Count, bool Enable);
// The PF's mailbox messages (record: u16 VF number, u16 size in words, the
// words): sent to the VF's mailbox, or read from it once the VF's request
// bit is up (1000 polls 5 ms apart); 0xC86A0004 when either fails.
[[nodiscard]] KEP_STATUS _KepTeskSendMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message);
[[nodiscard]] KEP_STATUS _KepTeskReceiveMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message);
KEP_STATUS _KepTeskGetVirtualDeviceLocations(KEP_ADAPTER_HANDLE Handle, void *Locations, uint32_t *Count);
// Process-wide state: the VFs enabled and the last link bit seen.
uint32_t _KepTeskVirtEnabledCount(void);
void _KepTeskVirtResetProcessStateForTest(void);

// The module entry operations _KepTeskIsVirtualDevice,
// _KepTeskGetVirtualDeviceInformation and _KepTeskVirtInitializeAdapter are
// declared with the module's services (module3.h).

// The VF operation table and its operations.
void _KepTeskVirtFillFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter);
KEP_STATUS _KepTeskVirtReleaseAdapter(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtStartAdapter(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtStopAdapter(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtResetAdapter(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
KEP_STATUS _KepTeskVirtWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
bool _KepTeskVirtInitHardware(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtResetAndGetMacAddress(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtCheckForReset(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepTeskVirtSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepTeskVirtEnableInterrupts(KEP_ADAPTER_HANDLE Handle, bool Enable);
bool _KepTeskVirtIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit);
KEP_STATUS _KepTeskVirtResetLink(KEP_ADAPTER_HANDLE Handle, void *State, void *Unused);
KEP_STATUS _KepTeskVirtGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State);
KEP_STATUS _KepTeskVirtGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities);
bool _KepTeskVirtHasLinkChanged(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress);
uint32_t _KepTeskVirtGetMediaType(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskVirtSendMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message);
KEP_STATUS _KepTeskVirtReceiveMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message);
KEP_STATUS _KepTeskVirtSetTxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
KEP_STATUS _KepTeskVirtSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
KEP_STATUS _KepTeskVirtSetupReceiveBufferControl(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
// The current queues of a VF: the PF forms, which reach the VF's own rings
// through its register offsets (allocation when the ring is missing, ring
// reset or programming, the transmit queue enabled through the VF's queue
// control); out of range: 1 (transmit) or KEP_STATUS_ADAPTER_HANDLE_INVALID
// (receive).
KEP_STATUS _KepTeskVirtSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
KEP_STATUS _KepTeskVirtSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
// Every queue on advanced descriptors, then the family's ring set-up
// (which takes the VF's ring paths).
KEP_STATUS _KepTeskVirtSetupRings(KEP_ADAPTER_HANDLE Handle);
// A 32-bit counter reading extended into a 64-bit counter: a reading below
// the counter's low half counts one wrap.
void _KepTeskExtendCounter(uint64_t *Counter, uint32_t Reading, uint32_t *Wraps);
// The VF's good-packet counters (0x201C transmitted, 0x101C received)
// extended as asked.
KEP_STATUS _KepTeskVirtUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmitted, bool Received);
// PF indirect access to register r of the VF through the parent's window.
KEP_STATUS _KepTeskVirtWriteRegisterIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Value);
KEP_STATUS _KepTeskVirtReadRegisterIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t *Value);
