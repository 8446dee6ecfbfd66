// The Gorlance flow-steering routines: both hashes against known vectors,
// the input-mask rules, and the table set-up and filters on simulated J23
// and J47EM_x adapters, checked by the register writes the device saw in
// order and by the filters the simulated table holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepoffload.h"
#include "kepadapterrecords.h"
#include "sim_control.h"
#include "sim_fw10_i.h"
#include "tesk_api.h"
#include "tesk_diag_filters.h"
#include "tesk_glnc.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_sim_writes.h"

namespace {

constexpr char kHost[] =
    "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
    "\n[adapter j23]\nfamily = 10g\nlocation = 0000:81:00.0\ndevice = 0x10FB\ndriver = teskn\n"
    "register_write_log = yes\n"
    "\n[adapter emx]\nfamily = 10g\nlocation = 0000:82:00.0\ndevice = 0x15AB\ndriver = teskn\n"
    "register_write_log = yes\n";
constexpr uint8_t kBusJ23 = 0x81;
constexpr uint8_t kBusJ47EmX = 0x82;

void PutNet16(uint16_t *field, uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    std::memcpy(field, bytes, 2);
}

void PutAddress(uint32_t *field, const uint8_t (&address)[4]) { std::memcpy(field, address, 4); }

// An input record of a flow as the module fills it.
tesk_glnc_input Flow(uint8_t pool, uint8_t flowType, uint16_t vlan, const uint8_t (&dst)[4], const uint8_t (&src)[4],
                     uint16_t port1, uint16_t port2, uint16_t flex)
{
    tesk_glnc_input input;
    std::memset(&input, 0, sizeof input);
    input.formatted.pool = pool;
    input.formatted.flow_type = flowType;
    PutNet16(&input.formatted.vlan_id, vlan);
    PutAddress(&input.formatted.dst_ip[0], dst);
    PutAddress(&input.formatted.src_ip[0], src);
    PutNet16(&input.formatted.src_port, port1);
    PutNet16(&input.formatted.dst_port, port2);
    input.formatted.flex_bytes = flex;
    return input;
}

// A mask comparing every bit but the bucket hash.
tesk_glnc_input FullMask()
{
    tesk_glnc_input mask;
    std::memset(&mask, 0xFF, sizeof mask);
    mask.formatted.bkt_hash = 0;
    return mask;
}

// The mask of a flow's addresses and ports: pool, flow type, VLAN and
// flexible bytes not compared.
tesk_glnc_input FlowMask()
{
    tesk_glnc_input mask = FullMask();
    mask.formatted.pool = 0;
    mask.formatted.flow_type = 0;
    mask.formatted.vlan_id = 0;
    mask.formatted.flex_bytes = 0;
    return mask;
}

TEST(TeskGlncHash, SignatureHashVectors)
{
    const struct {
        uint32_t Input, Common, Hash;
    } vectors[] = {
        {0, 0, 0},
        {0x00000100u, 0, 0x35096529u},
        {0x00000200u, 0x12345678u, 0x751021E2u},
        {0x00000600u, 0xDEADBEEFu, 0x1CE9498Au},
        {0x00001100u, 0xCAA80000u, 0x4D7176F1u},
    };
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.Input);
        EXPECT_EQ(v.Hash, tesk_glnc_compute_signature_hash(v.Input, v.Common));
    }
}

TEST(TeskGlncHash, PerfectHashVectorsOverTheMaskedRecord)
{
    const struct {
        const char *Name;
        tesk_glnc_input Input;
        bool PortsCompared;
        uint16_t Hash;
    } vectors[] = {
        {"tcp flow", Flow(0, 6, 0x0064, {192, 168, 1, 10}, {10, 0, 0, 1}, 0x1234, 0x0050, 0), true, 0x0C68},
        {"same flow, ports masked", Flow(0, 6, 0x0064, {192, 168, 1, 10}, {10, 0, 0, 1}, 0x1234, 0x0050, 0), false,
         0x11A6},
        {"udp flow in a pool with flexible bytes", Flow(3, 2, 0x2005, {172, 16, 0, 1}, {172, 16, 0, 2}, 53, 5353, 0xBEEF),
         true, 0x1108},
        {"flow type only", Flow(0, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0), true, 0x0529},
        {"all zero", Flow(0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0), true, 0},
    };
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.Name);
        tesk_glnc_input mask = FullMask();
        if (!v.PortsCompared) {
            mask.formatted.src_port = 0;
            mask.formatted.dst_port = 0;
        }
        tesk_glnc_input input = v.Input;
        // The record's own bucket-hash field is masked off before hashing.
        input.formatted.bkt_hash = 0x1FFF;
        tesk_glnc_compute_perfect_hash(&input, &mask);
        EXPECT_EQ(v.Hash, input.formatted.bkt_hash);
        if (!v.PortsCompared) {
            EXPECT_EQ(0, input.formatted.src_port); // masked in place
        }
    }
}

TEST(TeskGlncHash, PortMaskIsBitReversedPerPort)
{
    tesk_glnc_input mask;
    std::memset(&mask, 0, sizeof mask);
    PutNet16(&mask.formatted.src_port, 0x0001);
    PutNet16(&mask.formatted.dst_port, 0xFF00);
    EXPECT_EQ(0x00FF8000u, tesk_glnc_port_mask(&mask));
}

class TeskGlncSimTest : public TeskOnSimHost {
protected:
    TeskGlncSimTest() : TeskOnSimHost(kHost) {}
    void TearDown() override
    {
        adapter_.reset();
        TeskOnSimHost::TearDown();
    }
    tesk_hw *Open(uint8_t Bus)
    {
        adapter_.reset();
        adapter_ = std::make_unique<TeskOpenedAdapter>(Bus);
        EXPECT_EQ(0u, adapter_->Status);
        return adapter_->Status == 0 ? adapter_->Hw() : nullptr;
    }
    static const std::set<uint32_t> &Table(uint8_t Bus) { return SimFw10Of(TeskSimDevice(Bus))->gorlance; }
    std::unique_ptr<TeskOpenedAdapter> adapter_;
};

using Writes = std::vector<SimFw10RegisterWrite>;

std::vector<uint32_t> Offsets(const Writes &writes)
{
    std::vector<uint32_t> offsets;
    for (const auto &w : writes) {
        if (w.offset != TESK_STATUS_REGISTER) {
            offsets.push_back(w.offset);
        }
    }
    return offsets;
}

uint32_t Written(const Writes &writes, uint32_t offset)
{
    for (const auto &w : writes) {
        if (w.offset == offset) {
            return w.value;
        }
    }
    ADD_FAILURE() << "no write of 0x" << std::hex << offset;
    return 0;
}

TEST_F(TeskGlncSimTest, PerfectFilterIsMaskedHashedWrittenAndErased)
{
    for (uint8_t bus : {kBusJ23, kBusJ47EmX}) {
        SCOPED_TRACE(int{bus});
        tesk_hw *hw = Open(bus);
        ASSERT_NE(nullptr, hw);
        tesk_glnc_input input = Flow(0, 6, 0x0064, {192, 168, 1, 10}, {10, 0, 0, 1}, 0x1234, 0x0050, 0);
        tesk_glnc_input mask = FlowMask();
        int32_t status = -1;
        const Writes writes = TeskWritesOf(bus, [&] {
            status = tesk_glnc_add_perfect_filter_J23(hw, &input, &mask, 7, 5, false);
        });
        ASSERT_EQ(TESK_SUCCESS, status);
        EXPECT_EQ(7, mask.formatted.flow_type); // transport with ports
        std::vector<uint32_t> expected = {TESK_GLNCM, TESK_GLNCTCPM, TESK_GLNCUDPM};
        if (bus == kBusJ47EmX) {
            expected.push_back(TESK_GLNCSCTPM);
        }
        for (uint32_t offset : {TESK_GLNCSIP4M, TESK_GLNCDIP4M, TESK_GLNCIP6M_WORD, TESK_GLNCIPSA, TESK_GLNCIPDA,
                                TESK_GLNCPORT, TESK_GLNCVLAN, TESK_GLNCHASH, TESK_GLNCCMD}) {
            expected.push_back(offset);
        }
        EXPECT_EQ(expected, Offsets(writes));
        // Pool, VLAN and flexible bytes not compared; the full port masks
        // go in inverted (0), and so do the full address masks.
        EXPECT_EQ(TESK_GLNCM_DIPV6 | TESK_GLNCM_POOL | TESK_GLNCM_VLANID | TESK_GLNCM_VLANP | TESK_GLNCM_FLEX,
                  Written(writes, TESK_GLNCM));
        EXPECT_EQ(0u, Written(writes, TESK_GLNCTCPM));
        EXPECT_EQ(0u, Written(writes, TESK_GLNCIP6M_WORD));
        EXPECT_EQ(0x0A01A8C0u, Written(writes, TESK_GLNCIPDA));
        EXPECT_EQ(0x0100000Au, Written(writes, TESK_GLNCIPSA));
        EXPECT_EQ(0x00501234u, Written(writes, TESK_GLNCPORT));
        EXPECT_EQ(0u, Written(writes, TESK_GLNCVLAN)); // the VLAN word was masked off
        const uint32_t hash = 7u << 16 | input.formatted.bkt_hash;
        EXPECT_EQ(hash, Written(writes, TESK_GLNCHASH));
        EXPECT_EQ(0x8809u | 6u << 5 | 5u << 16, Written(writes, TESK_GLNCCMD));
        EXPECT_EQ(1u, Table(bus).count(hash));

        // Erasing queries the filter, then removes it.
        const Writes erase = TeskWritesOf(bus, [&] { status = tesk_glnc_erase_perfect_filter_J23(hw, &input, 7); });
        ASSERT_EQ(TESK_SUCCESS, status);
        EXPECT_EQ((std::vector<uint32_t>{TESK_GLNCHASH, TESK_GLNCCMD, TESK_GLNCHASH, TESK_GLNCCMD}), Offsets(erase));
        EXPECT_EQ(TESK_GLNCCMD_CMD_REMOVE_FLOW, erase.back().value);
        EXPECT_EQ(0u, Table(bus).count(hash));
        // A filter that is not there is only queried.
        const Writes again = TeskWritesOf(bus, [&] { status = tesk_glnc_erase_perfect_filter_J23(hw, &input, 7); });
        EXPECT_EQ(TESK_SUCCESS, status);
        EXPECT_EQ((std::vector<uint32_t>{TESK_GLNCHASH, TESK_GLNCCMD}), Offsets(again));
    }
}

TEST_F(TeskGlncSimTest, PerfectFilterCommandWords)
{
    tesk_hw *hw = Open(kBusJ23);
    ASSERT_NE(nullptr, hw);
    const struct {
        uint8_t FlowType;
        uint8_t Pool;
        uint8_t Queue;
        uint32_t Command;
    } cases[] = {
        {6, 0, 127, 0x8A09u | 6u << 5 | 127u << 16},                          // drop: base 0x8A09
        {0x11, 2, 3, 0x8809u | 0x800000u | 0x11u << 5 | 3u << 16 | 2u << 24}, // tunnelled
        {0x14, 0, 127, 0x8A09u | 0x800000u | 0x14u << 5 | 127u << 16},        // bit 9 from both
        {3, 0x3F, 0, 0x8809u | 3u << 5 | 0x3Fu << 24},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int{c.FlowType});
        tesk_glnc_input input = Flow(c.Pool, c.FlowType, 0x0123, {1, 2, 3, 4}, {5, 6, 7, 8}, 1000, 2000, 0xA55A);
        input.formatted.bkt_hash = 0x0ABC;
        int32_t status = -1;
        const Writes writes = TeskWritesOf(kBusJ23, [&] {
            status = tesk_glnc_write_perfect_filter_J23(hw, &input, 0x42, c.Queue, false);
        });
        ASSERT_EQ(TESK_SUCCESS, status);
        EXPECT_EQ(c.Command, Written(writes, TESK_GLNCCMD));
        EXPECT_EQ(0x00420ABCu, Written(writes, TESK_GLNCHASH));
        EXPECT_EQ(0xA55A0123u, Written(writes, TESK_GLNCVLAN));
        EXPECT_EQ(2000u << 16 | 1000u, Written(writes, TESK_GLNCPORT));
    }
    // Tunnel filters write the inner MAC and the tunnel identifier instead
    // of the addresses and ports.
    tesk_glnc_input input = Flow(0, 0x11, 0x0005, {1, 2, 3, 4}, {5, 6, 7, 8}, 0, 0, 0);
    const uint8_t inner[6] = {0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC};
    std::memcpy(input.formatted.inner_mac, inner, 6);
    input.formatted.tunnel_type = 1;
    input.formatted.tni_vni = 0x00123456u;
    const Writes writes = TeskWritesOf(kBusJ23, [&] { (void)tesk_glnc_write_perfect_filter_J23(hw, &input, 1, 2, true); });
    EXPECT_EQ((std::vector<uint32_t>{TESK_GLNCVLAN, TESK_GLNCIP6M, TESK_GLNCIP6M1, TESK_GLNCIP6M2, TESK_GLNCHASH,
                                     TESK_GLNCCMD}),
              Offsets(writes));
    EXPECT_EQ(0xAA211B00u, Written(writes, TESK_GLNCIP6M));
    EXPECT_EQ(0x8000CCBBu, Written(writes, TESK_GLNCIP6M1));
    EXPECT_EQ(0x00123456u, Written(writes, TESK_GLNCIP6M2));
}

// The add command names the whole flow type: a tunnelled flow keeps its bit
// 4 (command bit 23, and bit 9 from the type) although the mask's flow-type
// byte of 4 or 7 cuts it for the hash.
TEST_F(TeskGlncSimTest, TunnelledPerfectFiltersKeepTheirTunnelBit)
{
    tesk_hw *hw = Open(kBusJ23);
    ASSERT_NE(nullptr, hw);
    const struct {
        uint8_t FlowType;
        uint16_t Port;
        uint8_t MaskFlowType;
    } cases[] = {{16, 0, 4}, {20, 0, 4}, {17, 80, 7}, {22, 80, 7}, {23, 0, 7}, {4, 0, 4}, {7, 0, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int{c.FlowType});
        tesk_glnc_input input = Flow(0, c.FlowType, 0, {1, 2, 3, 4}, {5, 6, 7, 8}, c.Port, c.Port, 0);
        tesk_glnc_input mask = FlowMask();
        if (c.Port == 0) {
            mask.formatted.src_port = 0;
            mask.formatted.dst_port = 0;
        }
        int32_t status = -1;
        const Writes writes = TeskWritesOf(kBusJ23, [&] {
            status = tesk_glnc_add_perfect_filter_J23(hw, &input, &mask, 3, 9, false);
        });
        ASSERT_EQ(TESK_SUCCESS, status);
        EXPECT_EQ(c.MaskFlowType, mask.formatted.flow_type);
        const uint32_t tunnel = (c.FlowType & TESK_GLNC_FLOW_TYPE_TUNNEL) != 0 ? TESK_GLNCCMD_TUNNEL_FILTER : 0u;
        EXPECT_EQ(TESK_GLNCCMD_ADD_BASE | tunnel | uint32_t{c.FlowType} << TESK_GLNCCMD_FLOW_TYPE_SHIFT |
                      9u << TESK_GLNCCMD_RX_QUEUE_SHIFT,
                  Written(writes, TESK_GLNCCMD));
    }
}

TEST_F(TeskGlncSimTest, PerfectFilterRefusalsWriteNothing)
{
    tesk_hw *hw = Open(kBusJ23);
    ASSERT_NE(nullptr, hw);
    const struct {
        const char *Name;
        uint8_t FlowType;
        uint16_t Port;
        const char *Message;
    } cases[] = {
        {"flow type above 23", 24, 0, "tesk_glnc_add_perfect_filter_J23:  Error on flow type input\n"},
        {"unlisted flow type", 8, 0, "tesk_glnc_add_perfect_filter_J23:  Error on flow type input\n"},
        {"no-port flow with a port", 4, 80, "tesk_glnc_add_perfect_filter_J23:  Error on src/dst port\n"},
        {"portless transport with a port", 19, 80, "tesk_glnc_add_perfect_filter_J23:  Error on src/dst port\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        tesk_glnc_input input = Flow(0, c.FlowType, 0, {1, 2, 3, 4}, {5, 6, 7, 8}, c.Port, 0, 0);
        tesk_glnc_input mask = FullMask();
        DebugCapture capture(0x40);
        int32_t status = 0;
        const Writes writes = TeskWritesOf(kBusJ23, [&] {
            status = tesk_glnc_add_perfect_filter_J23(hw, &input, &mask, 1, 1, false);
        });
        EXPECT_EQ(TESK_ERR_CONFIG, status);
        EXPECT_TRUE(writes.empty());
        EXPECT_NE(std::string::npos, capture.Text().find(c.Message)) << capture.Text();
    }
}

TEST_F(TeskGlncSimTest, InputMaskRules)
{
    tesk_hw *hw = Open(kBusJ23);
    ASSERT_NE(nullptr, hw);
    enum Field { Pool, FlowType, Ports, Vlan, Flex };
    const struct {
        const char *Name;
        Field Changed;
        uint16_t Value;
        int32_t Status;
        uint32_t Bits; // TESK_GLNCM on success
        const char *Message;
    } cases[] = {
        {"all compared", Pool, 0x7F, 0, 0x20, nullptr},
        {"pool ignored", Pool, 0, 0, 0x24, nullptr},
        {"partial pool", Pool, 0x0F, TESK_ERR_CONFIG, 0, "Error on vm pool mask"},
        {"flow type ignored with ports compared", FlowType, 0, TESK_ERR_CONFIG, 0, "Error on src/dst port mask"},
        {"flow type half compared", FlowType, 1, TESK_ERR_CONFIG, 0, "Error on flow type mask"},
        {"flow type and ports ignored", Ports, 0, 0, 0x28, nullptr},
        {"VLAN ignored", Vlan, 0, 0, 0x23, nullptr},
        {"VLAN priority ignored", Vlan, 0x0FFF, 0, 0x22, nullptr},
        {"VLAN identifier ignored", Vlan, 0xE000, 0, 0x21, nullptr},
        {"VLAN CFI bit alone does not count", Vlan, 0xFFFF, 0, 0x20, nullptr},
        {"partial VLAN", Vlan, 0x00FF, TESK_ERR_CONFIG, 0, "Error on VLAN mask"},
        {"flexible bytes ignored", Flex, 0, 0, 0x30, nullptr},
        {"partial flexible bytes", Flex, 0x00FF, TESK_ERR_CONFIG, 0, "Error on flexible byte mask"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        tesk_glnc_input mask = FullMask();
        mask.formatted.pool = 0x7F;
        mask.formatted.flow_type = 3;
        switch (c.Changed) {
        case Pool: mask.formatted.pool = static_cast<uint8_t>(c.Value); break;
        case FlowType: mask.formatted.flow_type = static_cast<uint8_t>(c.Value); break;
        case Ports:
            mask.formatted.flow_type = 0;
            mask.formatted.src_port = 0;
            mask.formatted.dst_port = 0;
            break;
        case Vlan: PutNet16(&mask.formatted.vlan_id, c.Value); break;
        case Flex: mask.formatted.flex_bytes = c.Value; break;
        }
        DebugCapture capture(0x40);
        int32_t status = 1;
        const Writes writes = TeskWritesOf(kBusJ23, [&] { status = tesk_glnc_set_input_mask_J23(hw, &mask, false); });
        EXPECT_EQ(c.Status, status);
        if (c.Status == TESK_SUCCESS) {
            EXPECT_EQ(c.Bits, Written(writes, TESK_GLNCM));
        } else {
            EXPECT_TRUE(writes.empty());
            EXPECT_NE(std::string::npos, capture.Text().find(c.Message)) << capture.Text();
        }
    }
}

TEST_F(TeskGlncSimTest, TunnelMaskWord)
{
    tesk_hw *hw = Open(kBusJ47EmX);
    ASSERT_NE(nullptr, hw);
    const struct {
        uint8_t InnerMac;
        uint32_t TniVni;
        uint16_t TunnelType;
        int32_t Status;
        uint32_t Word;
    } cases[] = {
        {0xFF, 0xFFFFFFFFu, 0xFFFF, 0, 0xFFFF040Fu},
        {0x00, 0xFFFFFFFFu, 0xFFFF, 0, 0xFFFF07FFu},
        {0xFF, 0x00FFFFFFu, 0, 0, 0xFFFF040Fu | 0x1000u | 0x800u},
        {0xFF, 0, 0xFFFF, 0, 0xFFFF040Fu | 0xF000u},
        {0x0F, 0, 0, TESK_ERR_CONFIG, 0},
        {0xFF, 0x0000FFFFu, 0, TESK_ERR_CONFIG, 0},
        {0xFF, 0, 0x00FF, TESK_ERR_CONFIG, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Word);
        tesk_glnc_input mask = FullMask();
        mask.formatted.pool = 0x7F;
        mask.formatted.flow_type = 3;
        mask.formatted.inner_mac[0] = c.InnerMac;
        mask.formatted.tni_vni = c.TniVni;
        mask.formatted.tunnel_type = c.TunnelType;
        int32_t status = 1;
        const Writes writes = TeskWritesOf(kBusJ47EmX, [&] { status = tesk_glnc_set_input_mask_J23(hw, &mask, true); });
        EXPECT_EQ(c.Status, status);
        if (c.Status != TESK_SUCCESS) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        EXPECT_EQ((std::vector<uint32_t>{TESK_GLNCIP6M_WORD, TESK_GLNCTCPM, TESK_GLNCUDPM, TESK_GLNCDIP4M,
                                         TESK_GLNCSIP4M, TESK_GLNCSCTPM, TESK_GLNCM}),
                  Offsets(writes));
        EXPECT_EQ(c.Word, Written(writes, TESK_GLNCIP6M_WORD));
        EXPECT_EQ(0x60u, Written(writes, TESK_GLNCM));
        EXPECT_EQ(0xFFFFFFFFu, Written(writes, TESK_GLNCSCTPM));
    }
}

TEST_F(TeskGlncSimTest, SignatureFilterFlowTypes)
{
    tesk_hw *hw = Open(kBusJ23);
    ASSERT_NE(nullptr, hw);
    const struct {
        uint8_t FlowType;
        bool Accepted;
    } cases[] = {{0, false}, {1, true}, {3, true}, {4, false}, {6, true}, {8, false}, {0x0C, false},
                 {0x11, true}, {0x15, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int{c.FlowType});
        const uint32_t input = 0xAB000000u | static_cast<uint32_t>(c.FlowType) << 8 | 0x5Au;
        const Writes writes = TeskWritesOf(kBusJ23, [&] { tesk_glnc_add_signature_filter_J23(hw, input, 0x1234u, 9); });
        if (!c.Accepted) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        ASSERT_EQ(2u, writes.size());
        // Only the flow-type byte of the first word enters the hash.
        EXPECT_EQ(TESK_GLNCHASH, writes[0].offset);
        EXPECT_EQ(tesk_glnc_compute_signature_hash(static_cast<uint32_t>(c.FlowType) << 8, 0x1234u), writes[0].value);
        EXPECT_EQ(TESK_GLNCCMD, writes[1].offset);
        EXPECT_EQ(0x8809u | (c.FlowType & 0xFu) << 5 | 9u << 16 | ((c.FlowType & 0x10u) != 0 ? 0x800000u : 0u),
                  writes[1].value);
    }
}

TEST_F(TeskGlncSimTest, ModesDropQueueAndReinitialization)
{
    for (uint8_t bus : {kBusJ23, kBusJ47EmX}) {
        SCOPED_TRACE(int{bus});
        tesk_hw *hw = Open(bus);
        ASSERT_NE(nullptr, hw);
        Writes writes = TeskWritesOf(bus, [&] { EXPECT_EQ(0, tesk_init_glnc_perfect_J23(hw, 1, true)); });
        EXPECT_EQ(0x3DAD14E2u, Written(writes, TESK_GLNCHKEY));
        EXPECT_EQ(0x174D3614u, Written(writes, TESK_GLNCSKEY));
        EXPECT_EQ(0x4A467F31u, Written(writes, TESK_GLNCCTRL));
        writes = TeskWritesOf(bus, [&] { EXPECT_EQ(0, tesk_init_glnc_signature_J23(hw, 2)); });
        EXPECT_EQ(TESK_GLNCM_SIGNATURE, Written(writes, TESK_GLNCM));
        EXPECT_EQ(0x4A060002u, Written(writes, TESK_GLNCCTRL));

        // The drop queue replaces bits 14-8; J47 and later set bit 15.
        writes = TeskWritesOf(bus, [&] { tesk_set_glnc_drop_queue_J23(hw, 0x15); });
        const uint32_t control = (0x4A060002u & ~0x7F00u) | 0x1500u | (bus == kBusJ47EmX ? 0x8000u : 0u);
        EXPECT_EQ(control, Written(writes, TESK_GLNCCTRL));
        EXPECT_EQ((std::vector<uint32_t>{TESK_GLNCCMD, TESK_GLNCCMD, TESK_GLNCHKEY, TESK_GLNCSKEY, TESK_GLNCCTRL}),
                  Offsets(writes));

        // Re-initialization empties the table and keeps the control word.
        tesk_glnc_input input = Flow(0, 1, 0, {1, 1, 1, 1}, {2, 2, 2, 2}, 1, 2, 0);
        tesk_glnc_input mask = FullMask();
        mask.formatted.pool = 0x7F;
        mask.formatted.flex_bytes = 0;
        ASSERT_EQ(0, tesk_glnc_add_perfect_filter_J23(hw, &input, &mask, 3, 1, false));
        ASSERT_EQ(1u, Table(bus).size());
        writes = TeskWritesOf(bus, [&] { EXPECT_EQ(0, tesk_reinit_glnc_tables_J23(hw)); });
        EXPECT_EQ((std::vector<uint32_t>{TESK_GLNCFREE, TESK_GLNCCMD, TESK_GLNCCMD, TESK_GLNCHASH, TESK_GLNCCTRL}),
                  Offsets(writes));
        EXPECT_EQ(control & ~TESK_GLNCCTRL_INIT_DONE, Written(writes, TESK_GLNCCTRL));
        EXPECT_TRUE(Table(bus).empty());
    }
}

TEST_F(TeskGlncSimTest, TableThatNeverAnswersTimesOut)
{
    SetFault("j23.glnc_init_stuck", "yes");
    tesk_hw *hw = Open(kBusJ23);
    ASSERT_NE(nullptr, hw);
    DebugCapture capture(0x40);
    uint64_t start = SimClockNow();
    EXPECT_EQ(TESK_ERR_GLNC_REINIT_FAILED, tesk_reinit_glnc_tables_J23(hw));
    EXPECT_GE(SimClockNow() - start, 10'000'000u); // ten polls 1 ms apart
    EXPECT_NE(std::string::npos, capture.Text().find("tesk_reinit_glnc_tables_J23: Gorlance Signature poll time "
                                                     "exceeded!\n"));
    tesk_glnc_enable_J23(hw, 0x4A060000u);
    EXPECT_NE(std::string::npos, capture.Text().find("tesk_glnc_enable_J23: Gorlance poll time exceeded!\n"));
    adapter_.reset();

    SetFault("j23.glnc_init_stuck", "off");
    SetFault("j23.glnc_cmd_stuck", "yes");
    hw = Open(kBusJ23);
    ASSERT_NE(nullptr, hw);
    tesk_glnc_input input = Flow(0, 1, 0, {1, 1, 1, 1}, {2, 2, 2, 2}, 1, 2, 0);
    tesk_glnc_input mask = FullMask();
    mask.formatted.pool = 0x7F;
    mask.formatted.flex_bytes = 0;
    DebugCapture pending(0x40);
    start = SimClockNow();
    EXPECT_EQ(TESK_ERR_GLNC_CMD_INCOMPLETE, tesk_glnc_add_perfect_filter_J23(hw, &input, &mask, 3, 1, false));
    EXPECT_GE(SimClockNow() - start, 100'000u); // ten polls 10 us apart
    EXPECT_NE(std::string::npos,
              pending.Text().find("tesk_glnc_write_perfect_filter_J23: Gorlance command did not complete!\n"));
    // With the add still pending, re-initialization leaves the table alone.
    const Writes writes = TeskWritesOf(kBusJ23, [&] {
        EXPECT_EQ(TESK_ERR_GLNC_CMD_INCOMPLETE, tesk_reinit_glnc_tables_J23(hw));
    });
    EXPECT_TRUE(writes.empty());
}

// The flow-steering offload of the diagnostics on a simulated J23: the
// access layer's configuration (a TCP flow to queue 5, a flow to take out,
// the remaining entries zero) programmed through the offload mode in
// perfect-match and in signature mode, the tables cleared when it is
// switched off, and the offload refused without a configuration.
TEST_F(TeskGlncSimTest, OffloadModeProgramsTheConfiguredFlowSteeringFilters)
{
    constexpr uint32_t kGorlanceOffload = 0x2000000u;
    ASSERT_NE(nullptr, Open(kBusJ23));
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, KepSetOffloadMode(adapter_->Handle, kGorlanceOffload));

    const struct {
        const char *Name;
        uint8_t Perfect;
    } modes[] = {{"perfect match", 1}, {"signature", 0}};
    for (const auto &m : modes) {
        SCOPED_TRACE(m.Name);
        ASSERT_NE(nullptr, Open(kBusJ23));
        KEP_ADAPTER_HANDLE handle = adapter_->Handle;
        const uint32_t count = KepGetFilterCount(handle, KEP_FILTER_KIND_FLOW_STEERING);
        ASSERT_GT(count, 2u);
        std::vector<KEP_GORLANCE_FILTER_ENTRY> filters(count);
        std::memset(filters.data(), 0, count * sizeof(KEP_GORLANCE_FILTER_ENTRY));
        filters[0].SourceAddress[3] = 0x0A000001u;      // 10.0.0.1
        filters[0].DestinationAddress[3] = 0xC0A8010Au; // 192.168.1.10
        filters[0].SourcePort = 0x1234;
        filters[0].DestinationPort = 0x0050;
        filters[0].Kind = 0; // TCP: flow type 2
        filters[0].TargetQueue = 5;
        filters[1] = filters[0];
        filters[1].Kind = 13;
        filters[1].RemoveFilter = 1;
        KEP_GORLANCE_CONFIGURATION configuration;
        std::memset(&configuration, 0, sizeof(configuration));
        configuration.Filters = filters.data();
        configuration.PerfectMatch = m.Perfect;
        configuration.ReinitializeTables = 1;
        ASSERT_EQ(KEP_SUCCESS, KepSetGorlanceConfiguration(handle, &configuration, true));

        KEP_STATUS status = 1;
        const Writes writes = TeskWritesOf(kBusJ23, [&] { status = KepSetOffloadMode(handle, kGorlanceOffload); });
        ASSERT_EQ(KEP_SUCCESS, status);
        // The tables cleared first, then the mode set up.
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(TESK_GLNCFREE, writes.front().offset);
        const uint32_t command = TESK_GLNCCMD_ADD_BASE | 2u << TESK_GLNCCMD_FLOW_TYPE_SHIFT |
                                 5u << TESK_GLNCCMD_RX_QUEUE_SHIFT;
        const auto add = std::find_if(writes.begin(), writes.end(), [](const SimFw10RegisterWrite &w) {
            return w.offset == TESK_GLNCCMD && (w.value & TESK_GLNCCMD_CMD_MASK) == TESK_GLNCCMD_CMD_ADD_FLOW;
        });
        ASSERT_NE(writes.end(), add);
        EXPECT_EQ(command, add->value);
        // Entry 1 is taken out: its software index, then the remove command.
        const auto remove = std::find(writes.begin(), writes.end(), SimFw10RegisterWrite{TESK_GLNCCMD, 2});
        ASSERT_NE(writes.end(), remove);
        ASSERT_NE(writes.begin(), remove);
        EXPECT_EQ(TESK_GLNCHASH, (remove - 1)->offset);
        if (m.Perfect != 0) {
            EXPECT_EQ(1u, (remove - 1)->value >> TESK_GLNCHASH_SWINDEX_SHIFT);
            // The flow's addresses and ports in network order.
            EXPECT_EQ(0x0A01A8C0u, Written(writes, TESK_GLNCIPDA));
            EXPECT_EQ(0x0100000Au, Written(writes, TESK_GLNCIPSA));
            EXPECT_EQ(0x00501234u, Written(writes, TESK_GLNCPORT));
            // Every entry but the removed one holds a filter, by its index.
            std::set<uint32_t> indexes;
            for (uint32_t hash : Table(kBusJ23)) {
                indexes.insert(hash >> TESK_GLNCHASH_SWINDEX_SHIFT);
            }
            EXPECT_EQ(count - 1, indexes.size());
            EXPECT_EQ(0u, indexes.count(1));
            EXPECT_EQ(1u, indexes.count(0));
        } else {
            EXPECT_EQ(TESK_GLNCCTRL_SIGNATURE_MODE, SimFw10Peek(TeskSimDevice(kBusJ23), TESK_GLNCCTRL) &
                                                        TESK_GLNCCTRL_SIGNATURE_MODE);
            EXPECT_EQ(0u, std::count_if(writes.begin(), writes.end(),
                                        [](const SimFw10RegisterWrite &w) { return w.offset == TESK_GLNCIPDA; }));
        }
        // Switched off: the tables are cleared again.
        const Writes off = TeskWritesOf(kBusJ23, [&] { status = KepSetOffloadMode(handle, 0); });
        EXPECT_EQ(KEP_SUCCESS, status);
        ASSERT_FALSE(off.empty());
        EXPECT_EQ(TESK_GLNCFREE, off.front().offset);
    }
}

// A perfect filter added in one set-up is taken out by a later one that
// marks its entry for removal: the removal finds it by the hash the add
// computed, under the entry's mask.
TEST_F(TeskGlncSimTest, APerfectFilterAddedEarlierIsRemovedLater)
{
    constexpr uint32_t kGorlanceOffload = 0x2000000u;
    ASSERT_NE(nullptr, Open(kBusJ23));
    KEP_ADAPTER_HANDLE handle = adapter_->Handle;
    const uint32_t count = KepGetFilterCount(handle, KEP_FILTER_KIND_FLOW_STEERING);
    ASSERT_GT(count, 1u);
    std::vector<KEP_GORLANCE_FILTER_ENTRY> filters(count);
    std::memset(filters.data(), 0, count * sizeof(KEP_GORLANCE_FILTER_ENTRY));
    filters[0].SourceAddress[3] = 0x0A000001u;
    filters[0].DestinationAddress[3] = 0xC0A8010Au;
    filters[0].SourcePort = 0x1234;
    filters[0].DestinationPort = 0x0050;
    filters[0].TargetQueue = 5;
    KEP_GORLANCE_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    configuration.Filters = filters.data();
    configuration.PerfectMatch = 1;
    configuration.ReinitializeTables = 1;
    ASSERT_EQ(KEP_SUCCESS, KepSetGorlanceConfiguration(handle, &configuration, true));
    ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, kGorlanceOffload));
    const auto entryZero = [](const std::set<uint32_t> &table) {
        return std::count_if(table.begin(), table.end(),
                             [](uint32_t hash) { return hash >> TESK_GLNCHASH_SWINDEX_SHIFT == 0; });
    };
    ASSERT_EQ(1, entryZero(Table(kBusJ23)));
    const size_t before = Table(kBusJ23).size();

    filters[0].RemoveFilter = 1;
    configuration.ReinitializeTables = 0;
    ASSERT_EQ(KEP_SUCCESS, KepSetGorlanceConfiguration(handle, &configuration, true));
    // The offload is on already: its set-up runs again by itself.
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetupGorlanceFilters(handle, true));
    EXPECT_EQ(0, entryZero(Table(kBusJ23)));
    EXPECT_EQ(before - 1, Table(kBusJ23).size());
}

} // namespace
