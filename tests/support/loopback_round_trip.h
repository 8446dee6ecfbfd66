// One frame through a port in MAC loopback, through the access layer: sent
// and confirmed on transmit queue 0, then taken from receive queue 0, which
// must hold exactly it, complete and without errors; afterwards every
// transmit descriptor but the one kept back is free again. Any family.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kephandle.h"
#include "kepstatus.h"
#include "keptxrx.h"

inline void ExpectFrameLoopsBack(KEP_ADAPTER_HANDLE Handle, const std::vector<uint8_t> &Sent, uint32_t Polls)
{
    std::vector<uint8_t> copy = Sent;
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataAndConfirmOnQueue(Handle, 0, copy.data(), static_cast<uint32_t>(copy.size()),
                                                            Polls, nullptr));
    uint32_t ready = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetReceiveResourceCountOnQueue(Handle, 0, &ready));
    EXPECT_EQ(1u, ready);
    std::vector<uint8_t> received(2048, 0);
    uint32_t length = static_cast<uint32_t>(received.size());
    uint32_t flags = 0;
    uint32_t descriptor[4] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReceiveDataAndDescriptorOnQueue(Handle, 0, received.data(), &length, descriptor, &flags));
    received.resize(length);
    EXPECT_EQ(Sent, received);
    EXPECT_EQ(1u, flags); // a complete packet without errors
    uint32_t free = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(Handle, 0, &free));
    EXPECT_EQ(31u, free); // every descriptor done: all but the one kept back
}
