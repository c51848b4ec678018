#include "platform/high_contrast.h"

namespace {

// Qt 6.4 tells of no high-contrast setting of the desktop outside Windows.
class NoHighContrastSetting final : public HighContrastSetting {
public:
    bool isOn() const override { return false; }
};

} // namespace

std::unique_ptr<HighContrastSetting> openSystemHighContrastSetting()
{
    return std::make_unique<NoHighContrastSetting>();
}
