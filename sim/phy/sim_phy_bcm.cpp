// A PHY whose processor boots from RAM ("bcm"): the tool holds the
// processor, writes a loader and then the image's 32-bit words through the
// RAM window (1.A817 = 0x38 opens it; each word is its high half in 1.A81C,
// then its low half in 1.A81B), closes the window and starts the processor
// with 1.0000 = 0x8000. Once running, 1.0000 reads 0x2040 and 1E.400D
// reports the image check in bits 15..14: 01 when the words loaded sum to
// zero (the image's check word), 10 otherwise. A reset (1.0000 or 3.0000 =
// 0x8000) ends with the control register reading 0x2040.
#include "sim_phy.h"

namespace {
constexpr uint16_t kWindowCommand = 0xA817;
constexpr uint16_t kDataLow = 0xA81B;
constexpr uint16_t kDataHigh = 0xA81C;
constexpr uint16_t kOpenForImage = 0x0038;
constexpr uint16_t kControl = 0x0000;
constexpr uint16_t kReset = 0x8000;
constexpr uint16_t kReady = 0x2040;
constexpr uint16_t kImageCheck = 0x400D;
constexpr uint16_t kCheckGood = 0x4000;
constexpr uint16_t kCheckBad = 0x8000;
} // namespace

uint16_t SimPhyBcmRead(SimPhy *phy, uint32_t device, uint32_t reg)
{
    if (device == 0x1E && reg == kImageCheck) {
        if (!phy->bcm.running) {
            return 0;
        }
        return phy->bcm.imageWords != 0 && phy->bcm.imageSum == 0 ? kCheckGood : kCheckBad;
    }
    return SimPhyStored(phy, device, reg);
}

void SimPhyBcmWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    SimPhyStore(phy, device, reg, value);
    SimPhyBcm &bcm = phy->bcm;
    if (device == 1 && reg == kWindowCommand) {
        bcm.loading = value == kOpenForImage;
        if (bcm.loading) {
            bcm.imageSum = 0;
            bcm.imageWords = 0;
            bcm.running = false;
        }
    } else if (device == 1 && reg == kDataLow && bcm.loading) {
        bcm.imageSum += static_cast<uint32_t>(SimPhyStored(phy, 1, kDataHigh)) << 16 | value;
        bcm.imageWords++;
    } else if ((device == 1 || device == 3) && reg == kControl && (value & kReset) != 0) {
        SimPhyStore(phy, device, reg, kReady);
        if (device == 1) {
            bcm.running = true;
        }
    }
}
