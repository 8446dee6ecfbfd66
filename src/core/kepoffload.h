// Offload, filter, receive-address and adapter-record entry points: the
// entry points that keep state in the adapter record (offload words,
// configuration records, event callbacks, user context, post-reset wait)
// and the accessors of the adapter's identity.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepadapterrecords.h"
#include "kepdevicelocation.h"
#include "kepfunctiontable.h"
#include "kepusercontext.h"
#include "kepvirtualdevicelocations.h"

// Bits of the offload mode (KepSetOffloadMode) and of the supported-offload
// mask: what the transmit path is asked to do to each frame.
#define KEP_OFFLOAD_IP_CHECKSUM 0x1u
#define KEP_OFFLOAD_TCP_CHECKSUM 0x4u
#define KEP_OFFLOAD_UDP_CHECKSUM 0x8u
#define KEP_OFFLOAD_SEGMENTATION 0x2000u
#define KEP_OFFLOAD_MAC_SECURITY 0x4000u
#define KEP_OFFLOAD_IPSEC 0x8000u
#define KEP_OFFLOAD_TIMESYNC 0x10000u
#define KEP_OFFLOAD_BCN_TAG 0x80000u
#define KEP_OFFLOAD_SCTP_CHECKSUM 0x200000u
#define KEP_OFFLOAD_FCOE_CRC 0x800000u
#define KEP_OFFLOAD_RSS 0x1000000u
#define KEP_OFFLOAD_FIVE_TUPLE_FILTERS 0x4000000u
#define KEP_OFFLOAD_CHECKSUMS \
    (KEP_OFFLOAD_IP_CHECKSUM | KEP_OFFLOAD_TCP_CHECKSUM | KEP_OFFLOAD_UDP_CHECKSUM | KEP_OFFLOAD_SCTP_CHECKSUM)
// The offloads that the 40- and 100-gigabit families switch on through a
// new MAC configuration (the checksums, segmentation and RSS).
#define KEP_OFFLOAD_MAC_CONFIGURATION (KEP_OFFLOAD_CHECKSUMS | KEP_OFFLOAD_SEGMENTATION | KEP_OFFLOAD_RSS)
static_assert(KEP_OFFLOAD_MAC_CONFIGURATION == 0x0120200Du);
// Multi-class DCE queue mode bit of the offload mode.
#define KEP_OFFLOAD_DCE_MODE 0x100000u

// ---- Forwarding entry points with checks or logging ----------------------------

[[nodiscard]] KEP_STATUS KepAddUdpTunnel(KEP_ADAPTER_HANDLE Handle, uint16_t UdpPort, uint8_t TunnelType, uint8_t *EntryIndex);
[[nodiscard]] KEP_STATUS KepDelUdpTunnel(KEP_ADAPTER_HANDLE Handle, uint8_t EntryIndex);
[[nodiscard]] KEP_STATUS KepSetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress, uint32_t Entry);
[[nodiscard]] KEP_STATUS KepGetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *MacAddress, uint32_t *Pool,
                                bool *Valid);
[[nodiscard]] KEP_STATUS KepSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
[[nodiscard]] KEP_STATUS KepEnableDceMode(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t *ClassCount);
[[nodiscard]] KEP_STATUS KepGetQorvixPoolInfo(KEP_ADAPTER_HANDLE Handle, uint32_t *PoolCount, uint32_t *QueueStride, bool *Flag);

// ---- Identity of the adapter ----------------------------------------------------

uint64_t KepGetMacType(KEP_ADAPTER_HANDLE Handle);
uint8_t KepGetAdapterVariantFlag(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepGetAdapterVendorInformation(KEP_ADAPTER_HANDLE Handle, KEP_VENDOR_INFORMATION *Information);
[[nodiscard]] KEP_STATUS KepGetAdapterLocation(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Location);
[[nodiscard]] KEP_STATUS KepGetAdapterInitFlags(KEP_ADAPTER_HANDLE Handle, uint32_t *InitFlags);
void *KepGetAdapterInterface(KEP_ADAPTER_HANDLE Handle);
// The connection-mode pair checks the record itself (its marker) rather
// than the handle table, and names the caller's place when it is not valid;
// the place defaults to the call site.
[[nodiscard]] KEP_STATUS KepGetAdapterConnectionMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode,
                                                     const char *File = __builtin_FILE(), int Line = __builtin_LINE());
[[nodiscard]] KEP_STATUS KepSetAdapterConnectionMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode,
                                                     const char *File = __builtin_FILE(), int Line = __builtin_LINE());
void KepSetAdapterOptionByte(KEP_ADAPTER_HANDLE Handle, uint8_t Value);

// ---- Events, user context and waits ---------------------------------------------

[[nodiscard]] KEP_STATUS KepSetResetDelay(KEP_ADAPTER_HANDLE Handle, uint32_t Milliseconds);
// Asks the OS to put the adapter into (or out of) its runtime D3 power
// state: the OS layer's answer, 0xC86A0007 on this platform; 0xC86A2001 for
// an invalid handle.
[[nodiscard]] KEP_STATUS KepSetRuntimeD3State(KEP_ADAPTER_HANDLE Handle, uint32_t State);
[[nodiscard]] KEP_STATUS KepRegisterEventCallback(KEP_ADAPTER_HANDLE Handle, KEP_EVENT_CALLBACK Function, uint32_t Event,
                                    void *Context);
[[nodiscard]] KEP_STATUS KepUnregisterEventCallback(KEP_ADAPTER_HANDLE Handle, uint32_t Event);
// The callback registered for an event (null when none or for an invalid handle).
const KEP_EVENT_CALLBACK_ENTRY *_KepGetEventCallback(KEP_ADAPTER_HANDLE Handle, uint32_t Event);
void *KepGetTransmitPoolEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index);
void *KepGetTransmitPool(KEP_ADAPTER_HANDLE Handle);

// ---- Offload words and configuration records ------------------------------------

uint32_t KepGetOffloadCapabilities(KEP_ADAPTER_HANDLE Handle);
uint32_t KepGetOffloadMode(KEP_ADAPTER_HANDLE Handle);
bool KepIsOffloadSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Bits);
bool KepIsOffloadModeEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Bits);
[[nodiscard]] KEP_STATUS KepSetOffloadParameter(KEP_ADAPTER_HANDLE Handle, const void *Value);
[[nodiscard]] KEP_STATUS KepGetOffloadParameter(KEP_ADAPTER_HANDLE Handle, void *Value);
[[nodiscard]] KEP_STATUS KepSetQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle, const KEP_QUELLBIND_CONFIGURATION *Configuration);
[[nodiscard]] KEP_STATUS KepGetQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle, KEP_QUELLBIND_CONFIGURATION *Configuration);
[[nodiscard]] KEP_STATUS KepSetQorvixRssConfiguration(KEP_ADAPTER_HANDLE Handle,
                                        const KEP_QORVIX_RSS_CONFIGURATION *Configuration);
[[nodiscard]] KEP_STATUS KepSetIpsecSaTable(KEP_ADAPTER_HANDLE Handle, const KEP_IPSEC_SA_TABLE *Header);
[[nodiscard]] KEP_STATUS KepGetIpsecSaTable(KEP_ADAPTER_HANDLE Handle, KEP_IPSEC_SA_TABLE *Header);
[[nodiscard]] KEP_STATUS KepSetTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle,
                                          const KEP_TUPLE_FILTER_CONFIGURATION *Configuration, bool Allocate);
[[nodiscard]] KEP_STATUS KepGetTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle, KEP_TUPLE_FILTER_CONFIGURATION *Configuration);
[[nodiscard]] KEP_STATUS KepSetGorlanceConfiguration(KEP_ADAPTER_HANDLE Handle, const KEP_GORLANCE_CONFIGURATION *Configuration,
                                       bool Allocate);
[[nodiscard]] KEP_STATUS KepGetGorlanceConfiguration(KEP_ADAPTER_HANDLE Handle, KEP_GORLANCE_CONFIGURATION *Configuration);

