// A register-model record of a Q60 with the generic MAC operations
// installed, on the virtual clock, for the generic MAC routines' tests.
#pragma once

#include <gtest/gtest.h>

#include "fumo_generic.h"
#include "fumo_hw.h"
#include "olvi_register_model.h"
#include "sim_control.h"

class FumoGenericMacTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimClockUseVirtual(true);
        hw().mac.type = fumo_Q60;
        fumo_init_mac_ops_generic(&hw());
    }
    void TearDown() override { SimClockUseVirtual(false); }
    fumo_hw &hw() { return model_.Hw(); }

    OlviRegisterModel model_;
};
