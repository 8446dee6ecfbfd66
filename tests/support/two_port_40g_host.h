// The simulated host most end-to-end runs of flashwright use: one
// 40-gigabit adapter with two functions, subsystem 0x0001; the clock is
// virtual so that the base-driver wait of the inventory takes no real time.
// Beside it the configuration files that match it or match nothing.
#pragma once

inline constexpr char kTwoPort40gHost[] =
    "[host]\nuid = 0\nvirtual_clock = yes\n"
    "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\nfamily = 40g\n"
    "subsystem = 0x0001\n"
    "[adapter port1]\nlocation = 0000:3b:00.1\ndevice = 0x1572\ndriver = dorvn\nfamily = 40g\n"
    "subsystem = 0x0001\n";

inline constexpr char kTwoPort40gMatch[] = "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nVENDOR: 8086\nDEVICE: 1572\nSUBVENDOR: 8086\n"
                                           "SUBDEVICE: 0001\nDEVICENAME: X710\nEND DEVICE\n";
inline constexpr char kTwoPort40gNoMatch[] =
    "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nDEVICENAME: Other\nVENDOR: 8086\nDEVICE: 1234\n"
    "SUBVENDOR: 8086\nSUBDEVICE: 0001\nEND DEVICE\n";
