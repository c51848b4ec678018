// Prints Windows' high-contrast mode as the client reads it (windowsHighContrastOn) and the flags
// SystemParametersInfo(SPI_GETHIGHCONTRAST) reports, on one line:
//   client=<0|1> flags=0x<hex>
// tests/windows/high-contrast-under-wine reads it under Wine with the mode off and on.

#include "platform/windows/high_contrast_flag.h"

#include <windows.h>

#include <cstdio>

int main()
{
    HIGHCONTRASTW setting{};
    setting.cbSize = sizeof(setting);
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, setting.cbSize, &setting, 0)) {
        std::printf("SystemParametersInfoW(SPI_GETHIGHCONTRAST) failed: %lu\n", GetLastError());
        return 1;
    }
    std::printf("client=%d flags=0x%lx\n", windowsHighContrastOn() ? 1 : 0, setting.dwFlags);
    return 0;
}
