// The yardstick of bench_startup: a bare Qt Widgets window, shown and left to its event loop.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.show();
    return application.exec();
}
