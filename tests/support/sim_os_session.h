// A simulated VMkernel host with the own kernel access driver installed and
// the OS layer up on the virtual clock, for fixtures that open adapters on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim_host_fixture.h"

class SimOsSession {
public:
    // Writes the host from HostText, marks the driver installed and brings
    // the OS layer up; fails with what went wrong.
    ::testing::AssertionResult Start(const std::string &HostText);
    // Takes the OS layer down, resets the driver and the clock, removes the
    // host; nothing when no host was started.
    void Stop();

private:
    std::unique_ptr<TempSimHost> host_;
};
