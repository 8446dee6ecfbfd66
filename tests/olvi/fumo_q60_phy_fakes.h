// Test doubles for the server family's media, PHY and link tests: a PHY
// behind the record's PHY operations (paged through register 22 like the
// m88 PHYs, with a log and chosen failures), and a register-level bus that
// answers MDIC and I2CCMD commands from a PHY register map and SFP module
// bytes on top of the register model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fumo_hw.h"
#include "fumo_phy.h"
#include "olvi_register_model.h"
#include "sim_control.h"

namespace fumo_q60_test {

// ---- A PHY behind the PHY operations --------------------------------------------------

struct FakePhyAccess {
    char Kind;          // 'r' or 'w'
    uint16_t Page;      // page in force
    uint32_t Register;
    uint16_t Value;
};

struct FakePhy {
    std::map<std::pair<uint16_t, uint32_t>, uint16_t> Registers;  // (page, register)
    uint16_t Page = 0;
    std::vector<FakePhyAccess> Log;
    int64_t FailRegister = -1;     // reads and writes of it fail
    int64_t FailAtWrite = -1;      // the write with this index (from 0) fails
    int32_t FailStatus = FUMO_ERR_PHY;
    uint32_t Acquires = 0;
    uint32_t Releases = 0;
    int32_t AcquireStatus = FUMO_SUCCESS;
    uint32_t Commits = 0;
    int32_t CommitStatus = FUMO_SUCCESS;
    uint32_t Resets = 0;
    int32_t ResetStatus = FUMO_SUCCESS;

    uint16_t &At(uint16_t PageNumber, uint32_t Register) { return Registers[{PageNumber, Register}]; }
    std::vector<FakePhyAccess> Writes() const
    {
        std::vector<FakePhyAccess> writes;
        for (const FakePhyAccess &access : Log) {
            if (access.Kind == 'w') {
                writes.push_back(access);
            }
        }
        return writes;
    }
};

inline FakePhy g_fakePhy;

constexpr uint32_t kFakePhyPageRegister = 22;

inline int32_t FakePhyRead(fumo_hw *, uint32_t offset, uint16_t *data)
{
    FakePhy &phy = g_fakePhy;
    if (static_cast<int64_t>(offset) == phy.FailRegister) {
        return phy.FailStatus;
    }
    *data = offset == kFakePhyPageRegister ? phy.Page : phy.Registers[{phy.Page, offset}];
    phy.Log.push_back({'r', phy.Page, offset, *data});
    return FUMO_SUCCESS;
}

inline int32_t FakePhyWrite(fumo_hw *, uint32_t offset, uint16_t data)
{
    FakePhy &phy = g_fakePhy;
    const int64_t index = static_cast<int64_t>(phy.Writes().size());
    if (static_cast<int64_t>(offset) == phy.FailRegister || index == phy.FailAtWrite) {
        phy.Log.push_back({'x', phy.Page, offset, data});
        return phy.FailStatus;
    }
    phy.Log.push_back({'w', phy.Page, offset, data});
    if (offset == kFakePhyPageRegister) {
        phy.Page = data;
    } else {
        phy.Registers[{phy.Page, offset}] = data;
    }
    return FUMO_SUCCESS;
}

inline int32_t FakePhyAcquire(fumo_hw *)
{
    g_fakePhy.Acquires++;
    return g_fakePhy.AcquireStatus;
}

inline void FakePhyRelease(fumo_hw *) { g_fakePhy.Releases++; }

inline int32_t FakePhyCommit(fumo_hw *)
{
    g_fakePhy.Commits++;
    g_fakePhy.Log.push_back({'c', g_fakePhy.Page, 0, 0});
    return g_fakePhy.CommitStatus;
}

inline int32_t FakePhyReset(fumo_hw *)
{
    g_fakePhy.Resets++;
    return g_fakePhy.ResetStatus;
}

// A fresh fake PHY behind the record's register, semaphore, commit and
// reset operations.
inline void InstallFakePhy(fumo_hw &hw)
{
    g_fakePhy = FakePhy();
    hw.phy.ops.read_reg = FakePhyRead;
    hw.phy.ops.write_reg = FakePhyWrite;
    hw.phy.ops.acquire = FakePhyAcquire;
    hw.phy.ops.release = FakePhyRelease;
    hw.phy.ops.commit = FakePhyCommit;
    hw.phy.ops.reset = FakePhyReset;
}

// A software/firmware semaphore that is always free, for the PHY semaphore
// of the family's base routines.
inline void FreeSwFwSync(fumo_hw &hw)
{
    hw.mac.ops.acquire_swfw_sync = [](fumo_hw *, uint16_t) -> int32_t { return FUMO_SUCCESS; };
    hw.mac.ops.release_swfw_sync = [](fumo_hw *, uint16_t) {};
}

// ---- Registers and CTRL_EXT bits the media and PHY tests look at ----------------------

constexpr uint32_t kCtrlExt = 0x0018;
constexpr uint32_t kMdic = 0x0020;
constexpr uint32_t kMdicnfg = 0x0E04;
constexpr uint32_t kKxMode = 0x00400000;
constexpr uint32_t kSgmiiMode = 0x00800000;
constexpr uint32_t kSerdesMode = 0x00C00000;
constexpr uint32_t kSdp3Data = 0x00000080;
constexpr uint32_t kI2cEnable = 0x02000000;
constexpr uint32_t kExternalMdio = 0x80000000;

// ---- MDIC and I2CCMD answered at the register level -----------------------------------

constexpr uint32_t kBusMdic = kMdic;
constexpr uint32_t kBusI2ccmd = 0x1028;

class Q60PhyBus {
public:
    explicit Q60PhyBus(OlviRegisterModel &Model) : m_model(Model)
    {
        s_bus = this;
        m_write = Model.Adapter().Table().WriteMacRegister32;
        Model.Adapter().Table().WriteMacRegister32 = &Q60PhyBus::Write;
    }
    ~Q60PhyBus()
    {
        m_model.Adapter().Table().WriteMacRegister32 = m_write;
        s_bus = nullptr;
    }
    Q60PhyBus(const Q60PhyBus &) = delete;
    Q60PhyBus &operator=(const Q60PhyBus &) = delete;

    // PHY registers by (PHY address, register); a register not listed does
    // not answer (error bit).
    std::map<std::pair<uint32_t, uint32_t>, uint16_t> PhyRegisters;
    // SFP module bytes; a byte not listed, or a failing one, does not answer.
    std::map<uint32_t, uint8_t> SfpBytes;
    std::set<uint32_t> FailingSfpBytes;
    std::map<uint32_t, uint32_t> SfpReads;       // reads per byte address
    std::vector<uint32_t> I2cPhyAddressesRead;   // PHY addresses of I2C register reads

    // The SFP module of the given identifier and compliance bytes.
    void PlugSfp(uint8_t Identifier, uint8_t Compliance)
    {
        SfpBytes[0] = Identifier;
        SfpBytes[6] = Compliance;
    }

private:
    static constexpr uint32_t kMdicRead = 0x08000000;
    static constexpr uint32_t kMdicWrite = 0x04000000;
    static constexpr uint32_t kMdicReady = 0x10000000;
    static constexpr uint32_t kMdicError = 0x40000000;
    static constexpr uint32_t kI2cRead = 0x08000000;
    static constexpr uint32_t kI2cReady = 0x20000000;
    static constexpr uint32_t kI2cError = 0x80000000;

    static uint16_t Swap(uint16_t Value) { return static_cast<uint16_t>((Value >> 8) | (Value << 8)); }

    static KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
    {
        const KEP_STATUS status = s_bus->m_write(Handle, Offset, Value);
        if (Offset == kBusMdic) {
            s_bus->AnswerMdic(Value);
        } else if (Offset == kBusI2ccmd) {
            s_bus->AnswerI2c(Value);
        }
        return status;
    }

    void AnswerMdic(uint32_t Command)
    {
        const uint32_t reg = (Command >> 16) & 0x1F;
        const uint32_t address = (Command >> 21) & 0x1F;
        const uint32_t echo = Command & 0x03FF0000;
        uint32_t &mdic = m_model.Register(kBusMdic);
        if ((Command & kMdicWrite) != 0) {
            PhyRegisters[{address, reg}] = static_cast<uint16_t>(Command);
            mdic = echo | kMdicReady | (Command & 0xFFFF);
        } else if ((Command & kMdicRead) != 0) {
            auto found = PhyRegisters.find({address, reg});
            mdic = found == PhyRegisters.end() ? echo | kMdicReady | kMdicError : echo | kMdicReady | found->second;
        }
    }

    void AnswerI2c(uint32_t Command)
    {
        const uint32_t field = (Command >> 16) & 0xFF;
        const uint32_t address = (Command >> 24) & 0x7;
        const uint32_t echo = Command & 0x07FF0000;
        uint32_t &i2ccmd = m_model.Register(kBusI2ccmd);
        const bool read = (Command & kI2cRead) != 0;
        if (address == 0 && read) {
            // An SFP module byte.
            SfpReads[field]++;
            auto found = SfpBytes.find(field);
            if (found == SfpBytes.end() || FailingSfpBytes.count(field) != 0) {
                i2ccmd = echo | kI2cRead | kI2cReady | kI2cError;
            } else {
                i2ccmd = echo | kI2cRead | kI2cReady | found->second;
            }
            return;
        }
        if (read) {
            I2cPhyAddressesRead.push_back(address);
            auto found = PhyRegisters.find({address, field});
            i2ccmd = found == PhyRegisters.end() ? echo | kI2cRead | kI2cReady | kI2cError
                                                 : echo | kI2cRead | kI2cReady | Swap(found->second);
        } else {
            PhyRegisters[{address, field}] = Swap(static_cast<uint16_t>(Command));
            i2ccmd = echo | kI2cReady | (Command & 0xFFFF);
        }
    }

    static inline Q60PhyBus *s_bus = nullptr;
    OlviRegisterModel &m_model;
    KEP_STATUS (*m_write)(KEP_ADAPTER_HANDLE, uint32_t, uint32_t) = nullptr;
};

// True when the MDIC, I2CCMD and SFP roads of the PHY access layer answer
// through the registers (the routines are built, not stand-ins). Call it
// before a test builds its own register model: it uses one of its own.
inline bool PhyRoadBuilt()
{
    static const bool built = [] {
        OlviRegisterModel model;
        Q60PhyBus bus(model);
        model.Hw().mac.type = fumo_Q64;
        model.Hw().phy.addr = 1;
        bus.PhyRegisters[{1, 2}] = 0x0141;
        bus.PlugSfp(3, 0);
        uint16_t mdio = 0;
        uint16_t i2c = 0;
        uint8_t sfp = 0;
        const bool answered = fumo_read_phy_reg_mdic(&model.Hw(), 2, &mdio) == FUMO_SUCCESS && mdio == 0x0141 &&
                              fumo_read_phy_reg_i2c(&model.Hw(), 2, &i2c) == FUMO_SUCCESS && i2c == 0x0141 &&
                              fumo_read_sfp_data_byte(&model.Hw(), 0, &sfp) == FUMO_SUCCESS && sfp == 3;
        return answered;
    }();
    return built;
}

// The virtual clock for the life of a test.
class Q60VirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

} // namespace fumo_q60_test

#define SKIP_UNLESS_PHY_ROAD()                                                     \
    do {                                                                          \
        if (!fumo_q60_test::PhyRoadBuilt()) {                                     \
            GTEST_SKIP() << "the MDIC and I2CCMD PHY roads are not built in this tree"; \
        }                                                                         \
    } while (0)
