// Drives the FLB reader, the VPD parser and the option-ROM readers with one input.
#include "image_inputs.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_require.h"
#include "kepstatus.h"
#include "wyxcivd.h"
#include "wyxflb.h"
#include "wyxorom.h"
#include "wyxvpd.h"
#include "wyxvpd_i.h"

namespace {

using fuzzinput::Require;

// The device IDs the FLB fixtures name, and one that no fixture names.
const WYX_4PART_DEVICE_ID kDevices[] = {
    {0x8086, 0x1572, 0x8086, 0x0001},
    {0x8086, 0x1583, 0xFFFF, 0xFFFF},
    {0x8086, 0x0000, 0x0000, 0x0000},
};

// Runs the size queries and the readers of one device over the same bytes. The output buffer is
// fixed and is not sized from the query, so an image larger than the buffer is exercised as well.
void ReadEveryKind(const WYX_4PART_DEVICE_ID &Device, const uint8_t *Flb, uint32_t Length)
{
    std::vector<uint8_t> out(4096);
    uint32_t size = WyxGetNvmImageSize(&Device, 0xFFFF, Flb, Length);
    KEP_STATUS status = WyxReadNvmFromFlb(&Device, 0xFFFF, Flb, Length, out.data(), (uint32_t)out.size());
    // A successful read implies that the announced size fitted: if the query says 5000 bytes, the
    // read into 4096 has to fail.
    Require(status != KEP_SUCCESS || size <= out.size());
    uint16_t phy = 0;
    WyxGetPhyNvmImageSize(&Device, 5, &phy, Flb, Length);
    // The query received a pointer to this value and may have changed it, so the read starts from
    // zero again.
    phy = 0;
    (void)WyxReadPhyNvmFromFlb(&Device, 5, &phy, Flb, Length, out.data(), (uint32_t)out.size());
    WyxGetVpdDataImageSize(Flb, Length);
    (void)WyxReadVpdDataFromFlb(Flb, Length, out.data(), (uint32_t)out.size());
    WYX_IMAGE_TYPE_LIST list = {};
    if (WyxGetFlbImageTypesForDevice(&Device, Flb, Length, &list) == KEP_SUCCESS) {
        uint32_t count = 0;
        // The slot bound is tested first, so a list without a zero entry does not lead the scan
        // past the array.
        while (count < WYX_IMAGE_TYPE_LIST_SLOTS && list.Types[count] != 0) {
            count++;
        }
        Require(count <= WYX_IMAGE_TYPE_LIST_MAX);
    }
    WyxIsLoaderStyleFlb(&Device, Flb, Length);
    WYX_IMAGE_TYPE_LIST pxe = {};
    WyxSetImageTypeList(WYX_IMAGE_TYPE_PXE, &pxe);
    // The head reader takes no buffer size, so the buffer must have the largest size a head can
    // take.
    std::vector<uint8_t> head(WYX_SIGNED_NVM_HEAD_MAX_SIZE);
    for (uint8_t variant = 0; variant < 2; variant++) {
        (void)WyxReadSignedNvmHeadFromFlb(Flb, Length, &pxe, &Device, head.data(), variant);
    }
}

// An in-memory EEPROM for the VPD loader and saver.
std::vector<uint16_t> *gEeprom = nullptr;

KEP_STATUS EepromRead(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value)
{
    // Offsets count words. One past the end fails and leaves Value untouched, which lets the
    // loader meet a device that ends in the middle of the VPD.
    if (Offset >= gEeprom->size()) {
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    *Value = (*gEeprom)[Offset];
    return 0;
}

KEP_STATUS EepromWrite(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t Value)
{
    // The write fails past the end too, so a save cannot make the vector grow.
    if (Offset >= gEeprom->size()) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    (*gEeprom)[Offset] = Value;
    return 0;
}

KEP_STATUS EepromChecksum(KEP_ADAPTER_HANDLE) { return 0; }
// No time is spent waiting, because there is no hardware behind the vector and a delay would only
// slow each input.
void NoDelay(uint32_t) {}
KEP_STATUS EepromSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = (uint32_t)gEeprom->size();
    return 0;
}

// The initializers are positional, so their order has to follow the members of the structure.
const VPD_EEPROM_ACCESS kEepromAccess = {EepromRead, EepromWrite, EepromChecksum, NoDelay, EepromSize};

// The same bytes as a flash.
const uint8_t *gFlash = nullptr;
// Set together with gFlash for each input. A size of zero makes FlashRead refuse every offset
// before it touches the pointer.
size_t gFlashSize = 0;

KEP_STATUS FlashAcquire(KEP_ADAPTER_HANDLE, bool) { return 0; }
KEP_STATUS FlashRead(KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t *Value)
{
    if (Offset >= gFlashSize) {
        return KEP_STATUS_ADAPTER_STOP_FAILED;
    }
    *Value = gFlash[Offset];
    return 0;
}
KEP_STATUS FlashRelease(KEP_ADAPTER_HANDLE) { return 0; }

const VPD_FLASH_ACCESS kFlashAccess = {FlashAcquire, FlashRead, FlashRelease};

// Hands out every field, changes one, adds one, saves to an array and parses
// the saved words again.
void ChangeAndSave(VPD_IMAGE *Image)
{
    VPD_FIELD field;
    // The bound is inclusive on purpose of reach: with three fields it asks for indexes 0 to 3,
    // the last of them past the end.
    for (uint32_t i = 0; i <= Image->FieldCount; i++) {
        GetVPDField(Image, i, &field);
    }
    // The field just returned is the cursor for the next call, so the loop needs no body. It ends
    // on the first status other than success.
    for (uint16_t r = GetFirstVPDField(Image, &field); r == VPD_SUCCESS; r = GetNextVPDField(Image, &field)) {
    }
    static const uint8_t pn[2] = {'P', 'N'};
    if (FindVPDField(Image, VPD_TYPE_VPDR_KEY, pn, &field) == VPD_SUCCESS) {
        // Short fields grow and long ones shrink: 249 becomes 251 and 250 becomes 1. The result
        // always fits the single length byte of a VPD field.
        field.Length = (uint16_t)(field.Length < 250 ? field.Length + 2 : 1);
        ModifyVPDField(Image, &field);
    }
    VPD_FIELD added = {};
    added.Type = VPD_TYPE_VPDW_KEY;
    added.Keyword[0] = 'V';
    added.Keyword[1] = '9';
    added.Length = 3;
    memcpy(added.Data, "abc", 3);
    CreateVPDField(Image, &added);
    std::vector<uint16_t> words(VPD_MAX_WORDS);
    // The count goes in as the capacity of the array and comes back as the number of words saved.
    uint32_t count = (uint32_t)words.size();
    if (SaveVPDToArray(Image, words.data(), &count) == VPD_SUCCESS) {
        Require(count <= VPD_MAX_WORDS);
        VPD_IMAGE again;
        LoadVPDFromBuffer(words.data(), count, &again);
    }
}

}  // namespace

void WyxExerciseFlbInput(const uint8_t *Data, size_t Size)
{
    if (Size > 0x100000) {
        return;
    }
    // An exact-size copy, so that AddressSanitizer sees any read past it.
    std::vector<uint8_t> flb(Data, Data + Size);
    uint32_t length = (uint32_t)flb.size();
    // An empty input is passed as a null pointer with length zero, whatever the vector's own
    // pointer would be.
    const uint8_t *bytes = flb.empty() ? nullptr : flb.data();
    bool valid = WyxIsFlbChainValid(bytes, length);
    // The walk runs only on a chain found valid, because the component functions take no length
    // and so cannot check the end of the buffer themselves.
    if (valid) {
        for (const uint8_t *c = bytes; c < bytes + length; c = WyxGetNextFlbComponent(c)) {
            Require(WyxGetFlbComponentSize(c) != 0);
            WyxGetFlbComponentType(c);
            WyxIsFlbPrebootComponent(c);
        }
    }
    (void)WyxValidateFlbHeaderChecksums(bytes, length);
    uint8_t version[4];
    (void)WyxGetFlbComboRulesVersion(bytes, length, version);
    for (const WYX_4PART_DEVICE_ID &device : kDevices) {
        ReadEveryKind(device, bytes, length);
    }
    // The readers only read.
    Require(Size == 0 || memcmp(flb.data(), Data, Size) == 0);
}

void WyxExerciseVpdInput(const uint8_t *Data, size_t Size)
{
    if (Size > 0x10000) {
        return;
    }
    // The division rounds up, so an odd last byte is kept as the low half of a word: 0x11, 0x22,
    // 0x33 become 0x2211 and 0x0033.
    std::vector<uint16_t> words((Size + 1) / 2, 0);
    for (size_t i = 0; i < Size; i++) {
        words[i / 2] = (uint16_t)(words[i / 2] | Data[i] << ((i & 1) * 8));
    }
    VPD_IMAGE *image = new VPD_IMAGE;
    // Words beyond the VPD maximum are not offered to the parser, though the EEPROM pass below
    // still sees all of them.
    uint32_t count = words.size() < VPD_MAX_WORDS ? (uint32_t)words.size() : VPD_MAX_WORDS;
    if (LoadVPDFromBuffer(words.data(), count, image) == VPD_SUCCESS) {
        Require(image->End <= image->Capacity);
        ChangeAndSave(image);
    }
    // The same bytes as an EEPROM whose word 0 points at the VPD.
    if (!words.empty()) {
        // A copy is used because _VpdSave writes through the EEPROM callbacks.
        std::vector<uint16_t> eeprom(words);
        gEeprom = &eeprom;
        // The handle is only a number here, since the callbacks ignore it and work on gEeprom.
        if (_VpdLoadFromPointer(&kEepromAccess, (KEP_ADAPTER_HANDLE)0x1000, 0, image) == VPD_SUCCESS) {
            Require(image->End <= image->Capacity);
            ChangeAndSave(image);
            _VpdSave(&kEepromAccess, image);
        }
        // The pointer is cleared before the local vector it refers to goes out of scope.
        gEeprom = nullptr;
    }
    // And as a flash (1,024 bytes from offset 0, in groups of four).
    gFlash = Data;
    gFlashSize = Size;
    if (_VpdLoadFromFlash(&kFlashAccess, (KEP_ADAPTER_HANDLE)0x1000, 0, image) == VPD_SUCCESS) {
        Require(image->End <= image->Capacity);
        ChangeAndSave(image);
    }
    // Data belongs to the caller and may not outlive this call, so the pointer to it is dropped.
    gFlash = nullptr;
    delete image;
}

namespace {

// Every record of a parse lies inside the chain.
void RequireRecordsInside(const WYX_OROM_COMPONENT *Table, uint32_t Count, const uint8_t *Chain, uint32_t Length)
{
    // The count is checked before the loop, since a larger one would index past the table.
    Require(Count <= WYX_OROM_COMPONENT_TABLE_SIZE);
    for (uint32_t i = 0; i < Count; i++) {
        Require(Table[i].Image >= Chain && Table[i].Image <= Chain + Length);
        // The size is compared with the room left, not added to the pointer, so a huge size cannot
        // wrap around. In a chain of 512 bytes a record at 400 may have at most 112. The line
        // above ensures that the difference is not negative.
        Require(Table[i].Size <= (uint32_t)(Chain + Length - Table[i].Image));
    }
}

void ReadOrom(uint8_t *Rom, uint32_t Length)
{
    WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
    // Capacity on the way in, number of records on the way out.
    uint32_t count = WYX_OROM_COMPONENT_TABLE_SIZE;
    KEP_STATUS status = WyxParseOromComponents(Rom, Length, table, &count);
    // A parse that fails after changing the count is checked too. If it fails with the count still
    // at its starting value, the table may not have been filled and is left alone.
    if (status == KEP_SUCCESS || count != WYX_OROM_COMPONENT_TABLE_SIZE) {
        RequireRecordsInside(table, count, Rom, Length);
    }
    WYX_COMBO_VERSIONS versions;
    (void)WyxGetVersionsFromOprom(Rom, Length, &versions);
    WYX_IMAGE_TYPE_LIST list;
    (void)WyxGetImageTypeFromOprom(Rom, Length, &list);
    uint16_t capabilities = 0;
    (void)WyxConvertCombiToCapabilities(&capabilities, &list);
    bool valid = false;
    for (uint32_t type = 1; type <= 19; type++) {
        (void)WyxValidateChecksumForOprom(Rom, Length, type, &valid);
    }
    WYX_CIVD civd;
    (void)WyxGetCivdFromOpRom(Rom, Length, &civd);
    (void)WyxGetCivdFromFlb(Rom, Length, &civd);
    uint32_t offset = 0;
    if (WyxFindCssHeader(Rom, Length, &offset) == KEP_SUCCESS) {
        // The header's first four bytes must lie inside the image, so for a length of 100 the last
        // offset allowed is 96.
        Require(offset + 4 <= Length);
    }
    // WyxGetCssFromOpRom is given no destination size, so the buffer has the large CSS size.
    std::vector<uint8_t> css(WYX_CSS_SIZE_LARGE);
    (void)WyxGetCssFromOpRom(Rom, Length, css.data());
    uint32_t flag = 0;
    (void)WyxGetOromLoaderFlag(Rom, Length, &flag);
    WyxGetOromImageSizeBounded(Rom, Length);
}

// Input stays untouched, and rom is set back to it between groups of changes, so that one group's
// edits do not hide what the next does with the raw bytes.
void ChangeOrom(const std::vector<uint8_t> &Input)
{
    const uint32_t length = (uint32_t)Input.size();
    const WYX_4PART_DEVICE_ID device = kDevices[0];
    std::vector<uint8_t> rom(Input);
    (void)WyxMarkOromLastImage(rom.data(), length);
    rom = Input;
    WyxStampOromDeviceIdBounded(&device, rom.data(), length);
    rom = Input;
    // These three calls work on the same copy without a reset, so the later ones see the header as
    // the earlier ones left it.
    WyxSetOromImageLengthBounded(rom.data(), length, length, WYX_IMAGE_TYPE_FCODE);
    WyxSetOromLastImageBounded(rom.data(), length, true);
    WyxUpdatePnpChecksumBounded(rom.data(), length);

    rom = Input;
    WYX_CIVD civd = {};
    // Placement starts in the middle of the image, at 50 for a length of 100, and the call may
    // move this position.
    uint32_t fill = length / 2;
    (void)WyxPutCivdIntoImage(rom.data(), length, &fill, &civd);
    // The position must stay inside the image whether the call succeeded or not.
    Require(fill <= length);
    std::vector<uint8_t> css(WYX_CSS_SIZE_LARGE);
    if (WyxGetCssFromOpRom(Input.data(), length, css.data()) == KEP_SUCCESS) {
        // The CSS comes from the unchanged input, but it goes into the copy that already went
        // through the CIVD step, this time from the start.
        fill = 0;
        if (WyxPlaceCssInOprom(rom.data(), length, &fill, css.data()) == KEP_SUCCESS) {
            Require(fill <= length);
        }
    }

    std::vector<uint8_t> combo(0x10000);
    // Passed as the room available and then compared as the length built, which must not exceed
    // the buffer.
    uint32_t comboLength = (uint32_t)combo.size();
    uint16_t requested = 0x04FB;
    if (WyxBuildComboImage(Input.data(), length, combo.data(), &comboLength, 400000, &requested, &device) ==
        KEP_SUCCESS) {
        Require(comboLength <= combo.size());
    }
    uint16_t id = 0;
    (void)WyxGetOromDeviceIdFromOprom(rom.data(), length, &id);
    uint32_t sum = 0;
    (void)WyxGetOromChainLength(rom.data(), length, &sum);

    // The export, into a destination smaller than the backup's so that
    // running out of room is exercised too.
    rom = Input;
    std::vector<uint8_t> flb(0x20000);
    uint32_t flbLength = (uint32_t)flb.size();
    if (WyxBuildFlbFromOpRom(&device, rom.data(), length, flb.data(), &flbLength, 1) == KEP_SUCCESS) {
        Require(flbLength <= flb.size());
        // This check follows the one on the length, so the chain is walked only within the buffer.
        // An FLB the builder reports as built has to pass the reader's own validation.
        Require(WyxIsFlbChainValid(flb.data(), flbLength));
        (void)WyxValidateFlbForBackup(flb.data(), flbLength);
    }
}

}  // namespace

void WyxExerciseOromInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0 || Size > 0x100000) {
        return;
    }
    std::vector<uint8_t> rom(Data, Data + Size);
    // The readers take a pointer they could write through, so they get a copy, which is compared
    // with Data before ChangeOrom starts.
    ReadOrom(rom.data(), (uint32_t)rom.size());
    // The readers only read.
    Require(memcmp(rom.data(), Data, Size) == 0);
    ChangeOrom(rom);
}
