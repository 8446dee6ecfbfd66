// Receive filtering and offload modes of the 1-gigabit module (the
// operations the diagnostics' receive and offload tests set up).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define OLVI_TCTL_SEGMENTATION 0x8u   // transmit control bit 3

KEP_STATUS _KepOlviSetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address, uint32_t Entry);
KEP_STATUS _KepOlviGetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *Address, void *Pool,
                                     void *Valid);
KEP_STATUS _KepOlviSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
bool _KepOlviIsVlanIdEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t VlanId);
KEP_STATUS _KepOlviSetupVlanFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepOlviEnableQorvix(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepOlviEnableDceMode(KEP_ADAPTER_HANDLE Handle, bool Enable, uint32_t *Classes);
KEP_STATUS _KepOlviSetStoreBadPackets(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepOlviGetQorvixPoolInfo(KEP_ADAPTER_HANDLE Handle, uint32_t *Pools, uint32_t *Stride, bool *Flag);
KEP_STATUS _KepOlviSetPromiscuousMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
KEP_STATUS _KepOlviDisableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
// One bit of the receive checksum control register (0x5000).
KEP_STATUS _KepOlviSetRxChecksumControlBit(KEP_ADAPTER_HANDLE Handle, uint32_t Bit, bool Enable);
KEP_STATUS _KepOlviEnableSegmentationOffload(KEP_ADAPTER_HANDLE Handle);
