#pragma once

// Whether Windows' high-contrast mode is on: SystemParametersInfo(SPI_GETHIGHCONTRAST) with
// HCF_HIGHCONTRASTON. Plain Win32, no Qt, so that the check under Wine can call it alone.
bool windowsHighContrastOn();
