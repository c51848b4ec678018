#pragma once

#include <QAbstractButton>
#include <QString>

// A centred bold line of two pieces, a grey question followed by a teal action word, clickable as
// a whole (mouse, or Space when it has the focus).
//
// Usage:
//     auto *link = new LinkLine(u"Nao possui uma conta? "_s, u"Cadastre-se"_s, this);
//     connect(link, &LinkLine::clicked, this, [this] { ScreenStack::of(this)->push(new Cadastro); });
class LinkLine : public QAbstractButton {
    Q_OBJECT

public:
    LinkLine(const QString &question, const QString &action, QWidget *parent = nullptr);

    // The line as shown, both pieces.
    QString text() const { return _question + _action; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont _boldFont() const;

    const QString _question;
    const QString _action;
};
