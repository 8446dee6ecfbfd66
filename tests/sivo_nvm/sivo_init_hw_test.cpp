// sivo_init_hw and its release against the simulated 100-gigabit adapter.
#include "sivo_nvm_fixture.h"

#include "sivo_common.h"
#include "sivo_nvm.h"

TEST_F(SivoNvmTest, BringUpReadsTheNvmFactsAndCapabilities)
{
    Open();
    EXPECT_EQ(2u, hw_->mac_type) << Debug();
    EXPECT_NE(0u, hw_->flash.sr_words);
}
