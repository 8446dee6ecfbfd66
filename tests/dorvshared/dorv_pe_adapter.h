// A simulated 40-gigabit adapter whose record carries the protocol engine's
// device and hardware records (as the module's adapter initialization gives
// them), with the PE doorbell and the engine's enable bit on unless asked
// otherwise. The record's interface is taken back at the end.
#pragma once

#include <string>

#include "dorv_sim_adapter.h"
#include "dorviw_type.h"

struct DorvPeAdapter {
    explicit DorvPeAdapter(const std::string &Faults = std::string(), bool DoorbellOn = true);
    ~DorvPeAdapter();
    DorvPeAdapter(const DorvPeAdapter &) = delete;
    DorvPeAdapter &operator=(const DorvPeAdapter &) = delete;

    DorvSimAdapter a;
    KEP_ADAPTER_HANDLE handle = nullptr;
    dorviw_hw iwHw = {};
    dorviw_sc_dev dev = {};
};
