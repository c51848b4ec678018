#include "widgets/CaixaDeTextoPersonalizado.h"

#include "widgets/brand.h"
#include "widgets/text_field_style.h"

#include <QHBoxLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

CaixaDeTextoPersonalizado::CaixaDeTextoPersonalizado(const QString &hintText, QLineEdit *controller,
                                                     bool obscureText, QWidget *parent)
    : QFrame(parent)
    , _hintText(hintText)
    , _controller(controller)
    , _obscureText(obscureText)
{
    setObjectName(QStringLiteral("caixaDeTextoPersonalizado"));
    setFixedSize(defaultWidth, boxHeight);
    setStyleSheet(u"#caixaDeTextoPersonalizado { border: 2px solid %1; border-radius: 15px; background: white; }"_s.arg(
        brand::teal.name()));

    prepareBoxField(*_controller, hintText, obscureText);
    QPalette palette = _controller->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::PlaceholderText, Qt::black);
    _controller->setPalette(palette);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 4, 14, 4);
    layout->addWidget(_controller);
    setFocusProxy(_controller);
}

void CaixaDeTextoPersonalizado::setObscureText(bool obscureText)
{
    _obscureText = obscureText;
    setFieldObscured(*_controller, obscureText);
}
