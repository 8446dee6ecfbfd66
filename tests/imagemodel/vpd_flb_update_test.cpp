// The device's PCI VPD updated from the VPD templates of an FLB file, over
// an in-memory adapter whose EEPROM holds the VPD: the fields written, the
// module's action and result, and the refusals of the FLB's content.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fake_device_test.h"
#include "kepmactypes.h"
#include "vud_wyx.h"
#include "../imagehelpers/vpd_fixture.h"
#include "../vud/vud_flb3_fixture.h"
#include "../vud/vud_test_support.h"

namespace {

using vudtest::BuildFlb;
using vudtest::Part;

// The last two numbers equal the subsystem ids that SetUp gives the function, so change them
// together: the parts of every FLB built here name this device.
const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1572, 0x8086, 0x0001};
constexpr uint32_t kVpdWord = 0x100;
constexpr uint32_t kTypeCombo = 256;
constexpr uint32_t kTypePxe = 3;
constexpr uint32_t kTypeVpdData = 8388608;

// One template record: a little-endian 16-bit length, mode, field type, two keyword characters,
// then the text with no terminator. The length counts its own six header bytes, so the text "x"
// with its quotes, three characters, gives 9, stored as 09 00. Records can therefore be joined end
// to end.
std::string Template(uint8_t Mode, const char *Keyword, const std::string &Text)
{
    uint16_t length = static_cast<uint16_t>(6 + Text.size());
    // The braces build the string from single characters, so a zero high length byte is kept; a C
    // string would end there.
    std::string b = {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(Mode),
                     static_cast<char>(VPD_TYPE_VPDR_KEY), Keyword[0], Keyword[1]};
    return b + Text;
}

std::string Text(const std::vector<uint8_t> &Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

// SetUp places a readable VPD in the fake EEPROM, Run feeds one FLB through the update, and
// DeviceField parses the EEPROM again, so the checks see what reached the device.
class VpdFlbUpdate : public FakeDeviceTest {
protected:
    VpdFlbUpdate() : FakeDeviceTest(KEP_MAC_TYPE_40G_GENERATION_1) {}
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        function_->AdapterNode->PciDevice.SubsystemVendorId = 0x8086;
        function_->AdapterNode->PciDevice.SubsystemId = 0x0001;
        device_->Tdi.VudFuncGetVpdOffset = [](VUD_DEVICE *, void *, uint32_t *Offset) {
            *Offset = kVpdWord;
            return 0u;
        };
        adapter_->Record->FunctionTable.UpdateEepromChecksum = [](KEP_ADAPTER_HANDLE) { return KEP_STATUS(0); };
        adapter_->PutWord(VPD_POINTER_WORD, kVpdWord);
        adapter_->PutWord(0x10, 0xBEEF);
        // PN and EC are shorter than what the templates write: "OLD-PN" grows from 6 to 7
        // characters and "A1" from 2 to 4, so the update must also cope with fields that change
        // length.
        std::vector<uint16_t> vpd =
            VpdStream().Str("Board").Ro({{"PN", "OLD-PN"}, {"EC", "A1"}}, 8).Rw({{"V1", std::string(40, ' ')}}).End().Words();
        for (size_t i = 0; i < vpd.size(); i++) {
            adapter_->PutWord(static_cast<uint32_t>(kVpdWord + i), vpd[i]);
        }
    }
    // The update gets the FLB only by path, so the temporary file has to stay in scope until the
    // call returns.
    uint32_t Run(const std::string &Flb)
    {
        vudtest::TempFile file(Flb, "image.flb");
        std::snprintf(device_->Orom.ImagePath, sizeof(device_->Orom.ImagePath), "%s", file.Path().c_str());
        return VudUpdateVpdFromFlb(device_);
    }
    // Failures come back as bracketed words that no test uses as a field value, so a damaged VPD
    // and a missing field look different in a failed check.
    std::string DeviceField(const char *Keyword)
    {
        std::vector<uint16_t> words(adapter_->Eeprom.begin() + kVpdWord, adapter_->Eeprom.begin() + kVpdWord + 0x100);
        VPD_IMAGE vpd = {};
        if (LoadVPDFromBuffer(words.data(), static_cast<uint32_t>(words.size()), &vpd) != VPD_SUCCESS) {
            return "<unreadable>";
        }
        VPD_FIELD field = {};
        if (FindVPDField(&vpd, VPD_TYPE_VPDR_KEY, reinterpret_cast<const uint8_t *>(Keyword), &field) != VPD_SUCCESS) {
            return "<none>";
        }
        return std::string(reinterpret_cast<const char *>(field.Data), field.Length);
    }
};

TEST_F(VpdFlbUpdate, TemplatesAreWrittenIntoTheDeviceVpd)
{
    // Location offsets are hexadecimal: direct;10 is word 0x10, which SetUp filled with 0xBEEF.
    const std::string templates = Template(VUD_VPD_TEMPLATE_MODIFY, "PN", "\"PXE %d.%d\", pxe.major, pxe.minor") +
                                  Template(VUD_VPD_TEMPLATE_MODIFY, "EC", "\"%04X\", get_dev_word(direct;10)");
    // The PXE part's 1 and 2 feed pxe.major and pxe.minor, giving "PXE 1.2".
    const std::string flb = Text(BuildFlb({{kTypeCombo, {kDevice}, "combo"},
                                           {kTypePxe, {kDevice}, "pxe", 1, 2, 3},
                                           {kTypeVpdData, {kDevice}, templates, 2, 0, 0}}));
    vudtest::LogCapture log(0xFFFFFFFF);
    EXPECT_EQ(Run(flb), 0u) << log.Text();
    EXPECT_EQ(device_->Vpd.Action.Action, VUD_ACTION_DONE);
    EXPECT_EQ(device_->Vpd.Action.Result, 0u);
    EXPECT_EQ(DeviceField("PN"), "PXE 1.2");
    EXPECT_EQ(DeviceField("EC"), "BEEF");
}

TEST_F(VpdFlbUpdate, FlbContentThatIsRefused)
{
    const std::string templates = Template(VUD_VPD_TEMPLATE_MODIFY, "PN", "\"x\"");
    struct Case {
        const char *Name;
        std::string Flb;
        uint32_t Status;
    };
    // Each row breaks one thing. The last keeps an accepted VPD data version, so the missing
    // opening quote decides.
    const Case cases[] = {
        {"no combination rules", Text(BuildFlb({{kTypeVpdData, {kDevice}, templates, 2, 0, 0}})), VUD_FLASH_BAD_IMAGE},
        {"no VPD data", Text(BuildFlb({{kTypeCombo, {kDevice}, "combo"}})), VUD_FLASH_BAD_IMAGE},
        {"VPD data version 2.0.1.0",
         Text(BuildFlb({{kTypeCombo, {kDevice}, "combo"}, {kTypeVpdData, {kDevice}, templates, 2, 0, 1}})),
         VUD_FLASH_BAD_IMAGE},
        {"a template that does not parse",
         Text(BuildFlb({{kTypeCombo, {kDevice}, "combo"},
                        {kTypeVpdData, {kDevice}, Template(0, "PN", "x\""), 1, 0, 0}})),
         VUD_FLASH_BAD_IMAGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared so that the action and result checked below come from this row's run.
        device_->Vpd.Action = {};
        EXPECT_EQ(Run(c.Flb), c.Status);
        EXPECT_EQ(device_->Vpd.Action.Action, VUD_ACTION_DONE);
        EXPECT_EQ(device_->Vpd.Action.Result, VUD_FLASH_BAD_IMAGE);
        // A refusal must leave the EEPROM alone; the next row also relies on it.
        EXPECT_EQ(DeviceField("PN"), "OLD-PN");
    }
    // Without the offset slot the answer is "not supported", not "bad image", even for an empty
    // file.
    device_->Tdi.VudFuncGetVpdOffset = nullptr;
    EXPECT_EQ(Run(""), VUD_NOT_SUPPORTED);
    EXPECT_EQ(device_->Vpd.Action.Action, VUD_ACTION_DONE);
}

}  // namespace
