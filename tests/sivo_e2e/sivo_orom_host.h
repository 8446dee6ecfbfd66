// The host of the 100-gigabit option-ROM runs: one adapter whose flash
// carries a combo chain, and where the option ROM's two banks lie in it.
#pragma once

#include <cstdint>

#include "sim_fw100_layout.h"

namespace sivoorom {

inline constexpr char kOromHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                                    "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\n"
                                    "driver = sivon\norom_combo = yes\n";
inline constexpr uint32_t kBankBytes = SIM_FW100_OROM_SIZE * 0x1000u;
inline constexpr uint32_t kFirstBank = (SIM_FW100_OROM_POINTER & 0x7FFFu) * 0x1000u;
inline constexpr uint32_t kSecondBank = kFirstBank + kBankBytes;

} // namespace sivoorom
