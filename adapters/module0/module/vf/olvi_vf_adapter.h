// A 1-gigabit virtual-function adapter: its family record (the family's
// record first, then what only a VF has), its life cycle, its operation
// table, its transmit/receive units, descriptor types and MAC address.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepdevicelocation.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "olvi_i.h"

#define OLVI_VF_QUEUES 2u
#define OLVI_VF_MAX_PACKET 9216u
#define OLVI_VF_OFFLOAD_CAPABILITIES 0x2055u
#define OLVI_VF_CAPABILITY_MASK 7u
#define OLVI_VF_MSIX_WINDOW 0x4000u
// Init flags: bit 31 sets the rings up at start and stops the adapter at
// release; bits 30-24 initialize the hardware at start.
#define OLVI_VF_INIT_TXRX 0x80000000u
#define OLVI_VF_INIT_HARDWARE 0x7F000000u
// Registers the VF's units touch (the VF's own and the parent's).
#define OLVI_VF_QUEUE_ENABLE 0x02000000u      // bit 25 of a queue's control
#define OLVI_PF_VF_TX_ENABLE 0x0C90u          // one bit per VF
#define OLVI_PF_VF_RX_ENABLE 0x0C8Cu
#define OLVI_PF_TCTL 0x0400u
#define OLVI_PF_TCTL_ENABLE 0x2u
#define OLVI_PF_RCTL 0x0100u
#define OLVI_PF_RCTL_VF_BITS 0x801Au
#define OLVI_VF_SRRCTL(q) ((q) > 3u ? 0xC00Cu + 64u * (q) : 0x280Cu + 256u * (q))
#define OLVI_VF_TXDCTL(q) ((q) < 4u ? 0x3828u + 256u * (q) : 0xE028u + 64u * (q))
#define OLVI_VF_RXDCTL(q) ((q) < 4u ? 0x2828u + 256u * (q) : 0xC028u + 64u * (q))
#define OLVI_VF_RX_HEAD0 0x2810u
#define OLVI_VF_RX_TAIL0 0x2818u

typedef struct {
    KEP_OLVI_ADAPTER_INTERFACE Base;
    KEP_DEVICE_LOCATION ParentLocation;
    KEP_ADAPTER_HANDLE ParentHandle;     // opened with the VF, released with it
    uint32_t VfIndex;
    uint8_t IsVirtualFunction;
} KEP_OLVI_VF_ADAPTER_INTERFACE;

// The VF record of a registered VF adapter, or null.
KEP_OLVI_VF_ADAPTER_INTERFACE *_KepOlviVirtInterface(KEP_ADAPTER_HANDLE Handle);
void _KepOlviFillVirtualFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter);

KEP_STATUS _KepOlviVirtReleaseAdapter(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviVirtStartAdapter(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviVirtStopAdapter(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviVirtResetAdapter(KEP_ADAPTER_HANDLE Handle);
bool _KepOlviVirtInitHardware(KEP_ADAPTER_HANDLE Handle);
void _KepOlviVirtSetRxQueueDefaults(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);

KEP_STATUS _KepOlviVirtSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepOlviVirtSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
bool _KepOlviVirtIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit);
KEP_STATUS _KepOlviVirtSetTxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
KEP_STATUS _KepOlviVirtSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
KEP_STATUS _KepOlviVirtReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress);
