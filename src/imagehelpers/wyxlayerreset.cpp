// The test reset of the whole image-helper layer.
#include "wyxlayerreset.h"

#include "wyxeeprom.h"
#include "wyxvpd.h"

void WyxResetLayerStateForTest(void)
{
    _WyxResetEepromStateForTest();
    _WyxResetVpdStateForTest();
}
