// The look-up of a VF register window answers from the PF's configuration
// space as it is on disk at the time of the look-up: a /proc/bus/pci image
// rewritten in place (as the kernel access driver of another run on the
// same host writes it) is seen at the next look-up, a PF whose image is
// gone answers from its state's config.bin, and a new host at the same
// location answers from its own files.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "kepbytes.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_sriov.h"

namespace {

constexpr uint32_t kSpaceBytes = SIM_SRIOV_CAPABILITY + 0x40;
constexpr uint64_t kBarFlags = 0xF;
constexpr uint64_t kMovedBase = 0xE8000000ull;
constexpr uint32_t kRegister = 0x10;

std::string HostText(const char *VirtualFunctions)
{
    return std::string("[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                       "\n[adapter pf]\nfamily = 1g\nlocation = 0000:51:00.0\ndevice = 0x1EF0\ndriver = xoln\n"
                       "proc_listed = yes\nvirtual_functions = ") +
           VirtualFunctions + "\n";
}

bool ReadSpace(const std::string &Path, uint8_t *Space)
{
    FILE *file = std::fopen(Path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    const size_t read = std::fread(Space, 1, kSpaceBytes, file);
    std::fclose(file);
    return read == kSpaceBytes;
}

// Writes the first bytes of the image in place: same file, same size.
bool WriteSpace(const std::string &Path, const uint8_t *Space)
{
    FILE *file = std::fopen(Path.c_str(), "r+b");
    if (file == nullptr) {
        return false;
    }
    const size_t written = std::fwrite(Space, 1, kSpaceBytes, file);
    return std::fclose(file) == 0 && written == kSpaceBytes;
}

class SimSriovWindow : public ::testing::Test {
protected:
    void Open(const char *VirtualFunctions)
    {
        host_.reset();
        host_ = std::make_unique<TempSimHost>(HostText(VirtualFunctions));
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        image_ = host_->RootPath("/proc/bus/pci/51/00.0");
        ASSERT_TRUE(ReadSpace(image_, space_));
        cap_ = space_ + SIM_SRIOV_CAPABILITY;
        base_ = KepGetLe32(cap_ + SIM_SRIOV_VF_BAR0) & ~kBarFlags;
        ASSERT_NE(0u, base_);
    }
    void TearDown() override { host_.reset(); }

    // The VF index and offset a look-up of one dword at Address gives, or
    // -1 when no window holds it.
    static int64_t VfAt(uint64_t Address, uint32_t *Offset = nullptr)
    {
        SimSriovVf vf;
        uint32_t offset = 0;
        if (!SimSriovFindWindow(Address, 4, &vf, &offset)) {
            return -1;
        }
        if (Offset != nullptr) {
            *Offset = offset;
        }
        return vf.index;
    }

    std::unique_ptr<TempSimHost> host_;
    std::string image_;
    uint8_t space_[kSpaceBytes] = {};
    uint8_t *cap_ = nullptr;
    uint64_t base_ = 0;
};

TEST_F(SimSriovWindow, AnImageRewrittenInPlaceIsSeenAtTheNextLookUp)
{
    Open("2");
    uint32_t offset = 0;
    ASSERT_EQ(1, VfAt(base_ + SIM_SRIOV_MIN_VF_WINDOW + kRegister, &offset));
    EXPECT_EQ(kRegister, offset);
    EXPECT_EQ(-1, VfAt(base_ + 2 * SIM_SRIOV_MIN_VF_WINDOW));

    // VF enable cleared: no window answers.
    KepPutLe16(cap_ + SIM_SRIOV_CONTROL, KepGetLe16(cap_ + SIM_SRIOV_CONTROL) & ~SIM_SRIOV_VF_ENABLE);
    ASSERT_TRUE(WriteSpace(image_, space_));
    EXPECT_EQ(-1, VfAt(base_ + kRegister));

    // Enabled again with the windows moved and one VF more.
    KepPutLe16(cap_ + SIM_SRIOV_CONTROL, KepGetLe16(cap_ + SIM_SRIOV_CONTROL) | SIM_SRIOV_VF_ENABLE);
    KepPutLe16(cap_ + SIM_SRIOV_NUM_VFS, 3);
    KepPutLe32(cap_ + SIM_SRIOV_VF_BAR0, static_cast<uint32_t>(kMovedBase));
    ASSERT_TRUE(WriteSpace(image_, space_));
    EXPECT_EQ(-1, VfAt(base_ + kRegister));
    EXPECT_EQ(2, VfAt(kMovedBase + 2 * SIM_SRIOV_MIN_VF_WINDOW + kRegister, &offset));
    EXPECT_EQ(kRegister, offset);
}

TEST_F(SimSriovWindow, APfWhoseImageIsGoneAnswersFromItsStateAndANewHostFromItsOwnFiles)
{
    Open("2");
    ASSERT_EQ(0, VfAt(base_));
    // The image moved away, the state's config.bin (VFs enabled) answers.
    ASSERT_EQ(0, std::rename(image_.c_str(), (image_ + ".away").c_str()));
    EXPECT_EQ(1, VfAt(base_ + SIM_SRIOV_MIN_VF_WINDOW));
    // A new image (another file) with VF enable cleared answers again.
    KepPutLe16(cap_ + SIM_SRIOV_CONTROL, KepGetLe16(cap_ + SIM_SRIOV_CONTROL) & ~SIM_SRIOV_VF_ENABLE);
    FILE *file = std::fopen(image_.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(kSpaceBytes, std::fwrite(space_, 1, kSpaceBytes, file));
    ASSERT_EQ(0, std::fclose(file));
    EXPECT_EQ(-1, VfAt(base_));

    // The same PF location on a new host without VFs: nothing is kept of
    // the first host.
    Open("2");
    ASSERT_EQ(0, VfAt(base_));
    const uint64_t enabledBase = base_;
    host_.reset();
    host_ = std::make_unique<TempSimHost>(HostText("0"));
    ASSERT_TRUE(host_->Ok()) << host_->Error();
    EXPECT_EQ(-1, VfAt(enabledBase));
}

} // namespace
