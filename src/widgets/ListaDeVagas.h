#pragma once

#include "models/ParkingSpaceModel.h"
#include "widgets/lista_de_vagas_accessible.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QIcon>
#include <QRect>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The grid of parking-space tiles: four square tiles a row, no gaps, scrolling vertically. It
// makes no list of its own: it shows the sequence the management screen hands over at every
// redraw, and paints only the rows in view, so the work of a paint does not grow with the number
// of spaces. No widget exists per space.
//
// A click on a tile's name, box or word opens the dialog "Editar Vaga" for that space; its
// "Salvar" leaves the grid as the signal vagaEditada, carrying the new record.
class ListaDeVagas : public QAbstractScrollArea, public TileGridAccess {
    Q_OBJECT

public:
    using Vagas = std::vector<ParkingSpaceModel>;
    // The spaces shown, in display order. The grid shares the sequence with whoever handed it
    // over, so it stays alive for as long as the grid shows it, and only reads it; the owner may
    // change its elements and then calls redraw, so that the grid shows them.
    using SharedVagas = std::shared_ptr<const Vagas>;

    static constexpr int columns = 4;
    static constexpr int boxSize = 50;
    static constexpr int boxRadius = 10;
    static constexpr int gapBelowBox = 4;
    static constexpr int textPixelSize = 12;
    static constexpr int iconPixelSize = 24;

    // An empty `vagas` (nullptr) shows no tiles.
    explicit ListaDeVagas(SharedVagas vagas, QWidget *parent = nullptr);

    // A redraw of the screen: the grid shows `vagas` from now on and repaints.
    void redraw(SharedVagas vagas);

    qsizetype tileCount() const override;
    // The tile's cell in viewport coordinates, whether in view or not.
    QRect tileRect(qsizetype index) const override;
    // The tiles that intersect the viewport, as [first, last); empty when there are none.
    std::pair<qsizetype, qsizetype> visibleTiles() const override;
    // The tile's name, type and state in words, for screen readers.
    QString tileAccessibleName(qsizetype index) const override;
    // Opens the edit dialog for the tile at that index, as a click on it does.
    void openTile(qsizetype index) override;
    // The tile the keyboard acts on (arrows move it, Enter or Space opens it), or -1.
    qsizetype currentTile() const override { return _currentTile; }

    static QColor _getColor(const QString &type);

signals:
    // The dialog of a tile pressed "Salvar": `space` is the new record, with the clicked space's
    // id. Emitted at most once per dialog, also when the grid was redrawn while it was open.
    void vagaEditada(const ParkingSpaceModel &space);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The tile whose name, box or word lies under the viewport point, or -1.
    qsizetype _clickableTileAt(QPoint point) const;
    qreal _tileSize() const;
    QRectF _cellOf(qsizetype index) const;
    void _updateGeometry();
    void _showEditDialog(const ParkingSpaceModel &space);
    void _setCurrentTile(qsizetype index);
    // Tells screen readers that the current tile has the focus, while the grid has it.
    void _notifyCurrentTile();

    SharedVagas _vagas;
    QIcon _occupiedIcon;
    QIcon _freeIcon;
    qsizetype _pressedTile = -1;
    qsizetype _currentTile = -1;
};
