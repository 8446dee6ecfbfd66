// Module operations of the 40-gigabit port's switch and receive steering:
// RSS limits, set-up and redirection entries, FCoE receive filtering, UDP
// tunnel ports, offload mode changes, the supported-offload mask and the
// packet-context record of the transmit path. (The switch configuration
// read of bring-up and the removal of the port MAC's filter: dorv_services.h.)
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// Offload-mode groups the module switches.
#define DORV_OFFLOAD_GROUP_B 0x004000D0u // MAC configuration without CRC
#define DORV_OFFLOAD_TIMESYNC 0x00010000u
#define DORV_OFFLOAD_RSS 0x01000000u
#define DORV_SUPPORTED_OFFLOADS 0x09E120DDu

// RSS registers.
#define DORV_PFQF_HKEY(n) (0x244800u + 128u * (n))
#define DORV_PFQF_HLUT(n) (0x240000u + 128u * (n))
#define DORV_RSS_KEY_REGISTERS 13u
#define DORV_RSS_LUT_512 512u
#define DORV_PFQF_CTL_0_HASH_LUT_512 0x00010000u
#define DORV_PFQF_CTL_0_FCOE 0x00040000u

// slot 279: first = 8, second = the RSS table size (uint32_t each).
KEP_STATUS _KepDorvGetRssHwSpecs(KEP_ADAPTER_HANDLE Handle, void *First, void *Second);
KEP_STATUS _KepDorvSetupRss(KEP_ADAPTER_HANDLE Handle, uint8_t Enable);
KEP_STATUS _KepDorvSetRssByRegisters(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepDorvSetRssByAdminQ(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepDorvGetRssRedirectionEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Entry);
KEP_STATUS _KepDorvEnableRxFcoeFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepDorvAddUdpTunnel(KEP_ADAPTER_HANDLE Handle, uint16_t UdpPort, uint8_t ProtocolIndex,
                                uint8_t *FilterIndex);
KEP_STATUS _KepDorvDelUdpTunnel(KEP_ADAPTER_HANDLE Handle, uint8_t FilterIndex);
KEP_STATUS _KepDorvSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t NewMask);
KEP_STATUS _KepDorvInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle);
// Record: 36 bytes, stored in the adapter record; byte 29 marks a change.
KEP_STATUS _KepDorvUpdatePacketContextInfo(KEP_ADAPTER_HANDLE Handle, char *Record);
