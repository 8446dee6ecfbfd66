// Receive filtering and steering, MAC security and IPsec set-ups of the
// 10-gigabit module's diagnostics.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepadapterrecords.h"
#include "kepstatus.h"

// ---- Receive filters (table operations) --------------------------------------------
KEP_STATUS _KepTeskSetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address, uint32_t Entry);
// The table's form: Pool a 32-bit word (the mask's low half), Valid a bool.
KEP_STATUS _KepTeskGetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *Address, void *Pool,
                                     void *Valid);
// The same with the whole 64-bit pool mask (J21: the pool number).
KEP_STATUS _KepTeskReadReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *Address, uint64_t *Pool,
                                      bool *Valid);
// Whether a valid entry of the pool holds the 6-byte address.
bool _KepTeskIsReceiveAddressPresent(KEP_ADAPTER_HANDLE Handle, void *Address, uint32_t Pool);
bool _KepTeskIsVlanIdEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t VlanId);
KEP_STATUS _KepTeskSetupVlanFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepTeskSetPromiscuousMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
KEP_STATUS _KepTeskSetStoreBadPackets(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepTeskGetQorvixPoolInfo(KEP_ADAPTER_HANDLE Handle, uint32_t *PoolCount, uint32_t *QueuesPerPool,
                                     bool *Flag);
KEP_STATUS _KepTeskEnableQorvix(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepTeskJ21Rev0EnableQorvix(KEP_ADAPTER_HANDLE Handle, bool Enable);
// Queue count and table size: u32 each.
KEP_STATUS _KepTeskGetRssHwSpecs(KEP_ADAPTER_HANDLE Handle, void *QueueCount, void *TableSize);
KEP_STATUS _KepTeskSetupRss(KEP_ADAPTER_HANDLE Handle, uint8_t Enable);

// ---- Set-ups of the offload mode -------------------------------------------------
void _KepTeskProgramRssRedirectionTable(KEP_ADAPTER_HANDLE Handle);
void _KepTeskClearTupleFilter(KEP_ADAPTER_HANDLE Handle, uint32_t Filter);
KEP_STATUS _KepTeskSetupTupleFilters(KEP_ADAPTER_HANDLE Handle, bool Enable);
// The flow-steering (Gorlance) filters of the access layer's configuration;
// disabling clears the filter tables.
KEP_STATUS _KepTeskSetupGorlanceFilters(KEP_ADAPTER_HANDLE Handle, bool Enable);
// Takes the filter of input Input (software index Index) out of the table;
// a perfect filter is found by its hash under the mask it was added with.
union tesk_glnc_input;
void _KepTeskRemoveGorlanceFilter(KEP_ADAPTER_HANDLE Handle, const tesk_glnc_input *Input,
                                  const tesk_glnc_input *Mask, uint32_t Index, bool Perfect);
KEP_STATUS _KepTeskSetDefaultTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskSetupEthertype8886Offload(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepTeskSetupReceiveFilterModes(KEP_ADAPTER_HANDLE Handle, uint32_t Mode, bool Enable);

// ---- MAC security ------------------------------------------------------------------
KEP_STATUS _KepTeskSetDefaultQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskSetupQuellbind(KEP_ADAPTER_HANDLE Handle, bool LoadDefaults, bool Enable);

// ---- IPsec --------------------------------------------------------------------------
#define TESK_IPSEC_TABLE_IP 2u
#define TESK_IPSEC_TABLE_SPI 4u
#define TESK_IPSEC_TABLE_KEY 6u
KEP_STATUS KepIpSecStoreTxSaTableEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index);
KEP_STATUS KepIpSecStoreRxSaTableEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Table);
KEP_STATUS KepIpSecLoadTxSaTableEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index);
KEP_STATUS KepIpSecLoadRxSaTableEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Table);
KEP_STATUS _KepTeskEnableIpsecEngines(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive);
KEP_STATUS _KepTeskClearIpsecTables(KEP_ADAPTER_HANDLE Handle);
// The steps of the SA set-up, on the device's tables. An SA's key and salt
// only ever go to the key registers (never into a log line).
// Transmit entry Index: the SA's key and salt (cleared for a remove action).
void _KepTeskStoreTxSa(KEP_ADAPTER_HANDLE Handle, KEP_IPSEC_SA_ENTRY Sa, uint32_t Index);
// Receive key entry Entry: the SA's key, salt and mode, or all zero (Clear).
void _KepTeskStoreRxSaKey(KEP_ADAPTER_HANDLE Handle, const KEP_IPSEC_SA_ENTRY &Sa, uint32_t Entry, bool Clear);
// Receive SPI entry Entry with Spi (and the IP index register as it stands).
void _KepTeskStoreRxSaSpi(KEP_ADAPTER_HANDLE Handle, uint32_t Spi, uint32_t Entry);
// The first SPI entry whose SPI is 0, or 1,024 when none is.
uint32_t _KepTeskFindFreeRxSpiEntry(KEP_ADAPTER_HANDLE Handle);
// Adds the SA on the receive side (its address, SPI and key entries);
// UsedIp counts the address entries in use.
KEP_STATUS _KepTeskAddRxSa(KEP_ADAPTER_HANDLE Handle, uint32_t *UsedIp, const KEP_IPSEC_SA_ENTRY &Sa);
// Takes the SA out of the receive tables (its address with its last SPI)
// and clears the SA entry.
KEP_STATUS _KepTeskRemoveRxSa(KEP_ADAPTER_HANDLE Handle, uint32_t *UsedIp, KEP_IPSEC_SA_ENTRY *Sa);
KEP_STATUS _KepTeskSetupIpsec(KEP_ADAPTER_HANDLE Handle, bool LoadDefaults, bool Enable);
