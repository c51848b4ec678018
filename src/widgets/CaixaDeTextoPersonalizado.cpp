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
    setStyleSheet(u"#caixaDeTextoPersonalizado { border: 2px solid %1; border-radius: 15px; background: %2; }"_s.arg(
        brand::css(brand::teal), brand::css(brand::surface)));

    prepareBoxField(*_controller, hintText, obscureText);
    QPalette palette = _controller->palette();
    palette.setColor(QPalette::Text, brand::strongText);
    palette.setColor(QPalette::PlaceholderText, brand::strongText);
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
