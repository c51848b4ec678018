/*
 * Describes the login box as a TextBoxShape and leaves the rest to TextBox; the constructor adds
 * no state or behaviour of its own.
 */
#include "widgets/CaixaDeTextoPersonalizado.h"

#include "widgets/brand.h"

using namespace Qt::StringLiterals;

namespace {

TextBoxShape loginShape()
{
    // The size comes from the class constants, so change it there; the margins take 28 of the 350
    // across and 8 of the 50 down.
    return {.objectName = u"caixaDeTextoPersonalizado"_s,
            .border = brand::teal,
            .borderWidth = 2,
            .cornerRadius = 15,
            .size = QSize(CaixaDeTextoPersonalizado::defaultWidth, CaixaDeTextoPersonalizado::boxHeight),
            .fieldMargins = QMargins(14, 4, 14, 4),
            .background = brand::surface,
            .textColor = brand::strongText};
}

} // namespace

CaixaDeTextoPersonalizado::CaixaDeTextoPersonalizado(const QString &hintText, QLineEdit *controller, bool obscureText,
                                                     QWidget *parent)
    : TextBox(loginShape(), hintText, controller, obscureText, parent)
{
}
