// The configuration records of the preservation (one per MAC type, and for
// the 40-gigabit family one per NVM structure version, in search order),
// the preserve arrays of the 1-gigabit and 10-gigabit families, the
// CRC-covered areas and the minimal preservation ids.
#include "kepmactypes.h"
#include "vud_nvm_location.h"
#include "vud_preserve_tables.h"

// P16: 31 records.
VUD_PRESERVE_RECORD VudPreserveP16[] = {
    REC(159, 0, 0x01, 0x00, 0x00, 1, 0x8F0A, 0x0, nullptr),
    REC(9, 1, 0x06, 0x04, 0x00, 4, 0xFFFF, 0x0, nullptr),
    REC(192, 1, 0x06, 0x08, 0x00, 1, 0x0001, 0x0, nullptr),
    REC(193, 1, 0x06, 0x0A, 0x00, 1, 0x0020, 0x0, nullptr),
    REC(148, 1, 0x06, 0x10, 0x00, 1, 0xFFFF, 0x0, nullptr),
    REC(149, 1, 0x06, 0x11, 0x00, 1, 0xFFFF, 0x0, nullptr),
    REC(150, 1, 0x06, 0x1C, 0x00, 1, 0xFFFF, 0x0, nullptr),
    REC(38, 1, 0x07, 0x02, 0x00, 1, 0x0008, 0x0, nullptr),
    REC(39, 1, 0x08, 0x02, 0x00, 1, 0x0008, 0x0, nullptr),
    REC(2, 1, 0x09, 0x01, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(151, 1, 0x09, 0x04, 0x00, 2, 0xFFFF, 0x0, nullptr),
    REC(153, 1, 0x09, 0x06, 0x00, 1, 0xFFFF, 0x0, nullptr),
    REC(3, 1, 0x0A, 0x01, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(152, 1, 0x0A, 0x04, 0x00, 2, 0xFFFF, 0x0, nullptr),
    REC(154, 1, 0x0A, 0x06, 0x00, 1, 0xFFFF, 0x0, nullptr),
    REC(190, 2, 0x0F, 0x02, 0x00, 1, 0xFFFF, 0x0, _VudPreserveSection),
    REC(48, 2, 0x0F, 0x03, 0x00, 1, 0xFFFF, 0x0, _VudPreserveSection),
    REC(191, 2, 0x0F, 0x04, 0x00, 1, 0xFFFF, 0x0, _VudPreserveSection),
    REC(58, 2, 0x0F, 0x05, 0x00, 1, 0xFFFF, 0x0, _VudPreserveSection),
    REC(49, 2, 0x0F, 0x06, 0x00, 1, 0xFFFF, 0x0, _VudPreserveSection),
    REC(66, 0, 0x10, 0x00, 0x00, 1, 0xFFFF, 0x0, nullptr),
    REC(11, 0, 0x15, 0x00, 0x00, 2, 0xFFFF, 0x0, _VudPreservePba),
    REC(21, 1, 0x17, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveIscsi),
    REC(29, 1, 0x20, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveVlanConf),
    REC(8, 1, 0x27, 0x00, 0x00, 9, 0xFFFF, 0x0, nullptr),
    REC(7, 1, 0x28, 0x00, 0x00, 6, 0xFFFF, 0x0, nullptr),
    REC(155, 0, 0x2C, 0x00, 0x00, 1, 0xFFFF, 0x0, nullptr),
    REC(12, 1, 0x2F, 0x00, 0x00, 512, 0xFFFF, 0x0, _VudPreserveVPD),
    REC(23, 0, 0x30, 0x00, 0x00, 7, 0xFFFF, 0x0, nullptr),
    REC(6, 1, 0x37, 0x00, 0x00, 6, 0xFFFF, 0x0, _VudPreserveAltMacAddress),
    REC(30, 0, 0x38, 0x00, 0x00, 1, 0x01EF, 0x0, nullptr),
};

// P18: 14 records.
VUD_PRESERVE_RECORD VudPreserveP18[] = {
    REC(9, 1, 0x06, 0x11, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(38, 1, 0x07, 0x01, 0x00, 1, 0x0100, 0x0, nullptr),
    REC(39, 1, 0x08, 0x01, 0x00, 1, 0x0100, 0x0, nullptr),
    REC(2, 1, 0x09, 0x01, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(3, 1, 0x0A, 0x01, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(11, 0, 0x15, 0x00, 0x00, 2, 0xFFFF, 0x0, _VudPreservePba),
    REC(21, 1, 0x17, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveIscsi),
    REC(29, 1, 0x20, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveVlanConf),
    REC(8, 1, 0x27, 0x00, 0x00, 9, 0xFFFF, 0x0, nullptr),
    REC(7, 1, 0x28, 0x00, 0x00, 6, 0xFFFF, 0x0, nullptr),
    REC(12, 1, 0x2F, 0x00, 0x00, 128, 0xFFFF, 0x0, _VudPreserveVPD),
    REC(23, 0, 0x30, 0x00, 0x00, 7, 0xFFFF, 0x0, nullptr),
    REC(6, 1, 0x37, 0x00, 0x00, 6, 0xFFFF, 0x0, _VudPreserveAltMacAddress),
    REC(30, 0, 0x38, 0x00, 0x00, 1, 0x0003, 0x0, nullptr),
};

// P19: 18 records.
VUD_PRESERVE_RECORD VudPreserveP19[] = {
    REC(9, 1, 0x06, 0x11, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(38, 1, 0x07, 0x01, 0x00, 1, 0x0100, 0x0, nullptr),
    REC(39, 1, 0x08, 0x01, 0x00, 1, 0x0100, 0x0, nullptr),
    REC(2, 1, 0x09, 0x01, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(3, 1, 0x0A, 0x01, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(212, 2, 0x0F, 0x02, 0x02, 1, 0xFFFF, 0x0, _VudTeskPreserveLesm),
    REC(213, 2, 0x0F, 0x02, 0x03, 1, 0xFFFF, 0x0, _VudTeskPreserveLesm),
    REC(214, 2, 0x0F, 0x02, 0x06, 1, 0xFFFF, 0x0, _VudTeskPreserveLesm),
    REC(215, 2, 0x0F, 0x02, 0x07, 1, 0xFFFF, 0x0, _VudTeskPreserveLesm),
    REC(11, 0, 0x15, 0x00, 0x00, 2, 0xFFFF, 0x0, _VudPreservePba),
    REC(21, 1, 0x17, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveIscsi),
    REC(29, 1, 0x20, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveVlanConf),
    REC(8, 1, 0x27, 0x00, 0x00, 9, 0xFFFF, 0x0, nullptr),
    REC(7, 1, 0x28, 0x00, 0x00, 6, 0xFFFF, 0x0, nullptr),
    REC(12, 1, 0x2F, 0x00, 0x00, 128, 0xFFFF, 0x0, _VudPreserveVPD),
    REC(23, 0, 0x30, 0x00, 0x00, 7, 0xFFFF, 0x0, nullptr),
    REC(6, 1, 0x37, 0x00, 0x00, 6, 0xFFFF, 0x0, _VudPreserveAltMacAddress),
    REC(30, 0, 0x38, 0x00, 0x00, 1, 0x0003, 0x0, nullptr),
};

// P20: 16 records.
VUD_PRESERVE_RECORD VudPreserveP20[] = {
    REC(2, 0, 0x00, 0x00, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(3, 0, 0x80, 0x00, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(4, 0, 0xC0, 0x00, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(5, 0, 0x100, 0x00, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(11, 0, 0x08, 0x00, 0x00, 2, 0xFFFF, 0x0, _VudPreservePba),
    REC(247, 0, 0x25, 0x00, 0x00, 1, 0xFFFF, 0x0, nullptr),
    REC(31, 0, 0x24, 0x00, 0x00, 1, 0x0780, 0x0, nullptr),
    REC(32, 0, 0xA4, 0x00, 0x00, 1, 0x0780, 0x0, nullptr),
    REC(33, 0, 0xE4, 0x00, 0x00, 1, 0x0780, 0x0, nullptr),
    REC(34, 0, 0x124, 0x00, 0x00, 1, 0x0780, 0x0, nullptr),
    REC(12, 1, 0x2F, 0x00, 0x00, 128, 0xFFFF, 0x0, _VudPreserveVPD),
    REC(36, 0, 0x30, 0x00, 0x00, 7, 0xFFFF, 0x0, _VudQ73PreserveSetup),
    REC(37, 0, 0x38, 0x00, 0x00, 4, 0xFFFF, 0x0, nullptr),
    REC(6, 1, 0x37, 0x00, 0x00, 12, 0xFFFF, 0x0, _VudPreserveAltMacAddress),
    REC(29, 1, 0x3C, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveVlanConf),
    REC(21, 1, 0x3D, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveIscsi),
};

// P21: 8 records.
VUD_PRESERVE_RECORD VudPreserveP21[] = {
    REC(1, 0, 0x00, 0x00, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(11, 0, 0x08, 0x00, 0x00, 2, 0xFFFF, 0x0, _VudPreservePba),
    REC(30, 0, 0x24, 0x00, 0x00, 1, 0x0480, 0x0, nullptr),
    REC(12, 1, 0x2F, 0x00, 0x00, 512, 0xFFFF, 0x0, _VudPreserveVPD),
    REC(23, 0, 0x30, 0x00, 0x00, 7, 0xFFFF, 0x0, nullptr),
    REC(6, 1, 0x37, 0x00, 0x00, 3, 0xFFFF, 0x0, _VudPreserveAltMacAddress),
    REC(29, 1, 0x3C, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveVlanConf),
    REC(21, 1, 0x3D, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveIscsi),
};

// P22: 8 records.
VUD_PRESERVE_RECORD VudPreserveP22[] = {
    REC(1, 0, 0x00, 0x00, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(11, 0, 0x08, 0x00, 0x00, 2, 0xFFFF, 0x0, _VudPreservePba),
    REC(30, 0, 0x24, 0x00, 0x00, 1, 0x0480, 0x0, nullptr),
    REC(12, 1, 0x2F, 0x00, 0x00, 512, 0xFFFF, 0x0, _VudPreserveVPD),
    REC(23, 0, 0x30, 0x00, 0x00, 7, 0xFFFF, 0x0, nullptr),
    REC(6, 1, 0x37, 0x00, 0x00, 12, 0xFFFF, 0x0, _VudPreserveAltMacAddress),
    REC(29, 1, 0x3C, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveVlanConf),
    REC(21, 1, 0x3D, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveIscsi),
};

// P23: 10 records.
VUD_PRESERVE_RECORD VudPreserveP23[] = {
    REC(1, 0, 0x00, 0x00, 0x00, 3, 0xFFFF, 0x0, nullptr),
    REC(11, 0, 0x08, 0x00, 0x00, 2, 0xFFFF, 0x0, nullptr),
    REC(32, 0, 0x14, 0x00, 0x00, 1, 0x0480, 0x0, nullptr),
    REC(31, 0, 0x24, 0x00, 0x00, 1, 0x0480, 0x0, nullptr),
    REC(24, 0, 0x30, 0x00, 0x00, 7, 0xFFFF, 0x0, nullptr),
    REC(27, 0, 0x38, 0x00, 0x00, 4, 0xFFFF, 0x0, nullptr),
    REC(12, 1, 0x2F, 0x00, 0x00, 128, 0xFFFF, 0x0, _VudPreserveVPD),
    REC(6, 1, 0x37, 0x00, 0x00, 3, 0xFFFF, 0x0, _VudPreserveAltMacAddress),
    REC(29, 1, 0x3C, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveVlanConf),
    REC(21, 1, 0x3D, 0x00, 0x00, 1, 0xFFFF, 0x0, _VudPreserveIscsi),
};

// CRC-covered areas.
#define AREA(type, o1, o2, o3) {type, o1, o2, o3, 0}
VUD_NVM_LOCATION VudCrcC1[] = {
    AREA(1, 0x09, 0x00, 0x00),
    AREA(2, 0x0E, 0x07, 0x00),
    AREA(2, 0x0E, 0x08, 0x00),
    AREA(2, 0x0F, 0x06, 0x00),
};
VUD_NVM_LOCATION VudCrcC2[] = {
    AREA(1, 0x09, 0x00, 0x00),
    AREA(1, 0x0E, 0x00, 0x00),
    AREA(2, 0x0E, 0x07, 0x00),
    AREA(2, 0x0F, 0x06, 0x00),
};
VUD_NVM_LOCATION VudCrcC3[] = {
    AREA(2, 0x0E, 0x07, 0x00),
    AREA(2, 0x0F, 0x06, 0x00),
};
VUD_NVM_LOCATION VudCrcC4[] = {
    AREA(2, 0x0E, 0x07, 0x00),
};
VUD_NVM_LOCATION VudCrcC5[] = {
    AREA(2, 0x0F, 0x04, 0x00),
};
#undef AREA

// Minimal preservation ids, copied in this order.
const uint32_t VudMinimalM1[] = {44, 45, 41, 11, 111, 112};
const uint32_t VudMinimalM2[] = {44, 45, 41, 79, 80, 81, 82, 11, 7, 111, 112};
const uint32_t VudMinimalM3[] = {44, 45, 41, 11, 7, 111, 112};
const uint32_t VudMinimalM4[] = {9, 2, 3, 11, 8, 7, 6};
const uint32_t VudMinimalM5[] = {9, 2, 3, 11, 8, 7, 6};
const uint32_t VudMinimalM6[] = {2, 3, 4, 5, 11, 6};
const uint32_t VudMinimalM7[] = {1, 11, 6};

#define ARRAY(a) a, static_cast<uint32_t>(sizeof(a) / sizeof((a)[0]))
#define NO_RECORDS nullptr, 0
#define NO_AREAS nullptr, 0
#define NO_IDS nullptr, 0
#define CFG(mac, version, preserve, exclude, crc, minimal) CFG_(mac, version, preserve, exclude, crc, minimal)
#define CFG_(mac, version, p, pn, x, xn, c, cn, m, mn) {mac, version, {p, 0}, pn, x, xn, c, cn, m, mn}

const VUD_DEVICE_CONFIG_RECORD VudDeviceConfigTable[VUD_DEVICE_CONFIG_RECORD_COUNT] = {
    CFG(KEP_MAC_TYPE_100G_W27, 0, NO_RECORDS, NO_RECORDS, NO_AREAS, NO_IDS),  // 0
    CFG(KEP_MAC_TYPE_100G_W26, 0, NO_RECORDS, NO_RECORDS, NO_AREAS, NO_IDS),  // 1
    CFG(KEP_MAC_TYPE_100G_W26_2, 0, NO_RECORDS, NO_RECORDS, NO_AREAS, NO_IDS),  // 2
    CFG(KEP_MAC_TYPE_40G_GENERATION_2, 0x1004, ARRAY(VudPreserveP1), ARRAY(VudExcludeX1), ARRAY(VudCrcC1), ARRAY(VudMinimalM1)),  // 3
    CFG(KEP_MAC_TYPE_40G_GENERATION_2, 0x1003, ARRAY(VudPreserveP2), ARRAY(VudExcludeX1), ARRAY(VudCrcC1), ARRAY(VudMinimalM1)),  // 4
    CFG(KEP_MAC_TYPE_40G_GENERATION_2, 0x1002, ARRAY(VudPreserveP3), ARRAY(VudExcludeX1), ARRAY(VudCrcC1), ARRAY(VudMinimalM1)),  // 5
    CFG(KEP_MAC_TYPE_40G_GENERATION_2, 0x1001, ARRAY(VudPreserveP4), ARRAY(VudExcludeX1), ARRAY(VudCrcC1), ARRAY(VudMinimalM1)),  // 6
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x4002, ARRAY(VudPreserveP5), ARRAY(VudExcludeX2), ARRAY(VudCrcC2), ARRAY(VudMinimalM2)),  // 7
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x4001, ARRAY(VudPreserveP6), ARRAY(VudExcludeX2), ARRAY(VudCrcC2), ARRAY(VudMinimalM2)),  // 8
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x4000, ARRAY(VudPreserveP7), ARRAY(VudExcludeX2), ARRAY(VudCrcC2), ARRAY(VudMinimalM2)),  // 9
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x3040, ARRAY(VudPreserveP8), ARRAY(VudExcludeX2), ARRAY(VudCrcC2), ARRAY(VudMinimalM2)),  // 10
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x3030, ARRAY(VudPreserveP9), ARRAY(VudExcludeX2), ARRAY(VudCrcC2), ARRAY(VudMinimalM2)),  // 11
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x3010, ARRAY(VudPreserveP8), ARRAY(VudExcludeX2), ARRAY(VudCrcC2), ARRAY(VudMinimalM2)),  // 12
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x3000, ARRAY(VudPreserveP10), ARRAY(VudExcludeX2), ARRAY(VudCrcC2), ARRAY(VudMinimalM2)),  // 13
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x2010, ARRAY(VudPreserveP10), ARRAY(VudExcludeX2), ARRAY(VudCrcC2), ARRAY(VudMinimalM2)),  // 14
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x2003, ARRAY(VudPreserveP11), ARRAY(VudExcludeX2), ARRAY(VudCrcC2), ARRAY(VudMinimalM2)),  // 15
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x2002, ARRAY(VudPreserveP12), ARRAY(VudExcludeX2), ARRAY(VudCrcC3), ARRAY(VudMinimalM2)),  // 16
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x2001, ARRAY(VudPreserveP13), ARRAY(VudExcludeX2), ARRAY(VudCrcC3), ARRAY(VudMinimalM3)),  // 17
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x2000, ARRAY(VudPreserveP14), ARRAY(VudExcludeX2), ARRAY(VudCrcC4), ARRAY(VudMinimalM3)),  // 18
    CFG(KEP_MAC_TYPE_40G_GENERATION_1, 0x1000, ARRAY(VudPreserveP15), ARRAY(VudExcludeX2), ARRAY(VudCrcC4), ARRAY(VudMinimalM3)),  // 19
    CFG(KEP_MAC_TYPE_10G_J63, 0, NO_RECORDS, NO_RECORDS, NO_AREAS, NO_IDS),  // 20
    CFG(KEP_MAC_TYPE_10G_J47EM_X, 0, ARRAY(VudPreserveP16), ARRAY(VudExcludeX3), ARRAY(VudCrcC5), ARRAY(VudMinimalM4)),  // 21
    CFG(KEP_MAC_TYPE_10G_J47EM_A, 0, ARRAY(VudPreserveP16), ARRAY(VudExcludeX4), ARRAY(VudCrcC5), ARRAY(VudMinimalM4)),  // 22
    CFG(KEP_MAC_TYPE_10G_J47, 0, ARRAY(VudPreserveP16), ARRAY(VudExcludeX5), ARRAY(VudCrcC5), ARRAY(VudMinimalM4)),  // 23
    CFG(KEP_MAC_TYPE_10G_J46, 0, ARRAY(VudPreserveP18), ARRAY(VudExcludeX6), NO_AREAS, ARRAY(VudMinimalM4)),  // 24
    CFG(KEP_MAC_TYPE_10G_J23, 0, ARRAY(VudPreserveP19), ARRAY(VudExcludeX7), NO_AREAS, ARRAY(VudMinimalM5)),  // 25
    CFG(KEP_MAC_TYPE_1G_69, 0, ARRAY(VudPreserveP20), ARRAY(VudExcludeX8), NO_AREAS, ARRAY(VudMinimalM6)),  // 26
    CFG(KEP_MAC_TYPE_1G_67, 0, ARRAY(VudPreserveP20), ARRAY(VudExcludeX8), NO_AREAS, ARRAY(VudMinimalM6)),  // 27
    CFG(KEP_MAC_TYPE_1G_66, 0, ARRAY(VudPreserveP20), ARRAY(VudExcludeX12), NO_AREAS, ARRAY(VudMinimalM6)),  // 28
    CFG(KEP_MAC_TYPE_1G_70, 0, ARRAY(VudPreserveP21), ARRAY(VudExcludeX9), NO_AREAS, ARRAY(VudMinimalM7)),  // 29
    CFG(KEP_MAC_TYPE_1G_72, 0, ARRAY(VudPreserveP22), ARRAY(VudExcludeX10), NO_AREAS, ARRAY(VudMinimalM7)),  // 30
    CFG(KEP_MAC_TYPE_1G_64, 0, ARRAY(VudPreserveP23), ARRAY(VudExcludeX11), NO_AREAS, ARRAY(VudMinimalM7)),  // 31
};
