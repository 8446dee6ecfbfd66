// The 100-gigabit VSI table, switch configuration and switch resources:
// VSIs added, updated, read and freed through the simulated firmware; the
// initial switch configuration from the simulated firmware and, for the
// answers it does not give, from a fake firmware; mirror rules, resource
// queries and switch IDs refused or sent as the firmware expects.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "sim_fw100.h"
#include "sivo_aq_desc.h"
#include "sivo_brought_up.h"
#include "sivo_fake_csr.h"
#include "sivo_port.h"
#include "sivo_sw_res.h"
#include "sivo_vsi.h"

namespace {

using SivoVsiTable = SivoBroughtUp;

SimFw100Switch &Fw() { return SimFw100Of(SivoSimDevice())->sw; }

// The commands of one opcode the fake firmware took (it also sees the
// tool's own queue set-up).
std::vector<FakeCommand> SentOf(const FakeCsrDevice &fw, uint16_t opcode)
{
    std::vector<FakeCommand> sent;
    for (const FakeCommand &c : fw.Commands) {
        if (KepAdminQGetOpcode(&c.Desc) == opcode) {
            sent.push_back(c);
        }
    }
    return sent;
}

TEST_F(SivoVsiTable, VsisLiveInTheTableFromTheirAddToTheirFree)
{
    const uint64_t adds = SimFwCommandCount(SivoSimDevice(), 0x0210);
    sivo_vsi_ctx ctx = {};
    ctx.alloc_from_pool = 1;
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_add_vsi(hw_, SIVO_MAX_VSI, &ctx, nullptr));
    EXPECT_EQ(adds, SimFwCommandCount(SivoSimDevice(), 0x0210));
    EXPECT_FALSE(sivo_is_vsi_valid(hw_, 767));
    ctx.info[2] = 0x5A;
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_vsi(hw_, 767, &ctx, nullptr));
    ASSERT_TRUE(sivo_is_vsi_valid(hw_, 767));
    EXPECT_FALSE(sivo_is_vsi_valid(hw_, SIVO_MAX_VSI));
    const uint16_t num = sivo_get_hw_vsi_num(hw_, 767);
    ASSERT_EQ(1u, Fw().vsis.count(num));
    EXPECT_EQ(0x5A, Fw().vsis.at(num)[2]);
    EXPECT_EQ(0x5A, sivo_get_vsi_ctx(hw_, 767)->info[2]);

    // A chosen number; a later add of the same handle only renumbers it.
    sivo_vsi_ctx chosen = {};
    chosen.vsi_num = 0x40;
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_vsi(hw_, 767, &chosen, nullptr));
    EXPECT_EQ(0x40, sivo_get_hw_vsi_num(hw_, 767));
    EXPECT_EQ(0x5A, sivo_get_vsi_ctx(hw_, 767)->info[2]);
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_add_vsi(hw_, 766, &chosen, nullptr)); // the number is taken
    EXPECT_FALSE(sivo_is_vsi_valid(hw_, 766));

    sivo_vsi_ctx update = {};
    update.info[9] = 0x77;
    ASSERT_EQ(SIVO_SUCCESS, sivo_update_vsi(hw_, 767, &update, nullptr));
    EXPECT_EQ(0x40, update.vsi_num);
    EXPECT_EQ(0x77, Fw().vsis.at(0x40)[9]);
    sivo_vsi_ctx read = {};
    read.vsi_num = 0x40;
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_vsi_params(hw_, &read, nullptr));
    EXPECT_EQ(0x77, read.info[9]);
    EXPECT_EQ(Fw().vsis.size(), read.vsis_allocd);

    sivo_vsi_ctx gone = {};
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_free_vsi(hw_, 5, &gone, false, nullptr));
    ASSERT_EQ(SIVO_SUCCESS, sivo_free_vsi(hw_, 767, &gone, false, nullptr));
    EXPECT_FALSE(sivo_is_vsi_valid(hw_, 767));
    EXPECT_EQ(0u, Fw().vsis.count(0x40));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_update_vsi(hw_, 767, &update, nullptr));
}

TEST_F(SivoVsiTable, InitialSwitchConfigurationNamesThePortAndTheOwnVsi)
{
    ASSERT_EQ(SIVO_FW_VSI_NUM_NONE, hw_->fw_vsi_num);
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_initial_sw_cfg(hw_));
    EXPECT_EQ(SIM_FW100_OWN_VSI_BASE, hw_->fw_vsi_num);
    EXPECT_EQ(0, hw_->port_info[0].lport);
    EXPECT_EQ(0, hw_->port_info[0].phys_port);
    EXPECT_EQ(SIVO_PORT_FLAG_INTERNAL, hw_->port_info[0].port_flags & SIVO_PORT_FLAG_INTERNAL);
    EXPECT_EQ(SIVO_SUCCESS, sivo_dump_sw_cfg(hw_));
}

// Switch-configuration answers the fake firmware gives page by page.
struct SwCfgPage {
    uint16_t Next;
    std::vector<std::array<uint16_t, 3>> Elements;
};

class SivoSwCfgFake : public ::testing::Test {
protected:
    void SetUp() override
    {
        ports_.resize(SIVO_NUM_PORT_RECORDS);
        for (sivo_port_info &pi : ports_) {
            pi = {};
            pi.hw = fw_.Hw();
        }
        fw_.Hw()->port_info = ports_.data();
        fw_.Hw()->fw_vsi_num = SIVO_FW_VSI_NUM_NONE;
    }
    void TearDown() override { fw_.Hw()->port_info = nullptr; }
    void Answer(std::vector<SwCfgPage> pages)
    {
        pages_ = std::move(pages);
            fw_.Handler = [this](KEP_ADMINQ_DESCRIPTOR &d, std::vector<uint8_t> &buf) {
            if (KepAdminQGetOpcode(&d) != SIVO_AQC_OPC_GET_SW_CFG) {
                return;
            }
            const size_t page = calls_++;
            if (page >= pages_.size()) {
                KepAdminQSetReturnValue(&d, 14);
                return;
            }
            for (size_t i = 0; i < pages_[page].Elements.size(); i++) {
                for (size_t w = 0; w < 3; w++) {
                    KepPutLe16(buf.data() + 6 * i + 2 * w, pages_[page].Elements[i][w]);
                }
            }
            sivo_desc_set16(&d, 18, pages_[page].Next);
            sivo_desc_set16(&d, 20, static_cast<uint16_t>(pages_[page].Elements.size()));
        };
    }
    FakeCsrDevice fw_;
    std::vector<sivo_port_info> ports_;
    std::vector<SwCfgPage> pages_;
    size_t calls_ = 0;
};

TEST_F(SivoSwCfgFake, ElementsFillThePortRecordsAndTheOwnVsi)
{
    struct Case {
        const char *Name;
        std::vector<SwCfgPage> Pages;
        sivo_status Status;
        uint16_t FwVsi;
        size_t Commands;
    } cases[] = {
        {"one port and one VSI", {{0, {{0x0003, 7, 0x0002}, {0x8000 | 0x12, 7, 2}}}}, SIVO_SUCCESS, 0x12, 1},
        {"a second VSI replaces the first", {{0, {{0x8000 | 0x12, 0, 0}, {0x8000 | 0x13, 0, 0}, {1, 0, 0}}}},
         SIVO_SUCCESS, 0x13, 1},
        {"two pages", {{9, {{0x0001, 0, 0}}}, {0, {{0x8000 | 0x20, 0, 0}}}}, SIVO_SUCCESS, 0x20, 2},
        {"more ports than expected", {{0, {{0x8000 | 0x12, 0, 0}, {0x0001, 0, 0}, {0x0002, 0, 0}}}}, SIVO_ERR_CFG,
         0x12, 1},
        {"no own VSI", {{0, {{0x0001, 0, 0}}}}, SIVO_ERR_CFG, SIVO_FW_VSI_NUM_NONE, 1},
        {"a failed page", {{4, {{0x8000 | 0x12, 0, 0}}}}, SIVO_ERR_AQ_ERROR, 0x12, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fw_.Hw()->fw_vsi_num = SIVO_FW_VSI_NUM_NONE;
        fw_.Commands.clear();
        calls_ = 0;
        Answer(c.Pages);
        EXPECT_EQ(c.Status, sivo_get_initial_sw_cfg(fw_.Hw()));
        EXPECT_EQ(c.FwVsi, fw_.Hw()->fw_vsi_num);
        const std::vector<FakeCommand> sent = SentOf(fw_, SIVO_AQC_OPC_GET_SW_CFG);
        ASSERT_EQ(c.Commands, sent.size());
        EXPECT_EQ(0, sivo_desc_get16(&sent[0].Desc, 18));
        if (c.Commands == 2) {
            EXPECT_EQ(c.Pages[0].Next, sivo_desc_get16(&sent[1].Desc, 18));
        }
    }
    // The first case's port record.
    fw_.Hw()->fw_vsi_num = SIVO_FW_VSI_NUM_NONE;
    calls_ = 0;
    Answer({{0, {{0x4005, 7, 0x8003}, {0x8000 | 0x12, 7, 2}}}});
    ports_[0] = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_initial_sw_cfg(fw_.Hw()));
    EXPECT_EQ(5, ports_[0].lport);
    EXPECT_EQ(7, ports_[0].swid);
    EXPECT_EQ(3, ports_[0].pf_vf_num);
    EXPECT_EQ(SIVO_PHYS_PORT_NONE, ports_[0].phys_port);
    EXPECT_EQ(SIVO_PORT_FLAG_VF, ports_[0].port_flags & (SIVO_PORT_FLAG_VF | SIVO_PORT_FLAG_INTERNAL));
}

TEST(SivoSwitchResources, RefusedArgumentsSendNothing)
{
    FakeCsrDevice fw;
    uint16_t rule = SIVO_MIRROR_RULE_ID_NEW;
    const uint16_t far = 768, near = 0x8000 | 12;
    std::vector<uint8_t> buf(1280);
    uint16_t desc = 0;
    struct Case {
        const char *Name;
        sivo_status Got;
        sivo_status Want;
    } cases[] = {
        {"mirror list with VSI 768", sivo_aq_add_update_mirror_rule(fw.Hw(), 1, 3, 1, &far, nullptr, &rule),
         SIVO_ERR_OUT_OF_RANGE},
        {"mirror list without entries", sivo_aq_add_update_mirror_rule(fw.Hw(), 2, 3, 0, nullptr, nullptr, &rule),
         SIVO_ERR_PARAM},
        {"port mirror with a list", sivo_aq_add_update_mirror_rule(fw.Hw(), 6, 3, 1, &near, nullptr, &rule),
         SIVO_ERR_PARAM},
        {"mirror type 0", sivo_aq_add_update_mirror_rule(fw.Hw(), 0, 3, 0, nullptr, nullptr, &rule),
         SIVO_ERR_OUT_OF_RANGE},
        {"delete mirror rule 64", sivo_aq_delete_mirror_rule(fw.Hw(), 64, false, nullptr), SIVO_ERR_OUT_OF_RANGE},
        {"allocation buffer of 1279 bytes", sivo_aq_get_res_alloc(fw.Hw(), nullptr, buf.data(), 1279, nullptr),
         SIVO_ERR_INVAL_SIZE},
        {"no allocation buffer", sivo_aq_get_res_alloc(fw.Hw(), nullptr, nullptr, 1280, nullptr), SIVO_ERR_BAD_PTR},
        {"descriptor buffer of the wrong size",
         sivo_aq_get_res_descs(fw.Hw(), 4, buf.data(), 6, 3, false, &desc, nullptr), SIVO_ERR_PARAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Want, c.Got);
    }
    EXPECT_TRUE(SentOf(fw, SIVO_AQC_OPC_ADD_UPDATE_MIR_RULE).empty());
    EXPECT_TRUE(SentOf(fw, SIVO_AQC_OPC_DEL_MIR_RULE).empty());
    EXPECT_TRUE(SentOf(fw, SIVO_AQC_OPC_GET_RES_ALLOC).empty());
    EXPECT_TRUE(SentOf(fw, SIVO_AQC_OPC_GET_RES_DESC).empty());
}

TEST(SivoSwitchResources, MirrorRuleCarriesItsVsisAndTakesTheRuleIdBack)
{
    FakeCsrDevice fw;
    fw.Handler = [](KEP_ADMINQ_DESCRIPTOR &d, std::vector<uint8_t> &) {
        if (KepAdminQGetOpcode(&d) == SIVO_AQC_OPC_ADD_UPDATE_MIR_RULE) {
            sivo_desc_set16(&d, 16, 0x45);
        }
    };
    const uint16_t list[] = {12, 0x8000 | 700};
    uint16_t rule = SIVO_MIRROR_RULE_ID_NEW;
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_add_update_mirror_rule(fw.Hw(), 1, 9, 2, list, nullptr, &rule));
    EXPECT_EQ(0x05, rule);
    const std::vector<FakeCommand> all = SentOf(fw, SIVO_AQC_OPC_ADD_UPDATE_MIR_RULE);
    ASSERT_EQ(1u, all.size());
    const FakeCommand &sent = all[0];
    EXPECT_EQ(SIVO_AQC_OPC_ADD_UPDATE_MIR_RULE, KepAdminQGetOpcode(&sent.Desc));
    EXPECT_EQ(0, sivo_desc_get16(&sent.Desc, 16));
    EXPECT_EQ(1, sivo_desc_get16(&sent.Desc, 18));
    EXPECT_EQ(2, sivo_desc_get16(&sent.Desc, 20));
    EXPECT_EQ(9, sivo_desc_get16(&sent.Desc, 22));
    EXPECT_EQ(12, KepGetLe16(sent.Buffer.data()));
    EXPECT_EQ(0x8000 | 700, KepGetLe16(sent.Buffer.data() + 2));
    // An existing rule is updated under its ID with the valid bit.
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_add_update_mirror_rule(fw.Hw(), 7, 9, 0, nullptr, nullptr, &rule));
    EXPECT_EQ(0x85, sivo_desc_get16(&SentOf(fw, SIVO_AQC_OPC_ADD_UPDATE_MIR_RULE).back().Desc, 16));
}

TEST(SivoSwitchResources, SwitchIdFreeStillFreesTheCounterAndReportsItsFailureFirst)
{
    struct Case {
        const char *Name;
        uint16_t FailType; // resource type whose free fails (0xFFFF: none)
        sivo_status Status;
    } cases[] = {
        {"both freed", 0xFFFF, SIVO_SUCCESS},
        {"switch ID refused", SIVO_AQC_RES_TYPE_SWID, SIVO_ERR_AQ_ERROR},
        {"counter refused", SIVO_AQC_RES_TYPE_VEB_COUNTER, SIVO_ERR_AQ_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FakeCsrDevice fw;
        fw.Handler = [&](KEP_ADMINQ_DESCRIPTOR &d, std::vector<uint8_t> &buf) {
            if (KepAdminQGetOpcode(&d) == 0x0209 && KepGetLe16(buf.data()) == c.FailType) {
                KepAdminQSetReturnValue(&d, 2);
            }
        };
        EXPECT_EQ(c.Status, sivo_free_sw(fw.Hw(), 4, 9));
        const std::vector<FakeCommand> sent = SentOf(fw, 0x0209);
        ASSERT_EQ(2u, sent.size());
        EXPECT_EQ(SIVO_AQC_RES_TYPE_SWID, KepGetLe16(sent[0].Buffer.data()));
        EXPECT_EQ(4, KepGetLe16(sent[0].Buffer.data() + 4));
        EXPECT_EQ(SIVO_AQC_RES_TYPE_VEB_COUNTER, KepGetLe16(sent[1].Buffer.data()));
        EXPECT_EQ(9, KepGetLe16(sent[1].Buffer.data() + 4));
    }
}

} // namespace
