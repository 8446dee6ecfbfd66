// DDP package downloads that the firmware refuses, against a fake firmware
// that answers each package command as the test asks: the security return
// codes and the other failures, the lock given back on each, and the flags
// the package commands carry on the tool's own queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kepadminq.h"
#include "kepbytes.h"
#include "sivo_ddp.h"
#include "sivo_ddp_package.h"
#include "sivo_fake_csr.h"
#include "sivo_fwsvc.h"

namespace {

using namespace ddptest;

constexpr uint16_t kReleaseResource = 0x0009;
constexpr uint16_t kDownload = 0x0C40;
constexpr uint16_t kInfoList = 0x0C43;

uint32_t CountOf(const FakeCsrDevice &Device, uint16_t Opcode)
{
    uint32_t count = 0;
    for (const FakeCommand &command : Device.Commands) {
        count += KepAdminQGetOpcode(&command.Desc) == Opcode ? 1 : 0;
    }
    return count;
}

// The firmware grants the lock, lists a package 1.3 held in the NVM, and
// answers each download with the return code.
void AnswerDownloads(FakeCsrDevice &Device, uint16_t DownloadCode)
{
    Device.Handler = [DownloadCode](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer) {
        switch (KepAdminQGetOpcode(&Desc)) {
        case kInfoList:
            KepPutLe32(Buffer.data(), 1);
            Buffer[4] = 1;
            Buffer[5] = 3;
            Buffer[4 + 36] = 1; // held in the NVM
            Buffer[4 + 37] = 1; // active
            break;
        case kDownload:
            KepAdminQSetReturnValue(&Desc, DownloadCode);
            break;
        default:
            break;
        }
    };
}

} // namespace

TEST(SivoDdpRefusals, FirmwareRefusalsMapToTheirStatuses)
{
    const uint8_t format[4] = {1, 3, 0, 0};
    const uint8_t version[4] = {1, 3, 5, 0};
    std::vector<uint8_t> pkg = Package({ConfigSegment(
        16, format, {Buffer({Metadata(version, "Pkg"), Table(12, 16, 1)}), Buffer({Table(13, 16, 2)})})});
    struct Case {
        uint16_t Code;
        KEP_STATUS Expected;
    };
    const Case cases[] = {
        {24, KEP_STATUS_DDP_SECURITY_ERROR}, // missing security manifest
        {25, KEP_STATUS_DDP_SECURITY_ERROR}, // bad signature
        {26, KEP_STATUS_DDP_SECURITY_ERROR}, // security revision
        {27, KEP_STATUS_DDP_SECURITY_ERROR}, // manifest hash
        {28, KEP_STATUS_DDP_SECURITY_ERROR}, // buffer hash
        {23, KEP_INVALID_PARAMETER},          // any other code: the shared code's -14
        {29, KEP_INVALID_PARAMETER},
        {14, KEP_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("return code " + std::to_string(c.Code));
        FakeCsrDevice device;
        AnswerDownloads(device, c.Code);
        EXPECT_EQ(c.Expected, _KepSivoWriteDdpPackage(device.Record(), pkg.data(), static_cast<uint32_t>(pkg.size())));
        EXPECT_EQ(1u, CountOf(device, kDownload)) << "the run ends at the refused buffer";
        EXPECT_EQ(1u, CountOf(device, kReleaseResource)) << "the global configuration lock is given back";
        EXPECT_EQ(nullptr, device.Hw()->pkg_image);
    }
}

TEST(SivoDdpRefusals, PackageCommandsCarryTheBufferFlagOnTheToolsQueue)
{
    const uint8_t format[4] = {1, 3, 0, 0};
    const uint8_t version[4] = {1, 3, 5, 0};
    std::vector<uint8_t> pkg = Package({ConfigSegment(
        16, format, {Buffer({Metadata(version, "Pkg"), Table(12, 16, 1)}), Buffer({Table(13, 16, 2)})})});
    FakeCsrDevice device;
    AnswerDownloads(device, 0);
    // The fake lists its NVM package as the active one: another 1.3 package.
    EXPECT_EQ(KEP_STATUS_DDP_ALREADY_LOADED,
              _KepSivoWriteDdpPackage(device.Record(), pkg.data(), static_cast<uint32_t>(pkg.size())));
    std::vector<uint8_t> lastFlags;
    for (const FakeCommand &command : device.Commands) {
        const uint16_t opcode = KepAdminQGetOpcode(&command.Desc);
        if (opcode == kDownload) {
            EXPECT_EQ(0x1400, KepAdminQGetFlags(&command.Desc) & 0x1400);
            lastFlags.push_back(KepAdminQGetParameter8(&command.Desc, 0));
        } else if (opcode == kInfoList) {
            EXPECT_EQ(0x1000, KepAdminQGetFlags(&command.Desc) & 0x1400);
        }
    }
    EXPECT_EQ((std::vector<uint8_t>{0, 1}), lastFlags) << "only the last buffer carries the last flag";
    sivo_free_pkg_copy(device.Hw());
}
