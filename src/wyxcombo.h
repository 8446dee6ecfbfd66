// Combinations of preboot components: the Combo Rules of an FLB, the
// combinations a device may carry, and the build of a combo option ROM for a
// device from an FLB's single components. Combinations are image-type lists
// compared as sets. Failures are image-helper statuses (0xC86Exxxx).
#pragma once

#include <cstdint>

#include "kepstatus.h"
#include "wyxdeviceid.h"
#include "wyxflb.h"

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
KEP_STATUS WyxGetAllowedImageTypesFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                                          uint32_t FlbLength, WYX_IMAGE_TYPE_LIST *Array, uint16_t *Count);
bool WyxIsComboAllowed(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                       const WYX_IMAGE_TYPE_LIST *List);

// ---- Building a combo option ROM -------------------------------------------------------

// Length: in = output capacity, out = length of the built option ROM. The
// requested list is completed in place.
KEP_STATUS WyxBuildSignedOpromFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                                      uint8_t *Output, uint32_t *Length, WYX_IMAGE_TYPE_LIST *Requested,
                                      uint8_t SkipCheck, uint8_t SignatureVariant);
KEP_STATUS WyxBuildComboOpromFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                                     uint8_t *Output, uint32_t *Length, WYX_IMAGE_TYPE_LIST *Requested,
                                     uint8_t SkipCheck);
KEP_STATUS WyxIsCivdRequired(const WYX_IMAGE_TYPE_LIST *Requested, const WYX_4PART_DEVICE_ID *DeviceId,
                             bool *Required);
