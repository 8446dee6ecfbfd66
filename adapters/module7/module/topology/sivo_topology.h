// The link topology of a 100-gigabit adapter as its module sees it: the
// nodes around the MAC (external PHYs, ID EEPROMs of mezzanine boards, GPIO
// controllers, cages) that the firmware answers about, the NVM of an
// external PHY that is such a topology device and that PHY's firmware
// versions, the QEB external PHY, and the adapter's MAC address over the
// admin queue.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepadminq.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Topology node address -----------------------------------------------------------
// The type-and-context byte: node type in bits 0-3, node context in bits 4-7.
inline constexpr uint8_t kSivoNodeTypeMask = 0x0F;
inline constexpr uint8_t kSivoNodeContextShift = 4;
// Node types the module looks for.
inline constexpr uint8_t kSivoNodeTypePhy = 0;
inline constexpr uint8_t kSivoNodeTypeGpioController = 7;
inline constexpr uint8_t kSivoNodeTypeIdEeprom = 8;
// The type-and-context byte of the port's PHY (type 0, context 2).
inline constexpr uint8_t kSivoNodePortPhy = 0x20;
// In a node handle: bit 9 marks a node on a mezzanine board, bits 6-8 its number.
inline constexpr uint16_t kSivoHandleMezzanine = 0x200;
inline constexpr uint16_t kSivoHandleMezzanineShift = 6;
inline constexpr uint16_t kSivoHandleMezzanineMask = 0x7;
// Answer bytes of the topology handle query: handle at 20-21, part number at 22.
inline constexpr uint32_t kSivoTopoAnswerHandle = 20;
inline constexpr uint32_t kSivoTopoAnswerPartNumber = 22;

// Node part numbers of the external PHYs and ID EEPROMs the module knows.
inline constexpr uint8_t kSivoPartPhyDownload = 0x2F; // external PHY firmware download over MDIO
inline constexpr uint8_t kSivoPartQeb = 0x31;
inline constexpr uint8_t kSivoPartTamsker = 0x32;
inline constexpr uint8_t kSivoPartTamskerR9k = 0x3B;
inline constexpr uint8_t kSivoPartIdEeprom = 0x43;
inline constexpr uint8_t kSivoPartIdEepromAlt = 0x10;

// The 16-byte query of one node: sends the get-link-topology-handle
// command for the port, node type, node context and index, and leaves the
// answer in Descriptor (handle at byte 20, part number at byte 22).
[[nodiscard]] KEP_STATUS _KepSivoSendGetTopologyHandleCommand(KEP_ADAPTER_HANDLE Handle, uint8_t Port,
                                                              uint8_t NodeType, uint8_t NodeContext, uint8_t Index,
                                                              KEP_ADMINQ_DESCRIPTOR *Descriptor);
// The part number of the node at a type-and-context byte, index and port.
// With IdEeprom set the node's handle is kept as the ID EEPROM's (mezzanine
// boards are searched on the devices that carry them), otherwise the port,
// index and handle are kept as the PHY node's.
[[nodiscard]] KEP_STATUS _KepSivoGetTopologyHandle(KEP_ADAPTER_HANDLE Handle, uint8_t NodeTypeContext, uint8_t Index,
                                                   uint8_t Port, uint8_t IdEeprom, uint32_t *PartNumber);
// (_KepSivoDiscoverPhyHandle, used at bring-up, is declared in sivo_i.h.)

// ---- External PHY -------------------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *PhyId);
[[nodiscard]] KEP_STATUS _KepSivoDiscoverPhyNvmHandle(KEP_ADAPTER_HANDLE Handle, void *Information);

// The QEB PHY: reset, EEPROM access and firmware versions.
[[nodiscard]] KEP_STATUS _KepSivoQebResetPhyEx(KEP_ADAPTER_HANDLE Handle, uint32_t Flags);
[[nodiscard]] KEP_STATUS _KepSivoQebResetPhy(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoQebPrepareEepromAccess(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoQebReleaseEepromAccess(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoSbusReadSerDesVersion(KEP_ADAPTER_HANDLE Handle, uint32_t *Version, uint32_t *Build);
[[nodiscard]] KEP_STATUS _KepSivoSbusReadSbusVersion(KEP_ADAPTER_HANDLE Handle, uint32_t *Version, uint32_t *Build);
// Kinds: 1 SBus master, 2 SerDes, 3 the PHY's firmware register. The
// record is five 32-bit words, bit 31 marking a valid one.
[[nodiscard]] KEP_STATUS _KepSivoQebGetFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Record);
[[nodiscard]] KEP_STATUS _KepSivoQebGetFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, char *Text,
                                                               uint64_t Size);
inline constexpr uint32_t kSivoQebVersionKindSbus = 1;
inline constexpr uint32_t kSivoQebVersionKindSerDes = 2;
inline constexpr uint32_t kSivoQebVersionKindRegister = 3;
inline constexpr uint32_t kSivoPhyVersionWords = 5;
inline constexpr uint32_t kSivoPhyVersionValid = 0x80000000u;

// ---- Topology-device NVM and PHY firmware versions ------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoProgramTopologyDeviceNvm(KEP_ADAPTER_HANDLE Handle);
// Size 0 reads 65,535 bytes; Out is not used.
[[nodiscard]] KEP_STATUS _KepSivoReadTopologyDeviceNvm(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size,
                                                       void *Out);
// 1 to 8 bytes from a start address.
[[nodiscard]] KEP_STATUS _KepSivoReadDataFromTopologyDevice(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size,
                                                            uint32_t StartAddress);
inline constexpr uint32_t kSivoPhyFwVersionSize = 8;
[[nodiscard]] KEP_STATUS _KepSivoGetPhyFwVersion(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint8_t Size);
// Selection 1: the image entry to program; 0: the one to load.
[[nodiscard]] KEP_STATUS _KepSivoGetPhyFwVersionFromNvmBank(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint8_t Size,
                                                            uint8_t PartNumber, uint32_t Selection);
// Out (one byte): 255 no image entry for the part number, 1 versioned by schema, 0 not.
[[nodiscard]] KEP_STATUS _KepSivoGetPhyFwVersioning(KEP_ADAPTER_HANDLE Handle, uint8_t PartNumber, void *Out);
inline constexpr uint8_t kSivoPhyVersioningNoEntry = 255;

// ---- MAC address ---------------------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoReadAdapterMacAddressAq(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac);
[[nodiscard]] KEP_STATUS _KepSivoReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac);
// Entry is not used: the adapter has one LAN address.
[[nodiscard]] KEP_STATUS _KepSivoSetAdapterMacAddressAq(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *Mac);
[[nodiscard]] KEP_STATUS _KepSivoSetAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *Mac);

