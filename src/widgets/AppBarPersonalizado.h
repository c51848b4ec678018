#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class MenuToggleButton;

// The brand title bar of the administration screens: menu button, title, brand mark. Pressing the
// menu button asks for the side menu of the screen the bar belongs to (AdminScreen opens it).
class AppBarPersonalizado : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 56;

    explicit AppBarPersonalizado(const QString &titulo, QWidget *parent = nullptr);

    const QString &titulo() const { return _titulo; }
    // Width unbounded, height 56.
    static QSize preferredSize() { return QSize(QWIDGETSIZE_MAX, barHeight); }

    // The menu button; AdminScreen tells it whether the menu is open.
    MenuToggleButton *menuButton() const { return _menuButton; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void menuPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QString _titulo;
    MenuToggleButton *_menuButton;
};
