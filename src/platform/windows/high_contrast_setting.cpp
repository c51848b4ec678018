#include "platform/high_contrast.h"
#include "platform/windows/high_contrast_flag.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

namespace {

// Windows announces a change of the high-contrast mode to every top-level window with
// WM_SETTINGCHANGE (SPI_SETHIGHCONTRAST) and WM_SYSCOLORCHANGE; the setting is read again then.
class WindowsHighContrastSetting final : public HighContrastSetting, public QAbstractNativeEventFilter {
public:
    WindowsHighContrastSetting() : _on(windowsHighContrastOn())
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WindowsHighContrastSetting() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool isOn() const override { return _on; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const UINT kind = static_cast<const MSG *>(message)->message;
        if (kind == WM_SETTINGCHANGE || kind == WM_SYSCOLORCHANGE) {
            // After the message is handled: Qt reads the system's new colours while handling it.
            QMetaObject::invokeMethod(
                this, [this] { _readAgain(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void _readAgain()
    {
        const bool on = windowsHighContrastOn();
        if (on == _on)
            return;
        _on = on;
        emit changed();
    }

    bool _on;
};

} // namespace

std::unique_ptr<HighContrastSetting> openSystemHighContrastSetting()
{
    return std::make_unique<WindowsHighContrastSetting>();
}
