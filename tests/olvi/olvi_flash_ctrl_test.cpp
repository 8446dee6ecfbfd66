// The chipset's software-sequenced flash controller as the module drives it,
// against a small register fake of the controller window: a cycle runs when
// the control's go bit is written and ends with done (or error, or never),
// read cycles load the data register from the fake's flash bytes, ID cycles
// answer by the menu's opcode. Byte reads and writes, the waits and their
// time-outs, erases, the SPI ID, identification and descriptor sizing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "olvi_flash.h"
#include "olvi_fw_module_fixture.h"

namespace {

struct Cycle {
    uint32_t Control;
    uint32_t Address;
};

struct ControllerFake {
    uint8_t Status = 0;
    uint32_t Control = 0;
    std::map<uint32_t, uint32_t> Registers;  // address, data, prefix, types, menu, offset 4
    std::vector<uint8_t> Flash = std::vector<uint8_t>(0x100, 0xFF);
    std::map<uint8_t, uint16_t> Ids;         // ID opcode -> raw 16-bit data register
    std::vector<Cycle> Cycles;
    bool Error = false;
    bool NeverDone = false;
    bool Busy = false;
    uint32_t DoneOrErrorWrites = 0;

    void Run()
    {
        Control &= ~OLVI_SSFC_CONTROL_GO;
        const uint32_t address = Registers[OLVI_SSFC_ADDRESS];
        Cycles.push_back({Control, address});
        const uint32_t kind = Control & 0x7Cu;
        if (kind == 0x20 && address < Flash.size()) {
            Registers[OLVI_SSFC_DATA] = Flash[address];
        } else if (kind == 0x14 && address < Flash.size()) {
            Flash[address] = static_cast<uint8_t>(Registers[OLVI_SSFC_DATA]);
        } else if (kind == 0x50) {
            const uint8_t opcode = static_cast<uint8_t>(Registers[OLVI_SSFC_OPCODE_MENU_HIGH] >> 8);
            Registers[OLVI_SSFC_DATA] = Ids.count(opcode) != 0 ? Ids[opcode] : 0xFFFF;
        }
        if (Error) {
            Status |= OLVI_SSFC_STATUS_ERROR;
        } else if (!NeverDone) {
            Status |= OLVI_SSFC_STATUS_DONE;
        }
    }
    void WriteStatusByte(uint8_t Value)
    {
        if ((Value & 0xCu) != 0) {
            DoneOrErrorWrites++;
        }
        Status = static_cast<uint8_t>(Status & ~(Value & 0xCu));
    }
};
ControllerFake *g_fake = nullptr;

const OLVI_SSFC_REGISTERS kFakeRegisters = {
    [](KEP_ADAPTER_STRUCTURE *, uint32_t Offset) -> uint32_t {
        return Offset == OLVI_SSFC_STATUS ? (g_fake->Status | g_fake->Control << 8) : g_fake->Registers[Offset];
    },
    [](KEP_ADAPTER_STRUCTURE *, uint32_t Offset) -> uint16_t {
        return static_cast<uint16_t>(g_fake->Registers[Offset]);
    },
    [](KEP_ADAPTER_STRUCTURE *, uint32_t Offset) -> uint8_t {
        if (Offset == OLVI_SSFC_STATUS) {
            return static_cast<uint8_t>(g_fake->Status | (g_fake->Busy ? OLVI_SSFC_STATUS_BUSY : 0));
        }
        return static_cast<uint8_t>(g_fake->Registers[Offset]);
    },
    [](KEP_ADAPTER_STRUCTURE *, uint32_t Offset, uint32_t Value) {
        if (Offset != OLVI_SSFC_STATUS) {
            g_fake->Registers[Offset] = Value;
            return;
        }
        g_fake->WriteStatusByte(static_cast<uint8_t>(Value));
        g_fake->Control = Value >> 8;
        if ((g_fake->Control & OLVI_SSFC_CONTROL_GO) != 0) {
            g_fake->Run();
        }
    },
    [](KEP_ADAPTER_STRUCTURE *, uint32_t Offset, uint16_t Value) { g_fake->Registers[Offset] = Value; },
    [](KEP_ADAPTER_STRUCTURE *, uint32_t Offset, uint8_t Value) {
        if (Offset == OLVI_SSFC_STATUS) {
            g_fake->WriteStatusByte(Value);
        } else {
            g_fake->Registers[Offset] = Value;
        }
    },
};

class OlviFlashController : public ::testing::Test {
protected:
    OlviFlashController() : m_module(KEP_MAC_TYPE_1G_57)
    {
        g_fake = &m_fake;
        _KepOlviSsfcUseRegisters(&kFakeRegisters);
        Info().WindowBase = m_window;
    }
    ~OlviFlashController() override
    {
        _KepOlviSsfcUseRegisters(nullptr);
        g_fake = nullptr;
    }
    KEP_FLASH_INFO &Info() { return m_module.Adapter().Record()->FlashInfo; }
    KEP_ADAPTER_HANDLE Handle() { return m_module.Handle(); }

    OlviFwModule m_module;
    ControllerFake m_fake;
    uint8_t m_window[4] = {};
};

TEST_F(OlviFlashController, ByteReadsAndWritesRunOneCycleEach)
{
    m_fake.Flash[0x21] = 0x5C;
    uint8_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSsfcReadFlash8(Handle(), 0x21, &value));
    EXPECT_EQ(0x5C, value);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSsfcWriteFlash8(Handle(), 0x22, 0xA7));
    EXPECT_EQ(0xA7, m_fake.Flash[0x22]);
    ASSERT_EQ(2u, m_fake.Cycles.size());
    EXPECT_EQ(0x4020u, m_fake.Cycles[0].Control);
    EXPECT_EQ(0x21u, m_fake.Cycles[0].Address);
    EXPECT_EQ(0x4014u, m_fake.Cycles[1].Control);
    EXPECT_EQ(0x22u, m_fake.Cycles[1].Address);
    EXPECT_EQ(2u, m_fake.DoneOrErrorWrites) << "each wait for idle clears done and error";
    EXPECT_EQ(0u, m_fake.Status & OLVI_SSFC_STATUS_ERROR);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviSsfcReadFlash8(Handle(), 0, nullptr));
}

TEST_F(OlviFlashController, ACycleThatErrsOrNeverEndsAndAControllerThatStaysBusyFail)
{
    struct Row {
        const char *Name;
        bool Error, NeverDone, Busy;
        KEP_STATUS Status;
        uint64_t Nanoseconds;  // virtual time the failure took at least
    };
    const Row rows[] = {
        {"cycle error", true, false, false, KEP_STATUS_HARDWARE_FAILURE, 0},
        {"no done", false, true, false, KEP_STATUS_TIMEOUT, 5000 * 1000},
        {"busy before the cycle", false, false, true, KEP_STATUS_TIMEOUT, 5000 * 1000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        m_fake = ControllerFake();
        m_fake.Error = row.Error;
        m_fake.NeverDone = row.NeverDone;
        m_fake.Busy = row.Busy;
        const uint64_t before = SimClockNow();
        uint8_t value = 0;
        EXPECT_EQ(row.Status, _KepOlviSsfcReadFlash8(Handle(), 0x10, &value));
        EXPECT_GE(SimClockNow() - before, row.Nanoseconds);
        EXPECT_EQ(row.Busy ? 0u : 1u, m_fake.Cycles.size());
    }
}

TEST_F(OlviFlashController, TheSpiIdIsByteSwappedAndARepeatedByteNamesAWinbondPart)
{
    struct Row {
        uint16_t Raw;
        uint16_t Id;
    };
    const Row rows[] = {{0x40EF, 0xEF40}, {0x1313, 0xEF13}, {0x0000, 0x0000}, {0x8DBF, 0xBF8D}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Raw);
        m_fake.Ids[0x9F] = row.Raw;
        m_fake.Registers[OLVI_SSFC_OPCODE_MENU_HIGH] = 0x9F05;
        uint16_t id = 0xDEAD;
        ASSERT_EQ(KEP_SUCCESS, _KepOlviReadSpiFlashId(m_module.Adapter().Record(), &id));
        EXPECT_EQ(row.Id, id);
        EXPECT_EQ(0x4250u, m_fake.Cycles.back().Control);
    }
}

TEST_F(OlviFlashController, IdentificationTriesTheIdOpcodesInOrderUntilAKnownPartAnswers)
{
    m_fake.Ids[0xAB] = 0x3412;  // 0x1234: not in the part table
    m_fake.Ids[0x15] = 0x40EF;  // 0xEF40: the W25Q family
    DebugCapture capture(KEP_DEBUG_FAILURE);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSsfcIdentifyFlash(Handle()));
    EXPECT_EQ(0xEF40u, Info().FlashId);
    EXPECT_EQ(0x10000u, Info().IdentifiedFlashSize);
    EXPECT_EQ(0xFA6Fu, m_fake.Registers[OLVI_SSFC_OPCODE_TYPE]);
    EXPECT_EQ(0x04030201u, m_fake.Registers[OLVI_SSFC_OPCODE_MENU]);
    EXPECT_EQ(0xD8201505u, m_fake.Registers[OLVI_SSFC_OPCODE_MENU_HIGH]) << "the sector-erase pair in bytes 6-7";
    EXPECT_EQ(0x0006u, m_fake.Registers[OLVI_SSFC_PREFIX]);
    ASSERT_EQ(3u, m_fake.Cycles.size()) << "0x90, 0xAB, 0x15; 0x9F is not tried";
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("FlashId 0x1234 is not recognized, trying another method to ID\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Flash 0xef40 not in table, setting size to 64k default\n")) << text;

    m_fake = ControllerFake();
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, _KepOlviSsfcIdentifyFlash(Handle())) << "no part answers";
    EXPECT_EQ(4u, m_fake.Cycles.size());
    OlviFwModule server(KEP_MAC_TYPE_1G_63);
    server.Adapter().Record()->FlashInfo.WindowBase = m_window;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, _KepOlviSsfcIdentifyFlash(server.Handle())) << "not a LOM MAC";
}

TEST_F(OlviFlashController, TheDescriptorSizesTheFlashAndTheControllerTakesTheFlashSlots)
{
    const uint8_t signature[] = {0x5A, 0xA5, 0xF0, 0x0F, 0x03};
    for (uint32_t i = 0; i < sizeof(signature); i++) {
        m_fake.Flash[i] = signature[i];
    }
    m_fake.Flash[0x30] = 0xFA;  // bits 2-0: 2 -> 2 MB
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSsfcSizeFromDescriptor(Handle()));
    EXPECT_EQ(0x200000u, Info().FlashSize);
    EXPECT_EQ(0x200000u, Info().WindowSize);
    EXPECT_EQ(0x200000u, Info().IdentifiedFlashSize);
    const KEP_ADAPTER_FUNCTION_TABLE &table = m_module.Adapter().Table();
    EXPECT_EQ(&_KepOlviSsfcReadFlash8, table.ReadFlash8);
    EXPECT_EQ(&_KepOlviSsfcEraseFlashRegion, table.EraseFlashRegion);
    EXPECT_EQ(&_KepOlviSsfcDisableFlashWrite, table.DisableFlashWrite);

    // A locked controller keeps the slots; a flash without the signature is refused.
    OlviFwModule locked(KEP_MAC_TYPE_1G_57);
    locked.Adapter().Record()->FlashInfo.WindowBase = m_window;
    m_fake.Registers[OLVI_SSFC_HW_STATUS] = OLVI_SSFC_HW_LOCKED;
    m_fake.Flash[3] = 0x00;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, _KepOlviSsfcSizeFromDescriptor(locked.Handle()));
    EXPECT_NE(&_KepOlviSsfcReadFlash8, locked.Adapter().Table().ReadFlash8);
}

TEST_F(OlviFlashController, ErasesStepThroughThePartAndClearItsProtectionFirst)
{
    Info().FlashSize = 0x4000;
    Info().SmallSectorSize = 0x1000;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSsfcEraseFlash(Handle()));
    ASSERT_EQ(4u, m_fake.Cycles.size());
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(0x74u, m_fake.Cycles[i].Control);
        EXPECT_EQ(i * 0x1000u, m_fake.Cycles[i].Address);
    }

    m_fake = ControllerFake();
    m_fake.Status = 0xC;  // protection bits shown
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSsfcEraseFlashRegion(Handle(), 0x2000, 0x1800));
    ASSERT_EQ(3u, m_fake.Cycles.size());
    EXPECT_EQ(0x400Cu, m_fake.Cycles[0].Control) << "block protection cleared first";
    EXPECT_EQ(0u, m_fake.Cycles[0].Address);
    EXPECT_EQ(0x64u, m_fake.Cycles[1].Control);
    EXPECT_EQ(0x2000u, m_fake.Cycles[1].Address);
    EXPECT_EQ(0x3000u, m_fake.Cycles[2].Address);

    m_fake = ControllerFake();
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSsfcDisableFlashWrite(Handle()));
    ASSERT_EQ(1u, m_fake.Cycles.size());
    EXPECT_EQ(0x30u, m_fake.Cycles[0].Control);
}

} // namespace
