// Security revisions, fuses, root-of-trust revocation, capabilities and
// SPDM of a 100-gigabit adapter against the simulated firmware (through the
// CSR mailbox, whose answer is the completion): what the operations return
// and log, which commands they send, and that what the firmware burns stays
// burnt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "sivo_sim_adapter.h"
#include "sivo_srev.h"

namespace {

constexpr uint16_t kCtrlSrev = 0x0C93;
constexpr uint16_t kRotRevocation = 0x000F;
constexpr uint16_t kOemRotRevocation = 0x000E;
constexpr uint16_t kProgramFuses = 0xDD00;
constexpr KEP_STATUS kFailed = 0xC86A0A02u;

// 0xEEEE is a marker no case expects from a successful read, so a value that still holds it was
// not written by the operation.
struct Revisions {
    uint32_t Current = 0xEEEE, Minimal = 0xEEEE, InNvm = 0xEEEE;
};

Revisions Read(SivoSimAdapter &Device, uint32_t Module, KEP_STATUS *Status)
{
    Revisions r;
    *Status = _KepSivoGetSecurityRevisionInfo(Device.Handle(), Module, &r.Current, &r.Minimal, &r.InNvm);
    return r;
}

// Each case has its own adapter, since the extra section lines decide where the minimal revision
// is kept and what it is. With min_srev = 0 the minimal revision reads 0, and without that line it
// reads 1.
TEST(SivoSrev, RevisionReadsByModuleAndLocation)
{
    struct Case {
        const char *Name;
        std::string Lines;
        uint32_t Module;
        KEP_STATUS Status;
        uint32_t Minimal, InNvm;
        const char *Log;
    } cases[] = {
        {"NVM kept in the NVM", "min_srev = 0\n", 14, KEP_SUCCESS, 0, 1,
         "NVM - Current SREV value: 0x00000001, Minimal SREV value: 0x00000000 (location: NVM)\n"},
        {"OROM", "", 7, KEP_SUCCESS, 1, 1,
         "OROM - Current SREV value: 0x00000001, Minimal SREV value: 0x00000001 (location: NVM)\n"},
        {"netlist in fuses", "srev_location = fuses\n", 13, KEP_SUCCESS, 0, 0,
         "Netlist - Current SREV value: 0x00000001, Minimal SREV value: 0x00000000 (location: Fuses)\n"},
        {"unknown module", "", 8, KEP_INVALID_PARAMETER, 0xEEEE, 0xEEEE, "ERROR: Invalid flash module\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoSimAdapter device("", c.Lines);
        ASSERT_TRUE(device.Ok()) << device.Error();
        // The capture starts after the adapter is built, so the text holds the operation's log and
        // not that of the set-up.
        DebugCapture capture(0x10000u);
        KEP_STATUS status = 0;
        Revisions r = Read(device, c.Module, &status);
        EXPECT_EQ(c.Status, status);
        EXPECT_EQ(c.Minimal, r.Minimal);
        EXPECT_EQ(c.InNvm, r.InNvm);
        const std::string log = capture.Text();
        EXPECT_NE(std::string::npos, log.find(c.Log)) << log;
        // The refused module must leave its outputs alone, so the current revision is compared
        // only after a success.
        if (status == KEP_SUCCESS) {
            EXPECT_EQ(1u, r.Current);
            // Through the mailbox the answer is the completion: nothing is waited for.
            EXPECT_NE(std::string::npos, log.find("Tools Q is in CSR, there's no need to wait for completion\n"));
        }
    }
}

TEST(SivoSrev, RaisingMinimalRevisions)
{
    // A mask bit is 1 shifted by the module number of the read test: 7 gives 0x80 for the OROM, 14
    // gives 0x4000 for the NVM and 13 gives 0x2000 for the netlist. Each module costs one command
    // to read its revisions and one more to raise them, so two equal modules send 2 and two raised
    // ones send 4. The netlist failure comes last and does not undo the raises before it.
    struct Case {
        const char *Name;
        std::string Lines;
        uint32_t Mask;
        KEP_STATUS Status;
        uint64_t Commands; // revision control commands sent
        uint32_t NvmMinimalAfter, OromMinimalAfter;
        std::vector<const char *> Log;
    } cases[] = {
        {"unknown bit refused before any command", "min_srev = 0\n", 0x80 | 0x1, KEP_INVALID_PARAMETER, 0, 0, 0,
         {"Modules passed to function as an argument are not supported\n"}},
        {"no module", "", 0, KEP_INVALID_PARAMETER, 0, 1, 1,
         {"None of supported modules was passed to function as an argument\n"}},
        {"equal revisions send no raise", "", 0x80 | 0x4000, KEP_SUCCESS, 2, 1, 1,
         {"MinSREV for OROM does not require update\n", "MinSREV for NVM does not require update\n"}},
        {"lower minimal revisions are raised", "min_srev = 0\n", 0x80 | 0x4000, KEP_SUCCESS, 4, 1, 1,
         {"MinSREV for OROM requires update\n", "Updated OROM MinSREV value to 0x00000001\n",
          "Updated NVM MinSREV value to 0x00000001\n"}},
        {"netlist without authentication after the others", "min_srev = 0\n", 0x80 | 0x4000 | 0x2000,
         0xC86A2E02u, 4, 1, 1, {"Updated NVM MinSREV value to 0x00000001\n",
                                 "ERROR: Netlist authentication is not supported\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoSimAdapter device("", c.Lines);
        ASSERT_TRUE(device.Ok()) << device.Error();
        DebugCapture capture(0x10000u);
        uint32_t mask = c.Mask;
        EXPECT_EQ(c.Status, _KepSivoUpdateMinimalSecurityRevisionAq(device.Handle(), &mask));
        // Counted before the reads below, because reading a revision sends the same opcode and
        // would add to the number.
        EXPECT_EQ(c.Commands, device.Commands(kCtrlSrev));
        const std::string log = capture.Text();
        for (const char *line : c.Log) {
            EXPECT_NE(std::string::npos, log.find(line)) << line << log;
        }
        KEP_STATUS status = 0;
        // If the read left its output alone, the 0xEEEE marker would fail the comparison, so the
        // status needs no check of its own.
        EXPECT_EQ(c.NvmMinimalAfter, Read(device, 14, &status).Minimal);
        EXPECT_EQ(c.OromMinimalAfter, Read(device, 7, &status).Minimal);
    }
}

TEST(SivoSrev, RaisedRevisionChangesOnlyItsNvmWords)
{
    std::vector<uint16_t> before;
    {
        SivoSimAdapter device("", "min_srev = 0\n");
        ASSERT_TRUE(device.Ok()) << device.Error();
        // A copy of the image, which the update below does not touch.
        before = device.ShadowRam();
        uint32_t mask = 0x4000;
        ASSERT_EQ(KEP_SUCCESS, _KepSivoUpdateMinimalSecurityRevisionAq(device.Handle(), &mask));
        std::vector<uint16_t> after = device.ShadowRam();
        // Only the NVM's minimal revision words and the checksum changed.
        size_t changed = 0;
        for (size_t i = 0; i < after.size(); i++) {
            changed += after[i] != before[i] ? 1 : 0;
        }
        // Going from 0 to 1 changes a single 16-bit word of the revision; the checksum is the
        // second.
        EXPECT_EQ(2u, changed);
    }
}

TEST(SivoSrev, MovingMinimalRevisionsIntoFuses)
{
    // The refused case sends 1 command, the read that shows the revision is not kept in fuses. The
    // other case reads and raises two modules, which makes 4.
    struct Case {
        const char *Name;
        std::string Lines;
        KEP_STATUS Status;
        uint64_t Commands;
        const char *Log;
    } cases[] = {
        {"kept in the NVM: refused, nothing raised", "min_srev = 0\n", 0xC86A0007u, 1,
         "ERROR: MinSREV is not stored in fuses\n"},
        {"kept in fuses: both raised", "srev_location = fuses\n", KEP_SUCCESS, 4,
         "NVM - updated MinSREV: 0x00000001\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoSimAdapter device("", c.Lines);
        ASSERT_TRUE(device.Ok()) << device.Error();
        DebugCapture capture(0x10000u);
        EXPECT_EQ(c.Status, _KepSivoSetSrevFuses(device.Handle()));
        EXPECT_EQ(c.Commands, device.Commands(kCtrlSrev));
        EXPECT_NE(std::string::npos, capture.Text().find(c.Log)) << capture.Text();
    }
}

TEST(SivoRot, SigningKeyRevocationOnceAndOnlyWithTheNvmStructure)
{
    {
        // The block ends this adapter, along with its host and virtual clock, before the second
        // one is made.
        SivoSimAdapter device("", "rot_revocation = yes\n");
        ASSERT_TRUE(device.Ok()) << device.Error();
        EXPECT_EQ(KEP_SUCCESS, _KepSivoRevokeSigRotKeys(device.Handle()));
        // Started after the successful revocation, so the error text found can only come from the
        // repeated one.
        DebugCapture capture(0x10000u);
        EXPECT_EQ(kFailed, _KepSivoRevokeSigRotKeys(device.Handle()));
        EXPECT_NE(std::string::npos, capture.Text().find("ERROR: Failed to revoke SigROT revocation fuse\n"));
    }
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    DebugCapture capture(0x10000u);
    EXPECT_EQ(kFailed, _KepSivoRevokeSigRotKeys(device.Handle()));
    EXPECT_NE(std::string::npos, capture.Text().find("ERROR: Failed to read current revocation struct from NVM\n"));
    // Only the read of the current structure went out; without that structure no revocation is
    // sent.
    EXPECT_EQ(1u, device.Commands(kRotRevocation));
}

TEST(SivoRot, OemKeyRevocation)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    std::vector<uint8_t> structure(3476);
    for (size_t i = 0; i < structure.size(); i++) {
        structure[i] = static_cast<uint8_t>(i * 7);
    }
    // The cases share one adapter and their order matters: the third fails only because the second
    // has already revoked the keys.
    struct Case {
        const char *Name;
        uint16_t Size;
        KEP_STATUS Status;
    } cases[] = {
        {"one byte short", 3475, KEP_INVALID_PARAMETER},
        {"whole structure", 3476, KEP_SUCCESS},
        {"already revoked", 3476, kFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Status, _KepSivoRevokeOemRotKeys(device.Handle(), structure.data(), c.Size));
    }
    // The short structure was refused without a command, while the repeated one was sent and
    // refused by the firmware.
    EXPECT_EQ(2u, device.Commands(kOemRotRevocation));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoRevokeOemRotKeys(device.Handle(), nullptr, 3476));
}

TEST(SivoFuse, ProgramReadAndEndOfManufacturing)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    uint8_t data[2] = {0x81, 0x01};
    // 9 bits round up to 2 bytes, so 1 byte is too few. 513 bits come with the matching 65 bytes,
    // which leaves the bit count itself as the reason for the refusal.
    struct Case {
        const char *Name;
        uint32_t Bits;
        uint16_t Bytes;
        KEP_STATUS Status;
    } cases[] = {
        {"9 bits need 2 bytes", 9, 1, KEP_INVALID_PARAMETER},
        {"9 bits in 2 bytes", 9, 2, KEP_SUCCESS},
        {"513 bits", 513, 65, KEP_INVALID_PARAMETER},
        {"no bits", 0, 0, KEP_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Status, _KepSivoProgramFuseBits(device.Handle(), 0x20, c.Bits, data, c.Bytes));
    }
    // Of the four cases only the accepted one reached the firmware.
    EXPECT_EQ(1u, device.Commands(kProgramFuses));

    // A blown fuse stays blown: programming other bits adds to them.
    uint8_t more[1] = {0x02};
    ASSERT_EQ(KEP_SUCCESS, _KepSivoProgramFuseBits(device.Handle(), 0x20, 2, more, 1));
    uint8_t buffer[2] = {};
    uint32_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, _KepSivoReadFuseBits(device.Handle(), 0x20, &value, buffer, sizeof(buffer)));
    // The first programming left bytes 81 01, which is 0x0181, and adding 0x02 gives 0x0183. The
    // buffer holds the same value with the low byte first.
    EXPECT_EQ(0x0183u, value);
    EXPECT_EQ(0x83, buffer[0]);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoReadFuseBits(device.Handle(), 0x20, &value, buffer, 0));

    // Starts as true so that the false expected below must have been written by the call.
    bool done = true;
    EXPECT_EQ(KEP_SUCCESS, _KepSivoIsFuseEomDone(device.Handle(), &done));
    EXPECT_FALSE(done);
    EXPECT_EQ(KEP_SUCCESS, _KepSivoPerformFuseEom(device.Handle()));
    EXPECT_EQ(KEP_SUCCESS, _KepSivoIsFuseEomDone(device.Handle(), &done));
    EXPECT_TRUE(done);
    // The end of manufacturing is final: it cannot be done twice, and the same programming call
    // that succeeded earlier now fails.
    EXPECT_EQ(kFailed, _KepSivoPerformFuseEom(device.Handle()));
    EXPECT_EQ(kFailed, _KepSivoProgramFuseBits(device.Handle(), 0x20, 2, more, 1));
}

TEST(SivoCapability, LookupInTheDeviceAndFunctionLists)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    struct Case {
        const char *Name;
        uint16_t Id;
        uint8_t Size;
        KEP_STATUS Status;
    } cases[] = {
        {"logical ports, device list only", 114, 32, KEP_SUCCESS},
        {"maximum MTU", 71, 32, KEP_SUCCESS},
        {"absent", 0x7777, 32, 0xC86A0008u},
        {"short element", 71, 31, KEP_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        uint8_t element[32] = {};
        EXPECT_EQ(c.Status, _KepSivoGetDeviceCapability(device.Handle(), c.Id, element, c.Size));
        if (c.Status == KEP_SUCCESS) {
            // The element begins with its capability number, low byte first, which shows that the
            // right entry was copied out.
            EXPECT_EQ(c.Id, element[0] | element[1] << 8);
        }
    }
}

TEST(SivoSpdm, UrlAndCertificateSlots)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    char url[128] = {};
    // The length goes in as the room in the buffer and comes out as the length of the text without
    // its terminating zero.
    uint16_t length = sizeof(url);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetSpdmUrl(device.Handle(), url, &length));
    EXPECT_EQ(std::string(url).size(), length);
    EXPECT_EQ(0u, std::string(url).find("https://"));
    uint16_t zero = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoGetSpdmUrl(device.Handle(), url, &zero));

    // One byte more than the largest accepted size, so the case that is too big still points at
    // real data.
    std::vector<uint8_t> cert(4097, 0x30);
    // The slot 4 case has a valid size of 16, so only the slot can be the reason for its refusal.
    struct Case {
        const char *Name;
        uint32_t Size;
        uint8_t Slot;
        KEP_STATUS Status;
    } cases[] = {
        {"largest certificate in the last slot", 4096, 3, KEP_SUCCESS},
        {"too big", 4097, 0, KEP_INVALID_PARAMETER},
        {"slot 4", 16, 4, KEP_INVALID_PARAMETER},
        {"empty", 0, 0, KEP_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Status, _KepSivoProgramSpdmCert(device.Handle(), cert.data(), c.Size, c.Slot));
    }
}

} // namespace
