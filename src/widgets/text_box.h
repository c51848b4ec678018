#pragma once

#include "widgets/brand.h"

#include <QFrame>
#include <QMargins>
#include <QSize>
#include <QString>

#include <optional>

class QLineEdit;

// How a TextBox looks: its outline, its size and where its field lies in it.
struct TextBoxShape {
    QString objectName; // what style sheets, tests and screen readers know the box by
    brand::Role border;
    int borderWidth = 1;
    int cornerRadius = 15;
    QSize size;                            // fixed; a screen may narrow the box afterwards
    QMargins fieldMargins;                 // between the outline and the field
    std::optional<brand::Role> background; // none: the box shows what lies behind it
    std::optional<brand::Role> textColor;  // of the typed text and the hint alike; none: the palette's
};

// A single-line text box: an outline with rounded corners around a borderless field. The field is
// the controller that the owning screen holds and reads; the box takes it over as its child. The
// hint is the field's placeholder and its accessible name. With obscureText each typed character
// shows as "•"; the text itself stays as typed.
class TextBox : public QFrame {
    Q_OBJECT

public:
    TextBox(const TextBoxShape &shape, const QString &hintText, QLineEdit *controller, bool obscureText,
            QWidget *parent = nullptr);

    QLineEdit *controller() const { return _controller; }
    const QString &hintText() const { return _hintText; }
    bool obscureText() const { return _obscureText; }
    void setObscureText(bool obscureText);

private:
    const QString _hintText;
    QLineEdit *_controller;
    bool _obscureText;
};
