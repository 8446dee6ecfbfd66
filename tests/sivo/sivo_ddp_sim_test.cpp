// DDP package operations of the 100-gigabit module against the simulated
// firmware: download, read-back, the download-and-compare test and the
// package information, with the firmware's refusals and its busy answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "sim_fw100.h"
#include "sim_fw100_i.h"
#include "sivo_ddp.h"
#include "sivo_ddp_package.h"
#include "sivo_fwsvc.h"
#include "sivo_sim_adapter.h"

namespace {

using namespace ddptest;

// Runs package operations on simulated adapters and checks four things: the returned status, the
// number of firmware commands sent per opcode, the holder of the lock, and the package copy kept
// in pkg_image. TwoBufferPackage supplies a valid package, and the tests patch its bytes or vary
// its version, name, format and segment type. Reading back and comparing need an earlier download
// on the same adapter, while package information from a buffer does not. Since a download changes
// what the adapter runs, most cases set up an adapter of their own. The last tests send table
// changes, which use the change lock instead of the global configuration lock.
constexpr uint16_t kRequestResource = 0x0008;
constexpr uint16_t kReleaseResource = 0x0009;
constexpr uint16_t kDownload = 0x0C40;
constexpr uint16_t kUpload = 0x0C41;
constexpr uint32_t kModuleLog = 0x10000u;
constexpr uint32_t kSharedCodeLog = 0x40u;

const uint8_t kFormat13[4] = {1, 3, 0, 0};
const uint8_t kVersion[4] = {1, 3, 42, 7};

// A package for the simulated adapter (MAC type 2: segment 16): a metadata
// and a table section in the first buffer, two tables in the second.
std::vector<uint8_t> TwoBufferPackage(const uint8_t (&Version)[4] = kVersion, const std::string &Name = "Comms Pkg",
                                      const uint8_t (&Format)[4] = kFormat13, uint32_t SegmentType = 16)
{
    // Each buffer has two section entries, so its data starts at byte 4 + 2 * 8 = 20. In the
    // first, the metadata fills bytes 20 to 59 and the table follows at 60. The value 0xA5A5A5A5
    // takes the last four bytes of the metadata.
    const std::vector<uint8_t> first = Buffer({Metadata(Version, Name, 0xA5A5A5A5u), Table(12, 64, 1)});
    // The first table fills bytes 20 to 119 and the second starts at 120. Their byte values run
    // from 50 to 149 and from 200 to 229, so the two share no value.
    const std::vector<uint8_t> second = Buffer({Table(13, 100, 50), Table(16, 30, 200)});
    return Package({ConfigSegment(SegmentType, Format, {first, second})});
}

// Returns a reference into the simulator's state, so a test can read the holder and can also plant
// one, as BusyAnswersAreWaitedOut does. A holder of 0 means the lock is free.
SimFw100Resource &GlobalLock(SivoSimAdapter &Device)
{
    return SimFw100Of(Device.Adapter().Device())->resources[SIM_FW100_RESOURCE_GLOBAL_CONFIG];
}

} // namespace

TEST(SivoDdpPackage, DownloadedPackageIsReportedAndReadBackWhole)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    std::vector<uint8_t> pkg = TwoBufferPackage();

    ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteDdpPackage(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size())));
    // One download command for each buffer of the segment.
    EXPECT_EQ(2u, device.Commands(kDownload));
    EXPECT_EQ(0u, GlobalLock(device).holder) << "the global configuration lock is given back";
    ASSERT_NE(nullptr, device.Hw()->pkg_image);
    EXPECT_EQ(pkg.size(), device.Hw()->pkg_image_len);
    // seg points into the kept copy and not into the caller's vector: with one segment, the
    // segment begins at byte 12 of the image. The two fields therefore have to change together.
    EXPECT_EQ(reinterpret_cast<sivo_seg *>(device.Hw()->pkg_image + 12), device.Hw()->seg);

    SIVO_DDP_PACKAGE_INFO info = {};
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetDdpPackageInfo(device.Handle(), &info));
    EXPECT_EQ(1, info.Major);
    EXPECT_EQ(3, info.Minor);
    EXPECT_EQ(42, info.Update);
    EXPECT_EQ(7, info.Draft);
    EXPECT_STREQ("Comms Pkg", info.Name);

    // The read-back fills the section data of the caller's buffers.
    std::vector<uint8_t> back = pkg;
    const size_t firstBuffer = 12 + 44 + 12;
    // Clears all but the first 40 bytes of the first buffer: 20 bytes of header and section
    // entries, and the first 20 of the metadata, which hold the version and the whole name. What
    // the comparison below finds beyond them must come from the device.
    for (size_t at = firstBuffer + 40; at < back.size(); at++) {
        back[at] = 0;
    }
    // The loop above also cleared the start of the second buffer. Its section count, data end and
    // entries are put back along with the first 20 bytes of its first table; the rest of its data
    // stays zero.
    for (size_t at = firstBuffer + 4096; at < firstBuffer + 4096 + 40; at++) {
        back[at] = pkg[at]; // the second buffer's header and section table stay
    }
    // The write read the package's VLAN-mode section once; the read-back
    // asks for one buffer after the other.
    const uint64_t uploadsBefore = device.Commands(kUpload);
    EXPECT_EQ(1u, uploadsBefore);
    ASSERT_EQ(KEP_SUCCESS,
              _KepSivoReadDdpPackageSelected(device.Handle(), back.data(), static_cast<uint32_t>(back.size())));
    EXPECT_EQ(uploadsBefore + 2u, device.Commands(kUpload));
    // Compares the whole package, including the bytes behind each data end, which are zero in both
    // vectors before the call.
    EXPECT_TRUE(back == pkg);

    // The device already runs this very package here, and the test operation still succeeds.
    EXPECT_EQ(KEP_SUCCESS, _KepSivoTestDdpPackage(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size())));
}

TEST(SivoDdpPackage, LaterDownloadsFindThePackageLoaded)
{
    struct Case {
        const char *Name;
        uint8_t Version[4];
        const char *PackageName;
        KEP_STATUS Expected;
    };
    const Case cases[] = {
        {"the same package", {1, 3, 42, 7}, "Comms Pkg", KEP_STATUS_DDP_ALREADY_LOADED},
        {"another package while 1.3 runs", {1, 3, 43, 0}, "Comms Pkg", KEP_STATUS_DDP_ALREADY_LOADED},
        {"another name while 1.3 runs", {1, 3, 42, 7}, "Other Pkg", KEP_STATUS_DDP_ALREADY_LOADED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        std::vector<uint8_t> pkg = TwoBufferPackage();
        ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteDdpPackage(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size())));
        // Used below for its address alone; the copy behind it may be gone after the second write.
        const uint8_t *kept = device.Hw()->pkg_image;

        std::vector<uint8_t> next = TwoBufferPackage(c.Version, c.PackageName);
        DebugCapture capture(kSharedCodeLog);
        EXPECT_EQ(c.Expected, _KepSivoWriteDdpPackage(device.Handle(), next.data(), static_cast<uint32_t>(next.size())));
        // The two downloads are those of the first write, as the count runs from the start of the
        // adapter.
        EXPECT_EQ(2u, device.Commands(kDownload)) << "nothing is downloaded again";
        EXPECT_NE(std::string::npos, capture.Text().find("Global config lock: No work to do\n"));
        // The caller sees the already-loaded status, yet the copy is replaced as after a fresh
        // download.
        EXPECT_NE(kept, device.Hw()->pkg_image) << "a successful load keeps the new copy";
    }
}

TEST(SivoDdpPackage, AnotherActivePackageOfOtherVersionFailsAndKeepsTheCopy)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    // Only the version in the metadata is 2.0; the segment format stays 1.3, so the first write is
    // accepted. The second package is 1.3 and meets an active package of another major version.
    const uint8_t v2[4] = {2, 0, 1, 0};
    std::vector<uint8_t> pkg = TwoBufferPackage(v2, "Comms Pkg");
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteDdpPackage(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size())));
    const uint8_t *kept = device.Hw()->pkg_image;
    sivo_seg *seg = device.Hw()->seg;

    std::vector<uint8_t> next = TwoBufferPackage(kVersion, "Comms Pkg");
    // -14 of the shared code is the operation's status 1.
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              _KepSivoWriteDdpPackage(device.Handle(), next.data(), static_cast<uint32_t>(next.size())));
    // A failed write must leave both fields as they were, since seg points into the image that
    // pkg_image owns or refers to.
    EXPECT_EQ(kept, device.Hw()->pkg_image);
    EXPECT_EQ(seg, device.Hw()->seg);
}

TEST(SivoDdpPackage, RefusedPackagesDownloadNothing)
{
    const uint8_t format14[4] = {1, 4, 0, 0};
    const uint8_t format23[4] = {2, 3, 0, 0};
    const uint8_t format12[4] = {1, 2, 0, 0};
    struct Case {
        const char *Name;
        std::vector<uint8_t> Pkg;
        KEP_STATUS Expected;
        uint64_t Downloads;
    };
    std::vector<uint8_t> badVersion = TwoBufferPackage();
    // Makes the format version 1.1.0.0.
    badVersion[1] = 1;
    std::vector<uint8_t> segmentPastEnd = TwoBufferPackage();
    // Sets the segment size to that of the whole package. The segment starts at byte 12, so it
    // would end 12 bytes past the end.
    KepPutLe32(segmentPastEnd.data() + 12 + 8, static_cast<uint32_t>(segmentPastEnd.size()));
    // The layout is valid and the segment type fits; what is absent is the section of type 1 that
    // holds the version and name.
    const std::vector<uint8_t> noMetadata =
        Package({ConfigSegment(16, kFormat13, {Buffer({Table(12, 64, 1)})})});
    // The last three cases set the limits for the segment format: another major or a higher minor
    // is refused, while a lower minor is accepted and both buffers are downloaded.
    std::vector<Case> cases = {
        {"format version other than 1.0.0.0", badVersion, KEP_STATUS_DDP_NOT_LOADED, 0},
        {"segment running past the end", segmentPastEnd, KEP_STATUS_DDP_NOT_LOADED, 0},
        {"segment only for MAC type 3", TwoBufferPackage(kVersion, "Comms Pkg", kFormat13, 23),
         KEP_STATUS_DDP_NOT_LOADED, 0},
        {"no metadata section", noMetadata, KEP_STATUS_DDP_NOT_LOADED, 0},
        {"segment format newer than the NVM's package", TwoBufferPackage(kVersion, "Comms Pkg", format14),
         KEP_STATUS_DDP_NOT_LOADED, 0},
        {"segment format of another major", TwoBufferPackage(kVersion, "Comms Pkg", format23),
         KEP_STATUS_DDP_NOT_LOADED, 0},
        {"segment format older than the NVM's package", TwoBufferPackage(kVersion, "Comms Pkg", format12),
         KEP_SUCCESS, 2},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        EXPECT_EQ(c.Expected,
                  _KepSivoWriteDdpPackage(device.Handle(), c.Pkg.data(), static_cast<uint32_t>(c.Pkg.size())));
        EXPECT_EQ(c.Downloads, device.Commands(kDownload));
        // A copy is kept exactly when the write succeeds; after a refusal on a new adapter the
        // pointer is still null.
        EXPECT_EQ(c.Expected == KEP_SUCCESS, device.Hw()->pkg_image != nullptr);
        EXPECT_EQ(0u, GlobalLock(device).holder);
    }
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    // A length of 100 with a null pointer tests the pointer check by itself, apart from the
    // length.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoWriteDdpPackage(device.Handle(), nullptr, 100));
}

TEST(SivoDdpPackage, SignedFormDownloadsTheSigningBuffersFirst)
{
    const std::vector<uint8_t> cfgFirst = Buffer({Metadata(kVersion, "Comms Pkg"), Table(12, 64, 1)});
    const std::vector<uint8_t> cfgSecond = Buffer({Table(13, 100, 50)});
    // One buffer with one section of 256 bytes; it counts as one download in the signed cases
    // below.
    const std::vector<uint8_t> signature = Buffer({Table(0x2000, 256, 9)});
    struct Case {
        const char *Name;
        Signing Sign;
        uint64_t Downloads;
    };
    // A matching signature adds its own buffer to the signed ones: 1 + 2 = 3, 1 + 1 = 2 and 1 + 0
    // = 1 downloads. If the signature type or the segment type does not match, the signing segment
    // is passed over and the two configuration buffers go out alone, which gives 2.
    const Case cases[] = {
        {"all buffers signed", {16, 1, 0, 0, 2, 0}, 3},
        {"first buffer only, last flag valid and set", {16, 1, 0, 0, 1, 0x80000001u}, 2},
        {"no signed buffers: the signature alone", {16, 1, 0, 0, 0, 0}, 1},
        {"signature of another type: unsigned form", {16, 5, 0, 0, 2, 0}, 2},
        {"signature of another segment: unsigned form", {23, 1, 0, 0, 2, 0}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        // The configuration segment comes first in the package, so it has index 0, the SignedIndex
        // used in all the cases.
        std::vector<uint8_t> pkg =
            Package({ConfigSegment(16, kFormat13, {cfgFirst, cfgSecond}), SigningSegment(c.Sign, {signature})});
        const KEP_STATUS status =
            _KepSivoWriteDdpPackage(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size()));
        EXPECT_EQ(c.Downloads, device.Commands(kDownload));
        // Both unsigned cases have a Count of 2, so this branch takes the signature-alone case and
        // no other.
        if (c.Sign.Count == 0) {
            // The firmware never saw a last buffer: the device still runs the
            // NVM's package.
            EXPECT_EQ(KEP_STATUS_DDP_ALREADY_LOADED, status);
        } else {
            EXPECT_EQ(KEP_SUCCESS, status);
        }
    }
}

TEST(SivoDdpPackage, TestReportsTheFirstByteTheDeviceHoldsOtherwise)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    std::vector<uint8_t> pkg = TwoBufferPackage();
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteDdpPackage(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size())));

    // Same version and name, one byte of the second buffer's table changed.
    std::vector<uint8_t> changed = pkg;
    // Byte 4198 of the package: the second buffer starts at 4164, and byte 34 in it is the 15th
    // byte of the table of type 13. The metadata is untouched, so version and name still match the
    // loaded package.
    const uint32_t position = 12 + 44 + 12 + 4096 + 24 + 10;
    // Inverting the bits turns the table byte 50 + 14 = 64 into 191, so the byte is sure to differ
    // from the device's.
    changed[position] ^= 0xFF;
    DebugCapture capture(kModuleLog);
    EXPECT_EQ(KEP_STATUS_DDP_READ_FAILED,
              _KepSivoTestDdpPackage(device.Handle(), changed.data(), static_cast<uint32_t>(changed.size())));
    // The log gives the position counted from the start of the package, not from the buffer or the
    // section.
    EXPECT_NE(std::string::npos,
              capture.Text().find("_KepSivoTestDdpPackage: failed on " + std::to_string(position) + " byte\n"))
        << capture.Text();
}

TEST(SivoDdpPackage, ReadBackRefusals)
{
    // One adapter serves all three cases, and nothing is ever downloaded to it. The last case
    // depends on that.
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    std::vector<uint8_t> pkg = TwoBufferPackage();
    struct Case {
        const char *Name;
        std::vector<uint8_t> Pkg;
        KEP_STATUS Expected;
    };
    std::vector<uint8_t> badFirst = pkg;
    // Byte 68 holds the section count of the first buffer.
    KepPutLe16(badFirst.data() + 12 + 44 + 12, 0); // no sections
    std::vector<uint8_t> noCount = pkg;
    KepPutLe32(noCount.data() + 4, 0);
    std::vector<Case> cases = {
        {"header with no segment", noCount, KEP_STATUS_DDP_PACKAGE_BAD},
        {"first buffer invalid", badFirst, KEP_STATUS_DDP_PACKAGE_BAD},
        {"nothing downloaded yet", pkg, KEP_STATUS_DDP_READ_FAILED},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Expected,
                  _KepSivoReadDdpPackageSelected(device.Handle(), c.Pkg.data(), static_cast<uint32_t>(c.Pkg.size())));
        // The lock must be free after each refusal, or the next case would start with it still
        // held.
        EXPECT_EQ(0u, GlobalLock(device).holder);
    }
    // The count covers all three cases: the two malformed packages are turned down before an
    // upload command is sent.
    EXPECT_EQ(1u, device.Commands(kUpload)) << "only the package the device lacks was asked for";
}

TEST(SivoDdpPackage, BusyAnswersAreWaitedOut)
{
    {
        SCOPED_TRACE("another function holds the global configuration lock for 200 ms");
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        // Plants a foreign holder whose hold runs out 200 ms from now on the simulator's clock.
        GlobalLock(device) = {0xFF, SIM_FW100_ACCESS_WRITE, SimFw100NowMilliseconds() + 200};
        const uint64_t start = device.ElapsedMs();
        // Read after the setup, so that lock requests made while the adapter started are left out
        // of the difference.
        const uint64_t requests = device.Commands(kRequestResource);
        std::vector<uint8_t> pkg = TwoBufferPackage();
        EXPECT_EQ(KEP_SUCCESS, _KepSivoWriteDdpPackage(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size())));
        EXPECT_GE(device.ElapsedMs() - start, 200u);
        EXPECT_LE(device.ElapsedMs() - start, 230u);
        // Requests at 0, 10, and so on up to 200 ms make 200 / 10 + 1 = 21; the last one gets the
        // lock.
        EXPECT_EQ(21u, device.Commands(kRequestResource) - requests) << "a request each 10 ms";
    }
    {
        SCOPED_TRACE("the download answers busy once");
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        // The busy fault applies to the opcode named here, so the lock requests are still answered
        // as usual.
        ASSERT_TRUE(device.SetFault("fw_fault_opcode", "0x0C40"));
        ASSERT_TRUE(device.SetFault("fw_busy", "1"));
        std::vector<uint8_t> pkg = TwoBufferPackage();
        EXPECT_EQ(KEP_SUCCESS, _KepSivoWriteDdpPackage(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size())));
        // Two buffers and one repeat: the buffer that got the busy answer is sent again.
        EXPECT_EQ(3u, device.Commands(kDownload));
    }
    {
        SCOPED_TRACE("the download stays busy");
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        ASSERT_TRUE(device.SetFault("fw_fault_opcode", "0x0C40"));
        ASSERT_TRUE(device.SetFault("fw_busy", "always"));
        const uint64_t start = device.ElapsedMs();
        std::vector<uint8_t> pkg = TwoBufferPackage();
        EXPECT_EQ(KEP_INVALID_PARAMETER,
                  _KepSivoWriteDdpPackage(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size())));
        // All ten are tries of the first buffer; the second is never reached. Ten tries have nine
        // waits between them, so the 900 ms checked below come to 100 ms for each.
        EXPECT_EQ(10u, device.Commands(kDownload));
        EXPECT_GE(device.ElapsedMs() - start, 900u);
        // Giving up must still return the lock and keep no copy, just as a refusal does.
        EXPECT_EQ(0u, GlobalLock(device).holder);
        EXPECT_EQ(nullptr, device.Hw()->pkg_image);
    }
    {
        SCOPED_TRACE("the lock request stays busy");
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        std::vector<uint8_t> pkg = TwoBufferPackage();
        // Here the fault hits the lock request itself, so the operation fails before it reaches
        // the package data on the device.
        ASSERT_TRUE(device.SetFault("fw_fault_opcode", "0x0008"));
        ASSERT_TRUE(device.SetFault("fw_busy", "always"));
        EXPECT_EQ(KEP_STATUS_GLOBAL_CONFIG_LOCK_FAILED,
                  _KepSivoReadDdpPackageSelected(device.Handle(), pkg.data(), static_cast<uint32_t>(pkg.size())));
        EXPECT_EQ(0u, device.Commands(kUpload));
        // A lock that was never granted must not be released.
        EXPECT_EQ(0u, device.Commands(kReleaseResource));
    }
}

TEST(SivoDdpPackage, PackageInformationFromAFile)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    std::vector<uint8_t> pkg = TwoBufferPackage();
    SIVO_DDP_PACKAGE_INFO info = {};
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetDdpPackageInfoFromBuffer(device.Handle(), pkg.data(),
                                                              static_cast<uint32_t>(pkg.size()), &info));
    EXPECT_EQ(42, info.Update);
    EXPECT_STREQ("Comms Pkg", info.Name);
    // This is the 32-bit value at byte 36 of the metadata, behind the version and the 32-byte
    // name.
    EXPECT_EQ(0xA5A5A5A5u, info.Value);
    EXPECT_EQ(0u, device.Commands(kDownload));

    struct Case {
        const char *Name;
        std::vector<uint8_t> Pkg;
        KEP_STATUS Expected;
    };
    std::vector<uint8_t> noCount = pkg;
    KepPutLe32(noCount.data() + 4, 0);
    std::vector<uint8_t> manySegments = pkg;
    // Four bytes for each of 0x40000000 offsets make 2^32, which is 0 in 32-bit arithmetic. A
    // table size worked out in 32 bits would look as if it fitted, so this count tests for the
    // wrap as well as for the range.
    KepPutLe32(manySegments.data() + 4, 0x40000000u);
    std::vector<uint8_t> pastEnd = pkg;
    // The size of the whole package, 12 bytes more than are left from the segment's start.
    KepPutLe32(pastEnd.data() + 12 + 8, static_cast<uint32_t>(pkg.size()));
    std::vector<uint8_t> otherFormat = pkg;
    otherFormat[0] = 7; // the format version is not checked here
    const std::vector<uint8_t> noMetadata = Package({ConfigSegment(16, kFormat13, {Buffer({Table(12, 64, 1)})})});
    // Two statuses are told apart: lengths and offsets that do not fit the buffer give
    // KEP_INVALID_PARAMETER, while a package that fits but has no segment or no metadata gives
    // KEP_STATUS_DDP_PACKAGE_BAD.
    std::vector<Case> cases = {
        {"11 bytes", std::vector<uint8_t>(pkg.begin(), pkg.begin() + 11), KEP_INVALID_PARAMETER},
        {"no segments", noCount, KEP_STATUS_DDP_PACKAGE_BAD},
        {"offset table past the end", manySegments, KEP_INVALID_PARAMETER},
        {"segment past the end", pastEnd, KEP_INVALID_PARAMETER},
        {"no metadata", noMetadata, KEP_STATUS_DDP_PACKAGE_BAD},
        {"another format version", otherFormat, KEP_SUCCESS},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Expected, _KepSivoGetDdpPackageInfoFromBuffer(device.Handle(), c.Pkg.data(),
                                                                 static_cast<uint32_t>(c.Pkg.size()), &info));
    }
}

namespace {

constexpr uint16_t kUpdate = 0x0C42;

// The counterpart of GlobalLock for table changes: a separate lock with a holder of its own.
SimFw100Resource &ChangeLock(SivoSimAdapter &Device)
{
    return SimFw100Of(Device.Adapter().Device())->resources[SIM_FW100_RESOURCE_CHANGE];
}

// Gives read access to the simulator's package state, whose updateBuffers and updateRuns show what
// the firmware accepted and not merely what was sent.
const SimFw100Ddp &Ddp(SivoSimAdapter &Device) { return SimFw100Of(Device.Adapter().Device())->ddp; }

// Table-change command buffers, one after the other as the update sends them.
std::vector<uint8_t> ChangeBuffers(const std::vector<std::vector<uint8_t>> &Buffers)
{
    // The buffers keep their full 4096 bytes, so the count passed with them is enough to find
    // where each begins. An empty list gives an empty vector.
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t> &buffer : Buffers) {
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    return all;
}

} // namespace

TEST(SivoDdpPackage, TableChangesGoAsPackageUpdatesUnderTheChangeLock)
{
    const std::vector<uint8_t> tcam = Buffer({Table(56, 15, 3)});
    // Two sections of the same type in one buffer: the first fills bytes 20 to 25, and the second
    // starts at 28, the next 4-byte boundary.
    const std::vector<uint8_t> vsi = Buffer({Table(30, 6, 9), Table(30, 6, 1)});
    std::vector<uint8_t> noSections = Buffer({Table(56, 15, 3)});
    // The simulated firmware refuses a buffer with a section count of 0, so this one is sent and
    // then turned down.
    KepPutLe16(noSections.data(), 0);
    std::vector<uint8_t> pastEnd = Buffer({Table(56, 15, 3)});
    // One more than the 4096 bytes of a buffer; this is caught before any command goes out.
    KepPutLe16(pastEnd.data() + 2, 4097);
    struct Case {
        const char *Name;
        std::vector<uint8_t> Buffers;
        uint32_t Count;
        sivo_status Expected;
        uint64_t Sent;
        uint32_t Taken;
        uint32_t Runs;
        const char *Line;
    };
    // Sent counts the commands, Taken the buffers the firmware accepted, and Runs the sequences
    // completed by a last buffer. With a refused second buffer they are 2, 1 and 0: the first
    // buffer is not taken back, and the run does not count as finished.
    const std::vector<Case> cases = {
        {"one buffer, flagged last", ChangeBuffers({tcam}), 1, SIVO_SUCCESS, 1, 1, 1, nullptr},
        {"two buffers, only the second flagged last", ChangeBuffers({tcam, vsi}), 2, SIVO_SUCCESS, 2, 2, 1,
         nullptr},
        {"nothing to send", {}, 0, SIVO_SUCCESS, 0, 0, 0, nullptr},
        {"a refused buffer ends the run", ChangeBuffers({noSections, vsi}), 2, SIVO_ERR_AQ_ERROR, 1, 0, 0,
         "Update pkg failed: err -100 off "},
        {"a refused second buffer leaves the first one taken", ChangeBuffers({tcam, noSections}), 2,
         SIVO_ERR_AQ_ERROR, 2, 1, 0, "Update pkg failed: err -100 off "},
        {"a data end beyond the buffer is not sent", ChangeBuffers({pastEnd}), 1, SIVO_ERR_PARAM, 0, 0, 0,
         "Update pkg failed: err -1 off 0 inf 0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        // A copy that can be written to, as the cases are const.
        std::vector<uint8_t> buffers = c.Buffers;
        DebugCapture capture(kSharedCodeLog);
        // Passes null explicitly for the empty case, because data() of an empty vector need not be
        // null. Null with a count of 0 succeeds; null with a count of 1 is refused, as the next
        // test shows.
        EXPECT_EQ(c.Expected, sivo_update_pkg_locked(device.Hw(), buffers.empty() ? nullptr : buffers.data(), c.Count));
        EXPECT_EQ(c.Sent, device.Commands(kUpdate));
        EXPECT_EQ(c.Taken, Ddp(device).updateBuffers) << "each buffer carried up to its data end";
        EXPECT_EQ(c.Runs, Ddp(device).updateRuns);
        EXPECT_EQ(0u, ChangeLock(device).holder) << "the change lock is given back";
        if (c.Line != nullptr) {
            EXPECT_NE(std::string::npos, capture.Text().find(c.Line)) << capture.Text();
        }
    }
}

TEST(SivoDdpPackage, PackageUpdateRefusals)
{
    {
        SCOPED_TRACE("the change lock cannot be had");
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        ASSERT_TRUE(device.SetFault("fw_fault_opcode", "0x0008"));
        ASSERT_TRUE(device.SetFault("fw_busy", "always"));
        std::vector<uint8_t> buffers = Buffer({Table(56, 15, 3)});
        // Any failure will do here; what matters is that no update command follows it.
        EXPECT_NE(SIVO_SUCCESS, sivo_update_pkg_locked(device.Hw(), buffers.data(), 1));
        EXPECT_EQ(0u, device.Commands(kUpdate)) << "nothing is sent without the lock";
        EXPECT_EQ(0u, ChangeLock(device).holder);
    }
    {
        SCOPED_TRACE("without the change lock the firmware refuses the change");
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        std::vector<uint8_t> buffers = Buffer({Table(56, 15, 3)});
        // Calls the sending step directly, without the lock that sivo_update_pkg_locked takes
        // around it. The firmware's own check is therefore what refuses the buffer.
        EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_send_update_buffers(device.Hw(), buffers.data(), 1));
        EXPECT_EQ(0u, Ddp(device).updateBuffers);
    }
    {
        SCOPED_TRACE("buffers missing");
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        // The count promises one buffer but the pointer is null: the call fails with a parameter
        // error, sends nothing and leaves the lock free.
        EXPECT_EQ(SIVO_ERR_PARAM, sivo_update_pkg_locked(device.Hw(), nullptr, 1));
        EXPECT_EQ(0u, device.Commands(kUpdate));
        EXPECT_EQ(0u, ChangeLock(device).holder);
    }
}
