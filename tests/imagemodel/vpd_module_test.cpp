// The VPD module over an in-memory adapter: VPD templates with each
// argument function and location form, their syntax errors and modes; the
// VPD kept in the PFA; the field check of a new image; the option-ROM
// signature and presence.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_device_test.h"
#include "kepmactypes.h"
#include "vud_vpd.h"
#include "vud_wyx.h"
#include "../imagehelpers/vpd_fixture.h"
#include "../vud/vud_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

// Word offset of the PFA's length word; the TLVs start one word later.
constexpr uint32_t kPfaOffset = 0x300;

// The length is little-endian and counts the six header bytes as well as the text. Text is a
// std::string, so a record may carry a zero byte inside it, which one of the syntax cases needs.
Bytes Template(uint8_t Mode, uint8_t Type, const char *Keyword, const std::string &Text)
{
    uint16_t length = static_cast<uint16_t>(6 + Text.size());
    Bytes b = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), Mode, Type,
               static_cast<uint8_t>(Keyword[0]), static_cast<uint8_t>(Keyword[1])};
    b.insert(b.end(), Text.begin(), Text.end());
    return b;
}

// The common starting point: PN and V0 are in the read-only section, V1 in the writable one, and
// EC, V2, V5 and V6 are absent. The tests depend on both the present and the absent keywords.
VpdStream BoardVpd()
{
    return VpdStream().Str("Board").Ro({{"PN", "OLD-PN"}, {"V0", "FFV1.2.3"}}).Rw({{"V1", "rw"}}).End();
}

std::string Field(VPD_IMAGE *Vpd, uint32_t Type, const char *Keyword)
{
    VPD_FIELD field = {};
    if (FindVPDField(Vpd, Type, reinterpret_cast<const uint8_t *>(Keyword), &field) != VPD_SUCCESS) {
        return "<none>";
    }
    return std::string(reinterpret_cast<const char *>(field.Data), field.Length);
}

// Apply runs template records against vpd_ with the component versions in versions_, and Field
// reads the outcome. Apply changes vpd_ in place, so edits carry over from one call to the next
// until LoadBoardVpd puts a fresh image there.
class VpdModule : public FakeDeviceTest {
protected:
    VpdModule() : FakeDeviceTest(KEP_MAC_TYPE_100G_W26) {}
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        LoadBoardVpd();
        // Component versions: PXE 1.2 build 0x0304; VPD data 2.0.0.0.
        versions_[3] = {1, 2, 0x0304};
        versions_[VUD_FLB3_INDEX_VPD_DATA] = {2, 0, 0};
    }

    // An ASSERT in a helper leaves only the helper, so after a failed load the calling test still
    // goes on.
    void LoadBoardVpd()
    {
        vpd_ = std::make_unique<VPD_IMAGE>();
        Words words = BoardVpd().Words();
        ASSERT_EQ(LoadVPDFromBuffer(words.data(), static_cast<uint32_t>(words.size()), vpd_.get()), VPD_SUCCESS);
    }
    uint32_t Apply(const Bytes &Records)
    {
        return VudModifyVpdByTemplates(device_, Records.data(), static_cast<uint32_t>(Records.size()), versions_,
                                       vpd_.get());
    }

    std::unique_ptr<VPD_IMAGE> vpd_;
    // Components that SetUp does not fill stay at version 0.
    VUD_FLB3_VERSION versions_[VUD_FLB3_COMPONENT_COUNT] = {};
};

TEST_F(VpdModule, TemplateArgumentsAndLocationForms)
{
    // The two bytes differ so that the byte functions can be told apart: the low byte is B2, the
    // high byte A1.
    adapter_->PutWord(0x10, 0xA1B2);
    adapter_->PutWord(0x20, 0x0100);  // pointer to 0x100
    // Target of pointer;20;2: word 0x20 holds 0x100, and 0x100 + 2 = 0x102.
    adapter_->PutWord(0x102, 0x1234);
    adapter_->PutWord(0x30, 0x0140);  // pointer to 0x140 ...
    adapter_->PutWord(0x142, 0x0010);  // ... whose word 2 points 0x10 further on
    // Target of dpointer;30;2;1. Word 0x30 gives 0x140, and 0x140 + 2 = 0x142 holds 0x10. That
    // second pointer counts from its own place, not from 0x140: 0x142 + 0x10 + 1 = 0x153.
    adapter_->PutWord(0x153, 0x5678);
    adapter_->PutWord(0x40, 0x7FFF);  // a pointer that is not set
    // The templates print the NVM version in hexadecimal, so 4 and 0x20 become "4.20"; a decimal
    // conversion would show 32.
    device_->Eeprom.Versions.DeviceNvmVersion[0] = 4;
    device_->Eeprom.Versions.DeviceNvmVersion[1] = 0x20;
    std::strcpy(device_->Pba, "G12345-001");
    struct Case {
        const char *Name;
        std::string Text;
        std::string Expected;
    };
    const Case cases[] = {
        {"component major", "\"PXE %d\", pxe.major", "PXE 1"},
        {"component parts", "\"%d.%d.%02X.%02X\", pxe.major, pxe.minor, pxe.build, pxe.patch", "1.2.04.03"},
        {"text before and after", "\"v%d-x\", pxe.minor", "v2-x"},
        {"NVM version", "\"NVM %x.%02x\", nvmversion.major, nvmversion.minor", "NVM 4.20"},
        {"NVM version build is 0", "\"%d\", nvmversion.build", "0"},
        {"PBA", "\"%s\", pba", "G12345-001"},
        {"direct word", "\"%04X\", get_dev_word(direct;10)", "A1B2"},
        {"low byte", "\"%02X\", get_dev_low_byte(direct;10)", "B2"},
        {"high byte", "\"%02X\", get_dev_high_byte(direct;10)", "A1"},
        {"pointer", "\"%04X\", get_dev_word(pointer;20;2)", "1234"},
        {"double pointer", "\"%04X\", get_dev_word(dpointer;30;2;1)", "5678"},
        {"pointer not set reads 0", "\"%d\", get_dev_word(pointer;40;1)", "0"},
        {"blanks inside the location", "\"%X\", get_dev_word( direct ; 10 )", "A1B2"},
        // A run of "%" is one conversion: it takes the next argument.
        {"a run of percent signs", "\"100%% %d\", pxe.major", "100% "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // V5 is not in the board VPD: the first row adds it and the later rows overwrite it, which
        // is why the mode has to be modify-or-add. Each text replaces the whole previous value,
        // whether shorter or longer.
        EXPECT_EQ(Apply(Template(VUD_VPD_TEMPLATE_MODIFY_OR_ADD, VPD_TYPE_VPDR_KEY, "V5", c.Text)), 0u);
        EXPECT_EQ(Field(vpd_.get(), VPD_TYPE_VPDR_KEY, "V5"), c.Expected);
    }
    // For these two forms only the parsing is pinned down. Reading the location may succeed or
    // fail on the fake device, but the status must not be the bad-image one that a syntax error
    // gives.
    for (const char *form : {"agpointer;20;1", "ag2pointer;20;1"}) {
        SCOPED_TRACE(form);
        uint32_t status = Apply(Template(VUD_VPD_TEMPLATE_MODIFY_OR_ADD, VPD_TYPE_VPDR_KEY, "V6",
                                         std::string("\"%X\", get_dev_word(") + form + ")"));
        EXPECT_TRUE(status == 0 || status == VUD_DEVICE_ERROR) << status;
    }
    std::strcpy(device_->Pba, "N/A");
    EXPECT_EQ(Apply(Template(VUD_VPD_TEMPLATE_MODIFY, VPD_TYPE_VPDR_KEY, "PN", "\"%s\", pba")), 0u);
    EXPECT_EQ(Field(vpd_.get(), VPD_TYPE_VPDR_KEY, "PN"), "");
}

// Every faulty text targets PN, which exists and could be modified, so the bad-image status can
// come only from the text. PN must keep its old value each time, and the rows can therefore share
// one VPD image.
TEST_F(VpdModule, TemplateSyntaxErrorsEndTheWalk)
{
    struct Case {
        const char *Name;
        std::string Text;
        uint32_t Status;
    };
    // Offsets are hexadecimal, so 2F is valid and the rows using it fail only for a missing or
    // surplus offset, while 2G fails as a number. The format rows guard the conversion: its kind
    // must suit the argument, and %n and a width of 9999 are refused. The explicit length 17 in
    // the last row keeps the characters after the zero byte, which a plain literal would drop.
    const Case cases[] = {
        {"no opening quote", "PXE %d\", pxe.major", VUD_FLASH_BAD_IMAGE},
        {"no closing quote", "\"PXE %d, pxe.major", VUD_FLASH_BAD_IMAGE},
        {"component without a part", "\"%d\", pxe", VUD_FLASH_BAD_IMAGE},
        {"component with an unknown part", "\"%d\", pxe.revision", VUD_FLASH_BAD_IMAGE},
        {"unknown name", "\"%d\", nothing.major", VUD_FLASH_BAD_IMAGE},
        {"NVM version without a part", "\"%d\", nvmversion", VUD_FLASH_BAD_IMAGE},
        {"no opening parenthesis", "\"%d\", get_dev_word direct;10)", VUD_FLASH_BAD_IMAGE},
        {"no closing parenthesis", "\"%d\", get_dev_word(direct;10", VUD_FLASH_BAD_IMAGE},
        {"no type", "\"%d\", get_dev_word(;10)", VUD_FLASH_BAD_IMAGE},
        {"unknown type", "\"%d\", get_dev_word(indirect;10)", VUD_FLASH_BAD_IMAGE},
        {"no offset", "\"%d\", get_dev_word(direct)", VUD_FLASH_BAD_IMAGE},
        {"pointer without its second offset", "\"%d\", get_dev_word(pointer;2F)", VUD_FLASH_BAD_IMAGE},
        {"double pointer without its third offset", "\"%d\", get_dev_word(dpointer;2F;1)", VUD_FLASH_BAD_IMAGE},
        {"direct with two offsets", "\"%d\", get_dev_word(direct;2F;1)", VUD_FLASH_BAD_IMAGE},
        {"an offset that is not hexadecimal", "\"%d\", get_dev_word(direct;2G)", VUD_FLASH_BAD_IMAGE},
        {"a text conversion for a number", "\"%s\", pxe.major", VUD_FLASH_BAD_IMAGE},
        {"a number conversion for a text", "\"%d\", pba", VUD_FLASH_BAD_IMAGE},
        {"a conversion that writes", "\"%n\", pxe.major", VUD_FLASH_BAD_IMAGE},
        {"a width too wide", "\"%9999d\", pxe.major", VUD_FLASH_BAD_IMAGE},
        {"a terminator inside a conversion", std::string("\"%0\0d\", pxe.major", 17), VUD_FLASH_BAD_IMAGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Apply(Template(VUD_VPD_TEMPLATE_MODIFY, VPD_TYPE_VPDR_KEY, "PN", c.Text)), c.Status);
        EXPECT_EQ(Field(vpd_.get(), VPD_TYPE_VPDR_KEY, "PN"), "OLD-PN");
    }
    // Template functions need VPD data 2.0.0.0; component names do not.
    versions_[VUD_FLB3_INDEX_VPD_DATA] = {1, 5, 0};
    EXPECT_EQ(Apply(Template(VUD_VPD_TEMPLATE_MODIFY, VPD_TYPE_VPDR_KEY, "PN", "\"%s\", pba")), VUD_FLASH_BAD_IMAGE);
    EXPECT_EQ(Apply(Template(VUD_VPD_TEMPLATE_MODIFY, VPD_TYPE_VPDR_KEY, "PN", "\"%d\", pxe.major")), 0u);
    EXPECT_EQ(Field(vpd_.get(), VPD_TYPE_VPDR_KEY, "PN"), "1");
    // A record cut short.
    Bytes cut = Template(VUD_VPD_TEMPLATE_MODIFY, VPD_TYPE_VPDR_KEY, "PN", "\"x\"");
    // The record is 9 bytes long, six of header and three of text. Its length field still says 9
    // when only 8 bytes are passed.
    cut.resize(8);
    EXPECT_EQ(Apply(cut), VUD_FLASH_BAD_IMAGE);
    Bytes lying = Template(VUD_VPD_TEMPLATE_MODIFY, VPD_TYPE_VPDR_KEY, "PN", "\"xyz\"");
    // The reverse case: 11 bytes are passed while the length claims 0x40, that is 64. Either way a
    // length beyond the buffer has to be refused before the text is used.
    lying[0] = 0x40;
    EXPECT_EQ(Apply(lying), VUD_FLASH_BAD_IMAGE);
}

TEST_F(VpdModule, TemplateModes)
{
    struct Case {
        const char *Name;
        uint8_t Mode;
        const char *Keyword;
        uint32_t Status;
        std::string Expected;
    };
    // Modify needs the field to exist and add needs it to be absent; each failure has its own
    // status and leaves the VPD as it was. An unknown mode is skipped with status 0 and is no
    // error.
    const Case cases[] = {
        {"modify an existing field", VUD_VPD_TEMPLATE_MODIFY, "PN", 0, "new"},
        {"modify a missing field", VUD_VPD_TEMPLATE_MODIFY, "EC", VUD_IMAGE_NOT_USABLE, "<none>"},
        {"add a new field", VUD_VPD_TEMPLATE_ADD, "EC", 0, "new"},
        {"add an existing field", VUD_VPD_TEMPLATE_ADD, "PN", VUD_VPD_DIFFERENCE, "OLD-PN"},
        {"modify or add a missing field", VUD_VPD_TEMPLATE_MODIFY_OR_ADD, "EC", 0, "new"},
        {"another mode changes nothing", 7, "PN", 0, "OLD-PN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Rows add EC or change PN, so each one needs a fresh VPD; otherwise "add a new field"
        // would make the later EC rows start with the field present.
        LoadBoardVpd();
        EXPECT_EQ(Apply(Template(c.Mode, VPD_TYPE_VPDR_KEY, c.Keyword, "\"new\"")), c.Status);
        EXPECT_EQ(Field(vpd_.get(), VPD_TYPE_VPDR_KEY, c.Keyword), c.Expected);
    }
    // The walk goes on after a failed field; the last failure is the result.
    Bytes two = Template(VUD_VPD_TEMPLATE_MODIFY, VPD_TYPE_VPDR_KEY, "EC", "\"a\"");
    Bytes second = Template(VUD_VPD_TEMPLATE_MODIFY, VPD_TYPE_VPDW_KEY, "V1", "\"b\"");
    // EC is missing here because the last row of the table reloaded the VPD and changed nothing. A
    // new last row that adds EC would make the first of these two records succeed.
    two.insert(two.end(), second.begin(), second.end());
    EXPECT_EQ(Apply(two), VUD_IMAGE_NOT_USABLE);
    EXPECT_EQ(Field(vpd_.get(), VPD_TYPE_VPDW_KEY, "V1"), "b");
}

TEST_F(VpdModule, VpdDataVersionsAccepted)
{
    struct Case {
        VUD_FLB3_VERSION Version;
        bool Accepted;
    };
    const Case cases[] = {{{1, 9, 0xFFFF}, true}, {{2, 0, 0}, true}, {{2, 0, 1}, false}, {{2, 0, 0x100}, false},
                          {{2, 1, 0}, false},     {{3, 0, 0}, false}, {{0x0102, 0, 0}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Version.Major * 1000 + c.Version.Build);
        versions_[VUD_FLB3_INDEX_VPD_DATA] = c.Version;
        EXPECT_EQ(VudVerifyFlb3VpdDataVersion(versions_), c.Accepted);
    }
}

// Global because the slot is a plain function pointer, and a lambda converted to one cannot
// capture. The low half is the TLV type and the high half the size limit.
uint32_t g_descriptor = 0x0100002Fu; // TLV 0x2F, up to 0x100 words

TEST_F(VpdModule, VpdKeptInThePfa)
{
    device_->Tdi.VudFuncPfaGetVpdModuleDescriptor = [](VUD_DEVICE *, void *Out) {
        std::memcpy(Out, &g_descriptor, sizeof(g_descriptor));
        return 0u;
    };
    Words vpd = BoardVpd().Words();
    struct Case {
        const char *Name;
        Words Tlvs;  // after the PFA length word
        uint32_t State;
    };
    // Another TLV comes first, type 0x10 with one data word, so the search must step over it by
    // its length to reach type 0x2F.
    Words good = {0x10, 1, 0};
    good.push_back(0x2F);
    good.push_back(static_cast<uint16_t>(vpd.size()));
    good.insert(good.end(), vpd.begin(), vpd.end());
    Words garbage = {0x2F, 4, 0x1234, 0x5678, 0x9ABC, 0xDEF0};
    Words blank = {0x2F, 4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // No VPD TLV at all is "not found"; a TLV that is there but empty, unreadable or too long is
    // "invalid". The last row claims 9 words where only one follows.
    const Case cases[] = {
        {"loaded", good, VUD_VPD_LOADED},
        {"no VPD TLV", {0x10, 1, 0}, VUD_VPD_NOT_FOUND},
        {"empty VPD TLV", {0x2F, 0}, VUD_VPD_INVALID},
        {"not VPD", garbage, VUD_VPD_INVALID},
        {"VPD TLV running past the PFA", {0x2F, 9, 1}, VUD_VPD_INVALID},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The PFA length counts its own word, hence + 1. It also hides leftovers: the second row
        // writes the same three words that open the first, and the old VPD TLV still lies right
        // behind them at kPfaOffset + 4. The length of 4 ends the PFA just before it.
        adapter_->PutWord(kPfaOffset, static_cast<uint16_t>(c.Tlvs.size() + 1));
        for (size_t i = 0; i < c.Tlvs.size(); i++) {
            adapter_->PutWord(static_cast<uint32_t>(kPfaOffset + 1 + i), c.Tlvs[i]);
        }
        // The offset and length given here must agree with the words just written.
        device_->Pfa = {0x2F, {0x49, 0x4E}, 0x40, 1, kPfaOffset, static_cast<uint32_t>(c.Tlvs.size() + 1)};
        // Cleared so that the 1 expected for the loaded row has to come from this inventory.
        device_->Eeprom.FamilyVersion[0] = 0;
        // The inventory call itself succeeds in each row; a missing or bad VPD shows only in the
        // state.
        EXPECT_EQ(_VudInventoryVpdFromPfa(device_), 0u);
        EXPECT_EQ(device_->VpdLoadState, c.State);
        EXPECT_EQ(device_->Eeprom.VpdState, c.State);  // the state the inventory shows
        if (c.State == VUD_VPD_LOADED) {
            EXPECT_EQ(Field(&device_->Eeprom.Vpd, VPD_TYPE_VPDR_KEY, "PN"), "OLD-PN");
            // V0 holds "FFV1.2.3": its first number lands in element 0 and its third in element 2.
            EXPECT_EQ(device_->Eeprom.FamilyVersion[0], 1);
            EXPECT_EQ(device_->Eeprom.FamilyVersion[2], 3);
        }
    }
    g_descriptor = 0x0002002Fu;
    EXPECT_EQ(_VudLoadVpdFromPfa(device_, vpd_.get()), VUD_VPD_INVALID);  // larger than the descriptor allows
    // The global outlives this test, so its usual value is put back.
    g_descriptor = 0x0100002Fu;
    device_->Tdi.VudFuncPfaGetVpdModuleDescriptor = nullptr;
    EXPECT_EQ(_VudLoadVpdFromPfa(device_, vpd_.get()), VUD_VPD_INVALID);
}

TEST_F(VpdModule, FieldCheckOfANewImage)
{
    // Against the board VPD, V0 is equal, PN differs, V1 is missing and V2 is extra, one case for
    // each outcome of the field check.
    Words other = VpdStream().Str("Board").Ro({{"PN", "NEW-PN"}, {"V0", "FFV1.2.3"}}).Rw({{"V2", "w"}}).End().Words();
    VPD_IMAGE image = {};
    ASSERT_EQ(LoadVPDFromBuffer(other.data(), static_cast<uint32_t>(other.size()), &image), VPD_SUCCESS);
    struct Case {
        uint32_t Type;
        const char *Keyword;
        uint32_t Status;
    };
    // A field found on one side only gives 111, whichever side it is: V1 is only in the board VPD,
    // V2 only in the new image. That is a different status from two unequal values.
    const Case cases[] = {{VPD_TYPE_VPDR_KEY, "V0", 0},
                          {VPD_TYPE_VPDR_KEY, "PN", VUD_DIFFERENCE_FOUND},
                          {VPD_TYPE_VPDW_KEY, "V1", 111u},
                          {VPD_TYPE_VPDW_KEY, "V2", 111u}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Keyword);
        EXPECT_EQ(_VudVerifyVpdField(vpd_.get(), &image, c.Type, c.Keyword), c.Status);
    }
    VUD_LIST empty;
    VudListInitialize(&empty);
    VUD_IMAGE_HANDLE handle = {};
    // With no entries in the list there is nothing to compare, and the check succeeds.
    EXPECT_EQ(_VudVerifyVpd(device_, &empty, &handle), 0u);
}

TEST_F(VpdModule, OptionRomSignatureAndPresence)
{
    device_->Tdi.VudFuncGetOromOffset = [](VUD_DEVICE *, VUD_IMAGE_HANDLE *, uint32_t *Offset) {
        *Offset = 0x200;
        return 0u;
    };
    Bytes bytes(0x400, 0);
    // 55 AA is the standard signature at the start of a PCI option ROM, placed at the offset that
    // the slot returns.
    bytes[0x200] = 0x55;
    bytes[0x201] = 0xAA;
    VUD_IMAGE_HANDLE image = {};
    image.Kind = VUD_IMAGE_FLASH;
    // The handle points into bytes, so the later edits of bytes change the image directly.
    // Resizing the vector would leave the pointer dangling.
    image.Data = bytes.data();
    image.DataSize = static_cast<uint32_t>(bytes.size());
    bool present = false;
    EXPECT_EQ(VudCheckOromIdentifier(device_, &image, &present), 0u);
    EXPECT_TRUE(present);
    bytes[0x201] = 0xAB;
    // A wrong signature is not an error, and the flag is not cleared either: the function only
    // ever sets it here. A caller has to start with false, as the next lines do.
    EXPECT_EQ(VudCheckOromIdentifier(device_, &image, &present), 0u);
    EXPECT_TRUE(present);  // left as it was
    present = false;
    EXPECT_EQ(VudCheckOromIdentifier(device_, &image, &present), 0u);
    EXPECT_FALSE(present);
    adapter_->Flash[0x200] = 0x55;
    adapter_->Flash[0x201] = 0xAA;
    // Without an image the signature is read from the device's flash, at the same offset.
    EXPECT_EQ(VudCheckOromIdentifier(device_, nullptr, &present), 0u);
    EXPECT_TRUE(present);
    // Only the second signature byte fails to read, so an error after a good first byte must be
    // reported too.
    adapter_->FailingFlashBytes = {0x201};
    EXPECT_EQ(VudCheckOromIdentifier(device_, nullptr, &present), VUD_DEVICE_ERROR);
    device_->Tdi.VudFuncGetOromOffset = nullptr;
    EXPECT_EQ(VudCheckOromIdentifier(device_, &image, &present), VUD_IMAGE_NOT_USABLE);

    // Bit 0x800 of word 0x10 decides, and a clear bit means present. 0xF7FF has every other bit
    // set and still counts as present, so the other bits must not matter.
    for (uint16_t word : {uint16_t(0x0000), uint16_t(0x0800), uint16_t(0xF7FF)}) {
        SCOPED_TRACE(word);
        adapter_->PutWord(0x10, word);
        // Starts as the opposite of the expected answer, so the function has to write it in both
        // directions.
        present = !((word & 0x800) == 0);
        EXPECT_EQ(VudIsOromModulePresent(device_, &present), 0u);
        EXPECT_EQ(present, (word & 0x800) == 0);
    }
    adapter_->FailingWords = {0x10};
    EXPECT_EQ(VudIsOromModulePresent(device_, &present), VUD_DEVICE_ERROR);
}

}  // namespace
