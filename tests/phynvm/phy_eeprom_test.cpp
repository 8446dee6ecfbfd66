// The Cortina PHY's EEPROM behind its PHY registers, its detection over MDIO
// and I2C, its firmware version, and the external PHY reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kepphyeeprom.h"
#include "kepphynvm.h"
#include "phy_family.h"

namespace {

// Exercises the Cortina EEPROM layer and the external PHY reset end to end on a simulated PHY. A
// test builds a host from a description, then a PhyAdapter on it, and calls Kep functions, whose
// register accesses come back through the adapter's slots. Results are checked from several sides:
// the returned status, the bytes held by the model, the counted and logged register accesses, and
// the debug text. The host has to exist before the adapter, and counts and logs add up over an
// adapter's life.
std::vector<uint8_t> Pattern(size_t Size)
{
    std::vector<uint8_t> image(Size);
    for (size_t i = 0; i < Size; i++) {
        // The i >> 8 term makes neighbouring 256-byte blocks differ, so a wrong high address byte
        // shows up: offset 0 gives 1 and offset 256 gives 2. The + 1 keeps byte 0 nonzero, which
        // tells it from a cleared one.
        image[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + 1);
    }
    return image;
}

// Without the family and external_phy lines that PhyHostDescription adds, no PHY sits behind port0
// and MDIO reads come back as all ones.
const std::string kNoPhy =
    "[host]\nvirtual_clock = yes\n\n[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n";

TEST(CortinaEeprom, ImageWrittenReloadedReadAndKept)
{
    TempSimHost host(PhyHostDescription("cortina", "phy_address = 5\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::vector<uint8_t> image = Pattern(KEP_CORTINA_EEPROM_SIZE);
    {
        PhyAdapter adapter(SIM_PHY_CORTINA);
        DebugCapture debug(0x200);
        KEP_PHY_EEPROM_INFO info = {};
        ASSERT_EQ(0u, KepGetPhyEepromInfo(adapter.Handle(), &info));
        EXPECT_EQ(0xFFFFu, info.SizeInBytes);
        EXPECT_EQ(1u, info.Detected);
        EXPECT_EQ(5u, adapter.Adapter().Record()->ApiState.ExternalPhyAddress);
        EXPECT_NE(std::string::npos, debug.Text().find("Detected Cortina PHY at address 0x0005\n"));
        EXPECT_EQ(5u, _KepCortinaGetPhyAddress(adapter.Handle()));

        ProgressSeen().clear();
        ASSERT_EQ(0u, KepWritePhyEepromImage(adapter.Handle(), image.data(), KEP_CORTINA_EEPROM_SIZE, 0,
                                             RecordProgress));
        EXPECT_EQ(100u, ProgressSeen().back());
        std::vector<uint8_t> model(KEP_CORTINA_EEPROM_SIZE);
        SimPhyReadNvm(adapter.Phy(), 0, model.data(), KEP_CORTINA_EEPROM_SIZE);
        EXPECT_EQ(image, model);
        // Image-write mode on and off, the end mark, then the reload.
        EXPECT_EQ((std::vector<uint16_t>{1, 0}), adapter.WrittenTo(0, 0x0011));
        EXPECT_EQ((std::vector<uint16_t>{0xD232}), adapter.WrittenTo(0, 0x0014));
        EXPECT_EQ((std::vector<uint16_t>{0xDEAD}), adapter.WrittenTo(0, 0x000D));
        PhyFamilyState &state = adapter.State();
        EXPECT_EQ(state.OwnershipTakes, state.OwnershipGives);
        // One take starts the write and another follows after each full 512 bytes: 65535 / 512 is
        // 127, so 128 takes.
        EXPECT_EQ(1u + KEP_CORTINA_EEPROM_SIZE / 512, state.OwnershipTakes) << "given back every 512 bytes";
        EXPECT_EQ(0u, adapter.Adapter().Record()->ApiState.PhyFlashOwned);
    }
    // The reload drops the PHY models, so the bytes read by the second adapter have to come from
    // what was kept.
    host.Reload();
    PhyAdapter again(SIM_PHY_CORTINA);
    std::vector<uint8_t> read(KEP_CORTINA_EEPROM_SIZE);
    ASSERT_EQ(0u, KepReadPhyEepromImage(again.Handle(), read.data(), KEP_CORTINA_EEPROM_SIZE, nullptr));
    EXPECT_EQ(image, read);
    uint8_t byte = 0;
    ASSERT_EQ(0u, KepWritePhyEeprom8(again.Handle(), 0x1234, 0xA5));
    ASSERT_EQ(0u, KepReadPhyEeprom8(again.Handle(), 0x1234, &byte));
    EXPECT_EQ(0xA5, byte);
    ASSERT_EQ(0u, KepErasePhyEeprom(again.Handle()));
    ASSERT_EQ(0u, KepReadPhyEeprom8(again.Handle(), 0, &byte));
    EXPECT_EQ(0, byte);
}

TEST(CortinaEeprom, FailedImageWriteLeavesByteZeroCleared)
{
    TempSimHost host(PhyHostDescription("cortina"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_CORTINA);
    std::vector<uint8_t> image = Pattern(2000);
    // The first data write is the cleared byte 0; byte 599 fails.
    adapter.FailWriteFrom(0, 0x5009, 600, KEP_STATUS_IO_FAILURE);
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, KepWritePhyEepromImage(adapter.Handle(), image.data(), 2000, 0, nullptr));
    uint8_t model[600] = {};
    SimPhyReadNvm(adapter.Phy(), 0, model, sizeof model);
    // Pattern puts 1 at offset 0, so finding 0 shows that the real first byte had not been stored
    // when the write broke off.
    EXPECT_EQ(0, model[0]);
    EXPECT_EQ(image[1], model[1]);
    // Data write n carries byte n - 1: write 599 stores byte 598, and write 600 is the first to be
    // refused, so byte 599 keeps the model's 0xFF.
    EXPECT_EQ(image[598], model[598]);
    EXPECT_EQ(0xFF, model[599]);
    EXPECT_EQ((std::vector<uint16_t>{1, 0}), adapter.WrittenTo(0, 0x0011)) << "image-write mode still ended";
    EXPECT_EQ(adapter.State().OwnershipTakes, adapter.State().OwnershipGives);
}

TEST(CortinaEeprom, CommandsThatNeverFinish)
{
    TempSimHost host(PhyHostDescription("cortina"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_CORTINA);
    KEP_PHY_EEPROM_INFO info = {};
    // Detection runs before the fault is set, so it succeeds and the failures below come from the
    // EEPROM commands alone.
    ASSERT_EQ(0u, KepGetPhyEepromInfo(adapter.Handle(), &info));
    host.SetFault("port0.phy_busy", "always");
    uint8_t byte = 0;
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepReadPhyEeprom8(adapter.Handle(), 3, &byte));
    EXPECT_EQ(500u, adapter.ReadsOf(0, 0x5006));
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepWritePhyEeprom8(adapter.Handle(), 3, 1));
    // The counter is not reset between the calls: 500 polls for the read and 500 more for the
    // write.
    EXPECT_EQ(1000u, adapter.ReadsOf(0, 0x5006));
    EXPECT_EQ(adapter.State().OwnershipTakes, adapter.State().OwnershipGives);
}

TEST(CortinaEeprom, MissingPhyAndOwnershipRefusals)
{
    {
        TempSimHost host(kNoPhy);
        ASSERT_TRUE(host.Ok()) << host.Error();
        PhyAdapter adapter(SIM_PHY_CORTINA);
        DebugCapture debug(0x200);
        KEP_PHY_EEPROM_INFO info = {};
        EXPECT_EQ(KEP_STATUS_HARDWARE_FAILURE, KepGetPhyEepromInfo(adapter.Handle(), &info));
        EXPECT_EQ(0u, info.Detected);
        EXPECT_NE(std::string::npos, debug.Text().find("Unable to detect Cortina PHY!\n"));
        EXPECT_EQ(33u, adapter.ReadsOf(0, 0)) << "the current address, then 0 to 31";
        std::vector<uint8_t> image(16, 1);
        EXPECT_EQ(KEP_STATUS_HARDWARE_FAILURE, KepWritePhyEepromImage(adapter.Handle(), image.data(), 16, 0, nullptr));
        EXPECT_EQ(0u, adapter.WritesOf(0, 0x5005)) << "nothing was written";
    }
    TempSimHost host(PhyHostDescription("cortina"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_CORTINA);
    std::vector<uint8_t> image(0x10000, 1);
    EXPECT_EQ(1u, KepWritePhyEepromImage(adapter.Handle(), image.data(), 0x10000, 0, nullptr)) << "one byte too long";
    // From here the family's ownership slot refuses. The read has to hand that status to its
    // caller unchanged and issue no command.
    adapter.State().OwnershipAnswer = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    uint8_t byte = 0;
    EXPECT_EQ(KEP_STATUS_RESOURCE_ALLOCATION_FAILED, KepReadPhyEeprom8(adapter.Handle(), 0, &byte));
    // The count covers the oversized image as well, so that call too has to end before this
    // register is written.
    EXPECT_EQ(0u, adapter.WritesOf(0, 0x5005));
}

TEST(CortinaEeprom, DetectionOverI2c)
{
    TempSimHost host(PhyHostDescription("cortina_i2c", "phy_address = 0x40\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_CORTINA_I2C);
    KEP_PHY_EEPROM_INFO info = {};
    ASSERT_EQ(0u, KepGetPhyEepromInfo(adapter.Handle(), &info));
    // The count fits one try at the current address followed by the even addresses 0 to 0x40,
    // which are 33.
    EXPECT_EQ(34u, adapter.State().I2cReads);
    EXPECT_EQ(0x40u, adapter.Adapter().Record()->ApiState.ExternalPhyAddress);
    uint16_t version = 0;
    EXPECT_EQ(0u, _KepReadPhyRegister16ViaI2c(adapter.Handle(), 0x24, &version));
    EXPECT_EQ(0x0100u, version);
    uint8_t byte = 0xEE;
    SimPhyWriteNvm(adapter.Phy(), 0x21, &byte, 1);
    byte = 0;
    EXPECT_EQ(0u, KepReadPhyEeprom8(adapter.Handle(), 0x21, &byte));
    EXPECT_EQ(0xEE, byte);

    // This host becomes the one in use although the first is still in scope, so the adapter built
    // next finds no PHY.
    TempSimHost none(kNoPhy);
    PhyAdapter missing(SIM_PHY_CORTINA_I2C);
    EXPECT_EQ(KEP_STATUS_HARDWARE_FAILURE, KepGetPhyEepromInfo(missing.Handle(), &info));
    // 1 + 128 tries: with no answer the search runs over its whole range before it gives up.
    EXPECT_EQ(129u, missing.State().I2cReads);
}

TEST(CortinaEeprom, FirmwareVersionForms)
{
    TempSimHost host(PhyHostDescription("cortina", "phy_address = 9\nphy_firmware = 0x1234\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_CORTINA);
    KEP_PHY_FIRMWARE_VERSION record = {};
    ASSERT_EQ(0u, _KepCortinaGetPhyFirmwareVersionEx(adapter.Handle(), 0, &record));
    // 0x1234 splits into 1, 2 and 0x34. Fields in use carry bit 31, while the two unused ones stay
    // 0 and don't appear in the text form, which prints 0x34 as 34.
    EXPECT_EQ(0x80000001u, record.Field[0]);
    EXPECT_EQ(0x80000002u, record.Field[1]);
    EXPECT_EQ(0x80000034u, record.Field[2]);
    EXPECT_EQ(0u, record.Field[3]);
    EXPECT_EQ(0u, record.Field[4]);
    EXPECT_EQ(1u, _KepCortinaGetPhyFirmwareVersionEx(adapter.Handle(), 1, &record));

    char text[16] = {};
    EXPECT_EQ(0u, _KepCortinaGetPhyFirmwareVersionExString(adapter.Handle(), 0, text, sizeof text));
    EXPECT_STREQ("1.2.34", text);
    char tiny[4] = {};
    // Four bytes hold 1.2 and the terminator. The text is cut to fit and the call still succeeds,
    // so the status doesn't tell a caller about the cut.
    EXPECT_EQ(0u, _KepCortinaGetPhyFirmwareVersionExString(adapter.Handle(), 0, tiny, sizeof tiny));
    EXPECT_STREQ("1.2", tiny);
    EXPECT_EQ(1u, _KepCortinaGetPhyFirmwareVersionExString(adapter.Handle(), 0, nullptr, 16));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              _KepCortinaGetPhyFirmwareVersionExString(UnregisteredHandle(), 0, text, sizeof text));

    // The version functions need the detection slot; with it empty, the number and the text both
    // fail with status 1.
    adapter.Adapter().Table().GetPhyEepromInfo = nullptr;
    uint16_t version = 0;
    EXPECT_EQ(1u, _KepCortinaGetPhyFirmwareVersion(adapter.Handle(), &version));
    DebugCapture debug(0x180);
    EXPECT_EQ(1u, _KepCortinaGetPhyFirmwareVersionExString(adapter.Handle(), 0, text, sizeof text));
    EXPECT_NE(std::string::npos, debug.Text().find("ERROR: Failed to get Phy Firmware version.\n"));
}

TEST(CortinaEeprom, ReloadOutcomes)
{
    TempSimHost host(PhyHostDescription("cortina"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_CORTINA);
    DebugCapture debug(0x180);
    EXPECT_EQ(0u, _KepCortinaReloadPhyEeprom(adapter.Handle()));
    EXPECT_NE(std::string::npos, debug.Text().find("Reload PHY successful after 0ms.\n"));
    SimPhyStore(adapter.Phy(), 0, 0x5001, 0); // the model answers at once; stop it answering
    adapter.FailWrite(0, 0x000D, 0);          // the reload command goes nowhere
    // A write fault with status 0 reports success but keeps the value from the model, so the 0
    // stored in 0x5001 stays and the wait runs its full 1000 ms.
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepCortinaReloadPhyEeprom(adapter.Handle()));
    EXPECT_NE(std::string::npos, debug.Text().find("Reload PHY timeout after 1000ms.\n"));
    SimPhyStore(adapter.Phy(), 0, 0x5001, 0x4);
    // The write is still swallowed, so the 4 stored above is what the reload finds; it ends the
    // wait as a failure instead of a timeout.
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, _KepCortinaReloadPhyEeprom(adapter.Handle()));
    EXPECT_NE(std::string::npos, debug.Text().find("Reload PHY failed.\n"));
}

TEST(ExternalPhy, ResetWaitsForTheResetBit)
{
    TempSimHost host(PhyHostDescription("nvr"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_NVR);
    DebugCapture debug(0x80180);
    SimPhyStore(adapter.Phy(), 30, 0xC452, 0x0002);
    EXPECT_EQ(0u, _KepResetExternalPhy(adapter.Handle()));
    EXPECT_NE(std::string::npos, debug.Text().find("GlobalControlRegister check: PHY reset is done after 500 ms.\n"));
    EXPECT_EQ((std::vector<uint16_t>{0x0001, 0x0000}), adapter.WrittenTo(30, 0xC452));
    SimPhyStore(adapter.Phy(), 1, 0x0000, 0x8000); // the reset never completes
    // Bit 15 of register 0 in device 1 is the reset bit, which a PHY clears when its reset is
    // done; stored as set, it stays set and the wait times out.
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepResetExternalPhy(adapter.Handle()));
    // Reads made by the first, successful reset are in this count as well.
    EXPECT_EQ(16u, adapter.ReadsOf(1, 0x0000));
    adapter.FailWrite(30, 0xC001, KEP_STATUS_IO_FAILURE);
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, _KepResetExternalPhy(adapter.Handle()));
    EXPECT_NE(std::string::npos, debug.Text().find("Can't write control register.\n"));
}

} // namespace
