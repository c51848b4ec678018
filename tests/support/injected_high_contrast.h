#pragma once

// A high-contrast setting that a test or the screenshot tool turns, where the system would.

#include "platform/high_contrast.h"

class InjectedHighContrastSetting final : public HighContrastSetting {
public:
    explicit InjectedHighContrastSetting(bool on = false) : _on(on) {}

    bool isOn() const override { return _on; }

    // As the system announces a change of the setting.
    void turn(bool on)
    {
        if (on == _on)
            return;
        _on = on;
        emit changed();
    }

private:
    bool _on;
};
