// The Q60's register test of its circuit breaker: each cell of the
// breaker's tables written with 0x55555555 and then 0xAAAAAAAA must read
// back the bits the cell implements.
#include "broxdiag_engine.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_breaker.h"

namespace {
struct RegisterRow {
    uint32_t Register;
    uint32_t Written;
    uint32_t Expected;
    uint32_t Elements;
};
constexpr uint32_t kFives = 0x55555555u;
constexpr uint32_t kTens = 0xAAAAAAAAu;
constexpr uint32_t kElementBytes = 4;

// One line per row, in the order the test walks them.
constexpr RegisterRow kRows[] = {
    {0xA87C, kFives, 0x00000005, 1},  {0xAC7C, kFives, 0x00000005, 1},  {0xA040, kFives, 0x00001001, 32},
    {0xA0C0, kFives, 0x55555555, 31}, {0xA800, kFives, 0x01010155, 31}, {0xA8C0, kFives, 0x55555555, 31},
    {0xA940, kFives, 0x00000015, 31}, {0xA9C0, kFives, 0x55555555, 31}, {0xAA40, kFives, 0x00000055, 31},
    {0xAAC0, kFives, 0x00000015, 31}, {0xAB40, kFives, 0x00000555, 31}, {0xAC00, kFives, 0x01010155, 31},
    {0xACC0, kFives, 0x55555555, 31}, {0xAD40, kFives, 0x00000015, 31}, {0xADC0, kFives, 0x55555555, 31},
    {0xAE40, kFives, 0x00000055, 31}, {0xAEC0, kFives, 0x00000015, 31}, {0xAF40, kFives, 0x00000555, 31},
    {0xA87C, kTens, 0x0000000B, 1},   {0xAC7C, kTens, 0x0000000B, 1},   {0xA040, kTens, 0x00000002, 32},
    {0xA0C0, kTens, 0xAAAAAAAA, 31},  {0xA800, kTens, 0x0202022A, 31},  {0xA8C0, kTens, 0xAAAAAAAA, 31},
    {0xA940, kTens, 0x8000002A, 31},  {0xA9C0, kTens, 0xAAAAAAAA, 31},  {0xAA40, kTens, 0x000000AA, 31},
    {0xAAC0, kTens, 0x0000002A, 31},  {0xAB40, kTens, 0x00000AAA, 31},  {0xAC00, kTens, 0x0202022A, 31},
    {0xACC0, kTens, 0xAAAAAAAA, 31},  {0xAD40, kTens, 0x8000002A, 31},  {0xADC0, kTens, 0xAAAAAAAA, 31},
    {0xAE40, kTens, 0x000000AA, 31},  {0xAEC0, kTens, 0x0000002A, 31},  {0xAF40, kTens, 0x00000AAA, 31},
};
static_assert(sizeof kRows / sizeof kRows[0] == 36, "the breaker's register test has 36 rows");

constexpr uint32_t kControl = 0xA000u;
constexpr uint32_t kControlOn = 0x3u;
constexpr uint32_t kManageabilityCapabilities = 0x5B84u;
constexpr uint32_t kCircuitBreakerCapability = 0x8u;

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

// Walks the rows; the first cell that reads back wrong ends the walk.
KEP_STATUS WalkRows(KEP_ADAPTER_HANDLE Handle)
{
    for (const RegisterRow &row : kRows) {
        for (uint32_t element = 0; element < row.Elements; element++) {
            const uint32_t offset = row.Register + element * kElementBytes;
            (void)KepWriteMacRegister32(Handle, offset, row.Written);
            const uint32_t value = Read(Handle, offset);
            if (value != row.Expected) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                              "Offset 0x%08x not expected value. Expected = 0x%08x, Register = 0x%08x\n", offset,
                              row.Expected, value);
                return BROX_STATUS_REGISTER_TEST_FAILED;
            }
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxQ60TestCircuitBreakerRegisters(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering Gigabit Q60 Circuit Breaker Register Test\n");
    uint32_t capabilities = Read(handle, kManageabilityCapabilities);
    const bool device = _BroxOlviIsCircuitBreakerDevice(handle);
    if (device) {
        (void)KepWriteMacRegister32(handle, kControl, Read(handle, kControl) | kControlOn);
        capabilities |= kCircuitBreakerCapability;
    }
    KEP_STATUS status = BROX_STATUS_REGISTER_TEST_FAILED;
    if ((Read(handle, kControl) & kControlOn) == kControlOn && (capabilities & kCircuitBreakerCapability) != 0) {
        status = WalkRows(handle);
    }
    if (device) {
        (void)KepWriteMacRegister32(handle, kControl, Read(handle, kControl) & ~kControlOn);
    }
    return status;
}
