// The editor settings every register screen shares.
#include "qelregisters_i.h"

namespace {

uint32_t g_PhyPage = 0;
uint32_t g_SidebandPort = 0;
uint32_t g_I2cAddress = 0;
uint32_t g_PhyAddress = 0;
uint32_t g_PhyOffsetBase = 0;

}  // namespace

uint32_t *QelRememberedPhyPage(void) { return &g_PhyPage; }
uint32_t *QelRememberedSidebandPort(void) { return &g_SidebandPort; }
uint32_t *QelRememberedI2cAddress(void) { return &g_I2cAddress; }
uint32_t *QelRememberedPhyAddress(void) { return &g_PhyAddress; }
uint32_t *QelPhyOffsetBase(void) { return &g_PhyOffsetBase; }

void _QelResetRegisterSettingsForTest(void)
{
    g_PhyPage = g_SidebandPort = g_I2cAddress = g_PhyAddress = g_PhyOffsetBase = 0;
}

uint64_t QelGetBitField(uint64_t Value, uint32_t Start, uint32_t Length)
{
    if (Length == 0) {
        return Value;
    }
    uint64_t mask = Length >= 64 ? ~uint64_t{0} : ((uint64_t{1} << Length) - 1);
    return Start >= 64 ? 0 : (Value >> Start) & mask;
}

uint64_t QelSetBitField(uint64_t Old, uint64_t New, uint32_t Start, uint32_t Length)
{
    if (Length == 0) {
        return New;
    }
    if (Start >= 64) {
        return Old;
    }
    uint64_t mask = Length >= 64 ? ~uint64_t{0} : ((uint64_t{1} << Length) - 1);
    return (Old & ~(mask << Start)) | ((New & mask) << Start);
}

uint32_t QelBitFieldDigits(uint32_t Length) { return (Length + 3) / 4; }
