#include "widgets/page_scroll.h"

#include <QApplication>
#include <QGridLayout>
#include <QScrollArea>

namespace {

// Room kept around a control scrolled into view, so its focus frame shows too.
constexpr int focusMargin = 16;

} // namespace

QScrollArea *newScrollingPage(QWidget *page)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Not a stop of its own on the Tab chain: the page's controls are, and the focus scrolls.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);

    // Tab already scrolls the new focus into view; this covers the other ways a control gets the
    // focus (a screen reader, a dialog giving it back). A mouse press is left alone: scrolling
    // under the pointer between press and release would lose the click.
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget *, QWidget *now) {
        if (now && QApplication::mouseButtons() == Qt::NoButton && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now, focusMargin, focusMargin);
    });
    return scroll;
}

QScrollArea *newCentredPanelPage(QWidget *panel)
{
    auto *centre = new QWidget;
    auto *centring = new QGridLayout(centre);
    centring->addWidget(panel, 0, 0, Qt::AlignCenter);
    return newScrollingPage(centre);
}
