#include "widgets/CaixaDeTextoCadastro.h"

#include "widgets/brand.h"
#include "widgets/text_field_style.h"

#include <QHBoxLayout>
#include <QLineEdit>

CaixaDeTextoCadastro::CaixaDeTextoCadastro(const QString &hintText, QLineEdit *controller, bool obscureText,
                                           QWidget *parent)
    : QFrame(parent)
    , _hintText(hintText)
    , _controller(controller)
    , _obscureText(obscureText)
{
    setObjectName(QStringLiteral("caixaDeTextoCadastro"));
    setFixedSize(defaultWidth, boxHeight);
    setStyleSheet(QStringLiteral("#caixaDeTextoCadastro { border: 1px solid %1; border-radius: 15px; }")
                      .arg(brand::css(brand::formBoxBorder)));

    prepareBoxField(*_controller, hintText, obscureText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(_controller);
    setFocusProxy(_controller);
}
