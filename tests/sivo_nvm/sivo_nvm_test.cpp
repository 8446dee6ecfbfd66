// The 100-gigabit NVM commands through the access layer on the simulated
// adapter: flash reads split at 4 KB sectors, shadow-RAM limits, the active
// bank of each module, versions and part number, checksums, write-activate
// and the minimum security revisions, with their refusals.
#include "sivo_nvm_fixture.h"

#include <cstring>

#include "kepbytes.h"
#include "sivo_common.h"
#include "sivo_nvm.h"
#include "sivo_sendpolicy.h"
#include "sivo_status.h"

namespace {
constexpr uint16_t kReadNvm = 0x0701;
constexpr uint16_t kWriteNvm = 0x0703;
constexpr uint16_t kChecksum = 0x0706;

// The synthetic image of the simulated adapter: two banks per module,
// the first active, each with its own versions.
constexpr uint32_t kNvmPtr = 0x20000;
constexpr uint32_t kNvmSize = 0x200000;
constexpr uint32_t kOromPtr = 0x420000;
constexpr uint32_t kOromSize = 0x100000;
constexpr uint32_t kNetlistPtr = 0x620000;
constexpr uint32_t kNetlistSize = 0x80000;

// Holds the NVM lock for the life of the object.
class NvmLock {
public:
    NvmLock(sivo_hw *hw, uint32_t access) : m_hw(hw) { m_status = sivo_acquire_nvm(hw, access); }
    ~NvmLock()
    {
        if (m_status == SIVO_SUCCESS) {
            sivo_release_nvm(m_hw);
        }
    }
    sivo_status Status() const { return m_status; }

private:
    sivo_hw *m_hw;
    sivo_status m_status;
};
} // namespace

TEST_F(SivoNvmTest, BringUpFindsTheFlashLayoutAndTheVersionsOfTheActiveBanks)
{
    Open();
    const sivo_flash_info &flash = hw_->flash;
    EXPECT_EQ(0x1000000u, flash.flash_size);
    EXPECT_EQ(0x8000u, flash.sr_words);
    EXPECT_FALSE(flash.blank_nvm_mode);
    struct Bank {
        const char *module;
        uint32_t ptr, size, wantPtr, wantSize;
        uint8_t bank;
    } banks[] = {
        {"nvm", flash.banks.nvm_ptr, flash.banks.nvm_size, kNvmPtr, kNvmSize, flash.banks.nvm_bank},
        {"orom", flash.banks.orom_ptr, flash.banks.orom_size, kOromPtr, kOromSize, flash.banks.orom_bank},
        {"netlist", flash.banks.netlist_ptr, flash.banks.netlist_size, kNetlistPtr, kNetlistSize,
         flash.banks.netlist_bank},
    };
    for (const Bank &bank : banks) {
        SCOPED_TRACE(bank.module);
        EXPECT_EQ(bank.wantPtr, bank.ptr);
        EXPECT_EQ(bank.wantSize, bank.size);
        EXPECT_EQ(SIVO_1ST_FLASH_BANK, bank.bank);
    }
    EXPECT_EQ(4u, flash.nvm.major);
    EXPECT_EQ(40u, flash.nvm.minor);
    EXPECT_EQ(0x8001A2B3u, flash.nvm.eetrack);
    EXPECT_EQ(1u, flash.nvm.srev);
    EXPECT_EQ(2u, flash.orom.major);
    EXPECT_EQ(300u, flash.orom.build);
    EXPECT_EQ(1u, flash.orom.patch);
    EXPECT_EQ(1u, flash.orom.srev);
    EXPECT_EQ(4u, flash.netlist.major);
    EXPECT_EQ(1u, flash.netlist.minor);
    EXPECT_EQ(0x15u, flash.netlist.type);
    EXPECT_EQ(7u, flash.netlist.rev);
    EXPECT_EQ(0x12345678u, flash.netlist.hash);
    EXPECT_EQ(2u, flash.netlist.cust_ver);
    EXPECT_NE(std::string::npos, Debug().find("Predicted flash size is 16777216 bytes"));
    EXPECT_NE(std::string::npos, Debug().find("Found CIVD section at offset 1024"));
}

TEST_F(SivoNvmTest, FlatReadsNeverCrossA4KbSector)
{
    Open();
    NvmLock lock(hw_, SIVO_RES_READ);
    ASSERT_EQ(SIVO_SUCCESS, lock.Status());
    struct Case {
        uint32_t offset, length, commands;
    } cases[] = {
        {0x0F00, 8192, 3}, // 256 + 4096 + 3840
        {0x1000, 4096, 1},
        {0x0FFF, 2, 2},
        {0x20000 - 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        std::vector<uint8_t> data(c.length, 0xEE);
        uint32_t length = c.length;
        SimFwClearCommandLog(Device());
        ASSERT_EQ(SIVO_SUCCESS, sivo_read_flat_nvm(hw_, c.offset, &length, data.data(), false));
        EXPECT_EQ(c.length, length);
        EXPECT_EQ(c.commands, SimFwCommandCount(Device(), kReadNvm));
        EXPECT_EQ(Flash(c.offset, c.length), data);
    }
    // A read running past the 16 MB the commands address stops at the chunk
    // that does not fit; the length says how much was read before it.
    std::vector<uint8_t> data(0x2000);
    uint32_t length = 0x2000;
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_read_flat_nvm(hw_, 0xFFF000, &length, data.data(), false));
    EXPECT_EQ(0x1000u, length);
    // Offsets above 24 bits are refused before anything is sent.
    SimFwClearCommandLog(Device());
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_read_nvm(hw_, 0, 0x1000000, 1, data.data(), true, false, nullptr));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), kReadNvm));
}

TEST_F(SivoNvmTest, ShadowRamReadsAndWritesStopAtTheirLimits)
{
    Open();
    const uint16_t last = static_cast<uint16_t>(hw_->flash.sr_words - 1);
    uint16_t word = 0;
    EXPECT_EQ(SIVO_SUCCESS, sivo_read_sr_word(hw_, last, &word));
    uint16_t words[2] = {};
    uint16_t count = 2;
    SimFwClearCommandLog(Device());
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_read_sr_buf(hw_, last, &count, words));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0u, SimFwCommandCount(Device(), kReadNvm));
    EXPECT_NE(std::string::npos, Debug().find("NVM error: requested data is beyond Shadow RAM limit"));

    NvmLock lock(hw_, SIVO_RES_WRITE);
    ASSERT_EQ(SIVO_SUCCESS, lock.Status());
    const uint16_t value = 0x5AA5;
    ASSERT_EQ(SIVO_SUCCESS, __sivo_write_sr_word(hw_, 2047, &value));
    ASSERT_EQ(SIVO_SUCCESS, sivo_read_sr_word_aq(hw_, 2047, &word));
    EXPECT_EQ(value, word);

    std::vector<uint16_t> many(2049, 0x1234);
    struct Refusal {
        uint32_t offset;
        uint16_t words;
        const char *message;
    } refusals[] = {
        {2047, 2, "NVM error: cannot spread over two sectors."},
        {0, 2049, "NVM error: tried to access 2049 words, limit is 2048."},
        {hw_->flash.sr_words, 1, "NVM error: offset beyond SR lmt."},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.message);
        SimFwClearCommandLog(Device());
        EXPECT_EQ(SIVO_ERR_PARAM, __sivo_write_sr_buf(hw_, r.offset, r.words, many.data()));
        EXPECT_EQ(0u, SimFwCommandCount(Device(), kWriteNvm));
        EXPECT_NE(std::string::npos, Debug().find(r.message));
    }
}

TEST_F(SivoNvmTest, ShadowRamWriteWithoutTheWriteLockIsRefusedByTheFirmware)
{
    Open();
    const uint16_t value = 0x1111;
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, __sivo_write_sr_word(hw_, 0x100, &value));
    EXPECT_EQ(SIVO_AQ_RC_EACCES, hw_->adminq.sq_last_status);
}

TEST_F(SivoNvmTest, EachModuleIsReadFromItsActiveOrItsInactiveBank)
{
    Open();
    struct Case {
        uint16_t module;
        uint32_t ptr, size;
    } cases[] = {
        {SIVO_NVM_MODULE, kNvmPtr, kNvmSize},
        {SIVO_OROM_MODULE, kOromPtr, kOromSize},
        {SIVO_NETLIST_MODULE, kNetlistPtr, kNetlistSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        std::vector<uint8_t> data(0x1100);
        ASSERT_EQ(SIVO_SUCCESS,
                  sivo_read_flash_module(hw_, SIVO_ACTIVE_FLASH_BANK, c.module, 0x0F80, data.data(), 0x1100));
        EXPECT_EQ(Flash(c.ptr + 0x0F80, 0x1100), data);
        ASSERT_EQ(SIVO_SUCCESS,
                  sivo_read_flash_module(hw_, SIVO_INACTIVE_FLASH_BANK, c.module, 0x0F80, data.data(), 0x1100));
        EXPECT_EQ(Flash(c.ptr + c.size + 0x0F80, 0x1100), data);
    }
    sivo_nvm_info nvm = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_inactive_nvm_ver(hw_, &nvm));
    EXPECT_EQ(4u, nvm.major);
    EXPECT_EQ(30u, nvm.minor);
    EXPECT_EQ(0x80019F00u, nvm.eetrack);
    sivo_orom_info orom = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_inactive_orom_ver(hw_, &orom));
    EXPECT_EQ(0u, orom.patch);
    sivo_netlist_info netlist = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_inactive_netlist_ver(hw_, &netlist));
    EXPECT_EQ(0u, netlist.minor);
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_netlist_ver(hw_, &netlist));
    EXPECT_EQ(1u, netlist.minor);

    // Activating the three modules and the EMP reset make the control word
    // name the second banks, which become the active ones.
    ASSERT_EQ(SIVO_SUCCESS, sivo_nvm_write_activate(hw_, 0x0038, nullptr));
    // The EMP reset restarts the firmware under the command, which may not
    // see its answer; what counts is the firmware's state afterwards.
    (void)sivo_aq_nvm_update_empr(hw_);
    ASSERT_EQ(SIVO_SUCCESS, sivo_wait_reset_done(hw_));
    ASSERT_EQ(SIVO_SUCCESS, sivo_determine_active_flash_banks(hw_));
    EXPECT_EQ(SIVO_2ND_FLASH_BANK, hw_->flash.banks.nvm_bank);
    EXPECT_EQ(SIVO_2ND_FLASH_BANK, hw_->flash.banks.orom_bank);
    EXPECT_EQ(SIVO_2ND_FLASH_BANK, hw_->flash.banks.netlist_bank);
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_nvm_ver_info(hw_, SIVO_ACTIVE_FLASH_BANK, &nvm));
    EXPECT_EQ(30u, nvm.minor);
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_inactive_nvm_ver(hw_, &nvm));
    EXPECT_EQ(40u, nvm.minor);
}

TEST_F(SivoNvmTest, ModuleReadsRefuseUnknownModulesAndSelections)
{
    Open();
    uint8_t data[4] = {};
    SimFwClearCommandLog(Device());
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_read_flash_module(hw_, SIVO_ACTIVE_FLASH_BANK, 0x48, 0, data, sizeof(data)));
    EXPECT_NE(std::string::npos, Debug().find("Unexpected value for flash module: 0x0048"));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_read_flash_module(hw_, 2, SIVO_NVM_MODULE, 0, data, sizeof(data)));
    EXPECT_NE(std::string::npos, Debug().find("Unexpected value for flash bank selection: 2"));
    EXPECT_NE(std::string::npos, Debug().find("Unable to calculate flash bank offset for module 0x0042"));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), kReadNvm));
}

TEST_F(SivoNvmTest, PartNumberComesFromThePbaBlockOfThePreservedFieldArray)
{
    Open();
    uint8_t pba[32] = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_read_pba_string(hw_, pba, sizeof(pba)));
    EXPECT_STREQ("G12345-000", reinterpret_cast<const char *>(pba));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_read_pba_string(hw_, pba, 10));
    EXPECT_NE(std::string::npos, Debug().find("Buffer too small for PBA data."));
    uint16_t tlv = 0;
    uint16_t tlv_len = 0;
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_get_pfa_module_tlv(hw_, &tlv, &tlv_len, 0x7777));
}

TEST_F(SivoNvmTest, ShadowRamChecksumByTheHostAndByTheFirmware)
{
    Open();
    uint16_t computed = 0;
    EXPECT_EQ(SIVO_SUCCESS, sivo_validate_sr_checksum(hw_, &computed));
    EXPECT_EQ(SIVO_SUCCESS, sivo_nvm_validate_checksum(hw_));
    {
        NvmLock lock(hw_, SIVO_RES_WRITE);
        ASSERT_EQ(SIVO_SUCCESS, lock.Status());
        const uint16_t changed = static_cast<uint16_t>(computed ^ 0x0101);
        ASSERT_EQ(SIVO_SUCCESS, __sivo_write_sr_word(hw_, 0x100, &changed));
    }
    EXPECT_EQ(SIVO_ERR_NVM_CHECKSUM, sivo_validate_sr_checksum(hw_, nullptr));
    EXPECT_EQ(SIVO_ERR_NVM_CHECKSUM, sivo_nvm_validate_checksum(hw_));
    {
        NvmLock lock(hw_, SIVO_RES_WRITE);
        ASSERT_EQ(SIVO_SUCCESS, lock.Status());
        ASSERT_EQ(SIVO_SUCCESS, sivo_update_sr_checksum(hw_));
    }
    EXPECT_EQ(SIVO_SUCCESS, sivo_validate_sr_checksum(hw_, nullptr));
    EXPECT_EQ(SIVO_SUCCESS, sivo_nvm_validate_checksum(hw_));
}

TEST_F(SivoNvmTest, WriteActivateAndTheMinimumSecurityRevisions)
{
    Open();
    uint8_t response = 0xFF;
    EXPECT_EQ(SIVO_SUCCESS, sivo_nvm_write_activate(hw_, 0x0008, &response));
    EXPECT_EQ(0x01u, response); // an EMP reset will switch the NVM bank
    EXPECT_EQ(SIVO_SUCCESS, sivo_nvm_write_activate(hw_, 0x0040, &response));
    EXPECT_EQ(0x00u, response);

    sivo_minsrev_info minsrevs = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_nvm_minsrevs(hw_, &minsrevs));
    EXPECT_EQ(SIVO_MINSREV_NVM_VALID | SIVO_MINSREV_OROM_VALID, minsrevs.valid);
    EXPECT_EQ(1u, minsrevs.nvm);
    EXPECT_EQ(1u, minsrevs.orom);
    sivo_minsrev_info none = {};
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_update_nvm_minsrevs(hw_, &none));
    EXPECT_NE(std::string::npos, Debug().find("At least one of NVM and OROM MinSrev must be valid"));
    sivo_minsrev_info raise = {};
    raise.nvm = 3;
    raise.valid = SIVO_MINSREV_NVM_VALID;
    ASSERT_EQ(SIVO_SUCCESS, sivo_update_nvm_minsrevs(hw_, &raise));
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_nvm_minsrevs(hw_, &minsrevs));
    EXPECT_EQ(3u, minsrevs.nvm);
    EXPECT_EQ(1u, minsrevs.orom);
    EXPECT_EQ(SIVO_SUCCESS, sivo_nvm_sanitize_clean(hw_));
}

TEST_F(SivoNvmTest, BusyAnswersAreRetriedOnTheVirtualClock)
{
    struct Case {
        const char *busy;
        sivo_status status;
        uint64_t commands;
    } cases[] = {{"3", SIVO_SUCCESS, 4}, {"10", SIVO_ERR_AQ_ERROR, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.busy);
        Open(0x1592, std::string("\n[faults]\nport0.fw_busy = ") + c.busy + "\nport0.fw_fault_opcode = 0x0706\n");
        const uint64_t before = SimClockNow();
        EXPECT_EQ(c.status, sivo_nvm_validate_checksum(hw_));
        EXPECT_EQ(c.commands, SimFwCommandCount(Device(), kChecksum));
        // 100 ms between attempts.
        EXPECT_LE((c.commands - 1) * 100000000ull, SimClockNow() - before);
        TearDown();
    }
}

TEST_F(SivoNvmTest, NvmLockHeldElsewhereIsWaitedForOrRefused)
{
    Open(0x1592, "\n[faults]\nport0.nvm_owner = 3000\n");
    EXPECT_EQ(0x1000000u, hw_->flash.flash_size);
    TearDown();

    host_ = std::make_unique<TempSimHost>(SivoNvmHost(0x1592, "\n[faults]\nport0.nvm_owner = refuse\n"));
    ASSERT_TRUE(host_->Ok()) << host_->Error();
    KepResetLayerStateForTest();
    SimClockUseVirtual(true);
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    debug_ = std::make_unique<DebugCapture>(0xFFFFFFFFu);
    EXPECT_NE(0u, KepInitializeAdapter(Location(), nullptr, &handle_, kSivoNvmToolFlags));
    EXPECT_NE(std::string::npos, Debug().find("NVM init error: failed to discover flash size."));
    handle_ = nullptr;
}

TEST_F(SivoNvmTest, PbaSectionSizeDecidesTheStringLength)
{
    Open();
    uint16_t tlv = 0;
    uint16_t tlv_len = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_pfa_module_tlv(hw_, &tlv, &tlv_len, SIVO_SR_PBA_BLOCK_PTR));
    struct Case {
        uint16_t size;
        sivo_status status;
        const char *pba;
    } cases[] = {
        {1, SIVO_SUCCESS, ""},
        {3, SIVO_SUCCESS, "G123"},
        {static_cast<uint16_t>(tlv_len + 1), SIVO_ERR_INVAL_SIZE, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        {
            NvmLock lock(hw_, SIVO_RES_WRITE);
            ASSERT_EQ(SIVO_SUCCESS, lock.Status());
            ASSERT_EQ(SIVO_SUCCESS, __sivo_write_sr_word(hw_, tlv + 2u, &c.size));
        }
        char pba[32] = {'?'};
        EXPECT_EQ(c.status, sivo_read_pba_string(hw_, reinterpret_cast<uint8_t *>(pba), sizeof(pba)));
        if (c.pba != nullptr) {
            EXPECT_STREQ(c.pba, pba);
        }
    }
    EXPECT_NE(std::string::npos, Debug().find("Invalid PBA Block TLV size."));
}
