/*
 * Assembles the root window: the assets are ensured before Login, the first screen, is built and
 * pushed.
 */
#include "app.h"

#include "pages/login.h"
#include "widgets/assets.h"
#include "widgets/leave_confirmation.h"

#include <QLocale>

MyApp::MyApp(QWidget *parent) : FrameHost(parent)
{
    ensureAssets();
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QString());
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    frame()->push(new Login);
    new LeaveConfirmation(this);
}
