// Shadow RAM access of the 40-gigabit shared code against the simulated
// firmware: reads by the control registers and by the NVM read command,
// writes within one sector each, the checksum and the protected blocks.
#include <gtest/gtest.h>

#include <vector>

#include "debug_capture.h"
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_nvm.h"
#include "dorv_osdep.h"
#include "dorv_sim_adapter.h"
#include "kepdebugcategories.h"
#include "sim_fw_common.h"

namespace {
// With this id the SRCTL access flag is clear after bring-up, so buffer reads go through the
// control registers and issue no read command.
constexpr uint16_t kFirstGeneration = 0x1572;
// With this id bring-up sets the SRCTL access flag, so buffer reads are carried out as NVM read
// commands.
constexpr uint16_t kSecondGeneration = 0x37D0;


// The count runs from the adapter's creation, so a test takes it once beforehand and compares
// differences; reads made during bring-up then do not matter.
uint64_t Reads(DorvSimAdapter &adapter) { return SimFwCommandCount(adapter.Family().Device(), DORV_AQC_OPC_NVM_READ); }

TEST(DorvNvmSim, BothRoadsReadTheSameShadowRam)
{
    std::vector<uint16_t> byRegisters(4096);
    std::vector<uint16_t> byCommands(4096);
    {
        DorvSimAdapter adapter(kFirstGeneration);
        ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
        dorv_hw &hw = adapter.Hw();
        EXPECT_EQ(hw.flags & DORV_HW_FLAG_AQ_SRCTL_ACCESS_ENABLE, 0u);
        EXPECT_EQ(hw.nvm.sr_size, 0x8000);
        // The command count must stay the same across the read, which shows that the words came by
        // the registers and not by the firmware.
        uint64_t before = Reads(adapter);
        uint16_t words = 4096;
        ASSERT_EQ(dorv_read_nvm_buffer(&hw, 1000, &words, byRegisters.data()), DORV_SUCCESS);
        EXPECT_EQ(words, 4096);
        EXPECT_EQ(Reads(adapter), before);
        (void)dorv_shutdown_adminq(&hw);
    }
    DorvSimAdapter adapter(kSecondGeneration);
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    EXPECT_NE(hw.flags & DORV_HW_FLAG_AQ_SRCTL_ACCESS_ENABLE, 0u);
    uint64_t before = Reads(adapter);
    uint16_t words = 4096;
    // 1000..5095 spans three sectors: 1048 words, 2048 words, 1000 words.
    ASSERT_EQ(dorv_read_nvm_buffer(&hw, 1000, &words, byCommands.data()), DORV_SUCCESS);
    EXPECT_EQ(words, 4096);
    // One command per sector touched: the boundaries at words 2048 and 4096 cut the range into
    // three pieces.
    EXPECT_EQ(Reads(adapter) - before, 3u);
    // The factory images of both generations carry the same words here, but
    // for the entry of the auto-generated pointers section (word 0x07 names
    // it at 0x0A00) that only the second generation fills: its area at 0x37.
    constexpr uint32_t kSecondGenerationEntry = 0x0A00 + 0x37 - 1000;
    // The index is relative to the first word read: 0x0A37 is word 2615, less 1000 gives 1615.
    EXPECT_EQ(byRegisters[kSecondGenerationEntry], 0u);
    EXPECT_NE(byCommands[kSecondGenerationEntry], 0u);
    // The one known difference is levelled out, so that the comparison of the whole vectors fails
    // on any other.
    byCommands[kSecondGenerationEntry] = byRegisters[kSecondGenerationEntry];
    EXPECT_EQ(byCommands, byRegisters);
    uint16_t word = 0;
    // The single-word reads are made while the test itself holds the NVM; the buffer reads above
    // are called without acquiring it first.
    ASSERT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_READ), DORV_SUCCESS);
    ASSERT_EQ(dorv_read_nvm_word(&hw, DORV_SR_NVM_DEV_STARTER_VERSION, &word), DORV_SUCCESS);
    EXPECT_EQ(word, hw.nvm_version);
    // The register reader is called directly although the flag is set for this adapter; it must
    // give the same version word as the reader used just before.
    ASSERT_EQ(dorv_read_nvm_word_srctl(&hw, DORV_SR_NVM_DEV_STARTER_VERSION, &word), DORV_SUCCESS);
    EXPECT_EQ(word, hw.nvm_version);
    dorv_release_nvm(&hw);
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvNvmSim, ReadsOfTheCommandRoadStayInOneSector)
{
    DorvSimAdapter adapter(kSecondGeneration);
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    std::vector<uint16_t> out(2048);
    ASSERT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_READ), DORV_SUCCESS);
    uint64_t before = Reads(adapter);
    // Words 0 to 2047 fill one sector exactly, the largest read a single command takes.
    EXPECT_EQ(dorv_read_nvm_aq(&hw, 0, 2048, 2048, out.data(), true), DORV_SUCCESS);
    EXPECT_EQ(Reads(adapter) - before, 1u);
    DebugCapture log(KEP_DEBUG_SHARED_CODE);
    // The read has a permitted length, but 2049 to 4096 touches two sectors, as word 4096 is the
    // first of the next one.
    EXPECT_EQ(dorv_read_nvm_aq(&hw, 0, 2049, 2048, out.data(), true), DORV_ERR_NVM);
    EXPECT_NE(log.Text().find("NVM read error: cannot spread over two sectors in a single read offset=2049 words=2048\n"),
              std::string::npos);
    // This starts at the last word, 0x7FFF, and would run one word past the 0x8000 words of the
    // Shadow RAM.
    EXPECT_EQ(dorv_read_nvm_aq(&hw, 0, 0x8000 - 1, 2, out.data(), true), DORV_ERR_NVM);
    // One word more than a sector is refused even from a sector's start.
    EXPECT_EQ(dorv_read_nvm_aq(&hw, 0, 0, 2049, out.data(), true), DORV_ERR_NVM);
    // The count has not moved since the first read, so all three refusals came before a command
    // was sent.
    EXPECT_EQ(Reads(adapter) - before, 1u);
    uint16_t words = 2048;
    // The buffer reader accepts what the single command refused and splits it: 2047 words from
    // 2049 to 4095, then one word at 4096. These two commands bring the count from 1 to 3.
    ASSERT_EQ(__dorv_read_nvm_buffer(&hw, 2049, &words, out.data()), DORV_SUCCESS);
    EXPECT_EQ(Reads(adapter) - before, 3u);
    dorv_release_nvm(&hw);
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvNvmSim, WritesAreSplitAtTheSectorBoundary)
{
    DorvSimAdapter adapter(kFirstGeneration);
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    uint16_t data[4] = {0x1111, 0x2222, 0x3333, 0x4444};
    ASSERT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_WRITE), DORV_SUCCESS);
    DebugCapture log(KEP_DEBUG_SHARED_CODE);
    // Words 2046 to 2049 cross the boundary at 2048, so the write is refused as a whole and not
    // cut short; the update count below stays at 0.
    EXPECT_EQ(dorv_write_nvm_aq(&hw, 0, 2046, 4, data, false), DORV_ERR_NVM);
    EXPECT_NE(log.Text().find("dorv_write_nvm_aq: NVM write error: cannot spread over two sectors in a single write.\n"),
              std::string::npos);
    EXPECT_EQ(SimFwCommandCount(adapter.Family().Device(), DORV_AQC_OPC_NVM_UPDATE), 0u);
    // The same words in one piece per sector.
    ASSERT_EQ(__dorv_write_nvm_buffer(&hw, 0, 2046, 2, data), DORV_SUCCESS);
    ASSERT_EQ(dorv_write_nvm_aq(&hw, 0, 2048, 2, data + 2, true), DORV_SUCCESS);
    EXPECT_EQ(SimFwCommandCount(adapter.Family().Device(), DORV_AQC_OPC_NVM_UPDATE), 2u);
    // Each piece's completion event waits on the receive ring.
    dorv_arq_event_info event = {};
    // This receives the number of events still waiting after the one handed out, hence 1 after the
    // first call and 0 after the second.
    uint16_t pending = 0;
    ASSERT_EQ(dorv_receive_arq_event(&hw, &event, &pending), DORV_SUCCESS);
    EXPECT_EQ(KepAdminQGetOpcode(&event.desc), DORV_AQC_OPC_NVM_UPDATE);
    EXPECT_EQ(pending, 1);
    ASSERT_EQ(dorv_receive_arq_event(&hw, &event, &pending), DORV_SUCCESS);
    EXPECT_EQ(pending, 0);
    dorv_release_nvm(&hw);
    uint16_t back[4] = {};
    uint16_t words = 4;
    // The read crosses the boundary at 2048 and goes by the registers on this adapter, so it also
    // shows that words written by command are seen on the other road.
    ASSERT_EQ(dorv_read_nvm_buffer(&hw, 2046, &words, back), DORV_SUCCESS);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(back[i], data[i]) << i;
    }
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvNvmSim, ChecksumIsValidatedAndUpdated)
{
    // On the command road (a whole Shadow RAM through the emulated registers
    // takes too long here; the register road's sum is tested on a register file).
    DorvSimAdapter adapter(kSecondGeneration);
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_WRITE), DORV_SUCCESS);
    uint16_t checksum = 0;
    ASSERT_EQ(dorv_validate_nvm_checksum(&hw, &checksum), DORV_SUCCESS);
    uint16_t word = 0;
    // The word is read first and raised by one, so the sum changes by exactly 1 whatever the image
    // holds there. The word must be one that the checksum covers, or the validation below would
    // still succeed.
    ASSERT_EQ(dorv_read_nvm_word(&hw, 0x100, &word), DORV_SUCCESS);
    word = static_cast<uint16_t>(word + 1);
    ASSERT_EQ(__dorv_write_nvm_word(&hw, 0x100, &word), DORV_SUCCESS);
    // The stored checksum no longer fits the changed word. A null pointer is passed because only
    // the status matters here.
    EXPECT_EQ(dorv_validate_nvm_checksum(&hw, nullptr), DORV_ERR_NVM_CHECKSUM);
    ASSERT_EQ(dorv_update_nvm_checksum(&hw), DORV_SUCCESS);
    uint16_t updated = 0;
    EXPECT_EQ(dorv_validate_nvm_checksum(&hw, &updated), DORV_SUCCESS);
    // The checksum word makes up for the sum of the others, so a sum higher by 1 needs a checksum
    // lower by 1; the cast keeps the result in 16 bits if it wraps below zero.
    EXPECT_EQ(updated, static_cast<uint16_t>(checksum - 1));
    dorv_release_nvm(&hw);
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvNvmSim, ProtectedBlocksAreSavedAndAnAbsentOneIsRefused)
{
    DorvSimAdapter adapter(kFirstGeneration);
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_WRITE), DORV_SUCCESS);
    uint16_t count = 0;
    // A null array asks only for the number of blocks; the second call fills an array of that
    // size. The mask with all bits set selects without narrowing.
    ASSERT_EQ(dorv_get_protected_blocks(&hw, nullptr, &count, 0xFFFFFFFF, nullptr, 0), DORV_SUCCESS);
    ASSERT_GE(count, 1);
    std::vector<dorv_protected_block> blocks(count);
    ASSERT_EQ(dorv_get_protected_blocks(&hw, blocks.data(), &count, 0xFFFFFFFF, nullptr, 0), DORV_SUCCESS);
    std::vector<std::vector<uint16_t>> data;
    for (auto &block : blocks) {
        // One word more than the block's size is allotted, so even a block of size 0 has a buffer.
        // The pointers stay valid while the outer vector grows, because moving an inner vector
        // keeps its storage.
        data.emplace_back(block.size + 1);
        block.data = data.back().data();
    }
    ASSERT_EQ(dorv_read_protected_blocks(&hw, blocks.data(), count, nullptr, 0), DORV_SUCCESS);
    // Merged back onto the device: the words stay what they were.
    ASSERT_EQ(dorv_write_protected_blocks(&hw, blocks.data(), count, nullptr, 0), DORV_SUCCESS);

    // A block whose pointer word is unset cannot be merged.
    uint16_t unset = 0xFFFF;
    ASSERT_EQ(__dorv_write_nvm_word(&hw, blocks[0].location, &unset), DORV_SUCCESS);
    DebugCapture log(KEP_DEBUG_SHARED_CODE);
    // The copy is forced to be a pointer block, while blocks[0] keeps its own flag, which the last
    // count below still needs.
    dorv_protected_block refused = blocks[0];
    refused.is_pointer = true;
    // Taken after the pointer word was overwritten, so that this write is not counted against the
    // refused one.
    uint64_t writes = SimFwCommandCount(adapter.Family().Device(), DORV_AQC_OPC_NVM_UPDATE);
    EXPECT_EQ(dorv_write_protected_block(&hw, &refused, nullptr, 0), DORV_ERR_CONFIG);
    EXPECT_NE(log.Text().find("dorv_write_protected_block: Error. Cannot merge record"), std::string::npos);
    EXPECT_EQ(SimFwCommandCount(adapter.Family().Device(), DORV_AQC_OPC_NVM_UPDATE), writes);
    // And the selection no longer takes it.
    uint16_t after = 0;
    ASSERT_EQ(dorv_get_protected_blocks(&hw, nullptr, &after, 0xFFFFFFFF, nullptr, 0), DORV_SUCCESS);
    // The selection loses a block only if the first one is really reached through a pointer;
    // otherwise the word overwritten was not a pointer and the count stays. With 5 blocks the
    // result is 4 or 5.
    EXPECT_EQ(after, count - (blocks[0].is_pointer ? 1 : 0));
    dorv_release_nvm(&hw);
    (void)dorv_shutdown_adminq(&hw);
}
} // namespace
