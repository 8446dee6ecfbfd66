// Drives the boot configuration library with one device's contents.
#include "drevkep_inputs.h"

#include <cstdlib>
#include <cstring>

#include "drevkep.h"
#include "fuzz_require.h"
#include "kepmactypes.h"
#include "wyx_fake_adapter.h"
#include "wyxeeprom.h"
#include "wyxpreboot.h"

namespace {

using fuzzinput::Require;

// The search stops after Size bytes, so a text that ends only past the size its reader was given
// counts as broken, even when the buffer itself is longer.
bool Terminated(const char *Buffer, size_t Size) { return std::memchr(Buffer, '\0', Size) != nullptr; }

// The family modules the library knows, each with a typical MAC type, and
// one it does not know.
struct Family {
    uint32_t Module;
    // The 10-gigabit module stands in the table twice with different MAC types, so Module alone
    // does not tell the entries apart.
    uint64_t MacType;
};
// The position in this table is what an input's first byte selects, so reordering or adding
// entries changes what stored inputs exercise.
const Family kFamilies[] = {
    {KEP_MODULE_ID_1G, KEP_MAC_TYPE_1G_66},    {KEP_MODULE_ID_10G, KEP_MAC_TYPE_10G_J23},
    {KEP_MODULE_ID_40G, KEP_MAC_TYPE_40G_GENERATION_2}, {KEP_MODULE_ID_100G, KEP_MAC_TYPE_100G_W26_2},
    {KEP_MODULE_ID_10G, KEP_MAC_TYPE_10G_J47}, {KEP_MODULE_ID_NONE, KEP_MAC_TYPE_NONE},
};

const uint32_t kIpFields[] = {DREV_IP_ADDRESS_A, DREV_IP_MASK, DREV_IP_ADDRESS_B, DREV_IP_ADDRESS_C};
const uint32_t kTextFields[] = {DREV_TEXT_NAME_A, DREV_TEXT_SHORT_A, DREV_TEXT_NAME_B, DREV_TEXT_SHORT_B};
const uint32_t kPrefixes[] = {DREV_PREFIX_PORT_NAME, DREV_PREFIX_NODE_NAME};

// Most results are dropped because a refusal is a fair answer to arbitrary contents. Only a text
// reader that reports success has something to prove, namely the terminator. The function runs
// before and after WriteEverything.
void ReadEverything(const DREV_ADAPTER *Adapter)
{
    bool present = false;
    uint16_t pointer = 0;
    uint16_t length = 0;
    (void)DrevFindIscsiBlock(Adapter, &present, &pointer, &length);
    DrevIsIscsiBlockPresent(Adapter);
    uint32_t value = 0;
    (void)DrevGetComboImageVersion(Adapter, &value);
    (void)DrevGetIscsiBlockOffset(Adapter, &value);
    (void)DrevGetIscsiRecordOffset(Adapter, &value);
    (void)DrevFindPfaSubmodule(Adapter, DREV_CIVD_SUBMODULE, &value);
    uint8_t record[DREV_ISCSI_RECORD_BYTES];
    (void)DrevReadIscsiRecord(Adapter, record);
    char text[512];
    // Each size is the limit passed to the reader, not the size of the array: 1 leaves room for
    // the terminator alone, and the last one offers the whole buffer.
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
    (void)DrevReadIscsiBlockHeader(Adapter, header);

    (void)DrevGetSetupWordOffset(Adapter, &value);
    bool pxe = false, iscsi = false, fcoe = false;
    (void)DrevGetCapabilities(Adapter, &pxe, &iscsi, &fcoe);
    (void)DrevGetBootProtocol(Adapter, &value);
    DrevIsWord48Usable(Adapter);

    bool flag = false;
    (void)DrevGetRecordFlag0(Adapter, &flag);
    (void)DrevGetRecordFlag1(Adapter, &flag);
    (void)DrevIsRecordState1(Adapter, &flag);
    (void)DrevIsRecordState2(Adapter, &flag);
    for (uint32_t field : kIpFields) {
        if (DrevGetRecordIp(Adapter, field, text, 16) == DREV_SUCCESS) {
            Require(Terminated(text, 16));
        }
    }
    uint8_t byte = 0;
    (void)DrevGetRecordByteValue(Adapter, &byte);
    uint16_t word = 0;
    (void)DrevGetRecordPort(Adapter, &word);
    (void)DrevGetRecordValue(Adapter, &word);
    DrevIsRecordValueSet(Adapter);

    uint8_t mac[6];
    (void)DrevReadPortMac(Adapter, mac);
    (void)DrevReadFcoeMac(Adapter, mac);
    (void)DrevReadFcoeMacOrPortMac(Adapter, mac);
    (void)DrevCompareMacs(Adapter);
    for (uint32_t prefix : kPrefixes) {
        uint8_t bytes[8];
        (void)DrevReadWwnPrefix(Adapter, prefix, bytes);
        if (DrevGetDefaultWwnText(Adapter, prefix, text, DREV_WWN_TEXT_SIZE) == DREV_SUCCESS) {
            Require(Terminated(text, DREV_WWN_TEXT_SIZE));
        }
        if (DrevGetWwnText(Adapter, prefix, text, DREV_WWN_TEXT_SIZE) == DREV_SUCCESS) {
            Require(Terminated(text, DREV_WWN_TEXT_SIZE));
        }
    }
    uint16_t block[DREV_FCOE_BLOCK_WORDS];
    (void)DrevReadFcoeTargets(Adapter, block);
    // Running from 0 through the count plus one reaches every target and at least one index
    // outside the range, whether targets are numbered from zero or from one.
    for (uint32_t target = 0; target <= DREV_FCOE_TARGET_COUNT + 1; target++) {
        if (DrevGetFcoeTargetWwn(Adapter, target, text, DREV_WWN_TEXT_SIZE) == DREV_SUCCESS) {
            Require(Terminated(text, DREV_WWN_TEXT_SIZE));
        }
        (void)DrevGetFcoeTargetLun(Adapter, target, &word);
        (void)DrevGetFcoeTargetVlan(Adapter, target, &word);
        (void)DrevGetFcoeTargetPriority(Adapter, target, &byte);
    }
}

// The values written are fixed, so only the device contents vary between inputs. Any writer may
// refuse, and the next one runs regardless.
void WriteEverything(const DREV_ADAPTER *Adapter)
{
    (void)DrevSetComboImageVersion(Adapter, 0x01020304u);
    (void)DrevSetIscsiBlockName(Adapter, "fuzz-initiator");
    uint8_t record[DREV_ISCSI_RECORD_BYTES];
    // The record is written back only after a successful read, because the array has no initial
    // value and would otherwise carry indeterminate bytes into the device.
    if (DrevReadIscsiRecord(Adapter, record) == DREV_SUCCESS) {
        (void)DrevWriteIscsiRecord(Adapter, record);
    }
    (void)DrevSetBootProtocol(Adapter, DREV_PROTOCOL_ISCSI_PRIMARY);
    (void)DrevSetRecordState(Adapter, 2);
    (void)DrevStepRecordState(Adapter, true);
    (void)DrevSetRecordMode(Adapter, 2);
    (void)DrevSetRecordCode(Adapter, 3);
    (void)DrevSetRecordIp(Adapter, DREV_IP_ADDRESS_A, "192.168.0.10");
    (void)DrevSetRecordPort(Adapter, 3260);
    (void)DrevSetRecordText(Adapter, DREV_TEXT_NAME_A, "iqn.2001-04.com.example:fuzz");
    (void)DrevSetRecordText(Adapter, DREV_TEXT_SHORT_A, "abcdefghijkl");
    (void)DrevSetRecordValue(Adapter, 7);
    (void)DrevClearRecordValue(Adapter);
    // The same six bytes end the two WWN texts below, as in 10:00 followed by 00:1B:21:01:02:03.
    uint8_t mac[6] = {0x00, 0x1B, 0x21, 0x01, 0x02, 0x03};
    (void)DrevWritePortMacKeepingFcoe(Adapter, mac);
    (void)DrevCopyFcoeMacToPortMac(Adapter);
    (void)DrevMoveFcoeMacToPortMac(Adapter);
    (void)DrevWriteWwnPrefix(Adapter, DREV_PREFIX_PORT_NAME, "10:00:00:1B:21:01:02:03");
    (void)DrevClearWwnPrefix(Adapter, DREV_PREFIX_NODE_NAME);
    (void)DrevSetFcoeTargetWwn(Adapter, 1, "20:00:00:1B:21:01:02:03");
    (void)DrevSetFcoeTargetLun(Adapter, 2, 5);
    (void)DrevSetFcoeTargetVlan(Adapter, 3, 100);
    (void)DrevSetFcoeTargetPriority(Adapter, 4, 1);
    uint16_t block[DREV_FCOE_BLOCK_WORDS];
    // As with the record above, the block goes back only when the read has filled it.
    if (DrevReadFcoeTargets(Adapter, block) == DREV_SUCCESS) {
        (void)DrevWriteFcoeTargets(Adapter, block);
    }
    (void)DrevUpdateChecksum(Adapter);
}

// The image helpers' preboot words over the same contents: a search that
// answers a block answers one inside the EEPROM, and an update that changes
// word 0x33 to offer iSCSI and succeeds leaves a block the adapter finds.
void ExercisePrebootWords(WyxFakeAdapter *Fake)
{
    KEP_ADAPTER_HANDLE handle = Fake->Handle();
    uint16_t offset = 0;
    uint16_t length = 0;
    // Success alone does not mean that there is a block: the marker offset reports its absence,
    // and the bounds check would make no sense on it.
    if (WyxGetIscsiBootBlock(handle, &offset, &length) == KEP_SUCCESS && offset != WYX_ISCSI_NO_BLOCK) {
        // The offset counts words and the length counts bytes, hence the halving. A block at word
        // 0x100 with 0x40 bytes ends at word 0x120, so the EEPROM must hold at least 0x120 words.
        Require(offset + length / 2u <= Fake->Eeprom.size());
    }
    // Of the three values only 0x0013 has bit 0x0010 set, so only that round can reach the block
    // check. Each round starts from the words the round before it left.
    for (uint16_t capabilities : {0x0013u, 0x0023u, 0x060Bu}) {
        uint16_t before = 0;
        uint16_t after = 0;
        // The old word has to be read ahead of the update, since the rule below applies only when
        // the update really changed it.
        bool readable = WyxReadWord(handle, WYX_WORD_PREBOOT_CAPABILITY, &before, nullptr, 0) == KEP_SUCCESS;
        // The update comes first in the condition, so it runs for every value. The later terms
        // decide only whether its outcome is checked, and the word is read again only if the first
        // read worked.
        if (WyxUpdateEepromPrebootWords(handle, capabilities) == KEP_SUCCESS && (capabilities & 0x0010u) != 0 &&
            readable && WyxReadWord(handle, WYX_WORD_PREBOOT_CAPABILITY, &after, nullptr, 0) == KEP_SUCCESS &&
            after != before) {
            Require(WyxGetIscsiBootBlock(handle, &offset, &length) == KEP_SUCCESS && offset != WYX_ISCSI_NO_BLOCK);
        }
    }
    WYX_COMBO_VERSIONS versions = {};
    versions.Slot[WYX_COMBO_SLOT_ISCSI][0] = 2;
    versions.Slot[WYX_COMBO_SLOT_PXE][1] = 3;
    // The slots not named here are zero, and a zero entry ends such a list.
    WYX_IMAGE_TYPE_LIST list = {{WYX_IMAGE_TYPE_PXE, WYX_IMAGE_TYPE_ISCSI}};
    (void)WyxUpdatePrebootVersionInNvm(handle, &versions, nullptr, 0, &list);
    (void)WyxUpdatePrebootWordsFromCombi(handle, &list);
    (void)WyxSetCustomizationBit11(handle, true);
    (void)WyxSetSetupWordMode(handle, 2);
    uint8_t field = 0;
    (void)WyxReadWord0FField(handle, &field);
    (void)WyxWriteWord0FField(handle, 1);
    (void)WyxSetControlBit(handle, true);
    (void)WyxSetTwoBitSwitch(handle, false);
    uint16_t targets[WYX_FCOE_TARGET_WORDS];
    if (WyxReadFcoeTargets(handle, targets) == KEP_SUCCESS) {
        (void)WyxWriteFcoeTargets(handle, targets);
    }
}

}  // namespace

void DrevExerciseDeviceInput(WyxFakeAdapter *Fake, const uint8_t *Data, size_t Size)
{
    // The largest input is the selector byte and 0x20000 bytes of contents, which make 0x10000
    // words, so the last word offset, 0xFFFF, still fits in 16 bits.
    if (Size == 0 || Size > 0x20001) {
        return;
    }
    const uint8_t selector = Data[0];
    // Three bits give 0 to 7 but the table has six entries, so 6 wraps to the first and 7 to the
    // second.
    const Family &family = kFamilies[(selector & 0x7) % (sizeof(kFamilies) / sizeof(kFamilies[0]))];
    // Bit 6 turns the 1-gigabit adapter into the MAC type that gets a default iSCSI block.
    bool macType20 = family.Module == KEP_MODULE_ID_1G && (selector & 0x40) != 0;
    Fake->Kind(macType20 ? KEP_MAC_TYPE_1G_20 : family.MacType, family.Module, 0x1572);
    // The function number goes into the top three bits of the byte: selector 0x18 gives function
    // 3, stored as 0x60.
    Fake->Location.DeviceFunction = (uint8_t)(((selector >> 3) & 0x7) << 5);
    // The division drops an odd last byte, and an input of the selector alone gives an empty
    // EEPROM.
    Fake->Eeprom.assign((Size - 1) / 2, 0xFFFF);
    for (size_t i = 1; i + 1 < Size; i += 2) {
        // The low byte comes first: bytes 0x34 and 0x12 at positions 1 and 2 make word 0 equal to
        // 0x1234.
        Fake->Eeprom[(i - 1) / 2] = (uint16_t)(Data[i] | Data[i + 1] << 8);
    }
    // The fuzz target keeps one fake for all its inputs, so the logs are emptied here or they
    // would carry over and grow from run to run.
    Fake->Calls.clear();
    Fake->RegisterWrites.clear();
    Fake->FeatureWrites.clear();
    DrevResetLayerStateForTest();
    // The structure is zeroed because DrevReleaseAdapter gets it even when the initialization
    // fails.
    DREV_ADAPTER adapter = {};
    if (DrevInitAdapter(Fake->Handle(), &adapter) == DREV_SUCCESS) {
        ReadEverything(&adapter);
        WriteEverything(&adapter);
        ReadEverything(&adapter);
    }
    DrevReleaseAdapter(&adapter);
    DrevResetLayerStateForTest();
    // This step runs whether or not the adapter could be initialized. After a successful run it
    // sees the EEPROM as WriteEverything left it, not the raw input.
    ExercisePrebootWords(Fake);
    DrevResetLayerStateForTest();
}
