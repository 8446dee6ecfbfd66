// A diagnostics node of a 100-gigabit adapter prepared for transmit and
// receive, with the family's hooks as the library's open fills them and
// queue 0 of both directions allocated.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "broxpacket_list.h"
#include "diag_selftest_checks.h"
#include "keptxrx.h"
#include "sivo_d.h"

inline std::unique_ptr<BROX_ADAPTER_NODE> SivoDiagNodeOf(KEP_ADAPTER_HANDLE Handle)
{
    const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x00, 0x00, 0x01};
    std::unique_ptr<BROX_ADAPTER_NODE> node = DiagNodeOf(Handle, mac);
    EXPECT_EQ(KEP_SUCCESS, _BroxAllocatePacketHeaderList(node.get()));
    EXPECT_EQ(KEP_SUCCESS, _BroxSivoInitializeFunctionTable(node.get()));
    EXPECT_EQ(KEP_SUCCESS, _BroxSivoInitHook(node.get(), 0));
    EXPECT_EQ(KEP_SUCCESS, KepAllocateTransmitResources(Handle, 0, 0));
    EXPECT_EQ(KEP_SUCCESS, KepAllocateReceiveResources(Handle, 0, 0));
    return node;
}
