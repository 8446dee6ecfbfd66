// The one list of named statuses: every name has its own value, the named
// constants and the registry agree, and the image helpers' table is the
// list's late rows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kepstatus.h"
#include "wyxstatus.h"

namespace {

struct ListRow {
    const char *Name;
    KEP_STATUS Value;
    const char *Text;
    bool Prefilled;
};

const std::vector<ListRow> &Rows()
{
    static const std::vector<ListRow> rows = {
#define KEP_STATUS_ROW(Name, Value, Text) {#Name, Value, Text, true},
#define KEP_STATUS_TEXT_AGAIN(Name, Text)
#define KEP_STATUS_MADE_ROW(Name, Value, Text) {#Name, Value, Text, false},
#include "kepstatuses.inc"
#undef KEP_STATUS_ROW
#undef KEP_STATUS_TEXT_AGAIN
#undef KEP_STATUS_MADE_ROW
    };
    return rows;
}

class StatusList : public ::testing::Test {
protected:
    void SetUp() override { _KepResetStatusRegistryStateForTest(); }
    void TearDown() override { _KepResetStatusRegistryStateForTest(); }
};

TEST_F(StatusList, NoTwoNamesShareAValue)
{
    std::map<KEP_STATUS, std::string> byValue;
    for (const ListRow &row : Rows()) {
        SCOPED_TRACE(row.Name);
        auto [it, inserted] = byValue.emplace(row.Value, row.Name);
        EXPECT_TRUE(inserted) << "also named " << it->second;
    }
    // The pre-filled rows hold one status twice.
    EXPECT_EQ(KEP_STATUS_PREFILLED_COUNT - 1 + WyxStatusTextCount, byValue.size());
}

TEST_F(StatusList, EveryPrefilledNameLooksUpItsText)
{
    for (const ListRow &row : Rows()) {
        if (!row.Prefilled) {
            continue;
        }
        SCOPED_TRACE(row.Name);
        EXPECT_STREQ(row.Text, KepGetStatusCodeText(row.Value));
    }
}

TEST_F(StatusList, NamedConstantsCarryTheirDocumentedValues)
{
    const struct {
        KEP_STATUS Named;
        KEP_STATUS Value;
    } cases[] = {
        {KEP_STATUS_NOT_IMPLEMENTED, 0xC86A0003u},
        {KEP_STATUS_ADAPTER_HANDLE_INVALID, 0xC86A2001u},
        {KEP_STATUS_FLASH_ID_UNKNOWN, 0x086A200Eu},
        {BROX_STATUS_RESPONDER_NOT_FOUND, 0x486B7001u},
        {BROX_STATUS_UNKNOWN_LINK_SPEED, 0x886B7008u},
        {BROX_STATUS_CORRELATION_INVALID_SPEED_OR_DUPLEX, 0xC86B6012u},
        {QEL_STATUS_USER_EXIT, 0x486C2000u},
        {WYX_STATUS_INVALID_ADAPTER, 0xC86E0001u},
        {WYX_STATUS_INVALID_FLB_FORMAT, 0xC86E5007u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(c.Value, c.Named);
    }
}

TEST_F(StatusList, ImageHelperTableIsTheListsLateRows)
{
    std::vector<ListRow> late;
    for (const ListRow &row : Rows()) {
        if (!row.Prefilled) {
            late.push_back(row);
        }
    }
    ASSERT_EQ(late.size(), WyxStatusTextCount);
    for (uint32_t i = 0; i < WyxStatusTextCount; i++) {
        SCOPED_TRACE(late[i].Name);
        EXPECT_EQ(late[i].Value & 0xFFFFu, WyxStatusTexts[i].Code);
        EXPECT_STREQ(late[i].Text, WyxStatusTexts[i].Text);
        // Not registered before it is made; made, it reads the list's text.
        EXPECT_EQ(nullptr, KepGetStatusCodeText(late[i].Value));
        EXPECT_EQ(late[i].Value, WyxMakeStatus(WyxStatusTexts[i].Code));
        EXPECT_STREQ(late[i].Text, KepGetStatusCodeText(late[i].Value));
    }
}

} // namespace
