// Preboot and setup words of an adapter's NVM: the preboot capability word
// (word 0x33) and every PCI function's setup word after an option-ROM
// update, the iSCSI boot configuration block, the PXE and iSCSI version
// words and the combo image version; beside them the boot agent's per-port
// setup and customization words with their bit setters, the word-0x0F
// field, two device-specific switches, the FCoE target block and a record
// search in word arrays. Failures are image-helper statuses (0xC86Exxxx).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepmactypes.h"
#include "kepstatus.h"
#include "wyxcivd.h"
#include "wyxflb.h"

// ---- NVM words ------------------------------------------------------------------------

#define WYX_WORD_SETUP_FUNCTION0 0x30u
#define WYX_WORD_CUSTOMIZATION_PORT0 0x31u
#define WYX_WORD_PXE_VERSION 0x32u
#define WYX_WORD_PREBOOT_CAPABILITY 0x33u
#define WYX_WORD_ISCSI_VERSION 0x36u
#define WYX_WORD_ISCSI_POINTER 0x3Du
#define WYX_WORD_ISCSI_POINTER_10G_40G_100G 0x17u
#define WYX_WORD_CONTROL_1G 0x10u

// Word 0x33: bits 15-14 are 01 when it is valid; the bits these routines own and
// the bits that belong to others.
#define WYX_PREBOOT_VALID_MASK 0xC000u
#define WYX_PREBOOT_VALID 0x4000u
#define WYX_PREBOOT_OWNED_BITS 0x043Bu
#define WYX_PREBOOT_COMPARED_BITS 0x043Fu
#define WYX_PREBOOT_KEPT_BITS 0xFBC0u

// Setup words: the boot protocol in bits 2-0.
#define WYX_SETUP_PROTOCOL_MASK 0x0007u
#define WYX_SETUP_PROTOCOL_PXE 0u
#define WYX_SETUP_PROTOCOL_NONE 1u
#define WYX_SETUP_PROTOCOL_ISCSI 2u
#define WYX_SETUP_PROTOCOL_ISCSI_2 3u
#define WYX_SETUP_PROTOCOL_FCOE 4u
// Protocol arguments of WyxUpdatePrebootWords: keep the word, or choose it
// from the capabilities.
#define WYX_SETUP_PROTOCOL_KEEP 0xFFFFu
#define WYX_SETUP_PROTOCOL_CHOOSE 7u
#define WYX_SETUP_WORD_DEFAULT 0x0100u
#define WYX_SETUP_WORD_NO_PROTOCOL 0x0001u
#define WYX_CUSTOMIZATION_WORD_DEFAULT 0x4000u

// ---- iSCSI boot configuration block ---------------------------------------------------

#define WYX_ISCSI_SIGNATURE 0x5369u
#define WYX_ISCSI_BLOCK_SMALL 900u    // PCI function 0 only
#define WYX_ISCSI_BLOCK_MEDIUM 1504u  // PCI functions 0 and 1
#define WYX_ISCSI_BLOCK_LARGE 2712u   // any PCI function
// Where the default block is placed, and the pointer below which (or at
// 0xFFFF) no block exists.
#define WYX_ISCSI_DEFAULT_BLOCK_WORD 0x400u
#define WYX_ISCSI_POINTER_MIN 0x40u
#define WYX_ISCSI_NO_BLOCK 0xFFFFu
// The MAC types that get a default block have KEP_MAC_TRAIT_DEFAULT_ISCSI_BLOCK.

// The FCoE target block of the boot configuration library.
#define WYX_FCOE_TARGET_WORDS 36u

[[nodiscard]] KEP_STATUS WyxUpdateEpromPrebootWordsFromCombi(KEP_ADAPTER_HANDLE Handle, const WYX_IMAGE_TYPE_LIST *List);
[[nodiscard]] KEP_STATUS WyxUpdateEepromPrebootWords(KEP_ADAPTER_HANDLE Handle, uint16_t Capabilities);
// Offset 0xFFFF (and length 0) when the adapter has no block.
[[nodiscard]] KEP_STATUS WyxGetIscsiBootBlock(KEP_ADAPTER_HANDLE Handle, uint16_t *Offset, uint16_t *Length);
// Writes the default block of the 1-gigabit MAC type 20 at word 0x400 and
// then its pointer; the words are written only when the block fits inside
// the EEPROM, its area reads erased and its form may be used from the
// adapter's PCI function, and the pointer only after every word of the
// block was written.
[[nodiscard]] KEP_STATUS _WyxWriteDefaultIscsiBlock(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS WyxUpdatePrebootVersionInNvm(KEP_ADAPTER_HANDLE Handle, const WYX_COMBO_VERSIONS *Versions,
                                                     const uint8_t *Image, uint32_t ImageLength,
                                                     const WYX_IMAGE_TYPE_LIST *List);
[[nodiscard]] KEP_STATUS _WyxWriteWordIfChanged(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t Value);

// ---- Not started by either program ----------------------------------------------------

[[nodiscard]] KEP_STATUS WyxUpdatePrebootWords(KEP_ADAPTER_HANDLE Handle, uint16_t Capabilities, uint16_t Protocol);
[[nodiscard]] KEP_STATUS WyxUpdatePrebootWordsFromCombi(KEP_ADAPTER_HANDLE Handle, const WYX_IMAGE_TYPE_LIST *List);
bool _WyxIsSetupProtocolOffered(KEP_ADAPTER_HANDLE Handle, uint16_t Capabilities, uint16_t CapabilityWord);

// The adapter's own setup and customization words; 0 when they cannot be found.
uint32_t _WyxGetSetupWordOffset(KEP_ADAPTER_HANDLE Handle);
uint32_t _WyxGetCustomizationWordOffset(KEP_ADAPTER_HANDLE Handle);
// A pointer word: "EEPROM read failed", or "WYX error" when its low 15 bits are all set.
[[nodiscard]] KEP_STATUS _WyxReadPointerWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Pointer);

[[nodiscard]] KEP_STATUS WyxSetCustomizationBit0(KEP_ADAPTER_HANDLE Handle, bool Value);
[[nodiscard]] KEP_STATUS WyxSetCustomizationBit1(KEP_ADAPTER_HANDLE Handle, bool Value);
[[nodiscard]] KEP_STATUS WyxSetCustomizationBit2(KEP_ADAPTER_HANDLE Handle, bool Value);
[[nodiscard]] KEP_STATUS WyxSetCustomizationBit3(KEP_ADAPTER_HANDLE Handle, bool Value);
[[nodiscard]] KEP_STATUS WyxSetCustomizationBit11(KEP_ADAPTER_HANDLE Handle, bool Value);
[[nodiscard]] KEP_STATUS WyxSetSetupWordMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
[[nodiscard]] KEP_STATUS WyxResetSetupWords(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS WyxSetSetupWordBit9(KEP_ADAPTER_HANDLE Handle, bool Value);
[[nodiscard]] KEP_STATUS WyxSetCustomizationWordBit4(KEP_ADAPTER_HANDLE Handle, bool Value);

[[nodiscard]] KEP_STATUS WyxReadWord0FField(KEP_ADAPTER_HANDLE Handle, uint8_t *Value);
[[nodiscard]] KEP_STATUS WyxWriteWord0FField(KEP_ADAPTER_HANDLE Handle, uint8_t Value);
uint32_t WyxGetWord0FFieldLimit(KEP_ADAPTER_HANDLE Handle);

bool WyxIsControlBitSupported(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS WyxSetControlBit(KEP_ADAPTER_HANDLE Handle, bool Value);
[[nodiscard]] KEP_STATUS WyxGetControlBit(KEP_ADAPTER_HANDLE Handle, bool *Value);

bool WyxIsTwoBitSwitchSupported(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS WyxSetTwoBitSwitch(KEP_ADAPTER_HANDLE Handle, bool Value);

// Buffer: WYX_FCOE_TARGET_WORDS words.
[[nodiscard]] KEP_STATUS WyxReadFcoeTargets(KEP_ADAPTER_HANDLE Handle, uint16_t *Buffer);
[[nodiscard]] KEP_STATUS WyxWriteFcoeTargets(KEP_ADAPTER_HANDLE Handle, const uint16_t *Buffer);

// Records {id, length in words, data} from word 1 of Array on. Offset: the
// word of the found record's id; WyxGetTlvRecord gives its data and length.
[[nodiscard]] KEP_STATUS _WyxFindTlvRecord(uint16_t Id, const uint16_t *Array, uint32_t ArrayWords, uint32_t *Offset);
[[nodiscard]] KEP_STATUS WyxGetTlvRecord(uint16_t Id, const uint16_t *Array, uint32_t ArrayWords,
                                         const uint16_t **Data, uint16_t *Length);
