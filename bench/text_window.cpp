// The second yardstick of bench_startup: the bare window with the least a login page shows, one
// line of text and one text field, so that what any window with text pays at start (the font
// configuration, shaping, the field's set-up) is measured apart from the client's own.

#include "widgets/first_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Entrar")));
    layout->addWidget(new QLineEdit);
    window.resize(firstWindowPreferredSize);
    window.show();
    return application.exec();
}
