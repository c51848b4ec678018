#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

// The login's slogan: three centred lines in bold, its accented pieces in the brand colour and
// the rest in strong text, at a letter size given in pixels. It is drawn from plain runs of text,
// so its width at any size is known without laying out a document (widthAt), and what it
// measures is what it draws.
//
// Usage:
//     auto *slogan = new Slogan(pane);
//     slogan->setPixelSize(fittingSize);
class Slogan : public QWidget {
    Q_OBJECT

public:
    static constexpr int fullPixelSize = 36;

    explicit Slogan(QWidget *parent = nullptr);

    // The slogan as read, its lines separated by "\n".
    static QString text();

    int pixelSize() const { return _pixelSize; }
    void setPixelSize(int pixelSize);
    // The width the slogan takes at that letter size.
    int widthAt(int pixelSize) const;
    // Its font at its letter size: the widget's own, bold.
    QFont sloganFont() const { return _fontAt(_pixelSize); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont _fontAt(int pixelSize) const;

    int _pixelSize = fullPixelSize;
};
