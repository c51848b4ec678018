/*
 * Builds the form box by handing TextBox a filled-in TextBoxShape; the constructor only forwards
 * its arguments, so how the box looks is decided in formShape.
 */
#include "widgets/CaixaDeTextoCadastro.h"

#include "widgets/brand.h"

using namespace Qt::StringLiterals;

namespace {

TextBoxShape formShape()
{
    // Both colours stay unset here, unlike in the login box, which gives a background and a text
    // colour.
    return {.objectName = u"caixaDeTextoCadastro"_s,
            .border = brand::formBoxBorder,
            .borderWidth = 1,
            .cornerRadius = 15,
            .size = QSize(CaixaDeTextoCadastro::defaultWidth, CaixaDeTextoCadastro::boxHeight),
            .fieldMargins = QMargins(8, 8, 8, 8),
            .background = std::nullopt,
            .textColor = std::nullopt};
}

} // namespace

CaixaDeTextoCadastro::CaixaDeTextoCadastro(const QString &hintText, QLineEdit *controller, bool obscureText,
                                           QWidget *parent)
    : TextBox(formShape(), hintText, controller, obscureText, parent)
{
}
