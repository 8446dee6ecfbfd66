// A simulated 100-gigabit adapter brought up with three VSIs and a package
// whose hashing block puts packet type p in packet-type group p, and the
// device's view of a VSI's hashing: the packet-type groups its TCAM rows
// match and the field vector each row selects, as the simulated firmware
// holds them.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "sim_fw100.h"
#include "sivo_brought_up.h"
#include "sivo_ddp_package.h"
#include "sivo_fwsvc.h"
#include "sivo_osdep.h"
#include "sivo_prof.h"
#include "sivo_rss.h"
#include "sivo_vsi.h"

// The words of a field vector of the hashing block: the given words from
// the end backwards, the rest empty.
inline std::vector<SimFw100FvWord> SivoRssVector(const std::vector<SimFw100FvWord> &Words)
{
    std::vector<SimFw100FvWord> vector(24, SimFw100FvWord{0xFF, 0x1FF});
    for (size_t k = 0; k < Words.size() && k < vector.size(); k++) {
        vector[vector.size() - 1 - k] = Words[k];
    }
    return vector;
}

class SivoRss : public SivoBroughtUp {
protected:
    static constexpr uint16_t kA = 3, kB = 5, kC = 7;
    static constexpr uint32_t kBlk = SIVO_BLK_RSS;
    static constexpr uint16_t kProfileIds = 0x60, kTcamRows = 0x61;

    void SetUp() override
    {
        SivoBroughtUp::SetUp();
        ASSERT_NE(nullptr, hw_);
        if (LoadPackage()) {
            std::vector<uint8_t> pkg = Package();
            ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteDdpPackage(handle_, pkg.data(), static_cast<uint32_t>(pkg.size())));
            ASSERT_NE(nullptr, hw_->seg);
        }
        for (uint16_t handle : {kA, kB, kC}) {
            sivo_vsi_ctx ctx = {};
            ctx.alloc_from_pool = 1;
            ASSERT_EQ(SIVO_SUCCESS, sivo_add_vsi(hw_, handle, &ctx, nullptr));
        }
    }
    virtual bool LoadPackage() const { return true; }
    static std::vector<uint8_t> Package()
    {
        using namespace ddptest;
        static const uint8_t format[4] = {1, 3, 0, 0};
        static const uint8_t version[4] = {1, 3, 90, 1};
        std::vector<uint8_t> groups(256);
        for (uint32_t p = 0; p < groups.size(); p++) {
            groups[p] = static_cast<uint8_t>(p);
        }
        const std::vector<uint8_t> buffer =
            Buffer({Metadata(version, "hashing"), Counted(42, static_cast<uint16_t>(groups.size()), 0, groups)});
        return ddptest::Package({ConfigSegment(16, format, {buffer})});
    }

    SimFw100 *Fw() { return SimFw100Of(SivoSimDevice()); }
    SimFw100PipeBlock &Pipe() { return Fw()->ddp.pipe[kBlk]; }
    uint16_t HwNum(uint16_t Handle) { return sivo_get_hw_vsi_num(hw_, Handle); }
    size_t Updates() { return Fw()->ddp.updates.size(); }
    size_t InUse(uint16_t Type) { return Fw()->sharedResources.inUse[Type].size(); }
    uint64_t Sent(uint16_t Opcode) { return SimFwCommandCount(SivoSimDevice(), Opcode); }

    // The VSI group the device's VSI translation gives a VSI (0: none).
    uint16_t DeviceGroup(uint16_t Handle)
    {
        auto it = Pipe().vsiGroups.find(HwNum(Handle));
        return it == Pipe().vsiGroups.end() ? 0 : it->second;
    }
    // What the device hashes for a VSI: (packet-type group, field vector)
    // of every live TCAM row of its VSI group.
    std::set<std::pair<uint8_t, std::vector<SimFw100FvWord>>> DeviceHash(uint16_t Handle)
    {
        std::set<std::pair<uint8_t, std::vector<SimFw100FvWord>>> seen;
        const uint16_t group = DeviceGroup(Handle);
        if (group == 0) {
            return seen;
        }
        for (const auto &[address, row] : Pipe().tcam) {
            uint8_t ptg = 0;
            uint16_t vsig = 0;
            if (SimFw100TcamRowMatch(row, &ptg, &vsig) && vsig == group) {
                auto fv = Pipe().fieldVectors.find(row.profile);
                seen.insert({ptg, fv == Pipe().fieldVectors.end() ? std::vector<SimFw100FvWord>() : fv->second});
            }
        }
        return seen;
    }
    std::vector<sivo_flow_profile *> Profiles()
    {
        std::vector<sivo_flow_profile *> found;
        sivo_list_head *head = &hw_->fl_profs[kBlk];
        for (sivo_list_head *l = head->next; l != head; l = l->next) {
            found.push_back(reinterpret_cast<sivo_flow_profile *>(l));
        }
        return found;
    }
    std::vector<sivo_rss_entry *> Entries()
    {
        std::vector<sivo_rss_entry *> found;
        sivo_list_head *head = &hw_->rss_list_head;
        for (sivo_list_head *l = head->next; l != head; l = l->next) {
            found.push_back(reinterpret_cast<sivo_rss_entry *>(l));
        }
        return found;
    }
    uint8_t HwProfileOf(const sivo_flow_profile *Prof)
    {
        uint8_t id = 0xFF;
        EXPECT_EQ(SIVO_SUCCESS, sivo_get_profile_hw_id(hw_, kBlk, Prof->id, &id));
        return id;
    }
    uint16_t ShadowGroup(uint16_t Handle)
    {
        uint16_t vsig = 0xFFFF;
        EXPECT_EQ(SIVO_SUCCESS, sivo_vsi_group_of(hw_, kBlk, HwNum(Handle), &vsig));
        return vsig;
    }
    // Nothing of the hashing is left in the shared code or on the device.
    void ExpectNothingKept()
    {
        EXPECT_TRUE(Profiles().empty());
        EXPECT_TRUE(Entries().empty());
        EXPECT_TRUE(sivo_list_empty(&hw_->blk[kBlk].es.prof_map));
        EXPECT_EQ(0u, InUse(kProfileIds));
        EXPECT_EQ(0u, InUse(kTcamRows));
        EXPECT_TRUE(Pipe().tcam.empty());
        EXPECT_TRUE(Pipe().fieldVectors.empty());
        for (uint16_t handle : {kA, kB, kC}) {
            EXPECT_EQ(0u, ShadowGroup(handle));
            EXPECT_EQ(0u, DeviceGroup(handle));
        }
    }
};

inline uint64_t SivoRssFields(std::initializer_list<uint32_t> Fields)
{
    uint64_t mask = 0;
    for (uint32_t f : Fields) {
        mask |= 1ull << f;
    }
    return mask;
}
