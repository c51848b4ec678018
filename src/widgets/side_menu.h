#pragma once

#include <QList>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

// The side menu "Outras Páginas" of one screen: a panel that slides in from the left edge over the
// dimmed screen and closes again on a click outside it (or Esc). It covers its parent widget, the
// screen it belongs to. A click on an entry emits entryClicked and leaves the menu open, so it is
// still open on the screen below when another screen is pushed on top. AdminScreen builds it.
// Opening puts the keyboard focus on the first entry; while the menu is open Tab and Backtab go
// round its entries only, never to the screen it covers.
class SideMenu : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal openness READ openness WRITE setOpenness)

public:
    static constexpr int panelWidth = 304;
    static constexpr int slideMs = 220;

    explicit SideMenu(QWidget *screen);

    // "Outras Páginas", the header's text.
    static QString title();

    // Adds a row showing the label; entries keep the order in which they are added.
    void addEntry(const QString &label);
    QList<QPushButton *> entries() const { return _entries; }

    bool isOpen() const { return _open; }
    QWidget *panel() const { return _panel; }

    // 0 closed, 1 fully open: the panel's slide and the dimming follow it.
    qreal openness() const { return _openness; }
    void setOpenness(qreal openness);

public slots:
    void open();
    void close();

signals:
    void entryClicked(int index);
    // The menu began to open (true) or to close (false).
    void openChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void _cover();
    void _animateTo(qreal target);

    QWidget *_panel;
    QVBoxLayout *_entryLayout;
    QList<QPushButton *> _entries;
    QVariantAnimation _slide;
    qreal _openness = 0;
    bool _open = false;
};
