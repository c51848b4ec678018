#include "app.h"
#include "platform/high_contrast.h"
#include "platform/memory_tuning.h"
#include "repositories/system_proxy.h"
#include "services/service_locator.h"
#include "widgets/first_window.h"
#include "widgets/look.h"

#include <QApplication>

int main(int argc, char **argv)
{
    returnLargeBlocksWhenFreed();
#ifdef Q_OS_WIN
    // Text through DirectWrite, as current Windows programs draw it (and as Qt itself does by
    // default from 6.8 on): this Qt's default GDI engine leaves typed text undrawn on some
    // systems. A platform chosen by whoever starts the program still wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
#endif
    QApplication application(argc, argv);
    // The installed launcher's name: Linux desktops find the program's name and icon through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("br.com.ulovant.admin"));
    followSystemProxy();
    setupLocator();
    // The brand's colours whatever the desktop's palette, unless the user asked for high contrast.
    LookSwitch look(openSystemHighContrastSetting());
    MyApp root;
    // The window the host program opens for the root; its caption stays the root's empty title.
    showFirstWindow(root);
    return application.exec();
}
