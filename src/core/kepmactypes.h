// The names of the family module ids and of the access layer's MAC types.
// Every comparison against a module id or a MAC type uses these names; the
// facts the code takes from a MAC type are in the MAC-type facts table
// (kepmactypefacts.h), the families themselves in kepfamilies.h.
#pragma once

#include <cstdint>

// Module ids: the numbers 0-9 the dispatcher probes; four are present.
typedef uint32_t KEP_MODULE_ID;

#define KEP_MODULE_NUMBER_COUNT 10u
#define KEP_MODULE_ID_NONE 0xFFFFFFFFu
#define KEP_MODULE_ID_1G 0u    // the 1-gigabit family (Olvi)
#define KEP_MODULE_ID_10G 3u   // the 10-gigabit family (Tesk)
#define KEP_MODULE_ID_40G 5u   // the 40-gigabit family (Dorv)
#define KEP_MODULE_ID_100G 7u  // the 100-gigabit family (Sivo)

// MAC types of the 1-gigabit family: its module MAC ids, named by number.
#define KEP_MAC_TYPE_1G_1 1u
#define KEP_MAC_TYPE_1G_3 3u
#define KEP_MAC_TYPE_1G_6 6u
#define KEP_MAC_TYPE_1G_7 7u
#define KEP_MAC_TYPE_1G_8 8u
#define KEP_MAC_TYPE_1G_11 11u
#define KEP_MAC_TYPE_1G_12 12u  // reported by no device; classified with 11 and 13
#define KEP_MAC_TYPE_1G_13 13u
#define KEP_MAC_TYPE_1G_20 20u
#define KEP_MAC_TYPE_1G_30 30u
#define KEP_MAC_TYPE_1G_31 31u
#define KEP_MAC_TYPE_1G_40 40u
#define KEP_MAC_TYPE_1G_50 50u
#define KEP_MAC_TYPE_1G_51 51u
#define KEP_MAC_TYPE_1G_52 52u
#define KEP_MAC_TYPE_1G_53 53u
#define KEP_MAC_TYPE_1G_54 54u
#define KEP_MAC_TYPE_1G_55 55u
#define KEP_MAC_TYPE_1G_56 56u  // reported by no device; listed among the parts without an option ROM
#define KEP_MAC_TYPE_1G_57 57u
#define KEP_MAC_TYPE_1G_58 58u
#define KEP_MAC_TYPE_1G_59 59u
#define KEP_MAC_TYPE_1G_60 60u
#define KEP_MAC_TYPE_1G_61 61u
#define KEP_MAC_TYPE_1G_62 62u
#define KEP_MAC_TYPE_1G_63 63u
#define KEP_MAC_TYPE_1G_64 64u
#define KEP_MAC_TYPE_1G_65 65u
#define KEP_MAC_TYPE_1G_66 66u
#define KEP_MAC_TYPE_1G_67 67u
#define KEP_MAC_TYPE_1G_68 68u
#define KEP_MAC_TYPE_1G_69 69u
#define KEP_MAC_TYPE_1G_70 70u
#define KEP_MAC_TYPE_1G_71 71u
#define KEP_MAC_TYPE_1G_72 72u

// MAC types of the 10-gigabit family.
#define KEP_MAC_TYPE_10G_J21 0x30001u
#define KEP_MAC_TYPE_10G_J23 0x30002u
#define KEP_MAC_TYPE_10G_J46 0x30003u
#define KEP_MAC_TYPE_10G_J47 0x30004u
#define KEP_MAC_TYPE_10G_J47EM_X 0x30005u
#define KEP_MAC_TYPE_10G_J47EM_A 0x30006u
#define KEP_MAC_TYPE_10G_J63 0x30007u
#define KEP_MAC_TYPE_10G_VF 0x30064u

// MAC types of the 40-gigabit family, and the range the family's MAC types
// take.
#define KEP_MAC_TYPE_40G_GENERATION_1 0x50001u
#define KEP_MAC_TYPE_40G_GENERATION_2 0x50003u
#define KEP_MAC_TYPE_40G_VF 0x50064u
#define KEP_MAC_TYPE_40G_RANGE_FIRST 0x50000u
#define KEP_MAC_TYPE_40G_RANGE_LAST 0x5FFFFu

// MAC types of the 100-gigabit family.
#define KEP_MAC_TYPE_100G_W26 0x70001u
#define KEP_MAC_TYPE_100G_W26_2 0x70002u
#define KEP_MAC_TYPE_100G_W27 0x70003u

// No MAC type: the answer when none could be read.
#define KEP_MAC_TYPE_NONE 0u
