/*
 * Puts a line edit supplied by the caller into a frame that draws the outline through a style
 * sheet. The constructor fixes the size, styles frame and field, and then lays the field out
 * inside. The controller must not be null, since it is used without a check.
 */
#include "widgets/text_box.h"

#include "widgets/look.h"

#include <QHBoxLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

TextBox::TextBox(const TextBoxShape &shape, const QString &hintText, QLineEdit *controller, bool obscureText,
                 QWidget *parent)
    : QFrame(parent)
    , _hintText(hintText)
    , _controller(controller)
    , _obscureText(obscureText)
{
    setObjectName(shape.objectName);
    setFixedSize(shape.size);
    // The shape is captured by value: a reference to the parameter would dangle in any call after
    // the constructor returns. The name selector keeps the border off the field inside; width 1
    // and radius 15 give "border: 1px solid" and "border-radius: 15px".
    brand::follow(this, [this, shape] {
        QString outline = u"#%1 { border: %2px solid %3; border-radius: %4px;"_s.arg(shape.objectName)
                              .arg(shape.borderWidth)
                              .arg(brand::css(shape.border))
                              .arg(shape.cornerRadius);
        if (shape.background)
            outline += u" background: %1;"_s.arg(brand::css(*shape.background));
        setStyleSheet(outline + u" }"_s);
    });

    // Plain single-line text without a frame of its own: the box draws the outline. The field
    // keeps the toolkit's selection and context menu.
    _controller->setPlaceholderText(hintText);
    _controller->setAccessibleName(hintText);
    _controller->setFrame(false);
    // "•" (U+2022) as the password character.
    _controller->setStyleSheet(
        u"QLineEdit { background: transparent; border: none; lineedit-password-character: 8226; }"_s);
    setObscureText(obscureText);
    if (const std::optional<brand::Role> textColor = shape.textColor) {
        // Only these two palette roles change; without a text colour the field's palette is left
        // alone.
        brand::follow(_controller, [field = _controller, color = *textColor] {
            QPalette palette = field->palette();
            palette.setColor(QPalette::Text, color);
            palette.setColor(QPalette::PlaceholderText, color);
            field->setPalette(palette);
        });
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(shape.fieldMargins);
    // Adding the field to the layout makes it a child of the box, which then deletes it.
    layout->addWidget(_controller);
    // Focus given to the box goes to the field, so callers can focus either.
    setFocusProxy(_controller);
}

void TextBox::setObscureText(bool obscureText)
{
    _obscureText = obscureText;
    _controller->setEchoMode(obscureText ? QLineEdit::Password : QLineEdit::Normal);
}
