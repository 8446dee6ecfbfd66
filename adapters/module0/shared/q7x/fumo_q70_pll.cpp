// The PLL start-up workaround of flashless integrated-NVM parts: when the
// PHY's PLL has not started (its register 14 reads 0xFF in the low byte on
// page 0xFC), reset the PHY with the PLL bit added to the autoload word and
// cycle the function through D3 so that the chip reloads it.
#include "fumo_q70.h"

#include "fumo_api.h"
#include "fumo_osdep.h"
#include "fumo_phy.h"
#include "fumo_q70_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

constexpr uint32_t kAttempts = 5;
constexpr uint32_t kPhyPageSelect = 22;
constexpr uint16_t kPllTestPage = 0x00FC;
constexpr uint32_t kPhyPllStatus = 14;
constexpr uint16_t kPllNotRunning = 0x00FF;   // low byte while the PLL is stopped
constexpr uint32_t kPhyDelayUs = 20;
constexpr uint32_t kD3DelayMs = 1;
constexpr uint32_t kAutoloadWordShift = 16;
constexpr uint32_t kAutoloadAddress = 0xA0;   // autoload of word 0x0A
constexpr uint16_t kPllBit = 0x0010;

} // namespace

int32_t fumo_pll_workaround_q70(fumo_hw *hw)
{
    Trace(__func__);
    const int32_t acquired = fumo_acquire_phy(hw);
    if (acquired != FUMO_SUCCESS) {
        return acquired;
    }
    const uint32_t wuc = fumo_read_reg(hw, FUMO_Q7X_WUC);
    const uint32_t mdicnfg = fumo_read_reg(hw, FUMO_Q7X_MDICNFG);
    fumo_write_reg(hw, FUMO_Q7X_MDICNFG, mdicnfg & ~FUMO_Q7X_MDICNFG_EXT_MDIO);

    uint16_t word = 0;
    if (fumo_read_invm_word_q70(hw, FUMO_INVM_WORD_PLL, &word) != FUMO_SUCCESS) {
        word = FUMO_INVM_WORD_PLL_DEFAULT;
    }
    const uint32_t autoload = (static_cast<uint32_t>(word) << kAutoloadWordShift) | kAutoloadAddress;
    const uint32_t autoloadWithPll = (static_cast<uint32_t>(word | kPllBit) << kAutoloadWordShift) | kAutoloadAddress;

    int32_t result = FUMO_ERR_PHY;
    for (uint32_t i = 0; i < kAttempts; i++) {
        // The PHY's PLL status sits on a test page.
        uint16_t pll = 0xFFFF;
        static_cast<void>(fumo_write_phy_reg_mdic(hw, kPhyPageSelect, kPllTestPage));
        KepDelayMicroseconds(kPhyDelayUs);
        static_cast<void>(fumo_read_phy_reg_mdic(hw, kPhyPllStatus, &pll));
        KepDelayMicroseconds(kPhyDelayUs);
        static_cast<void>(fumo_write_phy_reg_mdic(hw, kPhyPageSelect, 0));
        if ((pll & kPllNotRunning) != kPllNotRunning) {
            result = FUMO_SUCCESS;
            break;
        }
        fumo_write_reg(hw, FUMO_Q7X_CTRL, fumo_read_reg(hw, FUMO_Q7X_CTRL) | FUMO_Q7X_CTRL_PHY_RST);
        fumo_write_reg(hw, FUMO_CTRL_EXT, fumo_read_reg(hw, FUMO_CTRL_EXT) | FUMO_Q7X_CTRL_EXT_PLL_BITS);
        fumo_write_reg(hw, FUMO_Q7X_WUC, 0);
        fumo_write_reg(hw, FUMO_Q7X_EEARBC, autoloadWithPll);
        // Through D3 and back to D0: the chip reloads the autoload words.
        uint16_t pm = 0;
        fumo_read_pci_cfg(hw, FUMO_Q7X_PCI_PMCSR, &pm);
        uint16_t d3 = static_cast<uint16_t>((pm & ~FUMO_Q7X_PCI_PMCSR_STATE_MASK) | FUMO_Q7X_PCI_PMCSR_D3);
        fumo_write_pci_cfg(hw, FUMO_Q7X_PCI_PMCSR, &d3);
        KepDelayMilliseconds(kD3DelayMs);
        uint16_t d0 = static_cast<uint16_t>(pm & ~FUMO_Q7X_PCI_PMCSR_STATE_MASK);
        fumo_write_pci_cfg(hw, FUMO_Q7X_PCI_PMCSR, &d0);
        fumo_write_reg(hw, FUMO_Q7X_EEARBC, autoload);
        fumo_write_reg(hw, FUMO_Q7X_WUC, wuc);
    }
    fumo_write_reg(hw, FUMO_Q7X_MDICNFG, mdicnfg);
    fumo_release_phy(hw);
    return result;
}
