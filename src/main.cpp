#include "app.h"
#include "platform/memory_tuning.h"
#include "services/service_locator.h"

#include <QApplication>

int main(int argc, char **argv)
{
    returnLargeBlocksWhenFreed();
    QApplication application(argc, argv);
    // The installed launcher's name: Linux desktops find the program's name and icon through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("br.com.ulovant.admin"));
    setupLocator();
    MyApp root;
    // The window the host program opens for the root; its caption stays the root's empty title.
    root.resize(1280, 800);
    root.show();
    return application.exec();
}
