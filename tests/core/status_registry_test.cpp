// The status word and the process-wide status text registry.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "kepstatus.h"

namespace {

class StatusRegistry : public ::testing::Test {
protected:
    void SetUp() override { _KepResetStatusRegistryStateForTest(); }
    void TearDown() override { _KepResetStatusRegistryStateForTest(); }
};

// Number of used entries; they always form a prefix of the registry.
uint32_t UsedCount()
{
    KEP_STATUS status;
    const char *text;
    uint32_t count = 0;
    while (KepGetStatusRegistryEntryForTest(count, &status, &text)) {
        count++;
    }
    return count;
}

// Makes `count` statuses of the image helpers that the registry does not
// hold yet (codes 0x1000 upwards), each with the text "new".
void MakeNewStatuses(uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        (void)KepMakeStatusCode(KEP_SEVERITY_ERROR, KEP_COMPONENT_IMAGE_HELPERS, 0x1000 + i, "new");
    }
}

TEST_F(StatusRegistry, BuildsTheWordFromSeverityComponentAndCode)
{
    struct Case {
        uint32_t Severity, Component, Code;
        KEP_STATUS Expected;
    };
    const Case cases[] = {
        {3, KEP_COMPONENT_ACCESS_LAYER, 0x2001, 0xC86A2001u},
        {0, KEP_COMPONENT_ACCESS_LAYER, 0x200E, 0x086A200Eu},
        {1, KEP_COMPONENT_DIAGNOSTICS, 0x7001, 0x486B7001u},
        {2, KEP_COMPONENT_DIAGNOSTICS, 0x7008, 0x886B7008u},
        {3, KEP_COMPONENT_CONSOLE, 0x0002, 0xC86C0002u},
        {3, KEP_COMPONENT_IMAGE_HELPERS, 0xFFFF, 0xC86EFFFFu},
        {1, KEP_COMPONENT_IMAGE_HELPERS, 0x0000, 0x486E0000u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.Expected, KepMakeStatusCode(c.Severity, c.Component, c.Code, "text"))
            << std::hex << c.Severity << " " << c.Component << " " << c.Code;
    }
}

TEST_F(StatusRegistry, SeverityAndCodeZeroIsSuccessAndRegistersNothing)
{
    for (uint32_t component : {0x0Au, 0x0Bu, 0x0Cu, 0x0Eu}) {
        EXPECT_EQ(0u, KepMakeStatusCode(0, component, 0, "should not be kept"));
    }
    EXPECT_EQ(KEP_STATUS_PREFILLED_COUNT, UsedCount());
    EXPECT_STREQ("Success", KepGetStatusCodeText(0));
}

TEST_F(StatusRegistry, PrefilledPrefixHas290EntriesWith289DistinctStatuses)
{
    ASSERT_EQ(290u, UsedCount());
    std::set<KEP_STATUS> distinct;
    for (uint32_t i = 0; i < 290; i++) {
        KEP_STATUS status;
        const char *text;
        ASSERT_TRUE(KepGetStatusRegistryEntryForTest(i, &status, &text));
        ASSERT_NE(nullptr, text) << i;
        EXPECT_NE(0u, std::strlen(text)) << i;
        distinct.insert(status);
    }
    EXPECT_EQ(289u, distinct.size());
}

TEST_F(StatusRegistry, PrefilledRowsSitAtTheirPositions)
{
    struct Row {
        uint32_t Index;
        KEP_STATUS Status;
        const char *Text;
    };
    const Row rows[] = {
        // Access layer: general, admin queue, OS and drivers, PCI, adapter,
        // NVM update, feature and firmware tables.
        {0, 0xC86A0002u, "Not enough space"},
        {16, 0xC86A0AD0u, "Tools Admin Queue initialization failed. Queue may be in use"},
        {17, 0xC86A8001u, "Initialization Failed"},
        {49, 0xC86A8028u, "Tool initialization failed. The specified device has a PCIe BAR over the 4GB "
                          "address threshold accessible by this tool."},
        {51, 0xC86A4002u, "Invalid PCI Slot"},
        {61, 0xC86A2001u, "Adapter handle is invalid"},
        {74, 0x086A200Eu, "Flash ID is unknown"},
        {78, 0xC86A2013u, "Resource allocation failed"},
        {154, 0xC86A2FFFu, "NVM Image/Module update failed."},
        {155, 0xC86A1001u, "RSDP BIOS Table was not found"},
        {173, 0xC86A1023u, "Could not get inforamtion from device"},
        {185, 0xC86A1035u, "GPIO not found"},
        // Diagnostics library: tests, transmit/receive, library.
        {186, 0xC86B8001u, "Register test failed"},
        {213, 0xC86B8022u, "The expected Low Power Idle state was not achived."},
        {224, 0x486B7001u, "Responder was not found"},
        {236, 0x486B700Eu, "Packet type 'any'"},
        {258, 0xC86B7024u, "Hw configuration failure"},
        {259, 0x486B6002u, "String was not found in string table"},
        {268, 0xC86B6010u, "Cable diagnostic falure"},
        {270, 0xC86B6012u, "Correlation analysis invalid speed or duplex"},
        {271, 0xC86B6012u, "PHY configuration failed: link is still up"},
        {272, 0xC86B6013u, "Header Type Invalid"},
        // Console layer.
        {273, 0xC86C0002u, "QEL library initialization failed"},
        {282, 0xC86C1001u, "QEL command parse list malformed"},
        {289, 0x486C2000u, "QEL user exit"},
    };
    for (const Row &row : rows) {
        KEP_STATUS status = 0;
        const char *text = nullptr;
        ASSERT_TRUE(KepGetStatusRegistryEntryForTest(row.Index, &status, &text)) << row.Index;
        EXPECT_EQ(row.Status, status) << row.Index;
        EXPECT_STREQ(row.Text, text) << row.Index;
    }
}

TEST_F(StatusRegistry, WholePrefilledListMatchesItsChecksum)
{
    // FNV-1a 64 over every pre-filled entry in order: the status as four
    // little-endian bytes, then the text with its terminating zero. Any
    // dropped, moved or altered row changes it.
    uint64_t hash = 0xCBF29CE484222325ull;
    auto feed = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001B3ull;
    };
    for (uint32_t i = 0; i < KEP_STATUS_PREFILLED_COUNT; i++) {
        KEP_STATUS status;
        const char *text;
        ASSERT_TRUE(KepGetStatusRegistryEntryForTest(i, &status, &text));
        for (int shift = 0; shift < 32; shift += 8) {
            feed(static_cast<uint8_t>(status >> shift));
        }
        for (const char *p = text;; p++) {
            feed(static_cast<uint8_t>(*p));
            if (*p == '\0') {
                break;
            }
        }
    }
    EXPECT_EQ(0xD43D5E6A0D3E58E3ull, hash);
}

TEST_F(StatusRegistry, LookupReturnsTheFirstTextOfTheDoubledStatus)
{
    EXPECT_STREQ("Correlation analysis invalid speed or duplex", KepGetStatusCodeText(0xC86B6012u));
    EXPECT_STREQ("Header Type Invalid", KepGetStatusCodeText(0xC86B6013u));
    EXPECT_STREQ("Not enough space", KepGetStatusCodeText(KEP_STATUS_NOT_ENOUGH_SPACE));
    EXPECT_STREQ("QEL user exit", KepGetStatusCodeText(0x486C2000u));
}

TEST_F(StatusRegistry, ValuesOutsideTheSchemeAndUnknownStatuses)
{
    EXPECT_STREQ("Success", KepGetStatusCodeText(KEP_SUCCESS));
    EXPECT_STREQ("A parameter was invalid", KepGetStatusCodeText(KEP_INVALID_PARAMETER));
    EXPECT_EQ(nullptr, KepGetStatusCodeText(0xC86A0001u));
    EXPECT_EQ(nullptr, KepGetStatusCodeText(0xC86E0001u));
    EXPECT_STREQ("", KepGetStatusCodeTextOrEmpty(0xC86A0001u));
    EXPECT_STREQ("Timeout Error", KepGetStatusCodeTextOrEmpty(KEP_STATUS_TIMEOUT));
}

TEST_F(StatusRegistry, FirstRegistrationWins)
{
    // A pre-filled status keeps its text and takes no new entry.
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              KepMakeStatusCode(KEP_SEVERITY_ERROR, KEP_COMPONENT_ACCESS_LAYER, 0x2001, "Other text"));
    EXPECT_STREQ("Adapter handle is invalid", KepGetStatusCodeText(KEP_STATUS_ADAPTER_HANDLE_INVALID));
    EXPECT_EQ(290u, UsedCount());

    // A new status goes into the first free entry, by pointer; making it
    // again with another text changes nothing.
    static const char first[] = "Image file is bad";
    EXPECT_EQ(0xC86E0042u, KepMakeStatusCode(KEP_SEVERITY_ERROR, KEP_COMPONENT_IMAGE_HELPERS, 0x42, first));
    EXPECT_EQ(0xC86E0042u,
              KepMakeStatusCode(KEP_SEVERITY_ERROR, KEP_COMPONENT_IMAGE_HELPERS, 0x42, "Second text"));
    EXPECT_EQ(first, KepGetStatusCodeText(0xC86E0042u));
    EXPECT_EQ(291u, UsedCount());
    KEP_STATUS status;
    const char *text;
    ASSERT_TRUE(KepGetStatusRegistryEntryForTest(290, &status, &text));
    EXPECT_EQ(0xC86E0042u, status);
    EXPECT_EQ(first, text);
}

TEST_F(StatusRegistry, FullRegistryStillReturnsTheStatusWithoutText)
{
    MakeNewStatuses(1000 - 290);
    ASSERT_EQ(1000u, UsedCount());
    EXPECT_STREQ("new", KepGetStatusCodeText(0xC86E1000u + 709));

    EXPECT_EQ(0xC86EF000u, KepMakeStatusCode(KEP_SEVERITY_ERROR, KEP_COMPONENT_IMAGE_HELPERS, 0xF000, "lost"));
    EXPECT_EQ(nullptr, KepGetStatusCodeText(0xC86EF000u));
    EXPECT_STREQ("", KepGetStatusCodeTextOrEmpty(0xC86EF000u));
    EXPECT_EQ(1000u, UsedCount());
    KEP_STATUS status;
    const char *text;
    EXPECT_FALSE(KepGetStatusRegistryEntryForTest(KEP_STATUS_REGISTRY_SIZE, &status, &text));

    // Lookups still reach every entry, the last one included, and success
    // is still not registered.
    EXPECT_STREQ("Not enough space", KepGetStatusCodeText(KEP_STATUS_NOT_ENOUGH_SPACE));
    EXPECT_EQ(0u, KepMakeStatusCode(0, KEP_COMPONENT_IMAGE_HELPERS, 0, "x"));
    EXPECT_STREQ("Success", KepGetStatusCodeText(0));
}

TEST_F(StatusRegistry, ResetDropsRunTimeRegistrations)
{
    MakeNewStatuses(5);
    ASSERT_EQ(295u, UsedCount());
    _KepResetStatusRegistryStateForTest();
    EXPECT_EQ(290u, UsedCount());
    EXPECT_EQ(nullptr, KepGetStatusCodeText(0xC86E1000u));
    EXPECT_STREQ("GPIO not found", KepGetStatusCodeText(0xC86A1035u));
}

} // namespace
