// MAC security (Quellbind), IPsec, the BCN tag offload, RSS and the
// five-tuple receive filters of the 1-gigabit module, with the small filter
// and receive-address operations of its operation table.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// ---- MAC security registers -----------------------------------------------------------------
#define OLVI_QB_TX_CONTROL 0xB004u
#define OLVI_QB_TX_SCI_LOW 0xB008u
#define OLVI_QB_TX_SCI_HIGH 0xB00Cu
#define OLVI_QB_TX_SA 0xB010u
#define OLVI_QB_TX_PN0 0xB018u
#define OLVI_QB_TX_PN1 0xB01Cu
#define OLVI_QB_TX_KEY 0xB020u              // four words
#define OLVI_QB_RX_CONTROL 0xB304u
#define OLVI_QB_RX_SA 0xB310u
#define OLVI_QB_RX_SA_PN 0xB314u
#define OLVI_QB_RX_SA_WINDOW 0xB330u
#define OLVI_QB_RX_KEY 0xB350u              // four words
#define OLVI_QB_RX_SCI_LOW 0xB3D0u
#define OLVI_QB_RX_SCI_HIGH 0xB3E0u

// ---- IPsec registers -------------------------------------------------------------------------
#define OLVI_IPS_RX_INDEX 0xB400u
#define OLVI_IPS_RX_SPI 0xB404u
#define OLVI_IPS_RX_CONTROL 0xB408u         // bits 8-16 SA count, bit 30 valid, bit 31 busy
#define OLVI_IPS_RX_SALT 0xB40Cu
#define OLVI_IPS_RX_ADDRESS 0xB410u         // four words
#define OLVI_IPS_RX_KEY 0xB420u             // four words
#define OLVI_IPS_ENABLE 0xB430u
#define OLVI_IPS_TX_INDEX 0xB450u
#define OLVI_IPS_TX_SPI 0xB454u
#define OLVI_IPS_TX_ADDRESS 0xB460u         // four words
#define OLVI_IPS_MAX_SA 256u

// ---- Filters, RSS and wake-up -------------------------------------------------------------------
#define OLVI_REG_EXTENDED_CONTROL 0x0018u
#define OLVI_REG_RX_CHECKSUM 0x5000u
#define OLVI_REG_WAKEUP_FILTERS 0x5808u
#define OLVI_REG_WAKEUP_STATUS 0x5810u
#define OLVI_REG_MULTIPLE_RX_QUEUES 0x5818u
#define OLVI_REG_ETHERTYPE_FILTER 0x5CB0u   // eight entries
#define OLVI_REG_RSS_TABLE 0x5C00u          // 32 registers of four entries
#define OLVI_REG_RSS_KEY 0x5C80u            // ten registers
#define OLVI_REG_TUPLE_PROTOCOL 0x59E0u     // eight of each
#define OLVI_REG_TUPLE_PORT 0x5A80u
#define OLVI_REG_TUPLE_CONTROL 0x5AA0u
#define OLVI_REG_BCN_CONTROL 0x35A4u
#define OLVI_REG_BCN_ETHERTYPE 0xB200u
#define OLVI_RSS_TABLE_REGISTERS 32u
#define OLVI_RSS_TABLE_SIZE 128u
#define OLVI_RSS_KEY_REGISTERS 10u
#define OLVI_BCN_ETHERTYPE 0x8886u

// ---- Offload switches ------------------------------------------------------------------------
KEP_STATUS _KepOlviSetDefaultQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviSetupQuellbind(KEP_ADAPTER_HANDLE Handle, bool InstallDefaults, bool Enable);
void _KepOlviSetIpsecEnables(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive);
KEP_STATUS _KepOlviSetupIpsec(KEP_ADAPTER_HANDLE Handle, bool InstallDefaults, bool Enable);
KEP_STATUS _KepOlviSetupBcnTagOffload(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepOlviFillRssRedirectionTable(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviSetupRss(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepOlviSetupTupleFilters(KEP_ADAPTER_HANDLE Handle, bool Enable);
void _KepOlviClearTupleFilter(KEP_ADAPTER_HANDLE Handle, uint32_t Index);
KEP_STATUS _KepOlviSetDefaultTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle);

// ---- Operation slots ---------------------------------------------------------------------------
KEP_STATUS _KepOlviSetupEthertypeFilter(KEP_ADAPTER_HANDLE Handle, uint8_t Queue, uint8_t Filter, uint16_t Ethertype,
                                        uint8_t Enable);
KEP_STATUS _KepOlviUpdatePacketContextInfo(KEP_ADAPTER_HANDLE Handle, char *Context);
KEP_STATUS _KepOlviSetMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint8_t *Address);
bool _KepOlviIsReceiveAddressPresent(KEP_ADAPTER_HANDLE Handle, void *Address, uint32_t Pool);
KEP_STATUS _KepOlviSetWakeUpFilters(KEP_ADAPTER_HANDLE Handle, uint32_t Value);
KEP_STATUS _KepOlviClearWakeUpStatus(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviGetWakeUpStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
KEP_STATUS _KepOlviGetRssHwSpecs(KEP_ADAPTER_HANDLE Handle, void *QueueCount, void *TableSize);
uint32_t _KepOlviGetRssRedirectionEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Entry);
uint32_t _KepOlviGetMaxIpsecSaCount(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetIpsecSaCount(KEP_ADAPTER_HANDLE Handle, void *Unused);
uint32_t _KepOlviGetFilterCount(KEP_ADAPTER_HANDLE Handle, uint32_t Kind);
