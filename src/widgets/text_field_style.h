#pragma once

#include <QString>

class QLineEdit;

// What the two kinds of form box share about their field: plain single-line text, the hint as
// placeholder, no frame of its own (the box draws the outline), "•" for each character when
// obscured. The field keeps the toolkit's selection and context menu.
void prepareBoxField(QLineEdit &field, const QString &hintText, bool obscureText);

// Shows the field's characters, or "•" for each of them; the text itself stays as typed.
void setFieldObscured(QLineEdit &field, bool obscured);
