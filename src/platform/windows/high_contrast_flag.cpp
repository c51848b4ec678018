/*
 * Asks Windows afresh on each call; a failed query counts as off.
 */
#include "platform/windows/high_contrast_flag.h"

#include <windows.h>

bool windowsHighContrastOn()
{
    HIGHCONTRASTW setting{};
    // The call needs the structure's size filled in beforehand.
    setting.cbSize = sizeof(setting);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, setting.cbSize, &setting, 0)
           && (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}
