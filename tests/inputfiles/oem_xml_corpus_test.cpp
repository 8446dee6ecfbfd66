// OEM flow 1's XML readers: the fuzz corpus as a regular test, what an
// accepted input puts into its configuration entries, the refusals and
// their messages, and the component version file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "inputfiles_support.h"
#include "../../fuzz/memory_stream.h"
#include "../vud/vud_test_support.h"
#include "vud_custom1.h"
#include "vud_inventory_xml.h"

// The fuzz target's drivers, compiled into this test program.
#include "../../fuzz/oem_xml_inputs.cpp"

namespace {

// Sorts corpus files by name alone: "component" anywhere in the file name marks an input of the
// component version reader. The directory part is not looked at, so a folder with that word in its
// name changes nothing.
bool IsComponentFile(const std::filesystem::path &File)
{
    return File.filename().string().find("component") != std::string::npos;
}

// Initializes the list before the read, so that a caller can ask for its size and free its entries
// after a refusal as well as after a success. The stream is gone when this returns; what the
// entries hold is judged afterwards from the list alone.
uint32_t ReadInput(const std::vector<uint8_t> &Bytes, VUD_LIST *List)
{
    fuzzinput::MemoryStream stream(Bytes.data(), Bytes.size());
    VudListInitialize(List);
    return _VudReadCustom1Stream(stream.File(), List);
}

std::vector<uint8_t> Bytes(const std::string &Text) { return std::vector<uint8_t>(Text.begin(), Text.end()); }

// Reads a corpus file by its bare name. The path starts at KEP_TEST_SOURCE_DIR, so the result does
// not depend on the directory the test program is started in.
std::string Corpus(const char *Name)
{
    auto bytes = corpusfiles::ReadFile(std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz/corpus/oem_xml" / Name);
    return std::string(bytes.begin(), bytes.end());
}

// Seeds are read, near misses refused whole; every input passes the
// fuzz target's checks.
TEST(OemXmlCorpus, SeedsReadAndNearMissesAreRefused)
{
    corpusfiles::ForEachInput("oem_xml", [](const auto &File, const auto &Data) {
        inputtest::ResetLibrary();
        // Both drivers get each input, whichever reader it was written for, so each reader also
        // meets the other one's format.
        VudExerciseOemInputXml(Data.data(), Data.size());
        VudExerciseComponentXml(Data.data(), Data.size());
        if (IsComponentFile(File)) {
            return;
        }
        // The drivers above have already used the library on these bytes. The second reset makes
        // the status below that of a first read.
        inputtest::ResetLibrary();
        VUD_LIST list;
        uint32_t status = ReadInput(Data, &list);
        // A search with rfind from position 0 can only match at the start, so this is a prefix
        // test: "seed_a.xml" is a seed, "old_seed_a.xml" is not.
        bool seed = File.filename().string().rfind("seed_", 0) == 0;
        EXPECT_EQ(seed ? VUD_SUCCESS : VUD_RESULTANT_FILE_ERROR, status);
        // A refused input must leave no entry behind, not even those read before the faulty item,
        // so the list is filled exactly when the file is a seed.
        EXPECT_EQ(seed, VudListGetSize(&list) > 0);
        VudFreeConfigList(&list);
    });
    inputtest::ResetLibrary();
}

TEST(OemInputXml, ItemsBecomeTheEntryImagesVersionsAndActions)
{
    inputtest::ResetLibrary();
    VUD_LIST list;
    ASSERT_EQ(ReadInput(Bytes(Corpus("seed_discovery_input.xml")), &list), VUD_SUCCESS);
    // Asserted and not only expected, because the next line takes the head of the list and
    // dereferences its data.
    ASSERT_EQ(VudListGetSize(&list), 1u);
    const auto *entry = static_cast<const VUD_CONFIG_DEVICE *>(VudListGetItemData(VudListGetHead(&list)));
    EXPECT_STREQ(entry->Name, "40 Gigabit Ethernet Controller Z35 (1572)");
    EXPECT_STREQ(entry->ConnectionName, "vmnic0");
    ASSERT_EQ(entry->VendorCount, 1u);
    EXPECT_EQ(entry->VendorIds[0], 0x8086);
    EXPECT_EQ(entry->SubDeviceIds[0], 0x0001);
    EXPECT_EQ(entry->Bus, 0x3Bu);
    EXPECT_EQ(entry->SlotNumber, 0xFFFFFFFFu);
    const uint8_t mac[6] = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5};
    EXPECT_EQ(std::memcmp(entry->MacAddress, mac, 6), 0);
    // NVM: the later of firmware_id and firmware_file names the image; the
    // third hexadecimal number of each version is its ETrack ID.
    EXPECT_EQ(entry->ETrackId, 0x80001234u);
    EXPECT_EQ(entry->ActiveETrackId, 0x80000FFFu);
    EXPECT_EQ(entry->NvmAction, VUD_ACTION_UPDATE_REQUIRED);
    std::string nvm = entry->NvmImagePath;
    // Only the ending is fixed, as the start of the path is left open here. The length test comes
    // first because size() - 7 would wrap around on a shorter path and compare would throw.
    EXPECT_TRUE(nvm.size() >= 7 && nvm.compare(nvm.size() - 7, 7, "nvm.bin") == 0) << nvm;
    EXPECT_EQ(nvm.find("images/"), std::string::npos) << nvm;
    // ROM 1.2.3: 1 in bits 31-24, 2 in bits 23-8, 3 in bits 7-0.
    EXPECT_EQ(entry->Civd, 0x01000203u);
    // In the same layout 0x01000202 is 1.2.2, one below the image in the lowest part, which goes
    // with the update action expected next.
    EXPECT_EQ(entry->DeviceCivd, 0x01000202u);
    EXPECT_EQ(entry->OromAction, VUD_ACTION_UPDATE_REQUIRED);
    // PHY: one PHY entry for any PHY, with the skip action.
    ASSERT_EQ(VudListGetSize(&entry->PhyList), 1u);
    // The PHY list hangs off the device entry and its items are untyped, so the cast relies on the
    // size check above and the pointer is valid only until the configuration list is freed.
    const auto *phy = static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(VudListGetHead(&entry->PhyList)));
    EXPECT_EQ(phy->Id, 0xFFFFFFFFu);
    EXPECT_EQ(phy->Family, 0xFFFF);
    EXPECT_EQ(entry->PhyAction, VUD_ACTION_SKIP);
    VudFreeConfigList(&list);
    inputtest::ResetLibrary();
}

TEST(OemInputXml, RefusalsNameTheirCause)
{
    // One near miss with the log text that must explain its refusal. The status is the same for
    // each row, so the message is what tells the causes apart.
    struct Case {
        const char *File;
        const char *Message;
    } cases[] = {
        {"miss_root_version.xml", "Invalid XML root element version: 2.0.0.1\n"},
        {"miss_item_type_case.xml", "Invalid Firmware Item type\n"},
        {"miss_mac_with_colons.xml", "Mac Address value incorrect.\n"},
        {"miss_action_word.xml", "Invalid 'action' value.\n"},
        {"miss_long_vendor.xml", "Value record for keyword '<venid' is incorrect.\n"},
        {"miss_missing_vendor.xml", "Keyword '<venid' is required.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        inputtest::ResetLibrary();
        // The capture is made anew for each row, after the reset, so a message logged for an
        // earlier file cannot satisfy a later row.
        vudtest::LogCapture log(0xFFFFFFFFu);
        VUD_LIST list;
        EXPECT_EQ(ReadInput(Bytes(Corpus(c.File)), &list), VUD_RESULTANT_FILE_ERROR);
        EXPECT_EQ(VudListGetSize(&list), 0u);
        EXPECT_TRUE(log.Contains(c.Message)) << log.Text();
        VudFreeConfigList(&list);
    }
    inputtest::ResetLibrary();
}

TEST(OemComponentXml, VersionIsTheValueFollowedByTheRevision)
{
    // One document with the status and the text it must give. The rows with an empty version show
    // that finding no usable package is still a success: in the last one the package has an
    // attribute but sits below another root element.
    struct Case {
        std::string Content;
        uint32_t Status;
        const char *Version;
    } cases[] = {
        {Corpus("seed_component_version.xml"), VUD_SUCCESS, "22.5.01"},
        // A package element without attributes is skipped whole.
        {"<wux_package>\n<version revision=\"1\" value=\"2\"/>\n</wux_package>\n", VUD_SUCCESS, ""},
        {"<other>\n<wux_package a=\"1\">\n<version revision=\"1\" value=\"2\"/>\n</wux_package>\n</other>\n",
         VUD_SUCCESS, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Content);
        inputtest::ResetLibrary();
        fuzzinput::MemoryStream stream(reinterpret_cast<const uint8_t *>(c.Content.data()), c.Content.size());
        // The buffer starts with a marker text. The rows that expect an empty version therefore
        // prove that the reader writes an empty string itself and does not just leave the buffer
        // alone.
        char text[1024] = "unchanged";
        EXPECT_EQ(_VudReadComponentStream(stream.File(), text, sizeof(text)), c.Status);
        EXPECT_STREQ(text, c.Version);
    }
    // A version that does not fit is refused.
    std::string content = Corpus("seed_component_version.xml");
    fuzzinput::MemoryStream stream(reinterpret_cast<const uint8_t *>(content.data()), content.size());
    // "22.5.01" has seven characters and needs eight bytes with its terminator, so this buffer is
    // exactly one byte short.
    char small[7] = "";
    EXPECT_EQ(_VudReadComponentStream(stream.File(), small, sizeof(small)), VUD_INVALID_PARAMETER);
    inputtest::ResetLibrary();
}

}  // namespace
