// The maker's PCI vendor ID: the vendor of every adapter the programs serve,
// the vendor that device-ID tables, branding, image containers (FLB headers
// and device entries, combo rules, option-ROM PCI data structures) and the
// device-ID override carry. Plain data with no dependency on the access
// layer, so the families' device-ID tables and the simulated host use it too.
#pragma once

#define KEP_VENDOR_ID 0x8086u

// The vendor ID that a device-ID override leaves as it is: a device of any
// other vendor takes KEP_VENDOR_ID with its overridden device ID.
#define KEP_OVERRIDE_KEPT_VENDOR_ID 0x1678u
