// The XML report writers on hand-made device records: the escaping of
// outside text, the Instance and Module elements, the VPD block, the port
// numbering with NIC partitioning, the update report's closing indications,
// OEM flow 3's status ids and OEM flow 1's action texts. Every document
// written is also given to xmllint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../imagehelpers/vpd_fixture.h"
#include "../vud/vud_test_support.h"
#include "inventory_fixture.h"
#include "vud_device_update.h"
#include "vud_inventory_xml.h"
#include "vud_device_runflags.h"
#include "vud_messages.h"
#include "vud_orom.h"
#include "vud_reset.h"
#include "vud_xml_text.h"
#include "xml_lint.h"

namespace {

// What one writer puts into a file, read back.
template <typename Write>
std::string Written(Write Each)
{
    // The file starts empty and supplies just a path; the callback receives the stream, while
    // opening and closing stay here.
    vudtest::TempFile file("", "report.xml");
    FILE *stream = std::fopen(file.Path().c_str(), "w");
    Each(stream);
    // Closing flushes the buffered text, so it must come before the file is read back.
    std::fclose(stream);
    return vudtest::ReadWhole(file.Path());
}

// The text as a file of its own, checked by xmllint.
::testing::AssertionResult WellFormed(const std::string &Document)
{
    // The temporary file lives until the function returns, which keeps it in place while xmllint
    // reads it.
    vudtest::TempFile file(Document, "document.xml");
    return XmlWellFormed(file.Path());
}

// Report mode and run flags are library-wide and some tests change them without setting them back.
// The state is therefore reset on both sides of every test.
class XmlReport : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }
    void TearDown() override { vudtest::ResetLibraryState(); }

    // The Instance start tag of a hand-made function, as the writer makes it.
    std::string Instance(VUD_DEVICE *Device)
    {
        // The writer produces the start tag alone. A caller that wants to check it as XML has to
        // add the closing Instance tag.
        return Written([&](FILE *f) { EXPECT_EQ(_VudLogInventoryXmlInstance(f, Device->DefaultFunction), 0u); });
    }

    HandMadeDeviceList m_list;
};

TEST_F(XmlReport, OutsideTextIsEscapedOrRefused)
{
    // The input is taken as raw text, so an existing "&amp;" is escaped again. Tab, line feed and
    // carriage return become character references, because an XML parser would turn them into
    // plain spaces inside an attribute. Valid multi-byte UTF-8 passes unchanged.
    struct Case {
        const char *Text;
        const char *Escaped;
    } cases[] = {
        {"40 Gigabit Ethernet Controller", "40 Gigabit Ethernet Controller"},
        {"Fast & <Best> \"NIC\" 'X'", "Fast &amp; &lt;Best&gt; &quot;NIC&quot; &apos;X&apos;"},
        {"&amp;", "&amp;amp;"},
        {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {"Copyright \xC2\xA9 and \xE2\x84\xA2", "Copyright \xC2\xA9 and \xE2\x84\xA2"},
        // Bytes XML 1.0 cannot carry refuse the whole text.
        {"bad\x01", ""},
        {"del\x7F", ""},
        {"latin \xA9", ""},
        {"overlong \xC0\x80", ""},
        {"cut \xE2\x84", ""},
        {"surrogate \xED\xA0\x80", ""},
        {"", ""},
    };
    // The result is placed in an attribute and in element content, since one escaping has to serve
    // both. A refused text gives an empty string, which is well-formed in either place.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(_VudXmlEscape(c.Text), c.Escaped);
        EXPECT_TRUE(WellFormed("<a b=\"" + _VudXmlEscape(c.Text) + "\">" + _VudXmlEscape(c.Text) + "</a>\n"));
    }
    EXPECT_EQ(_VudXmlEscape(nullptr), "");
    // The check itself refuses what is not well-formed.
    EXPECT_FALSE(WellFormed("<a>Fast & <Best></a>\n"));
}

TEST_F(XmlReport, DeviceTextInTheInstanceLineIsEscaped)
{
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED);
    ASSERT_NE(device, nullptr);
    std::strcpy(device->Pba, "A&B<C\"D'E");
    std::string line = Instance(device);
    // The search includes the blanks around the attribute, so the whole value is compared and not
    // just its beginning.
    EXPECT_NE(line.find(" PBA=\"A&amp;B&lt;C&quot;D&apos;E\" "), std::string::npos) << line;
    EXPECT_TRUE(WellFormed(line + "\t</Instance>\n")) << line;
    // A PBA with a control byte is refused, not written raw.
    std::strcpy(device->Pba, "AB\x02");
    line = Instance(device);
    // A refused PBA shows as an empty attribute, while a device without a PBA shows N/A. The two
    // cases stay distinguishable in the report.
    EXPECT_NE(line.find(" PBA=\"\" "), std::string::npos) << line;
    device->Pba[0] = '\0';
    EXPECT_NE(Instance(device).find(" PBA=\"N/A\" "), std::string::npos);
}

TEST_F(XmlReport, VpdFieldsAreEscaped)
{
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED);
    ASSERT_NE(device, nullptr);
    // The literal of V1 is split in two because a hexadecimal escape takes every hex digit that
    // follows: in "\x01bad" the letters b, a and d would become part of the number.
    std::vector<uint16_t> words = VpdStream()
                                      .Str("Fast & <Best> \"NIC\"")
                                      .Ro({{"PN", "x<y&'z"}, {"V0", "1.2.3"}})
                                      .Rw({{"V1", std::string("\x01" "bad")}})
                                      .End()
                                      .Words();
    // The length is handed over as a count of 16-bit words, not of bytes.
    ASSERT_EQ(LoadVPDFromBuffer(words.data(), static_cast<uint32_t>(words.size()), &device->Eeprom.Vpd), VPD_SUCCESS);
    // The writer reports through these two whether a reboot or power cycle is needed. The call
    // requires them, but this test does not look at them.
    bool reboot = false;
    bool power = false;
    std::string text = Written([&](FILE *f) {
        EXPECT_EQ(_VudLogInventoryXmlForDevice(f, device->DefaultFunction, &reboot, &power), 0u);
    });
    // Just the VPD block is cut out and compared; the rest of the element depends on other device
    // data.
    size_t begin = text.find("\t\t<VPD>\n");
    size_t end = text.find("\t\t</VPD>\n");
    ASSERT_NE(begin, std::string::npos) << text;
    ASSERT_NE(end, std::string::npos) << text;
    // The checksum follows from the generated stream, so it is taken from the parsed record and
    // not written out here. The first field merely supplies a starting value that the loop
    // replaces.
    uint8_t checksum = device->Eeprom.Vpd.Fields[0].Checksum;
    for (uint32_t i = 0; i < device->Eeprom.Vpd.FieldCount; i++) {
        if (device->Eeprom.Vpd.Fields[i].Type == VPD_TYPE_CHECKSUM) {
            checksum = device->Eeprom.Vpd.Fields[i].Checksum;
        }
    }
    char rv[64];
    // The checksum is printed in upper-case hex without a leading zero: a value of 0x0A would
    // appear as "A".
    std::snprintf(rv, sizeof(rv), "\t\t\t<VPDField type=\"Checksum\" key=\"RV\">%X</VPDField>\n", checksum);
    // The fields keep their order in the stream, with the checksum between the readable and the
    // writable ones. V1 holds a control byte and loses its text but not its element, and the
    // fields beside it are unaffected.
    EXPECT_EQ(text.substr(begin, end - begin),
              "\t\t<VPD>\n"
              "\t\t\t<VPDField type=\"String\">Fast &amp; &lt;Best&gt; &quot;NIC&quot;</VPDField>\n"
              "\t\t\t<VPDField type=\"Readable\" key=\"PN\">x&lt;y&amp;&apos;z</VPDField>\n"
              "\t\t\t<VPDField type=\"Readable\" key=\"V0\">1.2.3</VPDField>\n" +
                  std::string(rv) + "\t\t\t<VPDField type=\"Writable\" key=\"V1\"></VPDField>\n");
    EXPECT_TRUE(WellFormed(text)) << text;
}

TEST_F(XmlReport, ModuleElementsAndTheStatusLine)
{
    // The new version comes before the previous one in the arguments. A finished action with
    // result 6 gives "Fail" and the message of that id, to which the writer adds a full stop.
    std::string failed = Written([](FILE *f) {
        _VudLogInventoryXmlModule(f, false, "NVM", "80001234", "80000001", VUD_ACTION_DONE, 6, false);
    });
    EXPECT_EQ(failed, std::string("\t\t<Module type=\"NVM\" version=\"80001234\" previous_version=\"80000001\">\n"
                                  "\t\t\t<Status result=\"Fail\" id=\"6\">") +
                          VudGetMessage(VUD_MESSAGE_KIND_ERROR, 6) + ".</Status>\n\t\t</Module>\n");
    // In an inventory report a module without previous version shows
    // whether its update is available; the recovery layout never does.
    EXPECT_EQ(Written([](FILE *f) { _VudLogInventoryXmlModule(f, true, "EPROM", "8000ABCD", "", 2, 0, false); }),
              "\t\t<Module type=\"EPROM\" version=\"8000ABCD\" update=\"1\">\n\t\t</Module>\n");
    // The last argument selects the recovery layout. Action 2, which gives update="1" in the
    // ordinary layout, leaves no trace here, and the version is left out too.
    EXPECT_EQ(Written([](FILE *f) { _VudLogInventoryXmlModule(f, true, "NVM", "", "", 2, 0, true); }),
              "\t\t<Module type=\"NVM\" recovery=\"1\">\n\t\t</Module>\n");
    // The arguments are those of the first EPROM call, so the missing update attribute comes from
    // the report mode alone. The mode stays set until TearDown.
    _VudSetReportMode(VUD_REPORT_MODE_UPDATE);
    EXPECT_EQ(Written([](FILE *f) { _VudLogInventoryXmlModule(f, true, "EPROM", "8000ABCD", "", 2, 0, false); }),
              "\t\t<Module type=\"EPROM\" version=\"8000ABCD\">\n\t\t</Module>\n");
}

TEST_F(XmlReport, FunctionThatFailedItsInitializationShowsOnlyTheAccessError)
{
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_INIT_FAILED);
    ASSERT_NE(device, nullptr);
    bool reboot = false;
    bool power = false;
    std::string text = Written([&](FILE *f) {
        EXPECT_EQ(_VudLogInventoryXmlForDevice(f, device->DefaultFunction, &reboot, &power), 0u);
    });
    // The comparison covers the entire element, which shows that no Module or VPD part follows the
    // error. As the function has no status of its own, id 8 is used.
    EXPECT_EQ(text, Instance(device) +
                        "\t\t<Status result=\"Fail\" id=\"8\">An error occurred accessing the port</Status>\n"
                        "\t</Instance>\n");
    // A status recorded in the function replaces both the id and the text. No full stop is added
    // here, unlike in a module's status line.
    device->DefaultFunction->Status = 3;
    text = Written([&](FILE *f) {
        EXPECT_EQ(_VudLogInventoryXmlForDevice(f, device->DefaultFunction, &reboot, &power), 0u);
    });
    EXPECT_NE(text.find(std::string("\t\t<Status result=\"Fail\" id=\"3\">") +
                        VudGetMessage(VUD_MESSAGE_KIND_ERROR, 3) + "</Status>\n"),
              std::string::npos)
        << text;
}

// Installed as the device's VudFuncGetNParStatus hook; the mode goes out through the pointer and
// the return value 0 reports success.
uint32_t NicPartitioningMode2(VUD_FUNCTION *, uint8_t *Mode)
{
    *Mode = 2;
    return 0;
}

TEST_F(XmlReport, NicPartitioningNumbersThePortsOfEveryPciDevice)
{
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED);
    ASSERT_NE(device, nullptr);
    device->DefaultFunction->AdapterNode->DeviceLocation.DeviceFunction = (2u << 5) | 1u;  // device 1, function 2
    // Without partitioning the port is simply the PCI function number, 2.
    uint32_t port = 0;
    ASSERT_EQ(_VudGetPciFunction(device->DefaultFunction, &port), 0u);
    EXPECT_EQ(port, 2u);
    device->Tdi.VudFuncGetNParStatus = NicPartitioningMode2;
    ASSERT_EQ(_VudGetPciFunction(device->DefaultFunction, &port), 0u);
    // With partitioning the PCI device number counts as well, at eight functions each: 1 * 8 + 2 =
    // 10.
    EXPECT_EQ(port, 10u);
    std::string line = Instance(device);
    EXPECT_NE(line.find(" func=\"10\" "), std::string::npos) << line;
    // func counts from zero and port_id from one, so port 10 is named "Port 11".
    EXPECT_NE(line.find(" port_id=\"Port 11 of "), std::string::npos) << line;
}

TEST_F(XmlReport, DocumentWithoutDevicesAndTheUpdateIndications)
{
    vudtest::TempFile file("", "report.xml");
    // An empty list is no error for the writer: it returns 0 and puts the failure into the
    // document.
    ASSERT_EQ(_VudLogInventoryXml(m_list.List(), file.Path().c_str()), 0u);
    EXPECT_EQ(vudtest::ReadWhole(file.Path()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceInventory lang=\"en\">\n"
              "\t<Status result=\"Fail\" id=\"8\">No devices on the list.</Status>\n</DeviceInventory>\n");
    // An updated device that needs a power cycle: RebootRequired 0.
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED | VUD_FLAG_MATCHED);
    ASSERT_NE(device, nullptr);
    // The three values are the action, its comment and the result id; result 0 stands for success.
    device->Nvm.Action = {VUD_ACTION_DONE, 0, 0};
    // Both flags are set on purpose. The power cycle outranks the reboot, so the tail expected
    // below has RebootRequired 0 and PowerCycleRequired 1.
    device->ResetType = VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_POWER;
    _VudSetReportMode(VUD_REPORT_MODE_UPDATE);
    ASSERT_EQ(_VudLogInventoryXml(m_list.List(), file.Path().c_str()), 0u);
    std::string text = vudtest::ReadWhole(file.Path());
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test of the document's beginning.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceUpdate lang=\"en\">\n\t<Instance ", 0),
              0u)
        << text;
    const std::string tail = "\t<NextUpdateAvailable> 0 </NextUpdateAvailable>\n\t<RebootRequired> 0 </RebootRequired>\n"
                             "\t<PowerCycleRequired> 1 </PowerCycleRequired>\n</DeviceUpdate>\n";
    // Needed before the subtraction: with a shorter text the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_TRUE(XmlWellFormed(file.Path()));
    // Only the reboot: RebootRequired 1.
    device->ResetType = VUD_RESET_FLAG_REBOOT;
    ASSERT_EQ(_VudLogInventoryXml(m_list.List(), file.Path().c_str()), 0u);
    EXPECT_NE(vudtest::ReadWhole(file.Path()).find("\t<RebootRequired> 1 </RebootRequired>\n"), std::string::npos);
}

// OEM flow 3: the message id that combines the module results of a device.
TEST_F(XmlReport, OemFlowThreeStatusIds)
{
    // NVM result 24 stands while the EEPROM result is 0 but gives way to the EEPROM's 8, whereas
    // 23 stays in front of that 8. Result 7 is reported under id 6. For a reported skip the
    // comment, not the result, picks the id: an older image gives 34, a blocked rollback 25 and
    // lockdown 29.
    struct Case {
        VUD_MODULE_ACTION Nvm;
        VUD_MODULE_ACTION Eeprom;
        uint32_t Id;
    } cases[] = {
        {{VUD_ACTION_DONE, 0, 24}, {VUD_ACTION_DONE, 0, 0}, 24},
        {{VUD_ACTION_DONE, 0, 24}, {VUD_ACTION_DONE, 0, 8}, 8},
        {{VUD_ACTION_DONE, 0, 23}, {VUD_ACTION_DONE, 0, 8}, 23},
        {{VUD_ACTION_DONE, 0, 0}, {VUD_ACTION_DONE, 0, 0}, 0},
        {{VUD_ACTION_DONE, 0, 7}, {VUD_ACTION_NONE, 0, 0}, 6},
        {{VUD_ACTION_SKIP_REPORTED, VUD_COMMENT_OLDER_IMAGE, 0}, {VUD_ACTION_NONE, 0, 0}, 34},
        {{VUD_ACTION_SKIP_REPORTED, VUD_COMMENT_ROLLBACK_BLOCKED, 0}, {VUD_ACTION_NONE, 0, 0}, 25},
        {{VUD_ACTION_SKIP_REPORTED, VUD_COMMENT_LOCKDOWN, 0}, {VUD_ACTION_NONE, 0, 0}, 29},
    };
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED | VUD_FLAG_MATCHED);
    ASSERT_NE(device, nullptr);
    vudtest::TempFile file("", "report.xml");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Id);
        // One device serves all rows, so both actions are set anew each time.
        device->Nvm.Action = c.Nvm;
        device->Eeprom.Action = c.Eeprom;
        ASSERT_EQ(_VudLogInventoryXmlCustom3(m_list.List(), file.Path().c_str()), 0u);
        std::string text = vudtest::ReadWhole(file.Path());
        char status[256];
        // Any id other than 0 makes the result "false", and the same id selects the message text.
        // Unlike a module's status line, this one has no full stop added.
        std::snprintf(status, sizeof(status), "\t\t\t<SPStatus result=\"%s\">\n\t\t\t\t<Message id=\"%u\">%s</Message>\n",
                      c.Id != 0 ? "false" : "true", c.Id, VudGetMessage(VUD_MESSAGE_KIND_ERROR, c.Id));
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SVMExecution lang=\"en\">\n\t<Device ", 0),
                  0u)
            << text;
        EXPECT_NE(text.find(status), std::string::npos) << text;
        // The device has no reset flag yet, so none of the rows may ask for a reboot.
        EXPECT_NE(text.find("\t<RebootRequired>0</RebootRequired>\n</SVMExecution>\n"), std::string::npos) << text;
        EXPECT_TRUE(XmlWellFormed(file.Path()));
    }
    // A power cycle after a successful NVM update asks for the reboot.
    device->Nvm.Action = {VUD_ACTION_DONE, 0, 0};
    // This flow expresses the power cycle through RebootRequired, while the general update report
    // shows RebootRequired 0 for a device with the power flag.
    device->ResetType = VUD_RESET_FLAG_POWER;
    ASSERT_EQ(_VudLogInventoryXmlCustom3(m_list.List(), file.Path().c_str()), 0u);
    EXPECT_NE(vudtest::ReadWhole(file.Path()).find("\t<RebootRequired>1</RebootRequired>\n"), std::string::npos);
}

TEST_F(XmlReport, OemFlowThreeInventoryDocuments)
{
    vudtest::TempFile file("", "report.xml");
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED | VUD_FLAG_MATCHED);
    ASSERT_NE(device, nullptr);
    // A failed inventory reduces the document to a single status; no device element is written,
    // although the device is selected and matched.
    device->InventoryResult = 3;
    ASSERT_EQ(_VudLogInventoryXmlCustom3(m_list.List(), file.Path().c_str()), 0u);
    EXPECT_EQ(vudtest::ReadWhole(file.Path()),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SVMInventory lang=\"en\">\n"
                          "\t<SPStatus result=\"false\">\n\t\t<Message id=\"3\">") +
                  VudGetMessage(VUD_MESSAGE_KIND_ERROR, 3) + "</Message>\n\t</SPStatus>\n</SVMInventory>\n");
    // Back to 0, or the document would again consist of the error alone. The three version parts
    // set next appear joined by dots as 1.2.3.
    device->InventoryResult = 0;
    device->Eeprom.FamilyVersion[0] = 1;
    device->Eeprom.FamilyVersion[1] = 2;
    device->Eeprom.FamilyVersion[2] = 3;
    ASSERT_EQ(_VudLogInventoryXmlCustom3(m_list.List(), file.Path().c_str()), 0u);
    std::string text = vudtest::ReadWhole(file.Path());
    // The search ends at the opening quote of display, so the wording of the display text is left
    // open.
    EXPECT_NE(text.find("\t\t<Application componentType=\"FRMW\" version=\"1.2.3\" minsrev=\"0\" display=\""),
              std::string::npos)
        << text;
    EXPECT_TRUE(XmlWellFormed(file.Path()));
    // Without its flags the device is left out, and the root element collapses to an empty tag.
    // The call still returns 0.
    device->Flags = 0;
    ASSERT_EQ(_VudLogInventoryXmlCustom3(m_list.List(), file.Path().c_str()), 0u);
    EXPECT_EQ(vudtest::ReadWhole(file.Path()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SVMInventory lang=\"en\"/>\n");
}

TEST_F(XmlReport, OemFlowOneActionTexts)
{
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED);
    ASSERT_NE(device, nullptr);
    // A local record attached to the function; it has to be detached again before it goes out of
    // scope.
    VUD_PHY phy = {};
    device->DefaultFunction->Phy = &phy;
    // Every row is compared with image 1.2.3.4.5, part by part from the left. For 1.2.3.3.9 the
    // fourth part decides (3 is below 4) and the 9 no longer matters, so it is an upgrade. Equal
    // versions give "rewrite" even when the action is to skip; "skip" appears only when the
    // versions differ.
    struct Case {
        uint32_t Device[5];
        uint32_t Action;
        const char *Text;
    } cases[] = {
        {{1, 2, 3, 4, 5}, VUD_ACTION_SKIP, "rewrite"},
        {{1, 2, 3, 4, 5}, VUD_ACTION_UPDATE_REQUIRED, "rewrite"},
        {{1, 2, 3, 4, 6}, VUD_ACTION_UPDATE_REQUIRED, "downgrade"},
        {{1, 2, 3, 3, 9}, VUD_ACTION_UPDATE_REQUIRED, "upgrade"},
        {{1, 2, 3, 4, 6}, VUD_ACTION_SKIP, "skip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const uint32_t image[5] = {1, 2, 3, 4, 5};
        std::memcpy(phy.ImageVersion, image, sizeof(image));
        std::memcpy(phy.DeviceVersion, c.Device, sizeof(c.Device));
        phy.Action.Action = c.Action;
        // Both buffers start empty in each pass, so a text from an earlier row cannot pass for the
        // current one.
        char text[16] = "";
        char comment[64] = "";
        ASSERT_EQ(_VudGetFwItemActionText(device, "PHY", text, sizeof(text), comment, sizeof(comment)), 0u);
        EXPECT_STREQ(text, c.Text);
        // The comment is filled for a skip and stays empty for the other action texts.
        EXPECT_STREQ(comment, std::strcmp(c.Text, "skip") == 0 ? "Invalid image version(s)" : "");
    }
    char text[16] = "";
    // No comment is wanted here: a null buffer with size 0 is accepted, as the successful NVM call
    // below shows.
    EXPECT_EQ(_VudGetFwItemActionText(device, "Rom", text, sizeof(text), nullptr, 0), 4u);
    // In recovery mode the text is "recovery", with no versions set up for the NVM in this test.
    device->Flags |= VUD_FLAG_RECOVERY_MODE;
    ASSERT_EQ(_VudGetFwItemActionText(device, "NVM", text, sizeof(text), nullptr, 0), 0u);
    EXPECT_STREQ(text, "recovery");
    // phy ends with this function while the device record lives on in the fixture, so the pointer
    // must not remain.
    device->DefaultFunction->Phy = nullptr;
}

TEST_F(XmlReport, OemFlowOneDiscoveryWithoutAMatchedDevice)
{
    // The device is selected but not matched, which is not enough to be listed: the root element
    // stays empty.
    ASSERT_NE(m_list.Add(0x3B, VUD_FLAG_SELECTED), nullptr);
    vudtest::TempFile file("", "discovery.xml");
    ASSERT_EQ(_VudLogInventoryXmlCustom1(m_list.List(), file.Path().c_str()), 0u);
    EXPECT_EQ(vudtest::ReadWhole(file.Path()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zantec_rom_discovery version=\"2.0.0.0\"/>\n");
    EXPECT_TRUE(XmlWellFormed(file.Path()));
}

// The NVM item of a device whose product versions cannot be read is an
// NVM item with the versions 0.0.0.
TEST_F(XmlReport, OemFlowOneNvmItemWithoutProductVersions)
{
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED);
    ASSERT_NE(device, nullptr);
    char type[16] = "";
    char version[32] = "";
    char active[32] = "";
    // The call reports 8 and nevertheless fills all three texts, so they can be used after the
    // failure. One size is passed for both version buffers, which therefore have to be equally
    // long.
    EXPECT_EQ(_VudDetermineTypeFromProductVersionsCustom1(device, type, sizeof(type), version, active, sizeof(version)),
              8u);
    EXPECT_STREQ(type, "NVM");
    EXPECT_STREQ(version, "0.0.0");
    EXPECT_STREQ(active, "0.0.0");
}

// A device with two selected ports is discovered through its first port;
// the second loses its selection and is named in the log.
TEST_F(XmlReport, OemFlowOneDiscoversEachDeviceThroughOnePort)
{
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED | VUD_FLAG_MATCHED);
    ASSERT_NE(device, nullptr);
    // Bus 0x3B and device 0 are those of the first port; just the function number, in the upper
    // three bits, differs.
    BROX_ADAPTER_NODE second = {};
    second.DeviceLocation.Bus = 0x3B;
    second.DeviceLocation.DeviceFunction = 1u << 5;  // function 1
    ASSERT_EQ(_VudAddNewFunction(device, &second), 0u);
    // The new function is appended, so it is found at the tail and the first port remains at the
    // head.
    auto *port1 = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetTail(&device->FunctionList)));
    port1->Flags = VUD_FLAG_SELECTED | VUD_FLAG_MATCHED;
    vudtest::LogCapture log;
    // The flag passed in is the one taken from the surplus port.
    ASSERT_EQ(VudPrintDiscoverySkippingMessage(m_list.List(), VUD_FLAG_SELECTED), 0u);
    auto *port0 = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetHead(&device->FunctionList)));
    EXPECT_NE(port0->Flags & VUD_FLAG_SELECTED, 0u);
    EXPECT_EQ(port1->Flags & VUD_FLAG_SELECTED, 0u);
    // The location is logged in decimal: bus 0x3B appears as 59, followed by device 0 and function
    // 1.
    EXPECT_TRUE(log.Contains("Port: [00:59:00:01] won't be used for discovery.\n")) << log.Text();
    // The default function must be one that stays on the list, so it is set to the first port
    // before the second is removed.
    device->DefaultFunction = port0;
    (void)VudListRemoveItem(&device->FunctionList, VudListGetTail(&device->FunctionList));
}

// The option-ROM component elements: each component on the device, with
// its previous version and a status when the option ROM (or, on a device
// without physical EEPROM, the NVM that carries it) was written.
TEST_F(XmlReport, OptionRomComponentElements)
{
    VUD_DEVICE *device = m_list.Add(0x3B, VUD_FLAG_SELECTED);
    ASSERT_NE(device, nullptr);
    // Versions hold four bytes, of which three are shown: 2, 5, 7, 0 becomes 2.5.7.
    VUD_OROM_COMPONENT pxe = {};
    pxe.Type = 1;
    const uint8_t now[4] = {2, 5, 7, 0};
    const uint8_t before[4] = {2, 4, 1, 0};
    std::memcpy(pxe.DeviceVersion, now, 4);
    std::memcpy(pxe.PreUpdateVersion, before, 4);
    pxe.Flags = VUD_OROM_COMPONENT_ON_DEVICE;
    // A copy with another type and other flags. It is in the image but not on the device, so no
    // expected text below may contain an element for it.
    VUD_OROM_COMPONENT absent = pxe;
    absent.Type = 7;
    absent.Flags = VUD_OROM_COMPONENT_IN_IMAGE;
    ASSERT_EQ(VudListAddItemData(&device->Orom.Components, &pxe, sizeof(pxe)), 0u);
    ASSERT_EQ(VudListAddItemData(&device->Orom.Components, &absent, sizeof(absent)), 0u);
    const std::string name = _VudGetImageTypeName(1);
    const std::string success = std::string("\t\t\t<Status result=\"Success\" id=\"0\">") +
                                VudGetMessage(VUD_MESSAGE_KIND_ERROR, 0) + ".</Status>\n";
    const std::string failure = std::string("\t\t\t<Status result=\"Fail\" id=\"6\">") +
                                VudGetMessage(VUD_MESSAGE_KIND_ERROR, 6) + ".</Status>\n";
    // The status comes from the module that did the writing: in the first case the option ROM with
    // result 0, in the third the NVM with result 6. Where nothing was written, the element shows
    // the update attribute in place of the previous version, 1 for a required update and 0 for a
    // skip.
    struct Case {
        VUD_MODULE_ACTION Orom;
        VUD_MODULE_ACTION Nvm;
        bool KeepOrom;
        std::string Expected;
    } cases[] = {
        {{VUD_ACTION_DONE, 0, 0}, {}, false,
         "\t\t<Module type=\"" + name + "\" version=\"2.5.7\" previous_version=\"2.4.1\">\n" + success +
             "\t\t</Module>\n"},
        {{VUD_ACTION_UPDATE_REQUIRED, 0, 0}, {}, false,
         "\t\t<Module type=\"" + name + "\" version=\"2.5.7\" update=\"1\">\n\t\t</Module>\n"},
        // The NVM written with the option ROM in it.
        {{VUD_ACTION_SKIP, 0, 0}, {VUD_ACTION_DONE, 0, 6}, false,
         "\t\t<Module type=\"" + name + "\" version=\"2.5.7\" previous_version=\"2.4.1\">\n" + failure +
             "\t\t</Module>\n"},
        // ... unless the option ROM was kept (-p).
        {{VUD_ACTION_SKIP, 0, 0}, {VUD_ACTION_DONE, 0, 6}, true,
         "\t\t<Module type=\"" + name + "\" version=\"2.5.7\" update=\"0\">\n\t\t</Module>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Expected);
        device->Orom.Action = c.Orom;
        device->Nvm.Action = c.Nvm;
        // Set or cleared explicitly in each pass, because the run flag would otherwise carry over
        // from the row before.
        if (c.KeepOrom) {
            VudSetFlag(VUD_RUN_KEEP_OROM);
        } else {
            VudClearFlag(VUD_RUN_KEEP_OROM);
        }
        EXPECT_EQ(Written([&](FILE *f) { _VudLogOromComponentsXml(f, device); }), c.Expected);
    }
    VudClearFlag(VUD_RUN_KEEP_OROM);
}

}  // namespace
