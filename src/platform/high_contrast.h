#pragma once

#include <QObject>

#include <memory>

// Whether the user has asked the system for high contrast, and when that changes.
class HighContrastSetting : public QObject {
    Q_OBJECT

public:
    virtual bool isOn() const = 0;

signals:
    // isOn() has turned.
    void changed();
};

// The system's own setting. Windows: its high-contrast mode, read at once and again whenever the
// system announces a change of colours or settings. Elsewhere this Qt reports no such setting,
// and it is never on.
std::unique_ptr<HighContrastSetting> openSystemHighContrastSetting();
