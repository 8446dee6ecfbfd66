// Device-personalization profiles on a simulated 40-gigabit adapter:
// register sections written in order with the track id, embedded admin
// commands run and marked as run, the device table and package-kind
// checks that refuse before anything is sent, roll-back order, the stop
// at the first failing section, the package walks over truncated tables,
// and the profile information section.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dorv_module_fixture.h"
#include "dorv_profile.h"
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kFirmwareFlags = 0x78001020u;
constexpr uint32_t kTrack = 0x80000011u;
constexpr uint16_t kAddUdpTunnel = 0x0B00;

struct Section {
    uint32_t type;
    std::vector<uint8_t> data;
};

// An embedded command that adds a UDP tunnel port (or runs an opcode the
// firmware does not know).
std::vector<uint8_t> Embedded(uint16_t Opcode, uint16_t Port)
{
    std::vector<uint8_t> command(22, 0);
    KepPutLe16(command.data(), Opcode);
    KepPutLe16(command.data() + 4, Port); // descriptor byte 16
    return command;
}

// A profile segment: the device table, no extra words, the section table.
std::vector<uint8_t> Profile(const std::vector<uint32_t> &Devices, const std::vector<Section> &Sections)
{
    std::vector<uint8_t> segment(84, 0);
    KepPutLe32(segment.data(), DORV_SEGMENT_TYPE_PROFILE);
    KepPutLe32(segment.data() + 80, static_cast<uint32_t>(Devices.size()));
    for (uint32_t device : Devices) {
        segment.resize(segment.size() + 8, 0);
        KepPutLe32(segment.data() + segment.size() - 8, device);
    }
    segment.resize(segment.size() + 4, 0); // no words
    const size_t table = segment.size();
    segment.resize(table + 4 + 4 * Sections.size(), 0);
    KepPutLe32(segment.data() + table, static_cast<uint32_t>(Sections.size()));
    for (size_t i = 0; i < Sections.size(); i++) {
        const size_t at = segment.size();
        KepPutLe32(segment.data() + table + 4 + 4 * i, static_cast<uint32_t>(at));
        segment.resize(at + 16 + Sections[i].data.size(), 0);
        KepPutLe32(segment.data() + at + 4, Sections[i].type);
        KepPutLe32(segment.data() + at + 12, static_cast<uint32_t>(Sections[i].data.size()));
        std::memcpy(segment.data() + at + 16, Sections[i].data.data(), Sections[i].data.size());
    }
    return segment;
}

class DorvProfileTest : public DorvModuleTest {
protected:
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kFirmwareFlags));
    }
    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    SimFw40 *Fw() const { return SimFw40Of(Device()); }
    const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> &Written() const { return Fw()->sw.profileWrites; }
    uint32_t ThisDevice() const { return (0x8086u << 16) | Hw()->device_id; }
    static uint32_t SectionType(const std::vector<uint8_t> &Segment, uint32_t Index)
    {
        const uint32_t table = 84 + 8 * KepGetLe32(Segment.data() + 80) + 4;
        return KepGetLe32(Segment.data() + KepGetLe32(Segment.data() + table + 4 + 4 * Index) + 4);
    }
};

TEST_F(DorvProfileTest, RegisterSectionsWrittenAndEmbeddedCommandsRun)
{
    std::vector<uint8_t> segment = Profile({0x80861234u, ThisDevice()},
                                           {{DORV_SECTION_TYPE_REGISTER, {1, 2, 3, 4, 5, 6, 7, 8}},
                                            {DORV_SECTION_TYPE_AQ, Embedded(kAddUdpTunnel, 4789)},
                                            {0x10, {9, 9, 9, 9}},
                                            {DORV_SECTION_TYPE_REGISTER, {0xA, 0xB, 0xC, 0xD}}});
    ASSERT_EQ(0, dorv_write_profile(Hw(), segment.data(), static_cast<uint32_t>(segment.size()), kTrack));
    ASSERT_EQ(2u, Written().size());
    for (const auto &write : Written()) {
        EXPECT_EQ(kTrack, write.first);
    }
    EXPECT_EQ(24u, Written()[0].second.size());
    EXPECT_EQ(1u, Written()[0].second[16]);
    EXPECT_EQ(20u, Written()[1].second.size());
    EXPECT_EQ(0xAu, Written()[1].second[16]);
    // The embedded command ran: the port is the firmware's, its answer
    // came back into the section, and the section is marked as run.
    EXPECT_EQ(4789u, Fw()->sw.udpPorts[0]);
    EXPECT_EQ(DORV_SECTION_TYPE_AQ_DONE, SectionType(segment, 1));
    EXPECT_EQ(0x10u, SectionType(segment, 2));
    // Written once: a second write is refused before anything is sent.
    SimFwClearCommandLog(Device());
    EXPECT_EQ(DORV_NOT_SUPPORTED, dorv_write_profile(Hw(), segment.data(), static_cast<uint32_t>(segment.size()),
                                                     kTrack));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), DORV_AQC_OPC_WRITE_DDP) + SimFwCommandCount(Device(), kAddUdpTunnel));
}

TEST_F(DorvProfileTest, ChecksRefuseBeforeAnythingIsSent)
{
    const struct {
        const char *name;
        std::vector<uint32_t> devices;
        uint32_t type;
        uint32_t track;
        bool rollback;
        dorv_status expected;
    } rows[] = {
        {"only other devices", {0x80861111u, 0x10EC0001u}, DORV_SECTION_TYPE_REGISTER, kTrack, false,
         DORV_ERR_DEVICE_NOT_SUPPORTED},
        {"track id 0", {}, DORV_SECTION_TYPE_REGISTER, 0, false, DORV_NOT_SUPPORTED},
        {"track id all ones", {}, DORV_SECTION_TYPE_REGISTER, 0xFFFFFFFFu, false, DORV_NOT_SUPPORTED},
        {"a roll-back section in an original package", {}, DORV_SECTION_TYPE_ROLLBACK, kTrack, false,
         DORV_NOT_SUPPORTED},
        {"a register section in a roll-back package", {}, DORV_SECTION_TYPE_REGISTER, kTrack, true,
         DORV_NOT_SUPPORTED},
        {"a run command in a roll-back package", {}, DORV_SECTION_TYPE_AQ_DONE, kTrack, true, DORV_NOT_SUPPORTED},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> segment = Profile(row.devices, {{row.type, {1, 2, 3, 4}}});
        const uint32_t size = static_cast<uint32_t>(segment.size());
        const dorv_status status = row.rollback ? dorv_rollback_profile(Hw(), segment.data(), size, row.track)
                                                : dorv_write_profile(Hw(), segment.data(), size, row.track);
        EXPECT_EQ(row.expected, status);
        EXPECT_TRUE(Written().empty());
    }
    // A section table that leaves the segment is not walked.
    std::vector<uint8_t> segment = Profile({}, {{DORV_SECTION_TYPE_REGISTER, {1, 2, 3, 4}}});
    EXPECT_EQ(DORV_ERR_PARAM, dorv_write_profile(Hw(), segment.data(), static_cast<uint32_t>(segment.size()) - 1,
                                                 kTrack));
    EXPECT_TRUE(Written().empty());
}

TEST_F(DorvProfileTest, RollBackSectionsGoLastFirst)
{
    std::vector<uint8_t> segment =
        Profile({ThisDevice()}, {{DORV_SECTION_TYPE_ROLLBACK, {1}}, {0x10, {2}}, {DORV_SECTION_TYPE_ROLLBACK, {3}}});
    ASSERT_EQ(0, dorv_rollback_profile(Hw(), segment.data(), static_cast<uint32_t>(segment.size()), kTrack));
    ASSERT_EQ(2u, Written().size());
    EXPECT_EQ(3u, Written()[0].second[16]);
    EXPECT_EQ(1u, Written()[1].second[16]);
}

TEST_F(DorvProfileTest, AFailingSectionStopsTheWriteAndKeepsWhatRan)
{
    std::vector<uint8_t> segment = Profile({}, {{DORV_SECTION_TYPE_AQ, Embedded(kAddUdpTunnel, 4789)},
                                                {DORV_SECTION_TYPE_REGISTER, {1, 2, 3, 4}},
                                                {DORV_SECTION_TYPE_AQ, Embedded(0x0FFF, 0)},
                                                {DORV_SECTION_TYPE_REGISTER, {5, 6, 7, 8}}});
    EXPECT_NE(0, dorv_write_profile(Hw(), segment.data(), static_cast<uint32_t>(segment.size()), kTrack));
    EXPECT_EQ(SIM_FW_RC_NOT_SUPPORTED, Hw()->aq.asq_last_status);
    ASSERT_EQ(1u, Written().size());
    EXPECT_EQ(1u, Written()[0].second[16]);
    EXPECT_EQ(DORV_SECTION_TYPE_AQ_DONE, SectionType(segment, 0));
    EXPECT_EQ(DORV_SECTION_TYPE_AQ, SectionType(segment, 2));
}

TEST_F(DorvProfileTest, PackageAndSectionWalks)
{
    std::vector<uint8_t> profile = Profile({}, {{0x10, {1}}, {DORV_SECTION_TYPE_REGISTER, {2}}, {0x10, {3}}});
    // Package: format, two segments (a type-1 one, then the profile).
    std::vector<uint8_t> package(16 + 8, 0);
    KepPutLe32(package.data() + 4, 2);
    KepPutLe32(package.data() + 8, 16);
    KepPutLe32(package.data() + 12, 24);
    KepPutLe32(package.data() + 16, 1);
    package.insert(package.end(), profile.begin(), profile.end());
    const uint32_t size = static_cast<uint32_t>(package.size());
    uint8_t *found = dorv_find_segment_in_package(DORV_SEGMENT_TYPE_PROFILE, package.data(), size);
    EXPECT_EQ(package.data() + 24, found);
    EXPECT_EQ(package.data() + 16, dorv_find_segment_in_package(1, package.data(), size));
    EXPECT_EQ(nullptr, dorv_find_segment_in_package(5, package.data(), size));
    // A segment count past the package's end finds nothing.
    KepPutLe32(package.data() + 4, 0x40000000u);
    EXPECT_EQ(nullptr, dorv_find_segment_in_package(DORV_SEGMENT_TYPE_PROFILE, package.data(), size));

    uint8_t *section = dorv_find_section_in_profile(0x10, profile.data(), static_cast<uint32_t>(profile.size()));
    ASSERT_NE(nullptr, section);
    EXPECT_EQ(1u, section[16]);
    section = dorv_find_section_in_profile(DORV_SECTION_TYPE_REGISTER, profile.data(),
                                           static_cast<uint32_t>(profile.size()));
    ASSERT_NE(nullptr, section);
    EXPECT_EQ(2u, section[16]);
    KepPutLe32(profile.data(), 1); // not a profile segment
    EXPECT_EQ(nullptr, dorv_find_section_in_profile(0x10, profile.data(), static_cast<uint32_t>(profile.size())));
}

TEST_F(DorvProfileTest, ProfileInformationSection)
{
    struct dorv_profile_info info = {};
    info.version = 0x01020304;
    std::memcpy(info.name, "GTP-C profile", 13);
    uint8_t section[DORV_PROFILE_INFO_SECTION_SIZE];
    ASSERT_EQ(0, dorv_add_pinfo_to_list(Hw(), &info, section, kTrack));
    ASSERT_EQ(1u, Written().size());
    const std::vector<uint8_t> &sent = Written()[0].second;
    ASSERT_EQ(64u, sent.size());
    EXPECT_EQ(kTrack, Written()[0].first);
    const uint32_t words[] = {1u | (64u << 16), 16, 16, 48, kTrack, 0x01020304, 1, 0};
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(words[i], KepGetLe32(sent.data() + 4 * i)) << i;
    }
    EXPECT_EQ(0, std::memcmp(sent.data() + 32, info.name, 32));
}
} // namespace
