// The 1-gigabit diagnostics' facts of each MAC id, one row a MAC id.
#include "olvi_d_facts.h"

#include "kepmactypes.h"

namespace {

// Answers which diagnostics rules hold for a MAC id by searching a constant table. Each row joins
// one PHY rule to a mask of fact bits, and the short constants here are the pieces those rows are
// built from. Nothing is written at run time, so a lookup needs no set-up and no lock.
constexpr OLVI_DIAG_PHY_RULE kCopperOnly = OLVI_DIAG_PHY_RULE_COPPER_ONLY;
constexpr OLVI_DIAG_PHY_RULE kClient = OLVI_DIAG_PHY_RULE_CLIENT;
constexpr OLVI_DIAG_PHY_RULE kServer = OLVI_DIAG_PHY_RULE_SERVER;

constexpr uint32_t kNoMac = OLVI_DIAG_NO_MAC_LOOPBACK;
constexpr uint32_t kMacOnCopper = OLVI_DIAG_MAC_LOOPBACK_ON_COPPER;
constexpr uint32_t kOffloads = OLVI_DIAG_OFFLOADS;
constexpr uint32_t kMsix = OLVI_DIAG_MSIX;
// The rows of MAC ids 53 to 62 share this mask, 0x40 | 0x4000 = 0x4040, so a bit added here
// changes all ten at once.
constexpr uint32_t kLom = OLVI_DIAG_OFFLOADS | OLVI_DIAG_PREFERS_MAC_LOOPBACK;
// What every server MAC id from the second server generation on has.
constexpr uint32_t kServerFeatures = OLVI_DIAG_OFFLOADS | OLVI_DIAG_SCTP_WAKE;

// clang-format off
constexpr OLVI_DIAG_MAC_FACTS kMacFacts[] = {
    {KEP_MAC_TYPE_1G_1,  kClient, 0},
    {KEP_MAC_TYPE_1G_3,  kClient, 0},
    {KEP_MAC_TYPE_1G_6,  kClient, kNoMac | OLVI_DIAG_PHY_LOOPBACK_OFF_COPPER},
    {KEP_MAC_TYPE_1G_7,  kClient, kNoMac},
    {KEP_MAC_TYPE_1G_8,  kClient, kNoMac | OLVI_DIAG_PHY_LOOPBACK_OFF_COPPER},
    {KEP_MAC_TYPE_1G_11, kClient, 0},
    {KEP_MAC_TYPE_1G_12, kClient, 0},
    {KEP_MAC_TYPE_1G_13, kClient, 0},
    {KEP_MAC_TYPE_1G_20, kClient, kMacOnCopper | kOffloads},
    {KEP_MAC_TYPE_1G_30, kClient, kOffloads},
    {KEP_MAC_TYPE_1G_31, kClient, kOffloads | kMsix},
    {KEP_MAC_TYPE_1G_40, kCopperOnly, kOffloads},
    {KEP_MAC_TYPE_1G_50, kClient, kOffloads},
    {KEP_MAC_TYPE_1G_51, kClient, kOffloads},
    {KEP_MAC_TYPE_1G_52, kClient, kOffloads},
    {KEP_MAC_TYPE_1G_53, kClient, kLom},
    {KEP_MAC_TYPE_1G_54, kClient, kLom},
    {KEP_MAC_TYPE_1G_55, kClient, kLom},
    {KEP_MAC_TYPE_1G_56, kClient, kLom},
    {KEP_MAC_TYPE_1G_57, kClient, kLom},
    {KEP_MAC_TYPE_1G_58, kClient, kLom},
    {KEP_MAC_TYPE_1G_59, kClient, kLom},
    {KEP_MAC_TYPE_1G_60, kClient, kLom},
    {KEP_MAC_TYPE_1G_61, kClient, kLom},
    {KEP_MAC_TYPE_1G_62, kClient, kLom},
    {KEP_MAC_TYPE_1G_63, kServer, kMacOnCopper | kOffloads | kMsix | OLVI_DIAG_QORVIX},
    {KEP_MAC_TYPE_1G_64, kServer, kMacOnCopper | kOffloads | kMsix | OLVI_DIAG_QORVIX | OLVI_DIAG_BCN},
    {KEP_MAC_TYPE_1G_65, kServer, kMacOnCopper | kOffloads | OLVI_DIAG_QORVIX},
    {KEP_MAC_TYPE_1G_66, kServer, kMacOnCopper | kServerFeatures | kMsix | OLVI_DIAG_QORVIX | OLVI_DIAG_NO_FIFO_TEST},
    {KEP_MAC_TYPE_1G_67, kServer, kServerFeatures | kMsix | OLVI_DIAG_QORVIX | OLVI_DIAG_NO_FIFO_TEST | OLVI_DIAG_HW_ALARMS},
    {KEP_MAC_TYPE_1G_68, kServer, kServerFeatures | OLVI_DIAG_QORVIX | OLVI_DIAG_EEE},
    {KEP_MAC_TYPE_1G_69, kServer, kServerFeatures | kMsix | OLVI_DIAG_QORVIX | OLVI_DIAG_NO_FIFO_TEST | OLVI_DIAG_EXTERNAL_NEEDS_SGMII},
    {KEP_MAC_TYPE_1G_70, kServer, kServerFeatures | kMsix | OLVI_DIAG_EEE | OLVI_DIAG_QAV | OLVI_DIAG_SHADOW_RAM},
    {KEP_MAC_TYPE_1G_71, kServer, kServerFeatures | kMsix | OLVI_DIAG_EEE | OLVI_DIAG_NO_EEPROM_TEST},
    {KEP_MAC_TYPE_1G_72, kServer, kServerFeatures | kMsix | OLVI_DIAG_EEE | OLVI_DIAG_QAV},
};
// clang-format on

constexpr OLVI_DIAG_MAC_FACTS kUnknownMac = {0, kClient, 0};

}  // namespace

// The result is not null and points at constant static storage, so callers may keep it and must
// not free it. The 64-bit id is compared whole against the row's 8-bit one: 0x101 does not match a
// row with id 1.
const OLVI_DIAG_MAC_FACTS *_BroxOlviGetMacFacts(uint64_t MacId)
{
    // The first match wins, so a second row for the same id would have no effect; the order of the
    // rows does not matter otherwise.
    for (const OLVI_DIAG_MAC_FACTS &row : kMacFacts) {
        if (row.MacId == MacId) {
            return &row;
        }
    }
    // This row has MacId 0, the client PHY rule and no fact bits. Apart from MacId it equals the
    // row of MAC id 1, so only that field tells an unknown id from a known one.
    return &kUnknownMac;
}
