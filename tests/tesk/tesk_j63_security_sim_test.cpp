// The J63 security road on a simulated J63 opened through the public entry
// point: which modules are signed, the module and whole-image checks
// (security revision against the opted-in minimum or the device's module,
// the CSS header fields, the image's size), the opt-in raise of the
// minimum security revisions, the security-check state, and the EOM marker
// and fuses. The device's state is set by editing its flash file between
// runs of the access layer, as another tool or an earlier update would have
// left it; every refusal leaves the flash byte for byte as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepadminq.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashquery.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_security.h"
#include "tesk_opened_adapter.h"
#include "tesk_tools_aci.h"

namespace {

// A flash of 2 MiB has room for the Factory Settings area past the modules.
constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter j63]\nfamily = 10g\nlocation = 0000:61:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "nvm_size = 0x200000\n";
constexpr uint8_t kBus = 0x61;
constexpr uint32_t kAllDebug = 0xFFFFFFFFu;
// The module's own entry and detail lines.
constexpr uint32_t kModuleDebug = 0x90000u;
constexpr uint32_t kChecksumWord = 0x3Fu;
constexpr uint32_t kAllChecks = TESK_J63_VALIDATE_SREV | TESK_J63_VALIDATE_LAD_MODULE_ID |
                                TESK_J63_VALIDATE_MODULE_SIZE | TESK_J63_VALIDATE_DEVICE_ID;
constexpr uint32_t kOtherDeviceId = 0x1593u;

bool Has(const std::string &Text, const std::string &Part) { return Text.find(Part) != std::string::npos; }

void Put32(std::string *Bytes, uint32_t At, uint32_t Value)
{
    KepPutLe32(reinterpret_cast<uint8_t *>(&(*Bytes)[At]), Value);
}

void Put16(std::string *Bytes, uint32_t At, uint16_t Value)
{
    KepPutLe16(reinterpret_cast<uint8_t *>(&(*Bytes)[At]), Value);
}

uint16_t Get16(const std::string &Bytes, uint32_t At)
{
    return KepGetLe16(reinterpret_cast<const uint8_t *>(Bytes.data() + At));
}

// Until the Shadow RAM checksum update and the flash discovery of this
// generation are installed, a test stands in for them the way the
// firmware expects: recalculate the checksum, then commit the Shadow RAM
// with a write activation; answer the simulated flash's size.
constexpr uint32_t kFlashBytes = 0x200000u;

KEP_STATUS CommitShadowRamForTest(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (_KepTeskAcquireToolsAci(Handle) != KEP_SUCCESS) {
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    bool taken = false;
    KEP_STATUS status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status == KEP_SUCCESS && (tesk_nvm_recalculate_checksum(hw) != 0 ||
                                  tesk_nvm_write_activate(hw, TESK_NVM_ACTIVATE_SR_CHECKSUM_UPDATE, nullptr) != 0)) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS FlashSizeForTest(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = kFlashBytes;
    return KEP_SUCCESS;
}

void InstallStandIns(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepTeskGetAdapter(Handle);
    if (record->FunctionTable.UpdateEepromChecksum == nullptr) {
        record->FunctionTable.UpdateEepromChecksum = CommitShadowRamForTest;
    }
    uint32_t size = 0;
    if (KepGetFlashSize(Handle, &size) != KEP_SUCCESS) {
        record->FunctionTable.GetFlashSize = FlashSizeForTest;
    }
}

struct Place {
    uint32_t Offset = 0; // of the active bank
    uint32_t Size = 0;
};

class TeskJ63SecuritySim : public TeskOnSimHost {
protected:
    TeskJ63SecuritySim() : TeskOnSimHost(kHost) {}

    void SetUp() override
    {
        TeskOnSimHost::SetUp();
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        for (uint32_t module : {TESK_J63_MODULE_OPTION_ROM, TESK_J63_MODULE_NETLIST, TESK_J63_MODULE_NVM}) {
            ASSERT_EQ(KEP_SUCCESS, KepGetFlashModuleOffset(adapter.Handle, module, &modules_[module].Offset));
            ASSERT_EQ(KEP_SUCCESS, KepGetFlashModuleSize(adapter.Handle, module, &modules_[module].Size));
        }
        ASSERT_EQ(KEP_SUCCESS, KepFindPfaSubmoduleOffset(adapter.Handle, TESK_J63_TLV_MIN_SREV, nullptr, 0, &minSrev_));
        ASSERT_EQ(KEP_SUCCESS,
                  KepFindPfaSubmoduleOffset(adapter.Handle, TESK_J63_TLV_NETLIST_MIN_SREV, nullptr, 0, &netlistMin_));
    }

    std::string NvmPath() const { return host_->Directory() + "/state/j63/nvm.bin"; }
    std::string Flash() const
    {
        std::ifstream in(NvmPath(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The device's flash replaced while no adapter is open, and the access
    // layer brought up afresh on it.
    void WriteFlash(const std::string &Bytes)
    {
        ExitOsStateForTest();
        {
            std::ofstream out(NvmPath(), std::ios::binary | std::ios::trunc);
            out << Bytes;
        }
        Restart();
    }

    // Where the CSS header of a module's active bank is in a flash.
    uint32_t CssAt(uint32_t Module) const
    {
        const Place &place = modules_.at(Module);
        return Module == TESK_J63_MODULE_NVM ? place.Offset : place.Offset + place.Size - TESK_J63_CSS_HEADER_BYTES;
    }
    // A module of an image taken whole from a flash.
    std::string ModuleOf(const std::string &Image, uint32_t Module) const
    {
        const Place &place = modules_.at(Module);
        return Image.substr(place.Offset, place.Size);
    }
    // A minimum-revision TLV's words in the first (valid) Shadow RAM bank,
    // with the checksum word kept right.
    static void PutTlv(std::string *Bytes, uint32_t Word, const std::vector<uint16_t> &Values)
    {
        uint16_t checksum = Get16(*Bytes, 2u * kChecksumWord);
        for (size_t i = 0; i < Values.size(); ++i) {
            const uint32_t at = 2u * (Word + static_cast<uint32_t>(i));
            checksum = static_cast<uint16_t>(checksum + Get16(*Bytes, at) - Values[i]);
            Put16(Bytes, at, Values[i]);
        }
        Put16(Bytes, 2u * kChecksumWord, checksum);
    }
    void SetDevice(const std::vector<uint16_t> &MinSrev, const std::vector<uint16_t> &NetlistMin,
                   uint32_t NvmSrev = 2u)
    {
        std::string flash = Flash();
        PutTlv(&flash, minSrev_, MinSrev);
        PutTlv(&flash, netlistMin_, NetlistMin);
        Put32(&flash, CssAt(TESK_J63_MODULE_NVM) + TESK_J63_CSS_SREV, NvmSrev);
        WriteFlash(flash);
    }
    std::vector<uint16_t> ReadTlv(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
    {
        uint16_t size = 0;
        EXPECT_EQ(KEP_SUCCESS, _KepJ63GetTlvMinSecRev(Handle, Module, &size, nullptr));
        std::vector<uint16_t> words(size, 0);
        EXPECT_EQ(KEP_SUCCESS, _KepJ63GetTlvMinSecRev(Handle, Module, &size, words.data()));
        return words;
    }
    static void ExpectHoldsNothing(KEP_ADAPTER_HANDLE Handle)
    {
        TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
        ASSERT_NE(nullptr, interface);
        EXPECT_FALSE(interface->State.J63Flash.FlashOwned);
        EXPECT_EQ(0, interface->State.ToolsAciNesting);
    }

    struct NetlistCase {
        const char *Name;
        const char *NetlistAuth;
        std::vector<uint16_t> NetlistMin; // TLV 0x146 on the device
        bool DeviceSigned;
        uint32_t DeviceSrev;
        uint32_t FactoryMin; // the Factory Settings copy of the minimum
        bool ImageSigned;
        uint32_t ImageSrev;
        KEP_STATUS Status;
        const char *Line;
    };
    // Each case on a device set up afresh; the flash stays as it was.
    void RunNetlistCases(const NetlistCase *Cases, size_t Count);

    std::map<uint32_t, Place> modules_;
    uint32_t minSrev_ = 0;
    uint32_t netlistMin_ = 0;
};

TEST_F(TeskJ63SecuritySim, SignedModulesAndTheNetlistSignature)
{
    {
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        const struct {
            uint32_t Module;
            bool Signed;
        } rows[] = {{0, false}, {7, true}, {9, false}, {13, true}, {14, true}, {40, false}};
        for (const auto &row : rows) {
            SCOPED_TRACE(row.Module);
            EXPECT_EQ(row.Signed, KepIsFlashModuleSigned(adapter.Handle, row.Module));
        }
        EXPECT_TRUE(KepIsOptInSupported(adapter.Handle));
        // A netlist image: signed when its header names this device with LAD
        // module ID 8; a buffer too short for a header is unsigned, without error.
        const std::string netlist = ModuleOf(Flash(), TESK_J63_MODULE_NETLIST);
        const uint32_t css = static_cast<uint32_t>(netlist.size()) - TESK_J63_CSS_HEADER_BYTES;
        std::string otherDevice = netlist;
        Put16(&otherDevice, css + TESK_J63_CSS_DEVICE_ID, kOtherDeviceId);
        std::string otherLad = netlist;
        Put32(&otherLad, css + TESK_J63_CSS_LAD_MODULE_ID, 7u);
        const struct {
            const char *Name;
            std::string Data;
            bool Signed;
            const char *Line;
        } images[] = {
            {"signed", netlist, true, "Netlist module is signed\n"},
            {"another device", otherDevice, false, "NVM Blank Device ID is different than Assigned Device ID\n"},
            {"LAD module ID 7", otherLad, false, "lad_module_id is different than 8\n"},
            {"1683 bytes", netlist.substr(0, TESK_J63_CSS_HEADER_BYTES - 1u), false,
             "Buffer does not seem to contain CSS\n"},
        };
        for (const auto &image : images) {
            SCOPED_TRACE(image.Name);
            DebugCapture capture(kAllDebug);
            bool isSigned = !image.Signed;
            EXPECT_EQ(KEP_SUCCESS,
                      _KepJ63IsNetlistSigned(adapter.Handle, reinterpret_cast<const uint8_t *>(image.Data.data()),
                                             static_cast<uint32_t>(image.Data.size()), &isSigned));
            EXPECT_EQ(image.Signed, isSigned);
            EXPECT_TRUE(Has(capture.Text(), image.Line)) << capture.Text();
        }
        bool isSigned = false;
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63IsNetlistSigned(adapter.Handle, nullptr, 16u, &isSigned));
        ExpectHoldsNothing(adapter.Handle);
    }
    // The device's own netlist signed with another LAD module ID: the
    // netlist no longer counts as signed.
    std::string flash = Flash();
    Put32(&flash, CssAt(TESK_J63_MODULE_NETLIST) + TESK_J63_CSS_LAD_MODULE_ID, 0u);
    WriteFlash(flash);
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    EXPECT_FALSE(KepIsFlashModuleSigned(adapter.Handle, TESK_J63_MODULE_NETLIST));
}

// The NVM and option-ROM checks: the image's SREV against the opted-in
// minimum, or against the module on the device when the owner has not
// opted in; the CSS header fields; the module's size.
TEST_F(TeskJ63SecuritySim, ModuleChecksOfTheSignedModules)
{
    struct Case {
        const char *Name;
        uint32_t Module;
        std::vector<uint16_t> MinSrev; // TLV 0x130 on the device
        const char *SecRevDisabled;    // the switch, or nullptr
        uint32_t DeviceSrev;           // of the device's module
        uint32_t ImageSrev;
        uint32_t HeaderField;          // a CSS field changed in the image (0: none)
        int32_t SizeChange;            // bytes added to the image module's length
        KEP_STATUS Status;
        const char *Line;
    };
    const Case cases[] = {
        {"NVM, own revision", 14, {0x3, 2, 0, 0, 0}, nullptr, 2, 2, 0, 0, KEP_SUCCESS,
         "compared with MinSecRev as it's valid"},
        {"NVM 5 below the opted-in minimum 6", 14, {0x3, 6, 0, 0, 0}, nullptr, 6, 5, 0, 0,
         KEP_STATUS_LOWER_SECURITY_REVISION, "Module 14 has Security Revision lower than on device"},
        {"NVM 5 below 6, check disabled", 14, {0x3, 6, 0, 0, 0}, "yes", 6, 5, 0, 0, KEP_SUCCESS,
         "Module 14 has Security Revision lower than on device"},
        {"NVM below the device, opted in at 0", 14, {0x3, 0, 0, 0, 0}, nullptr, 4, 1, 0, 0, KEP_SUCCESS,
         "Security check enabled"},
        {"NVM below the device, not opted in", 14, {0x2, 9, 0, 0, 0}, nullptr, 4, 3, 0, 0,
         KEP_STATUS_LOWER_SECURITY_REVISION, "compared with Security Revision from CSS header"},
        {"NVM at the device, not opted in", 14, {0x2, 9, 0, 0, 0}, nullptr, 4, 4, 0, 0, KEP_SUCCESS,
         "compared with Security Revision from CSS header"},
        {"option ROM below the device, not opted in", 7, {0x1, 0, 0, 0, 0}, nullptr, 3, 2, 0, 0,
         KEP_STATUS_LOWER_SECURITY_REVISION, "Module 7 has Security Revision lower than on device"},
        {"option ROM at the device, not opted in", 7, {0x1, 0, 0, 0, 0}, nullptr, 3, 3, 0, 0, KEP_SUCCESS,
         "compared with Security Revision from CSS header"},
        {"option ROM below its opted-in minimum", 7, {0x3, 0, 0, 5, 0}, nullptr, 0, 4, 0, 0,
         KEP_STATUS_LOWER_SECURITY_REVISION, "Module 7 has Security Revision lower than on device"},
        {"image for another device", 14, {0x3, 2, 0, 0, 0}, nullptr, 2, 2, TESK_J63_CSS_DEVICE_ID, 0,
         KEP_STATUS_FLASH_IMAGE_BAD, "Device ID for module 14 do not match"},
        {"bad LAD module ID", 14, {0x3, 2, 0, 0, 0}, nullptr, 2, 2, TESK_J63_CSS_LAD_MODULE_ID, 0,
         KEP_STATUS_FLASH_IMAGE_BAD, "LAD ModuleID for module 14 do not match"},
        {"bad module size field", 7, {0x3, 0, 0, 0, 0}, nullptr, 0, 0, TESK_J63_CSS_MODULE_SIZE, 0,
         KEP_STATUS_FLASH_IMAGE_BAD, "Module Size for module 7 do not match"},
        {"truncated module", 14, {0x3, 2, 0, 0, 0}, nullptr, 2, 2, 0, -4096, KEP_STATUS_FLASH_IMAGE_BAD,
         "Incorrect buffer size"},
    };
    const std::string factory = Flash();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetFault("j63.sec_rev_disabled", c.SecRevDisabled);
        std::string device = factory;
        PutTlv(&device, minSrev_, c.MinSrev);
        Put32(&device, CssAt(c.Module) + TESK_J63_CSS_SREV, c.DeviceSrev);
        WriteFlash(device);
        std::string image = device;
        Put32(&image, CssAt(c.Module) + TESK_J63_CSS_SREV, c.ImageSrev);
        if (c.HeaderField != 0) {
            Put32(&image, CssAt(c.Module) + c.HeaderField, kOtherDeviceId);
        }
        std::string module = ModuleOf(image, c.Module);
        module.resize(static_cast<size_t>(static_cast<int64_t>(module.size()) + c.SizeChange), '\xFF');
        {
            TeskOpenedAdapter adapter(kBus);
            ASSERT_EQ(KEP_SUCCESS, adapter.Status);
            DebugCapture capture(kAllDebug);
            EXPECT_EQ(c.Status, KepValidateModuleForUpdate(adapter.Handle, c.Module, kAllChecks, module.data(),
                                                           static_cast<uint32_t>(module.size())));
            EXPECT_TRUE(Has(capture.Text(), c.Line)) << capture.Text();
            ExpectHoldsNothing(adapter.Handle);
        }
        EXPECT_TRUE(Flash() == device) << "the flash changed";
    }
}

// The netlist: checked only where the firmware authenticates netlists; an
// unsigned image is refused once the owner opted in; a signed one is
// compared with the smaller of the minimum and the device's netlist (or,
// when that is unsigned, the Factory Settings minimum).
TEST_F(TeskJ63SecuritySim, NetlistChecks)
{
    const NetlistCase cases[] = {
        {"no netlist authentication", nullptr, {0x1, 9, 0}, true, 9, 0, false, 0, KEP_SUCCESS,
         "Netlist authentication is not supported"},
        {"opted in, unsigned image", "yes", {0x1, 0, 0}, true, 0, 0, false, 0, KEP_STATUS_UNSIGNED_MODULE,
         "Reject update, opted but unsigned"},
        {"not opted in, unsigned image", "yes", {0x0, 0, 0}, true, 0, 0, false, 0, KEP_SUCCESS,
         "Security check enabled"},
        {"not opted in, signed image", "yes", {0x0, 9, 0}, true, 9, 0, true, 1, KEP_SUCCESS,
         "Normal mode, signed Netlist, not opted in"},
        {"opted in at 5, device netlist 4, image 4", "yes", {0x1, 5, 0}, true, 4, 0, true, 4, KEP_SUCCESS,
         "Netlist module is signed"},
        {"opted in at 5, device netlist 4, image 3", "yes", {0x1, 5, 0}, true, 4, 0, true, 3,
         KEP_STATUS_LOWER_SECURITY_REVISION, "Module 13 has Security Revision lower than one on device"},
    };
    RunNetlistCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// A signed image while the device's netlist is unsigned: the reference is
// the smaller of the minimum and the Factory Settings copy of it.
TEST_F(TeskJ63SecuritySim, NetlistAgainstTheFactoryMinimum)
{
    const NetlistCase cases[] = {
        {"unsigned device netlist, factory minimum 7, image 6", "yes", {0x1, 8, 0}, false, 0, 7, true, 6,
         KEP_STATUS_LOWER_SECURITY_REVISION, "Module 13 has Security Revision lower than one on device"},
        {"unsigned device netlist, factory minimum 7, image 7", "yes", {0x1, 8, 0}, false, 0, 7, true, 7,
         KEP_SUCCESS, "Security check enabled"},
    };
    RunNetlistCases(cases, sizeof(cases) / sizeof(cases[0]));
}

void TeskJ63SecuritySim::RunNetlistCases(const NetlistCase *Cases, size_t Count)
{
    const std::string factory = Flash();
    // The Factory Settings area: pointer word 0x61 in 4 KB units, its TLV
    // 0x146 data after a 16-word header and the block's first word.
    const uint32_t area = (Get16(factory, 2u * TESK_J63_SR_FACTORY_SETTINGS) & 0x7FFFu) * 4096u;
    ASSERT_EQ(TESK_J63_TLV_NETLIST_MIN_SREV, Get16(factory, area + 2u * 17u));
    const uint32_t css = CssAt(TESK_J63_MODULE_NETLIST);
    for (size_t i = 0; i < Count; ++i) {
        const NetlistCase &c = Cases[i];
        SCOPED_TRACE(c.Name);
        SetFault("j63.netlist_auth", c.NetlistAuth);
        std::string device = factory;
        PutTlv(&device, netlistMin_, c.NetlistMin);
        Put32(&device, css + TESK_J63_CSS_SREV, c.DeviceSrev);
        Put32(&device, css + TESK_J63_CSS_LAD_MODULE_ID, c.DeviceSigned ? TESK_J63_CSS_NETLIST_LAD_ID : 0u);
        Put32(&device, area + 2u * 20u, c.FactoryMin);
        WriteFlash(device);
        std::string image = device;
        Put32(&image, css + TESK_J63_CSS_SREV, c.ImageSrev);
        Put32(&image, css + TESK_J63_CSS_LAD_MODULE_ID, c.ImageSigned ? TESK_J63_CSS_NETLIST_LAD_ID : 0u);
        std::string module = ModuleOf(image, TESK_J63_MODULE_NETLIST);
        {
            TeskOpenedAdapter adapter(kBus);
            ASSERT_EQ(KEP_SUCCESS, adapter.Status);
            InstallStandIns(adapter.Handle);
            DebugCapture capture(kAllDebug);
            EXPECT_EQ(c.Status, KepValidateModuleForUpdate(adapter.Handle, TESK_J63_MODULE_NETLIST, kAllChecks,
                                                           module.data(), static_cast<uint32_t>(module.size())));
            EXPECT_TRUE(Has(capture.Text(), c.Line)) << capture.Text();
            ExpectHoldsNothing(adapter.Handle);
        }
        EXPECT_TRUE(Flash() == device) << "the flash changed";
    }
}

// A whole image: every signed module is cut out and checked; the option ROM
// only when asked for.
TEST_F(TeskJ63SecuritySim, WholeImageChecks)
{
    SetFault("j63.netlist_auth", "yes");
    // The owner opted in for the NVM at 2 and the option ROM at 5.
    SetDevice({0x3, 2, 0, 5, 0}, {0x1, 0, 0});
    const std::string device = Flash();
    struct Case {
        const char *Name;
        uint32_t Flags;
        uint32_t Module;  // whose CSS field changes (0: none)
        uint32_t Field;
        uint32_t Value;
        uint32_t Size;    // of the image given (0: whole)
        KEP_STATUS Status;
        const char *Line;
    };
    const Case cases[] = {
        {"own image", 0xFFFFFFFFu & ~TESK_J63_VALIDATE_WITH_OROM, 0, 0, 0, 0, KEP_SUCCESS, "Netlist module is signed"},
        // The option ROM's revision 0 is below its minimum: only a check
        // that includes the option ROM sees it.
        {"option ROM included", 0xFFFFFFFFu, 0, 0, 0, 0, KEP_STATUS_LOWER_SECURITY_REVISION,
         "Module 7 cannot be updated"},
        {"lower NVM revision", kAllChecks, 14, TESK_J63_CSS_SREV, 1, 0, KEP_STATUS_LOWER_SECURITY_REVISION,
         "Module e cannot be updated"},
        {"NVM for another device", kAllChecks, 14, TESK_J63_CSS_DEVICE_ID, kOtherDeviceId, 0,
         KEP_STATUS_FLASH_IMAGE_BAD, "Device ID for module 14 do not match"},
        {"unsigned netlist", kAllChecks, 13, TESK_J63_CSS_LAD_MODULE_ID, 0, 0, KEP_STATUS_UNSIGNED_MODULE,
         "Module d cannot be updated"},
        {"truncated image", kAllChecks, 0, 0, 0, 0x80000u, KEP_INVALID_PARAMETER,
         "Cannot get module 13 from image"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::string image = device;
        if (c.Module != 0) {
            Put32(&image, CssAt(c.Module) + c.Field, c.Value);
        }
        if (c.Size != 0) {
            image.resize(c.Size);
        }
        {
            TeskOpenedAdapter adapter(kBus);
            ASSERT_EQ(KEP_SUCCESS, adapter.Status);
            DebugCapture capture(kAllDebug);
            EXPECT_EQ(c.Status,
                      KepValidateImageForUpdate(adapter.Handle, c.Flags, image.data(), static_cast<uint32_t>(image.size())));
            const std::string text = capture.Text();
            EXPECT_TRUE(Has(text, c.Line)) << text;
            if ((c.Flags & TESK_J63_VALIDATE_WITH_OROM) == 0) {
                EXPECT_FALSE(Has(text, "for module 7")) << text;
            }
            ExpectHoldsNothing(adapter.Handle);
        }
        EXPECT_TRUE(Flash() == device) << "the flash changed";
    }
}

TEST_F(TeskJ63SecuritySim, OptInRaisesTheMinimumsToTheRunningModules)
{
    SetFault("j63.netlist_auth", "yes");
    struct Case {
        const char *Name;
        uint32_t Flags;
        std::vector<uint16_t> MinSrev;
        std::vector<uint16_t> NetlistMin;
        KEP_STATUS Status;
        std::vector<uint16_t> MinSrevAfter;
        std::vector<uint16_t> NetlistMinAfter;
    };
    // The device runs NVM revision 2, option ROM and netlist revision 0.
    const Case cases[] = {
        {"a bit of no module", 0x1u, {0x0, 0, 0, 0, 0}, {0x0, 0, 0}, KEP_INVALID_PARAMETER, {0x0, 0, 0, 0, 0},
         {0x0, 0, 0}},
        {"no module", 0x0u, {0x0, 0, 0, 0, 0}, {0x0, 0, 0}, KEP_INVALID_PARAMETER, {0x0, 0, 0, 0, 0}, {0x0, 0, 0}},
        {"NVM, from 0", TESK_J63_MIN_SREV_RAISE_NVM, {0x0, 0, 0, 0, 0}, {0x0, 0, 0}, KEP_SUCCESS, {0x1, 2, 0, 0, 0},
         {0x0, 0, 0}},
        {"NVM at its minimum already", TESK_J63_MIN_SREV_RAISE_NVM, {0x2, 2, 0, 0, 0}, {0x0, 0, 0}, KEP_SUCCESS,
         {0x3, 2, 0, 0, 0}, {0x0, 0, 0}},
        {"NVM below its minimum", TESK_J63_MIN_SREV_RAISE_NVM, {0x0, 3, 0, 0, 0}, {0x0, 0, 0},
         KEP_STATUS_NVM_MINSECREV_NOT_UPDATED, {0x0, 3, 0, 0, 0}, {0x0, 0, 0}},
        {"all three", TESK_J63_MIN_SREV_RAISE_ALL, {0x0, 0, 0, 0, 0}, {0x0, 0, 0}, KEP_SUCCESS, {0x3, 2, 0, 0, 0},
         {0x1, 0, 0}},
    };
    const std::string factory = Flash();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::string device = factory;
        PutTlv(&device, minSrev_, c.MinSrev);
        PutTlv(&device, netlistMin_, c.NetlistMin);
        WriteFlash(device);
        {
            TeskOpenedAdapter adapter(kBus);
            ASSERT_EQ(KEP_SUCCESS, adapter.Status);
            InstallStandIns(adapter.Handle);
            uint32_t flags = c.Flags;
            EXPECT_EQ(c.Status, KepUpdateMinimalSecurityRevision(adapter.Handle, &flags));
            ExpectHoldsNothing(adapter.Handle);
        }
        // What was raised is in the flash for the next run.
        Restart();
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        EXPECT_EQ(c.MinSrevAfter, ReadTlv(adapter.Handle, TESK_J63_MODULE_NVM));
        EXPECT_EQ(c.NetlistMinAfter, ReadTlv(adapter.Handle, TESK_J63_MODULE_NETLIST));
    }
    // Without netlist authentication the netlist minimum is not raised.
    SetFault("j63.netlist_auth", nullptr);
    WriteFlash(factory);
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    DebugCapture capture(kAllDebug);
    uint32_t flags = TESK_J63_MIN_SREV_RAISE_NETLIST;
    EXPECT_EQ(KEP_STATUS_NVM_MINSECREV_NOT_UPDATED, KepUpdateMinimalSecurityRevision(adapter.Handle, &flags));
    EXPECT_TRUE(Has(capture.Text(), "Error updating MinSrev: Netlist authentication is not supported\n"));
}

TEST_F(TeskJ63SecuritySim, SecurityCheckStateLeavesWriteOwnershipHeld)
{
    for (const char *disabled : {static_cast<const char *>(nullptr), "yes"}) {
        SCOPED_TRACE(disabled != nullptr ? "disabled" : "enabled");
        SetFault("j63.sec_rev_disabled", disabled);
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        bool state = disabled == nullptr;
        EXPECT_EQ(KEP_SUCCESS, KepIsSecurityCheckDisabled(adapter.Handle, &state));
        EXPECT_EQ(disabled != nullptr, state);
        EXPECT_TRUE(_KepJ63IsFlashOwned(adapter.Handle));
        EXPECT_EQ(KEP_SUCCESS, KepReleaseFlashOwnership(adapter.Handle));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63IsSecurityCheckDisabled(adapter.Handle, nullptr));
    }
}

TEST_F(TeskJ63SecuritySim, EndOfManufacturingMarker)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    bool done = false;
    DebugCapture capture(kModuleDebug);
    EXPECT_EQ(KEP_SUCCESS, KepIsEomDone(adapter.Handle, &done));
    EXPECT_TRUE(done);
    // The marker is a password word: the log never shows it.
    EXPECT_FALSE(Has(capture.Text(), "E6C7")) << capture.Text();
    EXPECT_FALSE(Has(capture.Text(), "e6c7")) << capture.Text();
    const uint16_t previous = _KepJ63SetEomMarker(0x1234u);
    EXPECT_EQ(KEP_SUCCESS, KepIsEomDone(adapter.Handle, &done));
    EXPECT_FALSE(done);
    (void)_KepJ63SetEomMarker(previous);
    EXPECT_EQ(TESK_J63_EOM_MARKER_DEFAULT, _KepJ63GetEomMarker());
}

// Fuses only gain bits, and after the EOM step they are closed for good:
// the state outlives the process.
TEST_F(TeskJ63SecuritySim, FusesAndTheirEndOfManufacturing)
{
    constexpr uint32_t kFuse = 0x20u;
    {
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        // The operation table offers reading only.
        uint8_t bits[1] = {0x5A};
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepProgramFuseBits(adapter.Handle, kFuse, 8u, bits, 1u));
        const struct {
            uint32_t BitCount;
            uint16_t Length;
            bool Data;
        } refused[] = {{0u, 1u, true}, {8u, 0u, true}, {9u, 1u, true}, {8u, 1u, false}};
        for (const auto &r : refused) {
            SCOPED_TRACE(r.BitCount);
            EXPECT_EQ(KEP_INVALID_PARAMETER,
                      _KepJ63ProgramFuseBits(adapter.Handle, kFuse, r.BitCount, r.Data ? bits : nullptr, r.Length));
        }
        EXPECT_EQ(KEP_SUCCESS, _KepJ63ProgramFuseBits(adapter.Handle, kFuse, 8u, bits, 1u));
        bits[0] = 0x81;
        EXPECT_EQ(KEP_SUCCESS, _KepJ63ProgramFuseBits(adapter.Handle, kFuse, 8u, bits, 1u));
        uint32_t value = 0;
        uint8_t row[4] = {};
        EXPECT_EQ(KEP_SUCCESS, KepReadFuseBits(adapter.Handle, kFuse, &value, row, sizeof(row)));
        EXPECT_EQ(0xDBu, value);
        EXPECT_EQ(0xDBu, row[0]);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63ReadFuseBits(adapter.Handle, kFuse, &value, row, 0u));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63ReadFuseBits(adapter.Handle, kFuse, nullptr, row, 1u));
        bool done = true;
        EXPECT_EQ(KEP_SUCCESS, KepIsFuseEomDone(adapter.Handle, &done));
        EXPECT_FALSE(done);
        EXPECT_EQ(KEP_SUCCESS, _KepJ63PerformFuseEom(adapter.Handle));
        EXPECT_EQ(KEP_SUCCESS, KepIsFuseEomDone(adapter.Handle, &done));
        EXPECT_TRUE(done);
        ExpectHoldsNothing(adapter.Handle);
    }
    Restart();
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    bool done = false;
    EXPECT_EQ(KEP_SUCCESS, KepIsFuseEomDone(adapter.Handle, &done));
    EXPECT_TRUE(done);
    DebugCapture capture(kAllDebug);
    uint8_t bits[1] = {0x24};
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, _KepJ63ProgramFuseBits(adapter.Handle, kFuse, 8u, bits, 1u));
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, _KepJ63PerformFuseEom(adapter.Handle));
    const std::string text = capture.Text();
    EXPECT_TRUE(Has(text, "ERROR: Failed to program fuse bits\n")) << text;
    EXPECT_TRUE(Has(text, "ERROR: Failed to perform fuse EOM\n")) << text;
    uint32_t value = 0;
    uint8_t row[1] = {};
    EXPECT_EQ(KEP_SUCCESS, KepReadFuseBits(adapter.Handle, kFuse, &value, row, sizeof(row)));
    EXPECT_EQ(0xDBu, value);
}

} // namespace
