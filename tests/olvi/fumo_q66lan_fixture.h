// Test fixtures over the server chipset LAN MAC's model: the virtual clock
// alone, or the clock with a model set up by the shared code (its logs
// cleared afterwards).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "fumo_api.h"
#include "fumo_q66lan_model.h"
#include "sim_control.h"

class Q66lanVirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

class Q66lanModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimClockUseVirtual(true);
        m_model = std::make_unique<Q66lanModel>();
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&Hw(), true));
        m_model->ClearLogs();
    }
    void TearDown() override
    {
        m_model.reset();
        SimClockUseVirtual(false);
    }
    fumo_hw &Hw() { return m_model->Hw(); }
    Q66lanModel &Model() { return *m_model; }

    std::unique_ptr<Q66lanModel> m_model;
};
