// The ID EEPROM fixtures of the modules a simulated 10-gigabit cage can
// hold ("module_eeprom"): SFP+ modules with the SFF-8472 identifier,
// compliance and cable bytes of their kind, QSFP+ modules with the
// SFF-8436 ones, each with the vendor OUI of "module_oui" and the single
// bytes of "module_bytes" laid over it. Page 0xA2 (diagnostics) starts
// erased.
#include "sim_fw10_i.h"

namespace {

constexpr size_t kPageBytes = 256;
constexpr uint8_t kSfp = 0x03;
constexpr uint8_t kQsfp = 0x0D;
// Where the vendor OUI sits.
constexpr uint8_t kSfpOui = 37;
constexpr uint8_t kQsfpOui = 165;

struct ByteValue {
    uint8_t offset;
    uint8_t value;
};

struct ModuleKind {
    const char *name;
    uint8_t identifier;
    ByteValue bytes[2]; // offset 0 ends the list
};

// SFP+: byte 3 10G compliance, byte 6 1G compliance, byte 8 cable
// technology, byte 60 cable compliance. QSFP+: byte 131 10/40G
// compliance.
constexpr ModuleKind kKinds[] = {
    {"sfp_da_passive", kSfp, {{8, 0x04}, {0, 0}}},
    {"sfp_da_active", kSfp, {{8, 0x08}, {60, 0x04}}},
    {"sfp_sr", kSfp, {{3, 0x10}, {0, 0}}},
    {"sfp_lr", kSfp, {{3, 0x20}, {0, 0}}},
    {"sfp_er", kSfp, {{3, 0x80}, {0, 0}}},
    {"sfp_sr_sx", kSfp, {{3, 0x10}, {6, 0x01}}},
    {"sfp_lr_lx", kSfp, {{3, 0x20}, {6, 0x02}}},
    {"sfp_t", kSfp, {{6, 0x08}, {0, 0}}},
    {"sfp_sx", kSfp, {{6, 0x01}, {0, 0}}},
    {"sfp_lx", kSfp, {{6, 0x02}, {0, 0}}},
    {"qsfp_da_passive", kQsfp, {{131, 0x08}, {0, 0}}},
    {"qsfp_da_active", kQsfp, {{131, 0x01}, {0, 0}}},
    {"qsfp_sr", kQsfp, {{131, 0x10}, {0, 0}}},
    {"qsfp_lr", kQsfp, {{131, 0x20}, {0, 0}}},
};

const ModuleKind *KindOf(const std::string &name)
{
    for (const ModuleKind &kind : kKinds) {
        if (name == kind.name) {
            return &kind;
        }
    }
    return nullptr;
}

} // namespace

bool SimFw10ModuleKnown(const std::string &kind) { return kind == "none" || KindOf(kind) != nullptr; }

bool SimFw10ModulePages(const SimAdapter &adapter, std::vector<uint8_t> *a0, std::vector<uint8_t> *a2)
{
    a0->assign(kPageBytes, 0);
    a2->assign(kPageBytes, 0xFF);
    const ModuleKind *kind = KindOf(adapter.moduleEeprom);
    if (kind == nullptr) {
        return false;
    }
    (*a0)[0] = kind->identifier;
    for (const ByteValue &byte : kind->bytes) {
        if (byte.offset != 0) {
            (*a0)[byte.offset] = byte.value;
        }
    }
    const uint8_t oui = kind->identifier == kQsfp ? kQsfpOui : kSfpOui;
    (*a0)[oui] = static_cast<uint8_t>(adapter.moduleOui >> 16);
    (*a0)[oui + 1] = static_cast<uint8_t>(adapter.moduleOui >> 8);
    (*a0)[oui + 2] = static_cast<uint8_t>(adapter.moduleOui);
    for (const auto &[offset, value] : adapter.moduleBytes) {
        (*a0)[offset] = value;
    }
    return true;
}
