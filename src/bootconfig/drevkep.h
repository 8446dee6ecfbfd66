// Boot configuration library: reads and changes the boot agent's settings in
// an adapter's NVM words (the preboot capability word, the per-function setup
// words, the iSCSI boot configuration block, the FCoE addresses and boot
// targets, and the combo image version) through a context per adapter.
//
// Every entry point returns one of the library's own result codes (not a
// KEP_STATUS). NVM words come from a device that may hold anything, so every
// pointer word and every word index derived from one is checked against the
// EEPROM size before a word is read or written; a run that would pass the
// end is refused before its first word is written.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kephandle.h"

// ---- Result codes ---------------------------------------------------------------

#define DREV_SUCCESS 0u
#define DREV_INVALID_ARGUMENT 1u    // null or invalid argument, feature bit off, value out of range
#define DREV_NVM_ACCESS_FAILED 2u   // word read or write failed, or a required pointer word is invalid
#define DREV_ARRAY_TOO_SMALL 3u     // more adapters than the caller's array holds
#define DREV_NOT_ENABLED 4u         // address and prefix operations: pointer invalid or feature off
#define DREV_NOT_SET 5u             // all bytes 0xFF, or a word of 0 or 0xFFFF
#define DREV_ACCESS_FAILED 6u       // access-layer failure, unknown family module, or block not present

// ---- Context ----------------------------------------------------------------------

#define DREV_KIND_1G 1u    // family module 0
#define DREV_KIND_10G 2u   // family module 3
#define DREV_KIND_40G 3u   // family module 5
#define DREV_KIND_100G 4u  // family module 7

// One adapter (PCI function). The caller owns it; the library frees nothing
// in it except the adapter list of a context made by the adapter walk.
typedef struct {
    uint32_t FamilyKind;
    uint8_t FunctionNumber;
    KEP_ADAPTER_HANDLE Handle;
    BROX_ADAPTER_LIST AdapterList;  // contexts of DrevGetAllAdapters only
} DREV_ADAPTER;

[[nodiscard]] uint32_t DrevInitAdapter(KEP_ADAPTER_HANDLE Handle, DREV_ADAPTER *Adapter);
// Ends the use of a context made by DrevInitAdapter: whatever the library
// remembers for it (the iSCSI record cache) is dropped.
void DrevReleaseAdapter(DREV_ADAPTER *Adapter);

// ---- NVM words --------------------------------------------------------------------

[[nodiscard]] uint32_t DrevReadWord(const DREV_ADAPTER *Adapter, uint32_t Word, uint16_t *Value);
[[nodiscard]] uint32_t DrevWriteWord(const DREV_ADAPTER *Adapter, uint32_t Word, uint16_t Value);
[[nodiscard]] uint32_t DrevReadWords(const DREV_ADAPTER *Adapter, uint32_t First, uint32_t Count, uint16_t *Buffer);
[[nodiscard]] uint32_t DrevWriteWords(const DREV_ADAPTER *Adapter, uint32_t First, uint32_t Count, const uint16_t *Buffer);
[[nodiscard]] uint32_t DrevUpdateChecksum(const DREV_ADAPTER *Adapter);
// The word offset of a PFA sub-module of the device's NVM.
[[nodiscard]] uint32_t DrevFindPfaSubmodule(const DREV_ADAPTER *Adapter, uint32_t SubmoduleId, uint32_t *Offset);

// ---- iSCSI boot configuration block and combo image version ----------------------------

#define DREV_ISCSI_SIGNATURE 0x5369u
#define DREV_ISCSI_RECORD_WORDS 302u
#define DREV_ISCSI_RECORD_BYTES 604u
#define DREV_ISCSI_HEADER_WORDS 148u
#define DREV_CIVD_SUBMODULE 0x132u

// Pointer and Length may be null.
[[nodiscard]] uint32_t DrevFindIscsiBlock(const DREV_ADAPTER *Adapter, bool *Present, uint16_t *Pointer, uint16_t *Length);
bool DrevIsIscsiBlockPresent(const DREV_ADAPTER *Adapter);
[[nodiscard]] uint32_t DrevSetComboImageVersion(const DREV_ADAPTER *Adapter, uint32_t Version);
[[nodiscard]] uint32_t DrevGetComboImageVersion(const DREV_ADAPTER *Adapter, uint32_t *Version);
[[nodiscard]] uint32_t DrevGetIscsiBlockOffset(const DREV_ADAPTER *Adapter, uint32_t *Word);
[[nodiscard]] uint32_t DrevGetIscsiRecordOffset(const DREV_ADAPTER *Adapter, uint32_t *Word);
// Record: DREV_ISCSI_RECORD_BYTES bytes.
[[nodiscard]] uint32_t DrevReadIscsiRecord(const DREV_ADAPTER *Adapter, uint8_t *Record);
[[nodiscard]] uint32_t DrevWriteIscsiRecord(const DREV_ADAPTER *Adapter, const uint8_t *Record);
// The block's name text (words 3-130) and its first DREV_ISCSI_HEADER_WORDS words.
[[nodiscard]] uint32_t DrevSetIscsiBlockName(const DREV_ADAPTER *Adapter, const char *Text);
[[nodiscard]] uint32_t DrevGetIscsiBlockName(const DREV_ADAPTER *Adapter, char *Buffer, uint32_t Size);
[[nodiscard]] uint32_t DrevReadIscsiBlockHeader(const DREV_ADAPTER *Adapter, uint16_t *Words);

// ---- Setup words and capabilities ------------------------------------------------------

// Boot protocol codes of DrevGetBootProtocol and DrevSetBootProtocol.
#define DREV_PROTOCOL_NONE 0u
#define DREV_PROTOCOL_ISCSI_PRIMARY 1u
#define DREV_PROTOCOL_ISCSI_SECONDARY 2u
#define DREV_PROTOCOL_PXE 3u
#define DREV_PROTOCOL_FCOE 4u

[[nodiscard]] uint32_t DrevGetSetupWordOffset(const DREV_ADAPTER *Adapter, uint32_t *Word);
[[nodiscard]] uint32_t DrevGetCapabilities(const DREV_ADAPTER *Adapter, bool *Pxe, bool *Iscsi, bool *Fcoe);
[[nodiscard]] uint32_t DrevGetBootProtocol(const DREV_ADAPTER *Adapter, uint32_t *Protocol);
[[nodiscard]] uint32_t DrevSetBootProtocol(const DREV_ADAPTER *Adapter, uint32_t Protocol);
// Every context whose boot protocol is Protocol (1 or 2) gets no protocol.
[[nodiscard]] uint32_t DrevDisableBootProtocol(uint32_t Protocol, uint32_t Count, const DREV_ADAPTER *Adapters);
bool DrevIsWord48Usable(const DREV_ADAPTER *Adapter);

// ---- iSCSI record fields (one record per function) -----------------------------------------

// The IPv4 fields, by byte offset in the record.
#define DREV_IP_ADDRESS_A 2u
#define DREV_IP_MASK 6u
#define DREV_IP_ADDRESS_B 10u
#define DREV_IP_ADDRESS_C 16u
// The text fields, by byte offset in the record.
#define DREV_TEXT_NAME_A 22u    // under 224 name characters
#define DREV_TEXT_SHORT_A 278u  // 12 to 16 name characters, or empty
#define DREV_TEXT_NAME_B 296u   // under 128 name characters
#define DREV_TEXT_SHORT_B 426u  // 12 to 16 name characters, or empty

[[nodiscard]] uint32_t DrevSetRecordFlag0(const DREV_ADAPTER *Adapter, bool Value);
[[nodiscard]] uint32_t DrevGetRecordFlag0(const DREV_ADAPTER *Adapter, bool *Value);
[[nodiscard]] uint32_t DrevSetRecordFlag1(const DREV_ADAPTER *Adapter, bool Value);
[[nodiscard]] uint32_t DrevGetRecordFlag1(const DREV_ADAPTER *Adapter, bool *Value);
// Bits 2-3 of the flags: a state 0-3.
[[nodiscard]] uint32_t DrevSetRecordState(const DREV_ADAPTER *Adapter, uint32_t Value);
[[nodiscard]] uint32_t DrevIsRecordState1(const DREV_ADAPTER *Adapter, bool *Result);
[[nodiscard]] uint32_t DrevIsRecordState2(const DREV_ADAPTER *Adapter, bool *Result);
// 1 -> 2 on true, 2 -> 1 on false, 3 -> 2, 0 -> 1 on true; else unchanged.
[[nodiscard]] uint32_t DrevStepRecordState(const DREV_ADAPTER *Adapter, bool Value);
// Bits 4-5 of the flags := (Value - 1) AND 3.
[[nodiscard]] uint32_t DrevSetRecordMode(const DREV_ADAPTER *Adapter, uint32_t Value);
// Byte 1 := Value x 4 + 1.
[[nodiscard]] uint32_t DrevSetRecordCode(const DREV_ADAPTER *Adapter, uint32_t Value);
// Field: one of DREV_IP_*. Buffer: at least 16 bytes.
[[nodiscard]] uint32_t DrevSetRecordIp(const DREV_ADAPTER *Adapter, uint32_t Field, const char *Text);
[[nodiscard]] uint32_t DrevGetRecordIp(const DREV_ADAPTER *Adapter, uint32_t Field, char *Buffer, uint32_t Size);
[[nodiscard]] uint32_t DrevSetRecordByteValue(const DREV_ADAPTER *Adapter, uint32_t Value);
[[nodiscard]] uint32_t DrevGetRecordByteValue(const DREV_ADAPTER *Adapter, uint8_t *Value);
[[nodiscard]] uint32_t DrevSetRecordPort(const DREV_ADAPTER *Adapter, uint32_t Port);
[[nodiscard]] uint32_t DrevGetRecordPort(const DREV_ADAPTER *Adapter, uint16_t *Port);
// Field: one of DREV_TEXT_*.
[[nodiscard]] uint32_t DrevSetRecordText(const DREV_ADAPTER *Adapter, uint32_t Field, const char *Text);
[[nodiscard]] uint32_t DrevGetRecordText(const DREV_ADAPTER *Adapter, uint32_t Field, char *Buffer, uint32_t Size);
[[nodiscard]] uint32_t DrevSetRecordValue(const DREV_ADAPTER *Adapter, uint16_t Value);
[[nodiscard]] uint32_t DrevGetRecordValue(const DREV_ADAPTER *Adapter, uint16_t *Value);
[[nodiscard]] uint32_t DrevClearRecordValue(const DREV_ADAPTER *Adapter);
bool DrevIsRecordValueSet(const DREV_ADAPTER *Adapter);

// ---- Port and FCoE address blocks, world-wide-name prefixes ---------------------------------

// The prefix words of the FCoE address block, by their word offset.
#define DREV_PREFIX_PORT_NAME 7u  // unset: 0x10 0x00
#define DREV_PREFIX_NODE_NAME 8u  // unset: 0x20 0x00
#define DREV_WWN_TEXT_SIZE 24u

[[nodiscard]] uint32_t DrevReadPortMac(const DREV_ADAPTER *Adapter, uint8_t *Mac);
[[nodiscard]] uint32_t DrevReadFcoeMac(const DREV_ADAPTER *Adapter, uint8_t *Mac);
// The FCoE MAC, or the port MAC when the FCoE MAC cannot be had.
[[nodiscard]] uint32_t DrevReadFcoeMacOrPortMac(const DREV_ADAPTER *Adapter, uint8_t *Mac);
// Mac is filled with 0xFF when the block's pointer is 0 or 0xFFFF.
[[nodiscard]] uint32_t DrevWritePortMac(const DREV_ADAPTER *Adapter, uint8_t *Mac);
[[nodiscard]] uint32_t DrevWriteFcoeMac(const DREV_ADAPTER *Adapter, uint8_t *Mac);
// DREV_NOT_SET when the two addresses are equal, 0 when they differ.
[[nodiscard]] uint32_t DrevCompareMacs(const DREV_ADAPTER *Adapter);
// An unset FCoE MAC first takes the port MAC; then the port MAC is written.
[[nodiscard]] uint32_t DrevWritePortMacKeepingFcoe(const DREV_ADAPTER *Adapter, uint8_t *Mac);
// The FCoE MAC is copied into the port MAC and then reset to all 0xFF bytes.
[[nodiscard]] uint32_t DrevMoveFcoeMacToPortMac(const DREV_ADAPTER *Adapter);
// The FCoE MAC is copied into the port MAC.
[[nodiscard]] uint32_t DrevCopyFcoeMacToPortMac(const DREV_ADAPTER *Adapter);
// Prefix: DREV_PREFIX_PORT_NAME or DREV_PREFIX_NODE_NAME; bytes: first text byte first.
[[nodiscard]] uint32_t DrevReadWwnPrefix(const DREV_ADAPTER *Adapter, uint32_t Prefix, uint8_t *Bytes);
[[nodiscard]] uint32_t DrevWriteWwnPrefix(const DREV_ADAPTER *Adapter, uint32_t Prefix, const char *WwnText);
[[nodiscard]] uint32_t DrevClearWwnPrefix(const DREV_ADAPTER *Adapter, uint32_t Prefix);
// The default prefix bytes joined with the FCoE (else port) MAC. Buffer: DREV_WWN_TEXT_SIZE bytes.
[[nodiscard]] uint32_t DrevGetDefaultWwnText(const DREV_ADAPTER *Adapter, uint32_t Prefix, char *Buffer, uint32_t Size);
// The stored prefix (or its default when unset and the FCoE MAC differs
// from the port MAC) joined with the port MAC.
[[nodiscard]] uint32_t DrevGetWwnText(const DREV_ADAPTER *Adapter, uint32_t Prefix, char *Buffer, uint32_t Size);

// ---- FCoE boot targets -------------------------------------------------------------------

#define DREV_FCOE_BLOCK_WORDS 36u
#define DREV_FCOE_TARGET_COUNT 4u

// Block: DREV_FCOE_BLOCK_WORDS words.
[[nodiscard]] uint32_t DrevReadFcoeTargets(const DREV_ADAPTER *Adapter, uint16_t *Block);
[[nodiscard]] uint32_t DrevWriteFcoeTargets(const DREV_ADAPTER *Adapter, const uint16_t *Block);
// Target: 1 to 4.
[[nodiscard]] uint32_t DrevSetFcoeTargetWwn(const DREV_ADAPTER *Adapter, uint32_t Target, const char *Text);
[[nodiscard]] uint32_t DrevGetFcoeTargetWwn(const DREV_ADAPTER *Adapter, uint32_t Target, char *Buffer, uint32_t Size);
[[nodiscard]] uint32_t DrevSetFcoeTargetLun(const DREV_ADAPTER *Adapter, uint32_t Target, uint16_t Value);
[[nodiscard]] uint32_t DrevGetFcoeTargetLun(const DREV_ADAPTER *Adapter, uint32_t Target, uint16_t *Value);
[[nodiscard]] uint32_t DrevSetFcoeTargetVlan(const DREV_ADAPTER *Adapter, uint32_t Target, uint32_t Vlan);
[[nodiscard]] uint32_t DrevGetFcoeTargetVlan(const DREV_ADAPTER *Adapter, uint32_t Target, uint16_t *Vlan);
[[nodiscard]] uint32_t DrevSetFcoeTargetPriority(const DREV_ADAPTER *Adapter, uint32_t Target, uint32_t Priority);
[[nodiscard]] uint32_t DrevGetFcoeTargetPriority(const DREV_ADAPTER *Adapter, uint32_t Target, uint8_t *Priority);
// On every adapter with FCoE, every target that shares a non-zero priority
// with a target of Block gets priority 0.
[[nodiscard]] uint32_t DrevClearDuplicatePriorities(const uint16_t *Block, uint32_t Target);

// ---- Adapter walk ---------------------------------------------------------------------------

#define DREV_WALK_CAPACITY 128u

[[nodiscard]] uint32_t DrevGetAllAdapters(uint32_t Capacity, DREV_ADAPTER *Adapters, uint32_t *Count);
void DrevFreeAllAdapters(uint32_t Count, DREV_ADAPTER *Adapters);

// ---- Wrappers and checks -----------------------------------------------------------------------

[[nodiscard]] uint32_t DrevReadMacRegister(const DREV_ADAPTER *Adapter, uint32_t Offset, uint32_t *Value);
[[nodiscard]] uint32_t DrevReadOpRomByte(const DREV_ADAPTER *Adapter, uint32_t Offset, uint8_t *Value);
[[nodiscard]] uint32_t DrevGetEepromSize(const DREV_ADAPTER *Adapter, uint32_t *Words);
[[nodiscard]] uint32_t DrevGetFlashSize(const DREV_ADAPTER *Adapter, uint32_t *Bytes);
void *DrevAllocateMemory(uint32_t Size);
void DrevFreeMemory(void *Block);

bool DrevIsIpText(const char *Text);
bool DrevIsMaskText(const char *Text);
bool DrevIsWwnText(const char *Text);
bool DrevIsVlanValid(uint32_t Vlan);
bool DrevIsPriorityValid(uint32_t Priority);
bool DrevIsPortValid(uint32_t Port);
bool DrevIsBelow4095(uint32_t Value);
bool DrevIsIn5To60(uint32_t Value);

// Test support: forgets the iSCSI record cache.
void DrevResetLayerStateForTest(void);
