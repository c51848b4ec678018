// The yardstick of bench_startup: a bare Qt Widgets window of the client's first size, shown and
// left to its event loop, so that both programs paint the same number of pixels.

#include "widgets/first_window.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(firstWindowPreferredSize);
    window.show();
    return application.exec();
}
