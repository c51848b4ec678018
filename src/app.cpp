#include "app.h"

#include "pages/login.h"
#include "widgets/app_frame.h"
#include "widgets/assets.h"

#include <QLocale>
#include <QVBoxLayout>

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
    , _frame(new AppFrame(this))
{
    ensureAssets();
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QString());
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_frame);
    _frame->push(new Login);
}
