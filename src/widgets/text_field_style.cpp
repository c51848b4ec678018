/*
 * Prepares a line edit owned by the caller for a box that draws the outline. The echo mode goes
 * through setFieldObscured, which can be called again later to show or hide the characters.
 */
#include "widgets/text_field_style.h"

#include <QLineEdit>

void prepareBoxField(QLineEdit &field, const QString &hintText, bool obscureText)
{
    field.setPlaceholderText(hintText);
    field.setAccessibleName(hintText);
    field.setFrame(false);
    // "•" (U+2022) as the password character.
    field.setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none;"
                                       " lineedit-password-character: 8226; }"));
    setFieldObscured(field, obscureText);
}

void setFieldObscured(QLineEdit &field, bool obscured)
{
    field.setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}
