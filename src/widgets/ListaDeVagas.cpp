/*
 * Paints a scrolling grid of parking spaces and turns clicks and keys on it into edit dialogs. The
 * scroll bar's value and the viewport's width fix where each cell lies; TileLayout then places
 * name, box and word inside the cell, both for painting and for hit testing, so what reacts to a
 * click is what was drawn. _pressedTile lives from press to release, while _currentTile is the
 * keyboard's position and survives scrolling. Whatever changes the sequence or the width must pass
 * through _updateGeometry, which keeps the scroll range in step. An edit leaves only as a signal:
 * _vagas changes through redraw alone.
 */
#include "widgets/ListaDeVagas.h"

#include "widgets/brand.h"
#include "widgets/editar_vaga_dialog.h"
#include "widgets/icons.h"
#include "widgets/lista_de_vagas_accessible.h"
#include "widgets/space_type_style.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Measured, painted and read out from this one place, so the word's width and the spoken state
// match what is shown.
QString occupancyWord(bool isOccupied)
{
    return isOccupied ? u"Ocupado"_s : u"Livre"_s;
}

// The free space shows the filled variant of the car.
QString carIconName(bool isOccupied)
{
    return isOccupied ? u"directions_car"_s : u"directions_car_filled"_s;
}

// Keeps the widget's font but fixes its pixel size. Painting and hit testing must both use it, or
// lines would wrap differently and clicks would miss the drawn text.
QFont tileFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(ListaDeVagas::textPixelSize);
    return font;
}

// Where the pieces of one tile lie: from the top edge down, the name (wrapping, as many lines as
// leave room for the rest), the box, 4 px of space and the word, each centred horizontally.
class TileLayout {
public:
    // Does all the measuring at once, in the coordinates of the cell it is given. With a cell of
    // 100, a word 15 high and name lines of 15, the name has 100 - 50 - 4 - 15 = 31 to fill: two
    // lines end at 30 and stay, a third would end at 45 and is cut.
    TileLayout(const QRectF &cell, const ParkingSpaceModel &space, const QFont &font)
        : _cell(cell)
        , _font(font)
        , _layout(space.name(), font)
    {
        const QFontMetricsF metrics(font);
        const qreal wordHeight = metrics.height();
        const qreal roomForName = cell.height() - ListaDeVagas::boxSize - ListaDeVagas::gapBelowBox - wordHeight;

        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        _layout.setTextOption(option);
        // Keeps the shaped text after endLayout, so that measuring the lines below and drawing
        // them later need not shape it again.
        _layout.setCacheEnabled(true);
        _layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = _layout.createLine(); line.isValid(); line = _layout.createLine()) {
            line.setLineWidth(cell.width());
            // The first line always shows; later ones only while they leave room for box and word.
            if (_lineCount > 0 && y + line.height() > roomForName) {
                // The line that did not fit already exists in the layout but has no position.
                // _lineCount leaves it out, so later loops must stop at _lineCount and not at the
                // layout's own count.
                _truncated = true;
                break;
            }
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++_lineCount;
        }
        _layout.endLayout();

        for (int i = 0; i < _lineCount; ++i)
            nameRect |= _layout.lineAt(i).naturalTextRect().translated(cell.topLeft());
        // The elided last line is drawn across the whole cell width, so the name's clickable area
        // widens to match.
        if (_truncated) {
            nameRect.setLeft(cell.left());
            nameRect.setRight(cell.right());
        }
        // With no extent to show, the name becomes an empty rectangle at the top centre, which
        // contains no point and so takes no clicks.
        if (nameRect.isNull())
            nameRect = QRectF(cell.center().x(), cell.top(), 0, 0);

        const qreal boxTop = cell.top() + y;
        boxRect = QRectF(cell.center().x() - ListaDeVagas::boxSize / 2.0, boxTop, ListaDeVagas::boxSize,
                         ListaDeVagas::boxSize);
        const QString word = occupancyWord(space.isOccupied());
        const qreal wordWidth = metrics.horizontalAdvance(word);
        wordRect = QRectF(cell.center().x() - wordWidth / 2, boxRect.bottom() + ListaDeVagas::gapBelowBox, wordWidth,
                          wordHeight);
    }

    bool hits(const QPointF &point) const
    {
        return nameRect.contains(point) || boxRect.contains(point) || wordRect.contains(point);
    }

    void paintName(QPainter &painter) const
    {
        // When the name is cut, its last line is left to the elided drawing below; drawing it here
        // too would print the two over each other.
        const int shown = _truncated ? _lineCount - 1 : _lineCount;
        for (int i = 0; i < shown; ++i)
            _layout.lineAt(i).draw(&painter, _cell.topLeft());
        if (_truncated) {
            // The last line that fits ends the name with an ellipsis.
            const QTextLine last = _layout.lineAt(_lineCount - 1);
            // Takes everything from the start of the last line to the end of the name, not just
            // that line's own text, so the elision sees that more follows.
            const QString rest = _layout.text().mid(last.textStart());
            const QString elided = QFontMetricsF(_font).elidedText(rest, Qt::ElideRight, _cell.width());
            painter.setFont(_font);
            painter.drawText(QRectF(_cell.left(), _cell.top() + last.y(), _cell.width(), last.height()),
                             Qt::AlignHCenter | Qt::AlignTop, elided);
        }
    }

    QRectF nameRect;
    QRectF boxRect;
    QRectF wordRect;

private:
    QRectF _cell;
    QFont _font;
    QTextLayout _layout;
    int _lineCount = 0;
    bool _truncated = false;
};

} // namespace

ListaDeVagas::ListaDeVagas(SharedVagas vagas, QWidget *parent)
    : QAbstractScrollArea(parent)
    , _vagas(std::move(vagas))
    , _occupiedIcon(materialIcon(carIconName(true), brand::tileIcon, iconPixelSize))
    , _freeIcon(materialIcon(carIconName(false), brand::tileIcon, iconPixelSize))
{
    installTileGridAccessibility();
    setObjectName(u"listaDeVagas"_s);
    setAccessibleName(u"Vagas"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a button is held, and the pointing hand would
    // not appear on hover.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    _updateGeometry();
}

void ListaDeVagas::redraw(SharedVagas vagas)
{
    // The new sequence goes in first, because the steps after it read tileCount. A press begun on
    // the old tiles is dropped, so its release cannot open a different space. The current tile is
    // pulled back to the last one, or to -1 when the grid is now empty.
    _vagas = std::move(vagas);
    _pressedTile = -1;
    _currentTile = std::min(_currentTile, tileCount() - 1);
    _updateGeometry();
    viewport()->update();
    notifyTilesChanged(this);
}

qsizetype ListaDeVagas::tileCount() const
{
    return _vagas ? _vagas->size() : 0;
}

qreal ListaDeVagas::_tileSize() const
{
    // Divides as a real number so that four tiles fill the width exactly: 315 gives 78.75, not 78.
    return viewport()->width() / qreal(columns);
}

QRect ListaDeVagas::tileRect(qsizetype index) const
{
    const QRectF cell = _cellOf(index);
    // Rounds the edges rather than the size, so neighbours neither overlap nor leave a gap. The
    // second corner of a QRect is inclusive, hence the - 1: at 78.75 the first tile covers 0 to 78
    // and the second starts at 79.
    return QRect(QPoint(qRound(cell.left()), qRound(cell.top())),
                 QPoint(qRound(cell.right()) - 1, qRound(cell.bottom()) - 1));
}

QRectF ListaDeVagas::_cellOf(qsizetype index) const
{
    const qreal size = _tileSize();
    // With tiles of 80 and a scroll of 30, index 6 is column 2 of row 1 and lies at x 160, y 80 -
    // 30 = 50. The index is not checked here.
    return QRectF(qreal(index % columns) * size, qreal(index / columns) * size - verticalScrollBar()->value(), size,
                  size);
}

std::pair<qsizetype, qsizetype> ListaDeVagas::visibleTiles() const
{
    const qreal size = _tileSize();
    const qsizetype count = tileCount();
    if (count == 0 || size <= 0 || viewport()->height() <= 0)
        return {0, 0};
    const qreal top = verticalScrollBar()->value();
    // Rows cut by an edge count as visible. With tiles of 80, a scroll of 100 and a height of 200,
    // the rows run from floor(1.25) = 1 to ceil(3.75) = 4, giving [4, 16), or [4, 10) if there are
    // only ten tiles.
    const qsizetype firstRow = qsizetype(std::floor(top / size));
    const qsizetype lastRow = qsizetype(std::ceil((top + viewport()->height()) / size));
    return {std::min(count, firstRow * columns), std::min(count, lastRow * columns)};
}

QString ListaDeVagas::tileAccessibleName(qsizetype index) const
{
    if (index < 0 || index >= tileCount())
        return {};
    const ParkingSpaceModel &space = (*_vagas)[index];
    const QString kind
        = space.type().isEmpty() ? u"vaga sem tipo"_s : u"vaga do tipo "_s + spaceTypeSpokenName(space.type());
    // The three texts are filled in by a single arg call, so a name that itself contains something
    // like %2 is left as it is.
    return u"%1, %2, %3"_s.arg(space.name(), kind, occupancyWord(space.isOccupied()));
}

void ListaDeVagas::openTile(qsizetype index)
{
    // Disabled, as behind an open dialog, the grid opens nothing, whoever asks.
    if (isEnabled() && index >= 0 && index < tileCount())
        _showEditDialog((*_vagas)[index]);
}

QColor ListaDeVagas::_getColor(const QString &type)
{
    return spaceTypeColor(type);
}

void ListaDeVagas::_updateGeometry()
{
    // Whether the bar shows is decided on the full width, so that showing it (and so narrowing
    // the tiles) can never make it unnecessary again.
    const qreal fullWidth = contentsRect().width();
    // Rounds up, so a partly filled last row counts: 9 tiles make (9 + 3) / 4 = 3 rows.
    const qsizetype rows = (tileCount() + columns - 1) / columns;
    const bool fits = qreal(rows) * fullWidth / columns <= contentsRect().height();
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);

    // Read only after the policy is set, since a bar that now shows takes its width from the
    // viewport and makes the tiles smaller.
    const qreal size = _tileSize();
    const qreal contentHeight = std::ceil(qreal(rows) * size);
    // Three rows of 100 in a viewport 250 high leave 50 to scroll. Content that fits gives 0
    // instead of a negative range, and a huge grid is capped before the conversion to int.
    const int maximum
        = int(std::clamp<qreal>(contentHeight - viewport()->height(), 0, std::numeric_limits<int>::max()));
    verticalScrollBar()->setRange(0, maximum);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, int(size / 4)));
}

void ListaDeVagas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    _updateGeometry();
}

void ListaDeVagas::scrollContentsBy(int, int)
{
    // Content that moves under a held button ends the click. The distances are not needed, because
    // each cell is placed from the scroll bar's value at the next paint.
    _pressedTile = -1;
    viewport()->update();
    notifyTilesChanged(this);
}

void ListaDeVagas::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = tileFont(this->font());

    const qreal size = _tileSize();
    if (size <= 0)
        return;
    const qreal scroll = verticalScrollBar()->value();
    const QRect exposed = event->rect();
    const qsizetype count = tileCount();
    const qsizetype firstRow = qsizetype(std::floor((scroll + exposed.top()) / size));
    const qsizetype endRow = qsizetype(std::ceil((scroll + exposed.bottom() + 1) / size));
    for (qsizetype index = firstRow * columns; index < std::min(count, endRow * columns); ++index) {
        const ParkingSpaceModel &space = (*_vagas)[index];
        const QRectF cell = _cellOf(index);
        const TileLayout tile(cell, space, font);

        painter.save();
        // Keeps a long name, or a cell too small for its pieces, from painting over the
        // neighbours. The restore at the end of the loop lifts the clip along with the pen, brush
        // and font.
        painter.setClipRect(cell);
        painter.setPen(palette().color(QPalette::Text));
        tile.paintName(painter);

        QPainterPath box;
        box.addRoundedRect(tile.boxRect, boxRadius, boxRadius);
        painter.fillPath(box, _getColor(space.type()));
        const QColor outline = brand::spaceTypeOutline;
        if (outline.alpha() > 0)
            painter.strokePath(box, QPen(outline, 2));
        const QRectF iconRect(tile.boxRect.center() - QPointF(iconPixelSize / 2.0, iconPixelSize / 2.0),
                              QSizeF(iconPixelSize, iconPixelSize));
        (space.isOccupied() ? _occupiedIcon : _freeIcon).paint(&painter, iconRect.toRect());

        // The pen is still the text colour here, as strokePath uses the pen it is given and leaves
        // the painter's alone.
        painter.setFont(font);
        painter.drawText(tile.wordRect, Qt::AlignCenter, occupancyWord(space.isOccupied()));
        if (index == _currentTile && hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            // Inset by 2 so that the 2-pixel line, which reaches 1 to each side of its path, stays
            // inside the clip.
            painter.drawRoundedRect(cell.adjusted(2, 2, -2, -2), boxRadius, boxRadius);
        }
        painter.restore();
    }
}

qsizetype ListaDeVagas::_clickableTileAt(QPoint point) const
{
    const qreal size = _tileSize();
    if (size <= 0 || point.x() < 0 || point.y() < 0 || point.x() >= viewport()->width())
        return -1;
    const qreal contentY = point.y() + verticalScrollBar()->value();
    // Finds the one cell under the point, then asks its layout. With tiles of 80 and a scroll of
    // 100, the point (170, 20) has contentY 120: row 1, column 2, index 6. The cap on the column
    // guards against rounding at the right edge.
    const qsizetype index
        = qsizetype(contentY / size) * columns + std::min<qsizetype>(columns - 1, qsizetype(point.x() / size));
    if (index >= tileCount())
        return -1;
    return TileLayout(_cellOf(index), (*_vagas)[index], tileFont(font())).hits(point) ? index : -1;
}

void ListaDeVagas::mousePressEvent(QMouseEvent *event)
{
    // Another button cancels a press in progress. A press beside the pieces leaves the current
    // tile where it was, while a hit moves it, so the arrow keys go on from the clicked tile.
    _pressedTile = event->button() == Qt::LeftButton ? _clickableTileAt(event->position().toPoint()) : -1;
    if (_pressedTile >= 0)
        _currentTile = _pressedTile;
    event->accept();
}

void ListaDeVagas::mouseReleaseEvent(QMouseEvent *event)
{
    // A click opens the dialog when it both starts and ends on the same tile's name, box or word.
    const qsizetype pressed = std::exchange(_pressedTile, -1);
    if (event->button() == Qt::LeftButton && pressed >= 0 && _clickableTileAt(event->position().toPoint()) == pressed)
        openTile(pressed);
    event->accept();
}

void ListaDeVagas::mouseMoveEvent(QMouseEvent *event)
{
    const bool clickable = _clickableTileAt(event->position().toPoint()) >= 0;
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool ListaDeVagas::viewportEvent(QEvent *event)
{
    // Leaving is an event of the viewport and so is caught here. The base call must stay, as it
    // passes the viewport's paint, mouse and resize events on to the handlers of this class.
    if (event->type() == QEvent::Leave)
        viewport()->unsetCursor();
    return QAbstractScrollArea::viewportEvent(event);
}

void ListaDeVagas::keyPressEvent(QKeyEvent *event)
{
    const qsizetype count = tileCount();
    // _setCurrentTile clamps to 0 up to count - 1, which is no valid range for an empty grid, so
    // the keys below need at least one tile.
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const qsizetype current = std::max<qsizetype>(_currentTile, 0);
    // A height of 250 with tiles of 80 gives 3 rows, so a page moves 12 tiles. The lower bounds of
    // 1 avoid a division by zero and a page key that goes nowhere.
    const qsizetype rowsPerPage
        = std::max<qsizetype>(1, qsizetype(viewport()->height() / std::max<qreal>(1, _tileSize())));
    // Targets may fall outside the grid, because _setCurrentTile clamps them: Up from tile 2 asks
    // for -2 and lands on 0, Down from 7 of ten tiles asks for 11 and lands on 9.
    switch (event->key()) {
    case Qt::Key_Left: _setCurrentTile(current - 1); break;
    case Qt::Key_Right: _setCurrentTile(current + 1); break;
    case Qt::Key_Up: _setCurrentTile(current - columns); break;
    case Qt::Key_Down: _setCurrentTile(current + columns); break;
    case Qt::Key_PageUp: _setCurrentTile(current - rowsPerPage * columns); break;
    case Qt::Key_PageDown: _setCurrentTile(current + rowsPerPage * columns); break;
    case Qt::Key_Home: _setCurrentTile(0); break;
    case Qt::Key_End: _setCurrentTile(count - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        _setCurrentTile(current);
        openTile(current);
        break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void ListaDeVagas::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Starts at the first tile in view, so tabbing into a scrolled grid does not jump back to the
    // top. A tile chosen earlier is kept.
    if (byKeyboard && _currentTile < 0 && tileCount() > 0)
        _currentTile = visibleTiles().first;
    viewport()->update();
    // The toolkit tells screen readers of the grid's focus only after this returns; the tile's
    // own focus comes after it, so that it is the last word.
    if (byKeyboard)
        QMetaObject::invokeMethod(this, &ListaDeVagas::_notifyCurrentTile, Qt::QueuedConnection);
}

void ListaDeVagas::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ListaDeVagas::_setCurrentTile(qsizetype index)
{
    _currentTile = std::clamp<qsizetype>(index, 0, tileCount() - 1);
    // Brings the tile's row into view.
    const qreal size = _tileSize();
    // Rounds outwards so that the whole row shows. With tiles of 78.75, tile 9 in row 2 spans 157
    // to 237; in a viewport 200 high at scroll 0 the bar moves to 37.
    const int top = int(std::floor(qreal(_currentTile / columns) * size));
    const int bottom = int(std::ceil(qreal(_currentTile / columns + 1) * size));
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
    viewport()->update();
    // Comes after the scrolling, because the position it reports is counted from the first visible
    // tile.
    _notifyCurrentTile();
}

void ListaDeVagas::_notifyCurrentTile()
{
    const auto [first, last] = visibleTiles();
    // The number passed on is relative to the visible tiles: with tile 4 first in view, tile 6 is
    // reported as 2. A current tile scrolled out of view is not reported.
    if (hasFocus() && _currentTile >= first && _currentTile < last)
        notifyCurrentTile(this, int(_currentTile - first));
}

void ListaDeVagas::_showEditDialog(const ParkingSpaceModel &space)
{
    // open() returns at once, so the result arrives later through edited. The dialog belongs to
    // the window, not to the grid.
    auto *dialog = new EditarVagaDialog(window(), space);
    connect(dialog, &EditarVagaDialog::edited, this, &ListaDeVagas::vagaEditada);
    dialog->open();
}
