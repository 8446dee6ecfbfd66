// Combinations of preboot components: the Combo Rules of an FLB, the
// combinations a device may carry, and the build of a combo option ROM for a
// device from an FLB's single components. Combinations are image-type lists
// compared as sets. Failures are image-helper statuses (0xC86Exxxx).
#pragma once

#include <cstdint>

#include "kepstatus.h"
#include "wyxdeviceid.h"
#include "wyxflb.h"
#include "wyxorom.h"

// A combo rule: 32 bytes, little-endian, read at these offsets; a Combo
// Rules component's data is an array of them ended by a rule whose vendor
// field is 0.
#define WYX_COMBO_RULE_SIZE 32u
#define WYX_COMBO_RULE_VENDOR 0u
#define WYX_COMBO_RULE_DEVICE 2u
#define WYX_COMBO_RULE_SUBVENDOR 4u
#define WYX_COMBO_RULE_SUBDEVICE 6u
#define WYX_COMBO_RULE_MASK 8u
#define WYX_COMBO_RULE_SECOND 12u
#define WYX_COMBO_RULE_FLAGS 16u
#define WYX_COMBO_RULE_EXCLUSIVE 0x02u
#define WYX_COMBO_RULE_FORBIDDEN 0x20u
#define WYX_COMBO_RULE_ANY_ID 0xFFFFu

// The capacity (in lists) with which WyxIsComboAllowed fetches the allowed
// combinations, and the capacity of the forbidden combinations kept while
// they are collected.
#define WYX_COMBO_ARRAY_CAPACITY 64u

// ---- Combo rules and allowed combinations --------------------------------------------

bool WyxIsComboRuleForDevice(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Rule);
void WyxDecodeComboRule(uint32_t LoaderStyle, uint32_t Mask, uint32_t SecondWord, WYX_IMAGE_TYPE_LIST *List);
void WyxNormaliseComboList(uint32_t LoaderStyle, WYX_IMAGE_TYPE_LIST *List);
void WyxExpandLoaderCombo(WYX_IMAGE_TYPE_LIST *List);
void WyxCollapseLoaderCombo(WYX_IMAGE_TYPE_LIST *List);
void WyxCompleteComboList(WYX_IMAGE_TYPE_LIST *List);
bool WyxIsMultiComponentCombo(const WYX_IMAGE_TYPE_LIST *List);
bool WyxIsComboInArray(const WYX_IMAGE_TYPE_LIST *Array, uint16_t Count, const WYX_IMAGE_TYPE_LIST *List);
void WyxAddComboToArray(WYX_IMAGE_TYPE_LIST *Array, uint32_t *Count, const WYX_IMAGE_TYPE_LIST *List,
                        const WYX_IMAGE_TYPE_LIST *SecondArray, uint32_t SecondCount);
// Count: in = capacity in lists, out = lists filled.
[[nodiscard]] KEP_STATUS WyxGetAllowedImageTypesFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                                          uint32_t FlbLength, WYX_IMAGE_TYPE_LIST *Array, uint16_t *Count);
bool WyxIsComboAllowed(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                       const WYX_IMAGE_TYPE_LIST *List);

// Not started by either program.
// Like WyxIsComboRuleForDevice, but the rule's device ID must equal the
// device's (0xFFFF is no wildcard there).
bool WyxIsComboRuleForExactDevice(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Rule);
// The flags of the first rule for the device in the FLB's Combo Rules
// components (walked while they carry the FLB magic); "Invalid FLB File
// Format" when no rule fits.
[[nodiscard]] KEP_STATUS WyxGetComboRuleFlagsForDevice(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                                         uint32_t FlbLength, uint32_t *Flags);
bool WyxAreComboRuleBits0And3Clear(uint32_t Flags);  // Flags AND 0x09 = 0
bool WyxAreComboRuleBits0And4Clear(uint32_t Flags);  // Flags AND 0x11 = 0
// Adds 7 for 17, and 2 for two or more of 1, 5, 3 or for 11; nothing when 2
// stands already.
void WyxCompleteComboListEx(WYX_IMAGE_TYPE_LIST *List);
// WyxIsMultiComponentCombo, also false for the UEFIx64 pairings of the
// single-component combinations.
bool WyxIsMultiComponentComboEx(const WYX_IMAGE_TYPE_LIST *List);

// ---- Combination texts (not started by either program) ----------------------------------

// Names joined with "+" for a capability (type) mask; Size counts the
// terminating zero. "Bad parameter" for a null text or a text too small.
[[nodiscard]] KEP_STATUS WyxGetComboMaskText(uint32_t Mask, char *Text, uint32_t Size);
uint32_t WyxGetComboMaskTextLength(uint32_t Mask);
// Names joined with "+" for an image-type list (types without a name are
// skipped).
[[nodiscard]] KEP_STATUS WyxGetComboListText(const WYX_IMAGE_TYPE_LIST *List, char *Text, uint32_t Size);
// A list from a "+"-separated text of keywords (any letter case); "Bad
// parameter" for a token that names no type. An empty text gives an empty list.
[[nodiscard]] KEP_STATUS WyxParseComboText(const char *Text, WYX_IMAGE_TYPE_LIST *List);

// ---- Building a combo option ROM -------------------------------------------------------

// Length: in = output capacity, out = length of the built option ROM. The
// requested list is completed in place.
[[nodiscard]] KEP_STATUS WyxBuildSignedOpromFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                                      uint8_t *Output, uint32_t *Length, WYX_IMAGE_TYPE_LIST *Requested,
                                      uint8_t SkipCheck, uint8_t SignatureVariant);
[[nodiscard]] KEP_STATUS WyxBuildComboOpromFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                                     uint8_t *Output, uint32_t *Length, WYX_IMAGE_TYPE_LIST *Requested,
                                     uint8_t SkipCheck);
[[nodiscard]] KEP_STATUS WyxIsCivdRequired(const WYX_IMAGE_TYPE_LIST *Requested, const WYX_4PART_DEVICE_ID *DeviceId,
                             bool *Required);

// Places the FLB's components of the requested types for the device into
// Output and fills in the directory images' cross references (Length: in =
// capacity, out = length). LoaderStyle non-zero selects the loader layout.
[[nodiscard]] KEP_STATUS WyxComposeComboOprom(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                                uint8_t *Output, uint32_t *Length, const WYX_IMAGE_TYPE_LIST *Requested,
                                uint32_t LoaderStyle);
// Fills each wanted row of the layout (Count rows) with the data of the
// FLB's last component of its type for the device.
[[nodiscard]] KEP_STATUS WyxLocateComboComponents(const uint8_t *Flb, uint32_t FlbLength, WYX_OROM_COMPONENT *Layout,
                                    uint32_t Count, const WYX_4PART_DEVICE_ID *DeviceId);
// The loader flag of the FLB's first component of the type (Flag unchanged
// when there is none).
[[nodiscard]] KEP_STATUS WyxGetFlbLoaderFlagForType(const uint8_t *Flb, uint32_t FlbLength, uint32_t Type, uint32_t *Flag);
// Adds a sub-image's 512-byte units to the PCIR image-length field at Target
// (a little-endian u16) by the loader flag's rule.
[[nodiscard]] KEP_STATUS WyxAddComponentSize(uint32_t LoaderFlag, uint32_t Size, uint32_t Type, uint32_t SecondType,
                               uint8_t *Target);
// Readies the PCI data structure of the image behind the loader.
[[nodiscard]] KEP_STATUS WyxPrepareLoaderPcir(uint8_t *Pcir, const WYX_IMAGE_TYPE_LIST *Requested);

// Not started by either program: the builds with signature variant 0.
[[nodiscard]] KEP_STATUS WyxBuildSignedOpromFromFlbDefault(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                                             uint32_t FlbLength, uint8_t *Output, uint32_t *Length,
                                             WYX_IMAGE_TYPE_LIST *Requested, uint8_t SkipCheck);
[[nodiscard]] KEP_STATUS WyxBuildFlbFromOpRomDefault(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Chain, uint32_t ChainLength,
                                       uint8_t *Destination, uint32_t *Length);
