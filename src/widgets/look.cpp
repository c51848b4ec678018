#include "widgets/look.h"

#include "platform/high_contrast.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace brand {
namespace {

Look current = Look::Brand;

// A widget styled by a style sheet, its own or an ancestor's, keeps the palette it had when the
// sheet was applied; polishing it again takes the palette in force.
void repolishStyleSheetWidgets()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        QStyle *style = widget->style();
        if (style != QApplication::style()) {
            style->unpolish(widget);
            style->polish(widget);
        }
    }
}

// Tells the followers that the colours in force changed: on a change of look, and when the system
// changes its palette while the system look shows it.
class ColourNews : public QObject {
    Q_OBJECT

public:
    ColourNews() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once Qt has handed the new palette to every widget, which resets what the followers set.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange
            && current == Look::System)
            QMetaObject::invokeMethod(this, &ColourNews::tell, Qt::QueuedConnection);
        return false;
    }

    void tell()
    {
        repolishStyleSheetWidgets();
        emit changed();
    }

signals:
    void changed();
};

ColourNews &news()
{
    static auto *instance = new ColourNews;
    return *instance;
}

} // namespace

Look look()
{
    return current;
}

void setLook(Look look)
{
    current = look;
    // An empty palette resolves wholly to the system's, and keeps following it.
    QApplication::setPalette(look == Look::Brand ? palette() : QPalette());
    news().tell();
}

void follow(QObject *owner, std::function<void()> apply)
{
    apply();
    QObject::connect(&news(), &ColourNews::changed, owner, std::move(apply));
}

void fillBackground(QWidget *widget, const Role &role)
{
    widget->setAutoFillBackground(true);
    follow(widget, [widget, role] {
        QPalette background = widget->palette();
        background.setColor(QPalette::Window, role);
        widget->setPalette(background);
    });
}

} // namespace brand

LookSwitch::LookSwitch(std::unique_ptr<HighContrastSetting> setting, QObject *parent)
    : QObject(parent)
    , _setting(std::move(setting))
{
    connect(_setting.get(), &HighContrastSetting::changed, this, &LookSwitch::_apply);
    _apply();
}

LookSwitch::~LookSwitch() = default;

void LookSwitch::_apply()
{
    brand::setLook(_setting->isOn() ? brand::Look::System : brand::Look::Brand);
}

#include "look.moc"
