// Drives the boot configuration library with one device's contents.
#include "drevkep_inputs.h"

#include <cstdlib>
#include <cstring>

#include "drevkep.h"
#include "kepmactypes.h"
#include "wyx_fake_adapter.h"

namespace {

void Require(bool Condition)
{
    if (!Condition) {
        abort();
    }
}

bool Terminated(const char *Buffer, size_t Size) { return std::memchr(Buffer, '\0', Size) != nullptr; }

// The family modules the library knows, each with a typical MAC type, and
// one it does not know.
struct Family {
    uint32_t Module;
    uint64_t MacType;
};
const Family kFamilies[] = {
    {KEP_MODULE_ID_1G, KEP_MAC_TYPE_1G_66},    {KEP_MODULE_ID_10G, KEP_MAC_TYPE_10G_J23},
    {KEP_MODULE_ID_40G, KEP_MAC_TYPE_40G_GENERATION_2}, {KEP_MODULE_ID_100G, KEP_MAC_TYPE_100G_W26_2},
    {KEP_MODULE_ID_10G, KEP_MAC_TYPE_10G_J47}, {KEP_MODULE_ID_NONE, KEP_MAC_TYPE_NONE},
};

const uint32_t kIpFields[] = {DREV_IP_ADDRESS_A, DREV_IP_MASK, DREV_IP_ADDRESS_B, DREV_IP_ADDRESS_C};
const uint32_t kTextFields[] = {DREV_TEXT_NAME_A, DREV_TEXT_SHORT_A, DREV_TEXT_NAME_B, DREV_TEXT_SHORT_B};
const uint32_t kPrefixes[] = {DREV_PREFIX_PORT_NAME, DREV_PREFIX_NODE_NAME};

void ReadEverything(const DREV_ADAPTER *Adapter)
{
    bool present = false;
    uint16_t pointer = 0;
    uint16_t length = 0;
    DrevFindIscsiBlock(Adapter, &present, &pointer, &length);
    DrevIsIscsiBlockPresent(Adapter);
    uint32_t value = 0;
    DrevGetComboImageVersion(Adapter, &value);
    DrevGetIscsiBlockOffset(Adapter, &value);
    DrevGetIscsiRecordOffset(Adapter, &value);
    DrevFindPfaSubmodule(Adapter, DREV_CIVD_SUBMODULE, &value);
    uint8_t record[DREV_ISCSI_RECORD_BYTES];
    DrevReadIscsiRecord(Adapter, record);
    char text[512];
    for (uint32_t size : {1u, 16u, 129u, (uint32_t)sizeof(text)}) {
        if (DrevGetIscsiBlockName(Adapter, text, size) == DREV_SUCCESS) {
            Require(Terminated(text, size));
        }
        for (uint32_t field : kTextFields) {
            if (DrevGetRecordText(Adapter, field, text, size) == DREV_SUCCESS) {
                Require(Terminated(text, size));
            }
        }
    }
    uint16_t header[DREV_ISCSI_HEADER_WORDS];
    DrevReadIscsiBlockHeader(Adapter, header);

    DrevGetSetupWordOffset(Adapter, &value);
    bool pxe = false, iscsi = false, fcoe = false;
    DrevGetCapabilities(Adapter, &pxe, &iscsi, &fcoe);
    DrevGetBootProtocol(Adapter, &value);
    DrevIsWord48Usable(Adapter);

    bool flag = false;
    DrevGetRecordFlag0(Adapter, &flag);
    DrevGetRecordFlag1(Adapter, &flag);
    DrevIsRecordState1(Adapter, &flag);
    DrevIsRecordState2(Adapter, &flag);
    for (uint32_t field : kIpFields) {
        if (DrevGetRecordIp(Adapter, field, text, 16) == DREV_SUCCESS) {
            Require(Terminated(text, 16));
        }
    }
    uint8_t byte = 0;
    DrevGetRecordByteValue(Adapter, &byte);
    uint16_t word = 0;
    DrevGetRecordPort(Adapter, &word);
    DrevGetRecordValue(Adapter, &word);
    DrevIsRecordValueSet(Adapter);

    uint8_t mac[6];
    DrevReadPortMac(Adapter, mac);
    DrevReadFcoeMac(Adapter, mac);
    DrevReadFcoeMacOrPortMac(Adapter, mac);
    DrevCompareMacs(Adapter);
    for (uint32_t prefix : kPrefixes) {
        uint8_t bytes[8];
        DrevReadWwnPrefix(Adapter, prefix, bytes);
        if (DrevGetDefaultWwnText(Adapter, prefix, text, DREV_WWN_TEXT_SIZE) == DREV_SUCCESS) {
            Require(Terminated(text, DREV_WWN_TEXT_SIZE));
        }
        if (DrevGetWwnText(Adapter, prefix, text, DREV_WWN_TEXT_SIZE) == DREV_SUCCESS) {
            Require(Terminated(text, DREV_WWN_TEXT_SIZE));
        }
    }
    uint16_t block[DREV_FCOE_BLOCK_WORDS];
    DrevReadFcoeTargets(Adapter, block);
    for (uint32_t target = 0; target <= DREV_FCOE_TARGET_COUNT + 1; target++) {
        if (DrevGetFcoeTargetWwn(Adapter, target, text, DREV_WWN_TEXT_SIZE) == DREV_SUCCESS) {
            Require(Terminated(text, DREV_WWN_TEXT_SIZE));
        }
        DrevGetFcoeTargetLun(Adapter, target, &word);
        DrevGetFcoeTargetVlan(Adapter, target, &word);
        DrevGetFcoeTargetPriority(Adapter, target, &byte);
    }
}

void WriteEverything(const DREV_ADAPTER *Adapter)
{
    DrevSetComboImageVersion(Adapter, 0x01020304u);
    DrevSetIscsiBlockName(Adapter, "fuzz-initiator");
    uint8_t record[DREV_ISCSI_RECORD_BYTES];
    if (DrevReadIscsiRecord(Adapter, record) == DREV_SUCCESS) {
        DrevWriteIscsiRecord(Adapter, record);
    }
    DrevSetBootProtocol(Adapter, DREV_PROTOCOL_ISCSI_PRIMARY);
    DrevSetRecordState(Adapter, 2);
    DrevStepRecordState(Adapter, true);
    DrevSetRecordMode(Adapter, 2);
    DrevSetRecordCode(Adapter, 3);
    DrevSetRecordIp(Adapter, DREV_IP_ADDRESS_A, "192.168.0.10");
    DrevSetRecordPort(Adapter, 3260);
    DrevSetRecordText(Adapter, DREV_TEXT_NAME_A, "iqn.2001-04.com.example:fuzz");
    DrevSetRecordText(Adapter, DREV_TEXT_SHORT_A, "abcdefghijkl");
    DrevSetRecordValue(Adapter, 7);
    DrevClearRecordValue(Adapter);
    uint8_t mac[6] = {0x00, 0x1B, 0x21, 0x01, 0x02, 0x03};
    DrevWritePortMacKeepingFcoe(Adapter, mac);
    DrevCopyFcoeMacToPortMac(Adapter);
    DrevMoveFcoeMacToPortMac(Adapter);
    DrevWriteWwnPrefix(Adapter, DREV_PREFIX_PORT_NAME, "10:00:00:1B:21:01:02:03");
    DrevClearWwnPrefix(Adapter, DREV_PREFIX_NODE_NAME);
    DrevSetFcoeTargetWwn(Adapter, 1, "20:00:00:1B:21:01:02:03");
    DrevSetFcoeTargetLun(Adapter, 2, 5);
    DrevSetFcoeTargetVlan(Adapter, 3, 100);
    DrevSetFcoeTargetPriority(Adapter, 4, 1);
    uint16_t block[DREV_FCOE_BLOCK_WORDS];
    if (DrevReadFcoeTargets(Adapter, block) == DREV_SUCCESS) {
        DrevWriteFcoeTargets(Adapter, block);
    }
    DrevUpdateChecksum(Adapter);
}

}  // namespace

void DrevExerciseDeviceInput(WyxFakeAdapter *Fake, const uint8_t *Data, size_t Size)
{
    if (Size == 0 || Size > 0x20001) {
        return;
    }
    const uint8_t selector = Data[0];
    const Family &family = kFamilies[(selector & 0x7) % (sizeof(kFamilies) / sizeof(kFamilies[0]))];
    Fake->Kind(family.MacType, family.Module, 0x1572);
    Fake->Location.DeviceFunction = (uint8_t)(((selector >> 3) & 0x7) << 5);
    Fake->Eeprom.assign((Size - 1) / 2, 0xFFFF);
    for (size_t i = 1; i + 1 < Size; i += 2) {
        Fake->Eeprom[(i - 1) / 2] = (uint16_t)(Data[i] | Data[i + 1] << 8);
    }
    Fake->Calls.clear();
    Fake->RegisterWrites.clear();
    Fake->FeatureWrites.clear();
    _DrevResetForTest();
    DREV_ADAPTER adapter = {};
    if (DrevInitAdapter(Fake->Handle(), &adapter) == DREV_SUCCESS) {
        ReadEverything(&adapter);
        WriteEverything(&adapter);
        ReadEverything(&adapter);
    }
    DrevReleaseAdapter(&adapter);
    _DrevResetForTest();
}
