// The J63 security road: the CSS signature header of the signed modules
// (NVM, option ROM, netlist) with its security revision (SREV), the
// minimum-security-revision TLVs of the Preserved Field Array and their
// copy in the Factory Settings area, the checks that decide whether a
// module or a whole image may be written, the raise of the minimum
// security revisions after an update (opt-in), the security-check state,
// the end-of-manufacturing (EOM) checks and the fuse reads and writes.
// Each routine keeps the argument list of the operation slot it serves.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// ---- The CSS header -------------------------------------------------------------------------
// 1684 bytes: at the start of the NVM module, in the last bytes of the
// option ROM and the netlist. Byte offsets of the fields used.
#define TESK_J63_CSS_HEADER_BYTES 1684u
#define TESK_J63_CSS_MODULE_SIZE 24u   // u32
#define TESK_J63_CSS_SREV 40u          // u32
#define TESK_J63_CSS_LAD_MODULE_ID 60u // u32
#define TESK_J63_CSS_DEVICE_ID 1668u   // u16: the device the module is built for
#define TESK_J63_CSS_NETLIST_LAD_ID 8u // the LAD module ID of a signed netlist

// The register that holds the assigned device ID (low 16 bits).
#define TESK_J63_REG_ASSIGNED_DEVICE_ID 0xB611Cu

// ---- Minimum security revisions --------------------------------------------------------------
// TLV 0x130: word 0 validity (bit 0 NVM, bit 1 option ROM), words 1-2 the
// NVM minimum, words 3-4 the option-ROM minimum. TLV 0x146: word 0
// validity (bit 0), words 1-2 the netlist minimum. A valid bit is the
// owner's opt-in.
#define TESK_J63_TLV_MIN_SREV 0x130u
#define TESK_J63_TLV_MIN_SREV_WORDS 5u
#define TESK_J63_TLV_NETLIST_MIN_SREV 0x146u
#define TESK_J63_TLV_NETLIST_MIN_SREV_WORDS 3u
#define TESK_J63_MIN_SREV_NVM_VALID 0x1u
#define TESK_J63_MIN_SREV_OROM_VALID 0x2u
#define TESK_J63_MIN_SREV_NETLIST_VALID 0x1u
#define TESK_J63_MIN_SREV_NVM_WORD 1u
#define TESK_J63_MIN_SREV_OROM_WORD 3u
#define TESK_J63_MIN_SREV_NETLIST_WORD 1u

// ---- Flags -------------------------------------------------------------------------------------
// Validation flags of the module and image checks.
#define TESK_J63_VALIDATE_SREV 0x1u
#define TESK_J63_VALIDATE_LAD_MODULE_ID 0x4u
#define TESK_J63_VALIDATE_MODULE_SIZE 0x8u
#define TESK_J63_VALIDATE_DEVICE_ID 0x10u
#define TESK_J63_VALIDATE_WITH_OROM 0x40u
// Module flags of the minimum raise; no other bit is allowed.
#define TESK_J63_MIN_SREV_RAISE_NVM 0x4000u
#define TESK_J63_MIN_SREV_RAISE_OROM 0x80u
#define TESK_J63_MIN_SREV_RAISE_NETLIST 0x2000u
#define TESK_J63_MIN_SREV_RAISE_ALL \
    (TESK_J63_MIN_SREV_RAISE_NVM | TESK_J63_MIN_SREV_RAISE_OROM | TESK_J63_MIN_SREV_RAISE_NETLIST)

// ---- End of manufacturing and fuses -------------------------------------------------------------
// Shadow RAM word 0x61 places the Factory Settings area (4 KB units, bit 15
// ignored); its 16-bit word at byte 4 is the EOM marker.
#define TESK_J63_SR_FACTORY_SETTINGS 0x61u
#define TESK_J63_SR_FACTORY_SETTINGS_SIZE 0x62u
#define TESK_J63_FACTORY_EOM_MARKER 4u
#define TESK_J63_EOM_MARKER_DEFAULT 0xE6C7u
// The fuse address that answers the fuse EOM state (answer flag bit 0), and
// the one the EOM programming goes to.
#define TESK_J63_FUSE_EOM_STATUS 0x1001u
#define TESK_J63_FUSE_EOM_PROGRAM 0u

// ---- Signed modules, minimum revisions, the security check ------------------------------------
bool _KepJ63IsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
// Data and Length both given (a netlist module of an image) or both absent
// (the device's netlist).
[[nodiscard]] KEP_STATUS _KepJ63IsNetlistSigned(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                                bool *Signed);
// Size in words: without Words it receives the TLV's size; with Words it
// must be that size.
[[nodiscard]] KEP_STATUS _KepJ63GetTlvMinSecRev(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint16_t *Size,
                                                uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepJ63GetFactoryNetlistMinSecRev(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63CheckSecurityRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const uint8_t *Data,
                                                      uint32_t Length);
// Leaves write flash ownership held.
[[nodiscard]] KEP_STATUS _KepJ63IsSecurityCheckDisabled(KEP_ADAPTER_HANDLE Handle, bool *Disabled);

// ---- Validation ----------------------------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepJ63ValidateModuleForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Flags,
                                                        void *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ63ValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, void *Image,
                                                       uint32_t Size);

// ---- Opt-in ---------------------------------------------------------------------------------------
// Modules: a uint32_t of TESK_J63_MIN_SREV_RAISE_* bits.
[[nodiscard]] KEP_STATUS _KepJ63UpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Modules);
bool _KepJ63IsOptInSupported(KEP_ADAPTER_HANDLE Handle);

// ---- End of manufacturing and fuses -----------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepJ63IsEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done);
// The marker value the EOM check compares with (TESK_J63_EOM_MARKER_DEFAULT
// until set); the setter answers the value it replaces.
uint16_t _KepJ63GetEomMarker(void);
uint16_t _KepJ63SetEomMarker(uint16_t Marker);
// Value: a uint32_t receiving the answer's 16-bit value; Buffer: Length
// bytes of fuse data.
[[nodiscard]] KEP_STATUS _KepJ63ReadFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t FuseAddress, void *Value,
                                             void *Buffer, uint16_t Length);
[[nodiscard]] KEP_STATUS _KepJ63IsFuseEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done);
// Not installed in the operation table.
[[nodiscard]] KEP_STATUS _KepJ63ProgramFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t FuseAddress, uint32_t BitCount,
                                                void *Data, uint16_t Length);
[[nodiscard]] KEP_STATUS _KepJ63PerformFuseEom(KEP_ADAPTER_HANDLE Handle);
