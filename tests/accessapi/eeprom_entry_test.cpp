// EEPROM, shadow RAM and NVM word entry points: results for an unregistered
// handle, an empty slot and bad arguments, the fallbacks and the word log.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kepeeprom.h"
#include "test_adapter.h"

namespace {

struct ResultCase {
    const char *Name;
    std::function<KEP_STATUS(KEP_ADAPTER_HANDLE)> Call;
    KEP_STATUS Invalid;
    KEP_STATUS Empty;
};

uint16_t g_word;
uint32_t g_dword;
uint8_t g_mac[6];
char g_text[64];

const ResultCase kResults[] = {
    {"KepReadAdapterMacAddress", [](KEP_ADAPTER_HANDLE h) { return KepReadAdapterMacAddress(h, g_mac); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepGetEepromSize", [](KEP_ADAPTER_HANDLE h) { return KepGetEepromSize(h, &g_dword); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepReadEeprom16", [](KEP_ADAPTER_HANDLE h) { return KepReadEeprom16(h, 3, &g_word); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepWriteEeprom16", [](KEP_ADAPTER_HANDLE h) { return KepWriteEeprom16(h, 3, 1); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepReadEepromBuffer16", [](KEP_ADAPTER_HANDLE h) { return KepReadEepromBuffer16(h, 0, 1, &g_word); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepWriteEepromBuffer16", [](KEP_ADAPTER_HANDLE h) { return KepWriteEepromBuffer16(h, 0, 1, &g_word); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepUpdateManageabilityCrcs", [](KEP_ADAPTER_HANDLE h) { return KepUpdateManageabilityCrcs(h, nullptr, 0); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepUpdateEepromChecksumAndCrc", [](KEP_ADAPTER_HANDLE h) { return KepUpdateEepromChecksumAndCrc(h); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepReadPartNumberString", [](KEP_ADAPTER_HANDLE h) { return KepReadPartNumberString(h, g_text, &g_dword); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepReadETrackId", [](KEP_ADAPTER_HANDLE h) { return KepReadETrackId(h, &g_dword); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepGetNvmVersionString", [](KEP_ADAPTER_HANDLE h) { return KepGetNvmVersionString(h, g_text); }, 1u,
     KEP_STATUS_NOT_IMPLEMENTED},
    {"KepGetNetlistVersion", [](KEP_ADAPTER_HANDLE h) { return KepGetNetlistVersion(h, nullptr, 0, g_text); }, 1u,
     KEP_STATUS_NOT_IMPLEMENTED},
    {"KepWriteNvmImmediateFields", [](KEP_ADAPTER_HANDLE h) { return KepWriteNvmImmediateFields(h, g_text, 1, 1); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepReadNvmFeatureConfig", [](KEP_ADAPTER_HANDLE h) { return KepReadNvmFeatureConfig(h, 1, g_text, 1, &g_word); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
    {"KepReadMacAddressFromEepromByIndex",
     [](KEP_ADAPTER_HANDLE h) { return KepReadMacAddressFromEepromByIndex(h, 0, g_mac, 0); },
     KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
};

TEST(EepromEntryPoints, InvalidHandleAndEmptySlotResults)
{
    TestAdapter adapter;
    for (const ResultCase &c : kResults) {
        EXPECT_EQ(c.Invalid, c.Call(UnregisteredHandle())) << c.Name;
        EXPECT_EQ(c.Empty, c.Call(adapter.Handle())) << c.Name;
    }
}

TEST(EepromEntryPoints, ArgumentChecksComeBeforeTheFamily)
{
    TestAdapter adapter;
    adapter.AttachEeprom(64);
    struct {
        const char *Name;
        KEP_STATUS Result;
        KEP_STATUS Expected;
    } rows[] = {
        {"read null", KepReadEeprom16(adapter.Handle(), 0, nullptr), 1u},
        {"buffer count 0", KepReadEepromBuffer16(adapter.Handle(), 0, 0, &g_word), 1u},
        {"buffer null", KepWriteEepromBuffer16(adapter.Handle(), 0, 4, nullptr), 1u},
        {"size null", KepGetEepromSize(adapter.Handle(), nullptr), 1u},
        {"image null", KepWriteEepromImage(adapter.Handle(), nullptr, 4, 0, nullptr), 1u},
        {"PBA null", KepReadPbaNumber(adapter.Handle(), nullptr), 1u},
        {"MAC null", KepReadMacAddressFromEeprom(adapter.Handle(), 0, nullptr), 1u},
        {"version null", KepGetNvmVersionString(adapter.Handle(), nullptr), 1u},
        {"immediate fields null", KepWriteNvmImmediateFields(adapter.Handle(), nullptr, 1, 1),
         KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"feature config null", KepWriteNvmFeatureConfig(adapter.Handle(), nullptr, 1, 1),
         KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"read fields null result", KepReadNvmImmediateFields(adapter.Handle(), 1, g_text, 1, nullptr), 1u},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(r.Expected, r.Result) << r.Name;
    }
    EXPECT_EQ(0u, adapter.Reads());
    EXPECT_EQ(0u, adapter.Writes());
}

TEST(EepromEntryPoints, WordLog)
{
    TestAdapter adapter;
    adapter.AttachEeprom(64);
    adapter.Eeprom()[0x12] = 0xBEEF;
    adapter.FailWrite(7, KEP_STATUS_RESOURCE_ALLOCATION_FAILED);
    DebugCapture capture(0x40000);
    uint16_t value = 0;
    ASSERT_EQ(0u, KepReadEeprom16(adapter.Handle(), 0x12, &value));
    EXPECT_EQ(0xBEEF, value);
    EXPECT_EQ(0u, KepWriteEeprom16(adapter.Handle(), 5, 0x1234));
    EXPECT_EQ(KEP_STATUS_RESOURCE_ALLOCATION_FAILED, KepWriteEeprom16(adapter.Handle(), 7, 1));
    uint16_t words[4];
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadEepromBuffer16(adapter.Handle(), 0x20, 4, words));
    adapter.Table().ReadEeprom16 = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadEeprom16(adapter.Handle(), 9, &value));
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Read 0xbeef from word 0x0012\n"));
    EXPECT_NE(std::string::npos, text.find("Wrote 0x1234 to word 5\n"));
    EXPECT_NE(std::string::npos, text.find("Write to word 7 failed code c86a2013 "));
    EXPECT_NE(std::string::npos, text.find("Read from offset 0x0020 failed code c86a0003 "));
    EXPECT_NE(std::string::npos, text.find("Read from word 9 failed code c86a0003 "));
}

TEST(EepromEntryPoints, MacAddressFallbackFromWordsZeroToTwo)
{
    TestAdapter adapter;
    adapter.AttachEeprom(64);
    adapter.Eeprom()[0] = 0x1B00;
    adapter.Eeprom()[1] = 0x01F0;
    adapter.Eeprom()[2] = 0x0302;
    uint8_t mac[6] = {};
    ASSERT_EQ(0u, KepReadMacAddressFromEeprom(adapter.Handle(), 0, mac));
    const uint8_t expected[6] = {0x00, 0x1B, 0xF0, 0x01, 0x02, 0x03};
    EXPECT_EQ(0, memcmp(expected, mac, 6));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, KepReadMacAddressFromEeprom(adapter.Handle(), 1, mac));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadMacAddressFromEeprom(adapter.Handle(), 2, mac));

    // A family answering "not implemented" starts the same fallback.
    adapter.Table().ReadMacAddressFromEeprom = [](KEP_ADAPTER_HANDLE, uint32_t, uint8_t *) -> KEP_STATUS {
        return KEP_STATUS_NOT_IMPLEMENTED;
    };
    memset(mac, 0, sizeof(mac));
    ASSERT_EQ(0u, KepReadMacAddressFromEeprom(adapter.Handle(), 0, mac));
    EXPECT_EQ(0, memcmp(expected, mac, 6));

    // The status of the third read; the words are stored anyway.
    adapter.FailRead(2, KEP_STATUS_FLASH_READ_FAILED);
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, KepReadMacAddressFromEeprom(adapter.Handle(), 0, mac));

    const uint8_t written[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    ASSERT_EQ(0u, KepWriteMacAddressToEeprom(adapter.Handle(), 0, const_cast<uint8_t *>(written)));
    EXPECT_EQ(0xA1A0, adapter.Eeprom()[0]);
    EXPECT_EQ(0xA3A2, adapter.Eeprom()[1]);
    EXPECT_EQ(0xA5A4, adapter.Eeprom()[2]);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
              KepWriteMacAddressToEeprom(adapter.Handle(), 1, const_cast<uint8_t *>(written)));
}

TEST(EepromEntryPoints, FamilyMacAddressIsUsedWhenItAnswers)
{
    TestAdapter adapter;
    adapter.AttachEeprom(64);
    adapter.Table().ReadMacAddressFromEeprom = [](KEP_ADAPTER_HANDLE, uint32_t, uint8_t *mac) -> KEP_STATUS {
        mac[0] = 0x77;
        return KEP_STATUS_FLASH_IMAGE_BAD;
    };
    uint8_t mac[6] = {};
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, KepReadMacAddressFromEeprom(adapter.Handle(), 1, mac));
    EXPECT_EQ(0x77, mac[0]);
    EXPECT_EQ(0u, adapter.Reads());
}

TEST(EepromEntryPoints, GenericEraseWritesEveryWord)
{
    TestAdapter adapter;
    adapter.AttachEeprom(32);
    for (auto &w : adapter.Eeprom()) {
        w = 0x1234;
    }
    adapter.FailWrite(3, KEP_STATUS_RESOURCE_ALLOCATION_FAILED);
    DebugCapture capture(0x40000);
    EXPECT_EQ(0u, KepEraseEeprom(adapter.Handle()));
    EXPECT_EQ(32u, adapter.Writes());
    for (uint32_t i = 0; i < 32; i++) {
        EXPECT_EQ(i == 3 ? 0x1234 : 0xFFFF, adapter.Eeprom()[i]) << i;
    }
    EXPECT_NE(std::string::npos, capture.Text().find("Erasing EEPROM generically\n"));

    // The last write's status is returned.
    adapter.FailWrite(31, KEP_STATUS_FLASH_READ_FAILED);
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, KepEraseEeprom(adapter.Handle()));

    // No size: nothing written, "not implemented".
    TestAdapter bare;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepEraseEeprom(bare.Handle()));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepEraseEeprom(UnregisteredHandle()));
}

TEST(EepromEntryPoints, PbaFallbackFromWordsEightAndNine)
{
    TestAdapter adapter;
    adapter.AttachEeprom(64);
    adapter.Eeprom()[8] = 0x1234;
    adapter.Eeprom()[9] = 0x5678;
    uint32_t pba = 0;
    ASSERT_EQ(0u, KepReadPbaNumber(adapter.Handle(), &pba));
    EXPECT_EQ(0x12345678u, pba);

    pba = 0xAAAAAAAA;
    adapter.FailRead(9, KEP_STATUS_FLASH_READ_FAILED);
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, KepReadPbaNumber(adapter.Handle(), &pba));
    EXPECT_EQ(0xAAAAAAAAu, pba);

    adapter.Table().ReadPbaNumber = [](KEP_ADAPTER_HANDLE, uint32_t *p) -> KEP_STATUS {
        *p = 7;
        return 0;
    };
    ASSERT_EQ(0u, KepReadPbaNumber(adapter.Handle(), &pba));
    EXPECT_EQ(7u, pba);
}

bool g_crcUpdate;
uint32_t g_order;
uint32_t g_crcAt;
uint32_t g_checksumAt;

TEST(EepromEntryPoints, ManageabilityCrcsAndChecksum)
{
    TestAdapter adapter;
    adapter.Table().UpdateManageabilityCrcs = [](KEP_ADAPTER_HANDLE, uint16_t *, uint32_t, bool update) {
        g_crcUpdate = update;
        g_crcAt = ++g_order;
        return KEP_STATUS(KEP_STATUS_EEPROM_ASF1_MISMATCH);
    };
    EXPECT_EQ(KEP_STATUS_EEPROM_ASF1_MISMATCH, KepUpdateManageabilityCrcs(adapter.Handle(), nullptr, 0));
    EXPECT_TRUE(g_crcUpdate);
    EXPECT_EQ(KEP_STATUS_EEPROM_ASF1_MISMATCH, KepValidateManageabilityCrcs(adapter.Handle(), nullptr, 0));
    EXPECT_FALSE(g_crcUpdate);

    g_order = 0;
    adapter.Table().UpdateEepromChecksum = [](KEP_ADAPTER_HANDLE) {
        g_checksumAt = ++g_order;
        return KEP_STATUS(0);
    };
    EXPECT_EQ(0u, KepUpdateEepromChecksumAndCrc(adapter.Handle()));
    EXPECT_TRUE(g_crcUpdate);
    EXPECT_EQ(1u, g_crcAt);
    EXPECT_EQ(2u, g_checksumAt);
}

TEST(EepromEntryPoints, ETrackIdLog)
{
    TestAdapter adapter;
    adapter.Table().ReadETrackId = [](KEP_ADAPTER_HANDLE, uint32_t *id) -> KEP_STATUS {
        *id = 0x8000ABCD;
        return 0;
    };
    DebugCapture capture(0x40000);
    uint32_t id = 0;
    EXPECT_EQ(0u, KepReadETrackId(adapter.Handle(), &id));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepWriteETrackId(adapter.Handle(), 5));
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Read ETrackId: 0x8000abcd\n"));
    EXPECT_NE(std::string::npos, text.find("Write ETrackId failed code C86A0003 "));
}

TEST(EepromEntryPoints, InfoStructureAsksForTheSizeFirst)
{
    TestAdapter adapter;
    EXPECT_EQ(nullptr, KepGetEepromInfoStructure(UnregisteredHandle()));
    KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(adapter.Handle());
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0u, info->SizeInWords);
    adapter.AttachEeprom(512);
    info = KepGetEepromInfoStructure(adapter.Handle());
    EXPECT_EQ(512u, info->SizeInWords);
    EXPECT_EQ(&adapter.Record()->EepromInfo, info);
}

} // namespace
