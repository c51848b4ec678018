/*
 * Exercises the grid of parking spaces and its edit dialog in a live window, judging them by
 * painted pixels, by what a screen reader would read and by the record that comes out. Each test
 * that needs the grid fills a GridWindow with records, waits until the window is exposed, and
 * finds tiles through tileRect and the painted colour of their box. Input goes in as mouse clicks,
 * key presses or accessibility actions. A save comes back through the grid's vagaEditada signal
 * into handedOn, so the tests can compare the record handed on with the one put in. Expected
 * colours, words and positions are written out here, so a change of look or wording in the grid
 * has to be matched in these tests.
 */
#include "models/floor_text.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/editar_vaga_dialog.h"

#include "support/accessibility_events.h"
#include "support/lookup.h"
#include "support/management_screen.h"
#include "support/typing.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Opaque ARGB values, compared bit for bit with pixels of an ARGB32 image. A shade that is off by
// one, or an alpha other than FF, counts as a different colour.
const QRgb blue = 0xFF2196F3;
const QRgb green = 0xFF4CAF50;
const QRgb yellow = 0xFFFFEB3B;
const QRgb grey = 0xFF9E9E9E;

// Builds a record from a name alone where the rest does not matter. Without an id it derives one,
// so "A1" gets "id-A1"; two records of the same name therefore share an id unless the caller
// passes one.
ParkingSpaceModel space(const QString &name, const QString &type = u"Electric"_s, bool occupied = false,
                        qint64 floor = 1, const QString &id = {})
{
    return ParkingSpaceModel({.id = id.isEmpty() ? u"id-"_s + name : id,
                              .floor = floor,
                              .name = name,
                              .isOccupied = occupied,
                              .type = type});
}

// Compares field by field, so a failure names the field that differs. A failing QCOMPARE returns
// from this helper only: the test is marked as failed, but its next statement still runs.
void compareSpaces(const ParkingSpaceModel &actual, const ParkingSpaceModel &expected)
{
    QCOMPARE(actual.id(), expected.id());
    QCOMPARE(actual.floor(), expected.floor());
    QCOMPARE(actual.name(), expected.name());
    QCOMPARE(actual.isOccupied(), expected.isOccupied());
    QCOMPARE(actual.type(), expected.type());
}

// The box of a tile as painted: the rows of the tile's centre column that carry `color`.
struct PaintedBox {
    // Both rows are inclusive, so the height is bottom - top + 1: rows 30 to 79 make 50. While
    // nothing is found both stay at -1, which found() tells from a box that starts in row 0.
    int top = -1;
    int bottom = -1;
    bool found() const { return top >= 0; }
};

// Keeps the first and the last matching row, so an icon that interrupts the colour in the middle
// does not cut the box short. The scan is clamped to the image, so a cell partly scrolled out of
// view reads no pixel outside it. Cell coordinates serve directly as pixel indexes, which holds at
// a device pixel ratio of 1.
PaintedBox paintedBox(const QImage &image, const QRect &cell, QRgb color)
{
    PaintedBox box;
    const int x = cell.center().x();
    for (int y = std::max(0, cell.top()); y <= std::min(image.height() - 1, cell.bottom()); ++y) {
        if (image.pixel(x, y) == color) {
            if (!box.found())
                box.top = y;
            box.bottom = y;
        }
    }
    return box;
}

// One exact match anywhere in the cell is enough. A cell that lies wholly outside the image leaves
// the loops without a pixel to look at and gives false.
bool cellHasColor(const QImage &image, const QRect &cell, QRgb color)
{
    for (int y = std::max(0, cell.top()); y <= std::min(image.height() - 1, cell.bottom()); ++y) {
        for (int x = std::max(0, cell.left()); x <= std::min(image.width() - 1, cell.right()); ++x) {
            if (image.pixel(x, y) == color)
                return true;
        }
    }
    return false;
}

// A window as the application has it: the grid lies deep inside, next to a button that stands
// for the rest of the screen.
class GridWindow {
public:
    // The records move into a shared, constant vector that the grid and the tests both point to,
    // so a test can later look at the very sequence the grid was given. The lambdas capture
    // `this`, so the object has to outlive the use of its widgets and must stay where it was
    // built.
    explicit GridWindow(std::vector<ParkingSpaceModel> spaces, QSize size = QSize(400, 500))
        : vagas(std::make_shared<const std::vector<ParkingSpaceModel>>(std::move(spaces)))
    {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The extra level matters: with the grid directly in the window, its parent and its window
        // would be the same widget, and the test that the dialog's parent is the window could not
        // tell them apart.
        auto *nested = new QWidget(&window);
        auto *nestedLayout = new QVBoxLayout(nested);
        nestedLayout->setContentsMargins(0, 0, 0, 0);
        grid = new ListaDeVagas(vagas, nested);
        // Each emission adds an entry, so a size of 1 after a save proves both that the signal
        // came and that it came once.
        QObject::connect(grid, &ListaDeVagas::vagaEditada,
                         [this](const ParkingSpaceModel &edited) { handedOn.push_back(edited); });
        nestedLayout->addWidget(grid);
        behind = new QPushButton(u"Atrás"_s, &window);
        // The stretch of 1 gives the grid's side the spare height, while the button keeps the
        // height it asks for.
        layout->addWidget(nested, 1);
        layout->addWidget(behind);
        QObject::connect(behind, &QPushButton::clicked, [this] { ++behindClicks; });
        // Showing only requests the window. A test waits with qWaitForWindowExposed before it
        // measures, grabs or clicks.
        window.show();
    }

    // Renders the viewport afresh at each call, so tests keep the result in a local before looping
    // over its pixels. Image coordinates start at the viewport's corner, as those of tileRect are
    // used here. The conversion gives pixel() a known format to compare with the colours above.
    QImage image() const { return grid->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    EditarVagaDialog *dialog() const { return editDialog(&window); }

    // Opens the dialog of a tile in view by a click on its box; nullptr, the test failed, when
    // the box is not painted or no dialog opens.
    EditarVagaDialog *openDialog(qsizetype index)
    {
        // The index counts in this object's own `vagas`, which keeps the first sequence even after
        // a test calls redraw on the grid. The tile has to be scrolled into view, since the box is
        // looked for in the painted image.
        const QRect cell = grid->tileRect(index);
        const PaintedBox box = paintedBox(image(), cell, ListaDeVagas::_getColor((*vagas)[index].type()).rgba());
        if (!box.found())
            return lookup::fail("no box of tile " + QByteArray::number(index) + " painted in its type's colour",
                                __FILE__, __LINE__);
        // The click goes to the middle of what was painted, not to a computed place: a box in rows
        // 30 to 79 is hit in row 54. A box that is painted but does not react therefore shows up
        // as a missing dialog.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.center().x(), (box.top + box.bottom) / 2));
        return requireChild<EditarVagaDialog>(&window, u"editarVagaDialog"_s);
    }

    // Declared first and so destroyed last of the members. It owns the grid and the button as
    // child widgets, which is why the pointers below are never deleted here.
    QWidget window;
    ListaDeVagas::SharedVagas vagas;
    ListaDeVagas *grid = nullptr;
    QPushButton *behind = nullptr;
    int behindClicks = 0;
    std::vector<ParkingSpaceModel> handedOn;
};

} // namespace

// A slot ending in `_data` fills the table for the slot of the same name without the ending, which
// then runs once per row. Each test builds its own GridWindow, so no focus, scroll position or
// handed-on record carries over from one to the next.
class TestListaDeVagas : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests and sends QStandardPaths to its test locations, so that files
    // written through it do not land among the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void nineSpacesGiveRowsOfFourFourAndOne()
    {
        // Names count from 1 but cells from 0: V1 is Electric and lies in cell 0, so even cells
        // are expected blue and odd ones green.
        std::vector<ParkingSpaceModel> spaces;
        for (int i = 1; i <= 9; ++i)
            spaces.push_back(space(u"V%1"_s.arg(i), i % 2 ? u"Electric"_s : u"Combustion"_s));
        GridWindow w(spaces);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));

        // Twelve cells are three full rows, so the last three must show neither colour. With a
        // viewport 400 px wide the side is 100, and cell 5 covers the square from (100, 100).
        // Rounding the side down shifts the right-hand cells by at most 3 px, which does not
        // matter when any coloured pixel counts.
        const int width = w.grid->viewport()->width();
        const int side = width / 4;
        const QImage image = w.image();
        for (int cell = 0; cell < 12; ++cell) {
            const QRect area(cell % 4 * side, cell / 4 * side, side, side);
            const QString where = u"cell %1"_s.arg(cell);
            if (cell < 9)
                QVERIFY2(cellHasColor(image, area, cell % 2 ? green : blue), qPrintable(where));
            else
                QVERIFY2(!cellHasColor(image, area, blue) && !cellHasColor(image, area, green), qPrintable(where));
        }

        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(w.grid);
        QCOMPARE(grid->childCount(), 9);
        // Gathers the distinct tops in the order of the tiles, so its size is the number of rows
        // and its entries run downwards only if the tiles do.
        QList<int> rowTops;
        for (int i = 0; i < 9; ++i) {
            const QRect rect = grid->child(i)->rect();
            QVERIFY(qAbs(rect.width() - width / 4.0) <= 1);
            QCOMPARE(rect.height(), rect.width());
            if (!rowTops.contains(rect.top()))
                rowTops << rect.top();
            // Accessible rectangles are in screen coordinates, hence mapToGlobal. Columns start at
            // the rounded multiple of a quarter of the width: 402 px give 0, 101, 201 and 302. The
            // widths then alternate between 101 and 100, which is why the check above allows a
            // difference of 1.
            QCOMPARE(rect.left(), w.grid->viewport()->mapToGlobal(QPoint(qRound(i % 4 * width / 4.0), 0)).x());
        }
        // Tile 3 must still be in the first row, tile 4 must open the second, and tile 8 must
        // stand alone in the third.
        QCOMPARE(rowTops.size(), 3);
        QCOMPARE(grid->child(3)->rect().top(), rowTops[0]);
        QCOMPARE(grid->child(4)->rect().top(), rowTops[1]);
        QCOMPARE(grid->child(8)->rect().top(), rowTops[2]);
        // No gap between rows.
        QCOMPARE(rowTops[1] - rowTops[0], grid->child(0)->rect().height());
    }

    void emptySequenceGivesAnEmptyGrid()
    {
        GridWindow w({});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.grid)->childCount(), 0);
        QVERIFY(!w.grid->verticalScrollBar()->isVisible());
        // The point lies where a first tile would be, so it shows that a click there finds no
        // record to open.
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, QPoint(50, 40));
        QVERIFY(!w.dialog());
    }

    // The match on the type is exact: "Electric" is blue, "electric" falls to grey and is read out
    // as it is spelt. "Pcd" has a colour of its own but is read as "Outros". The occupancy varies
    // among the rows, and the expected colour goes by the type alone.
    void tileColourFollowsTheType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QString>("accessibleName");
        QTest::newRow("Electric") << u"Electric"_s << false << blue << u"A1, vaga do tipo Elétrico, Livre"_s;
        QTest::newRow("Combustion") << u"Combustion"_s << true << green << u"A1, vaga do tipo Combustão, Ocupado"_s;
        QTest::newRow("Pcd") << u"Pcd"_s << false << yellow << u"A1, vaga do tipo Outros, Livre"_s;
        QTest::newRow("lower-case electric") << u"electric"_s << false << grey << u"A1, vaga do tipo electric, Livre"_s;
        QTest::newRow("empty type") << QString() << true << grey << u"A1, vaga sem tipo, Ocupado"_s;
    }

    void tileColourFollowsTheType()
    {
        QFETCH(QString, type);
        QFETCH(bool, occupied);
        QFETCH(QRgb, color);
        QFETCH(QString, accessibleName);
        GridWindow w({space(u"A1"_s, type, occupied)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));

        const QRect cell = w.grid->tileRect(0);
        const PaintedBox box = paintedBox(w.image(), cell, color);
        QVERIFY(box.found());
        // 50 x 50, its corners rounded, its top below the name.
        QCOMPARE(box.bottom - box.top + 1, ListaDeVagas::boxSize);
        // Leaves at least some rows above the box for the name.
        QVERIFY(box.top > cell.top() + 8);
        const QImage image = w.image();
        // With a box 50 px wide, 24 px left of the centre is at its left edge. One row below the
        // top the rounded corner must have left that column unpainted; 25 rows down, at half
        // height, the same column must be filled.
        QVERIFY(image.pixel(cell.center().x() - 24, box.top + 1) != color);
        QCOMPARE(image.pixel(cell.center().x() - 24, box.top + 25), color);
        QCOMPARE(QAccessible::queryAccessibleInterface(w.grid)->child(0)->text(QAccessible::Name), accessibleName);
    }

    // The occupancy changes icon and word, never the colour.
    void freeAndOccupiedDifferInIconAndWordOnly()
    {
        // Both records have the same name and type, so any difference between the two pictures can
        // only come from the occupancy or from the place, and the place is cancelled out by
        // cutting at equal offsets.
        GridWindow w({space(u"A1"_s, u"Pcd"_s, false), space(u"A1"_s, u"Pcd"_s, true)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QImage image = w.image();
        const QRect freeCell = w.grid->tileRect(0), occupiedCell = w.grid->tileRect(1);
        const PaintedBox freeBox = paintedBox(image, freeCell, yellow),
                         occupiedBox = paintedBox(image, occupiedCell, yellow);
        QVERIFY(freeBox.found() && occupiedBox.found());
        QCOMPARE(freeBox.top, occupiedBox.top);

        const int boxHeight = freeBox.bottom - freeBox.top + 1;
        // Both cuts are 50 px wide around their own tile's centre, so equal icons would give equal
        // images. Comparing whole cells could fail on a column that rounding made one pixel wider.
        const QImage freeIcon = image.copy(QRect(freeCell.center().x() - 25, freeBox.top, 50, boxHeight));
        const QImage occupiedIcon = image.copy(QRect(occupiedCell.center().x() - 25, occupiedBox.top, 50, boxHeight));
        QVERIFY(freeIcon != occupiedIcon);
        QVERIFY(cellHasColor(freeIcon, freeIcon.rect(), 0xFFFFFFFF));

        // The bottom row belongs to the box, hence the + 1. With a bottom of 79 and a gap of 4 the
        // word starts in row 84, and rows 80 to 83 are the gap checked below.
        const int wordTop = freeBox.bottom + 1 + ListaDeVagas::gapBelowBox;
        const QImage freeWord = image.copy(QRect(freeCell.left(), wordTop, freeCell.width(), 16));
        const QImage occupiedWord = image.copy(QRect(occupiedCell.left(), wordTop, occupiedCell.width(), 16));
        QVERIFY(freeWord != occupiedWord);
        // 4 px of nothing between box and word.
        for (int y = freeBox.bottom + 1; y < wordTop; ++y) {
            // The cell's top left corner, where neither name nor box is painted, supplies the
            // background colour, so the check does not depend on the palette in use.
            for (int x = freeCell.left(); x <= freeCell.right(); ++x)
                QCOMPARE(image.pixel(x, y), image.pixel(freeCell.left(), freeCell.top()));
        }
    }

    void clickOnNameBoxOrWordOpensTheDialog_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("opens");
        QTest::newRow("name") << u"name"_s << true;
        QTest::newRow("box") << u"box"_s << true;
        QTest::newRow("word") << u"word"_s << true;
        QTest::newRow("space between box and word") << u"gap"_s << false;
        QTest::newRow("corner of the cell") << u"corner"_s << false;
        QTest::newRow("beside the box") << u"beside"_s << false;
    }

    void clickOnNameBoxOrWordOpensTheDialog()
    {
        QFETCH(QString, where);
        QFETCH(bool, opens);
        // The clicked tile is the second one and differs from the first in type and occupancy.
        // Fields filled from the wrong record, or left at their defaults, would not match below.
        GridWindow w({space(u"A1"_s), space(u"Vaga 22"_s, u"Combustion"_s, true)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QRect cell = w.grid->tileRect(1);
        const PaintedBox box = paintedBox(w.image(), cell, green);
        QVERIFY(box.found());
        const int x = cell.center().x();
        // The points follow the painted box rather than fixed coordinates. "gap" is 2 px under the
        // box and inside the gap; "beside" is 30 px from the centre, 5 px past the half width of
        // 25, at half the box's height.
        const QPoint point = where == u"name"_s     ? QPoint(x, cell.top() + 6)
                             : where == u"box"_s    ? QPoint(x, box.top + 10)
                             : where == u"word"_s   ? QPoint(x, box.bottom + ListaDeVagas::gapBelowBox + 8)
                             : where == u"gap"_s    ? QPoint(x, box.bottom + 2)
                             : where == u"corner"_s ? QPoint(cell.left() + 2, cell.bottom() - 2)
                                                    : QPoint(x + 30, box.top + 25);
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, point);
        // dialog() may be null without failing the test, unlike openDialog, so the rows that
        // expect no dialog can use the same line.
        QCOMPARE(w.dialog() != nullptr, opens);
        if (opens) {
            auto *floorField = requireChild<QLineEdit>(w.dialog(), u"floorField"_s);
            // Stands between each lookup and the first use of its pointer, because a failed
            // requireChild gives back nothing that could be used.
            STOP_IF_FAILED();
            QCOMPARE(floorField->text(), u"1"_s);
            auto *typeField = requireChild<QComboBox>(w.dialog(), u"typeField"_s);
            STOP_IF_FAILED();
            QCOMPARE(typeField->currentText(), u"Combustion"_s);
            auto *occupiedBox = requireChild<QCheckBox>(w.dialog(), u"occupiedBox"_s);
            STOP_IF_FAILED();
            QVERIFY(occupiedBox->isChecked());
        }
    }

    void salvarWithoutChangesHandsOnAnEqualRecord()
    {
        // Chosen so that a lost field would show: occupied, a negative floor, and an id with
        // characters that a textual encoding might treat specially.
        const ParkingSpaceModel original = space(u"B7"_s, u"Pcd"_s, true, -3, u"x&y=1"_s);
        GridWindow w({original});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);
        auto *salvar = requireChild<QPushButton>(dialog, u"salvarButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(salvar, Qt::LeftButton);
        // Read straight after the click, without waiting, so the record must be handed on while
        // the click is handled. The dialog's disappearance may take a turn of the event loop and
        // is waited for instead.
        QCOMPARE(w.handedOn.size(), size_t(1));
        compareSpaces(w.handedOn.front(), original);
        QTRY_VERIFY(!w.dialog());
        // The grid's own sequence is the screen's business: the grid never changes it.
        compareSpaces(w.vagas->front(), original);
    }

    void lowerCaseTypeShowsTheHintAndIsHandedOnUnchanged()
    {
        GridWindow w({space(u"A1"_s, u"electric"_s)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);
        auto *typeField = requireChild<QComboBox>(dialog, u"typeField"_s);
        STOP_IF_FAILED();
        // No entry equals "electric", so the drop-down has no current one. Saving in that state
        // must keep the record's own type; falling back to the first entry would silently turn it
        // into "Electric".
        QCOMPARE(typeField->currentIndex(), -1);
        QCOMPARE(typeField->placeholderText(), u"Andar"_s);
        QCOMPARE(typeField->count(), 3);
        QCOMPARE(typeField->itemText(0), u"Electric"_s);
        QCOMPARE(typeField->itemText(1), u"Combustion"_s);
        QCOMPARE(typeField->itemText(2), u"Pcd"_s);
        auto *salvar = requireChild<QPushButton>(dialog, u"salvarButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(salvar, Qt::LeftButton);
        QCOMPARE(w.handedOn.size(), size_t(1));
        QCOMPARE(w.handedOn.front().type(), u"electric"_s);
    }

    void editedValuesAreHandedOn()
    {
        GridWindow w({space(u"A1"_s, u"electric"_s, false, 5)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);
        auto *typeField = requireChild<QComboBox>(dialog, u"typeField"_s);
        STOP_IF_FAILED();
        // The keyboard chooses an entry as a click in the list does.
        typeField->setFocus();
        // The record's type matches no entry, so the keys start from index -1: the first Down
        // reaches 0, "Electric", and the second 1, "Combustion".
        QTest::keyClick(typeField, Qt::Key_Down);
        QCOMPARE(typeField->currentText(), u"Electric"_s);
        QTest::keyClick(typeField, Qt::Key_Down);
        QCOMPARE(typeField->currentText(), u"Combustion"_s);
        // The click goes to the label, not to the box, and must flip the box all the same.
        auto *ocupadaLabel = requireChild<QWidget>(dialog, u"ocupadaLabel"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(ocupadaLabel, Qt::LeftButton);
        auto *occupiedBox = requireChild<QCheckBox>(dialog, u"occupiedBox"_s);
        STOP_IF_FAILED();
        QVERIFY(occupiedBox->isChecked());
        auto *floorField = requireChild<QLineEdit>(dialog, u"floorField"_s);
        STOP_IF_FAILED();
        // Selected text is replaced by the first key, so the field ends as "-12" and the old 5
        // does not stay in it.
        floorField->selectAll();
        QTest::keyClicks(floorField, u"-12"_s);
        auto *salvar = requireChild<QPushButton>(dialog, u"salvarButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(salvar, Qt::LeftButton);
        QCOMPARE(w.handedOn.size(), size_t(1));
        // Floor, type and occupancy come from the fields; the id and the name must come through
        // from the clicked record.
        compareSpaces(
            w.handedOn.front(),
            ParkingSpaceModel(
                {.id = u"id-A1"_s, .floor = -12, .name = u"A1"_s, .isOccupied = true, .type = u"Combustion"_s}));
    }

    // "Ocupada" flips alike with the mouse, the keyboard and a screen reader's actions; flipped
    // twice, it hands on the occupancy the record has.
    void clickingOcupadaTwiceKeepsTheOccupancy_data()
    {
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("flips");
        // Each way is tried with one and with two flips, ten rows in all. One flip must end in the
        // opposite occupancy, two in the original one. The count in the row's name keeps the names
        // distinct.
        for (int flips : {1, 2}) {
            QTest::addRow("free, on the box, %d", flips) << false << u"box"_s << flips;
            QTest::addRow("occupied, on the row, %d", flips) << true << u"row"_s << flips;
            QTest::addRow("free, Space on the box, %d", flips) << false << u"space"_s << flips;
            QTest::addRow("occupied, a screen reader's toggle, %d", flips) << true << u"toggle"_s << flips;
            QTest::addRow("free, a screen reader's press, %d", flips) << false << u"press"_s << flips;
        }
    }

    void clickingOcupadaTwiceKeepsTheOccupancy()
    {
        QFETCH(bool, occupied);
        QFETCH(QString, way);
        QFETCH(int, flips);
        GridWindow w({space(u"A1"_s, u"Pcd"_s, occupied)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);
        auto *box = requireChild<QCheckBox>(dialog, u"occupiedBox"_s);
        auto *row = requireChild<QWidget>(dialog, u"occupiedRow"_s);
        STOP_IF_FAILED();
        // Asked from the check box itself, while the "row" way clicks the widget around it; both
        // must reach the same state.
        QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(box)->actionInterface();
        for (int flip = 1; flip <= flips; ++flip) {
            if (way == u"box")
                QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
            else if (way == u"row")
                QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            else if (way == u"space")
                QTest::keyClick(box, Qt::Key_Space);
            else
                actions->doAction(way == u"toggle" ? QAccessibleActionInterface::toggleAction()
                                                   : QAccessibleActionInterface::pressAction());
            // Flip 1 gives the opposite of the record's value, flip 2 gives it back. A press
            // through accessibility can finish later in the event loop, with the button held down
            // meanwhile, so both the state and the release are awaited. Without that, a second
            // flip could meet a button still held down by the first.
            QTRY_COMPARE(box->isChecked(), flip % 2 == 1 ? !occupied : occupied);
            QTRY_VERIFY(!box->isDown());
        }
        auto *salvar = requireChild<QPushButton>(dialog, u"salvarButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(salvar, Qt::LeftButton);
        QCOMPARE(w.handedOn.size(), size_t(1));
        QCOMPARE(w.handedOn.front().isOccupied(), flips % 2 == 1 ? !occupied : occupied);
    }

    // The type drop-down: a screen reader chooses an entry, by its action or by setting the
    // value, as the keyboard does; its value reads the chosen type.
    void aScreenReaderChoosesTheTypeAsTheKeyboardDoes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("keyboard") << u"keyboard"_s;
        QTest::newRow("press on the entry") << u"press"_s;
        QTest::newRow("toggle on the entry") << u"toggle"_s;
        QTest::newRow("value set to the entry's text") << u"value"_s;
    }

    void aScreenReaderChoosesTheTypeAsTheKeyboardDoes()
    {
        QFETCH(QString, way);
        // Starting from a type that matches no entry leaves nothing selected, so each of the ways
        // has to make a real choice before the checks can pass.
        GridWindow w({space(u"A1"_s, u"electric"_s)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);
        auto *typeField = requireChild<QComboBox>(dialog, u"typeField"_s);
        STOP_IF_FAILED();
        QAccessibleInterface *dropDown = QAccessible::queryAccessibleInterface(typeField);
        QCOMPARE(dropDown->role(), QAccessible::ComboBox);
        // The accessible children are the entries themselves, in the order of the list, so child 1
        // is "Combustion" and can be acted on without opening the list.
        QCOMPARE(dropDown->childCount(), 3);
        QCOMPARE(dropDown->child(1)->text(QAccessible::Name), u"Combustion"_s);
        QVERIFY(!dropDown->child(1)->state().selected);
        if (way == u"keyboard") {
            typeField->setFocus();
            QTest::keyClick(typeField, Qt::Key_Down);
            QTest::keyClick(typeField, Qt::Key_Down);
        } else if (way == u"value") {
            dropDown->setText(QAccessible::Value, u"Combustion"_s);
        } else {
            dropDown->child(1)->actionInterface()->doAction(way == u"press"
                                                                ? QAccessibleActionInterface::pressAction()
                                                                : QAccessibleActionInterface::toggleAction());
        }
        QCOMPARE(typeField->currentText(), u"Combustion"_s);
        QCOMPARE(dropDown->text(QAccessible::Value), u"Combustion"_s);
        QVERIFY(dropDown->child(1)->state().selected);
        // A value that is no entry's text chooses nothing.
        dropDown->setText(QAccessible::Value, u"combustion"_s);
        // The comparison is case-sensitive, and a value without a match leaves the earlier choice
        // standing instead of clearing it.
        QCOMPARE(typeField->currentText(), u"Combustion"_s);
        auto *salvar = requireChild<QPushButton>(dialog, u"salvarButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(salvar, Qt::LeftButton);
        QCOMPARE(w.handedOn.size(), size_t(1));
        QCOMPARE(w.handedOn.front().type(), u"Combustion"_s);
    }

    // The window behind the dialog takes no input from a screen reader either: neither its
    // buttons nor the grid's tiles can be pressed until the dialog is closed.
    void nothingBehindTheDialogTakesAScreenReadersPress()
    {
        GridWindow w({space(u"A1"_s), space(u"A2"_s)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // These interfaces are fetched before the dialog opens and used while it is open and after
        // it has closed, as a screen reader that holds on to them would do.
        QAccessibleInterface *tiles = QAccessible::queryAccessibleInterface(w.grid);
        QAccessibleActionInterface *behind = QAccessible::queryAccessibleInterface(w.behind)->actionInterface();
        tiles->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EditarVagaDialog *dialog = w.dialog();
        QVERIFY(dialog);

        behind->doAction(QAccessibleActionInterface::pressAction());
        tiles->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The click count would prove little here, because an accessible press on a button may
        // deliver its click only later. A press that was taken would already show the button as
        // held down.
        QVERIFY(!w.behind->isDown());
        QCOMPARE(w.window.findChildren<EditarVagaDialog *>().size(), 1);
        QVERIFY(QAccessible::queryAccessibleInterface(w.behind)->state().disabled);

        auto *floorField = requireChild<QLineEdit>(dialog, u"floorField"_s);
        STOP_IF_FAILED();
        QTest::keyClick(floorField, Qt::Key_Escape);
        QTRY_VERIFY(!w.dialog());
        behind->doAction(QAccessibleActionInterface::pressAction());
        // Waits for the delayed click. The total must be exactly 1: a press that had been stored
        // up while the dialog was open would make it 2.
        QTRY_COMPARE(w.behindClicks, 1);
        tiles->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(w.dialog());
    }

    // The rows pin down what counts as a number: blanks around it are dropped, one sign may lead,
    // 0x or 0X switches to hexadecimal, and anything left over makes the whole text 0. So " 0x1F "
    // is 1 * 16 + 15 = 31, while "2a" is 0 and not 2.
    void floorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("floor");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("negative") << u"-1"_s << qint64(-1);
        QTest::newRow("trailing letter") << u"2a"_s << qint64(0);
        QTest::newRow("hexadecimal with blanks around") << u" 0x1F "_s << qint64(31);
        QTest::newRow("upper-case prefix") << u"0X1f"_s << qint64(31);
        QTest::newRow("plus sign") << u"+7"_s << qint64(7);
        QTest::newRow("negative hexadecimal") << u"-0x10"_s << qint64(-16);
        QTest::newRow("two signs") << u"--1"_s << qint64(0);
        QTest::newRow("sign after blank") << u"- 1"_s << qint64(0);
        QTest::newRow("inner blank") << u"1 2"_s << qint64(0);
        QTest::newRow("prefix alone") << u"0x"_s << qint64(0);
        QTest::newRow("fraction") << u"1.0"_s << qint64(0);
        QTest::newRow("largest") << u"9223372036854775807"_s << std::numeric_limits<qint64>::max();
        // Out of range gives 0, neither the nearest limit nor a wrapped value. The negative side
        // reaches one further than the positive: 9223372036854775808 fits only with a minus sign,
        // so the sign has to be taken into account when the range is checked. 0xFFFFFFFFFFFFFFFF
        // must not turn into -1.
        QTest::newRow("one past the largest") << u"9223372036854775808"_s << qint64(0);
        QTest::newRow("smallest") << u"-9223372036854775808"_s << std::numeric_limits<qint64>::min();
        QTest::newRow("smallest in hexadecimal") << u"-0x8000000000000000"_s << std::numeric_limits<qint64>::min();
        QTest::newRow("hexadecimal out of range") << u"0xFFFFFFFFFFFFFFFF"_s << qint64(0);
        // A digit to Unicode, yet not one of 0 to 9, so it is not read as 3.
        QTest::newRow("Arabic-Indic digit") << u"\u0663"_s << qint64(0);
        QTest::newRow("leading zeros") << u"007"_s << qint64(7);
    }

    void floorText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, floor);
        // Checks the reading on its own first, then the same text typed into the dialog. A failure
        // here points to the function, one further down to the field or to the save.
        QCOMPARE(readFloorText(text), floor);

        // Starts from 42, a floor no row expects, so a field that was ignored on saving could not
        // pass for one read as 0.
        GridWindow w({space(u"A1"_s, u"Pcd"_s, false, 42)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);
        auto *floorField = requireChild<QLineEdit>(dialog, u"floorField"_s);
        STOP_IF_FAILED();
        QCOMPARE(floorField->text(), u"42"_s);
        floorField->setFocus();
        floorField->selectAll();
        // The field is cleared by a key of its own because the first row types nothing, and typing
        // nothing would leave the selected 42 in place.
        QTest::keyClick(floorField, Qt::Key_Backspace);
        typeText(floorField, text);
        // The field takes every one of these texts as typed, even the unreadable ones. They become
        // 0 only when the dialog is saved.
        QCOMPARE(floorField->text(), text);
        auto *salvar = requireChild<QPushButton>(dialog, u"salvarButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(salvar, Qt::LeftButton);
        QCOMPARE(w.handedOn.size(), size_t(1));
        QCOMPARE(w.handedOn.front().floor(), floor);
    }

    void closingWithoutSalvarHandsOnNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancelar") << u"cancelar"_s;
        QTest::newRow("Esc in the floor field") << u"esc"_s;
        QTest::newRow("click outside, on the screen behind") << u"outside"_s;
    }

    void closingWithoutSalvarHandsOnNothing()
    {
        QFETCH(QString, how);
        GridWindow w({space(u"A1"_s)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);
        auto *floorField = requireChild<QLineEdit>(dialog, u"floorField"_s);
        STOP_IF_FAILED();
        // An edit is made first, so there is something that a wrong way of closing could hand on.
        floorField->selectAll();
        QTest::keyClicks(floorField, u"9"_s);
        if (how == u"cancelar"_s) {
            auto *cancelar = requireChild<QPushButton>(dialog, u"cancelarButton"_s);
            STOP_IF_FAILED();
            QTest::mouseClick(cancelar, Qt::LeftButton);
        } else if (how == u"esc"_s) {
            QTest::keyClick(floorField, Qt::Key_Escape);
        } else {
            // The dialog lies over the whole window: the click meets the dimmed layer, not the
            // button behind it.
            const QPoint onButton = w.behind->mapTo(&w.window, w.behind->rect().center());
            QWidget *hit = w.window.childAt(onButton);
            QVERIFY(hit);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&w.window, onButton));
            QCOMPARE(w.behindClicks, 0);
        }
        QTRY_VERIFY(!w.dialog());
        // Looked at only after the dialog has gone, so a hand-on during closing would be seen too.
        QVERIFY(w.handedOn.empty());
    }

    // The dialog's controls stand in its column in the order Tab walks them, each named for a
    // screen reader and showing the clicked record's value; the buttons come last, side by side.
    void theDialogsControlsStandInTabOrder_data()
    {
        // "tabs" is the number of Tab presses from the first control. Five controls make the sixth
        // row, with 5 presses, end where the first began. A null "value" means that no value is
        // compared; the check box is judged by its checked state instead.
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("value");
        QTest::newRow("type") << 0 << u"typeField"_s << u"Tipo da vaga"_s << u"Pcd"_s;
        QTest::newRow("floor") << 1 << u"floorField"_s << u"Andar"_s << u"-3"_s;
        QTest::newRow("occupied") << 2 << u"occupiedBox"_s << u"Ocupada"_s << QString();
        QTest::newRow("Cancelar") << 3 << u"cancelarButton"_s << u"Cancelar"_s << QString();
        QTest::newRow("Salvar") << 4 << u"salvarButton"_s << u"Salvar"_s << QString();
        QTest::newRow("round to the first") << 5 << u"typeField"_s << u"Tipo da vaga"_s << u"Pcd"_s;
    }

    void theDialogsControlsStandInTabOrder()
    {
        QFETCH(int, tabs);
        QFETCH(QString, objectName);
        QFETCH(QString, accessibleName);
        QFETCH(QString, value);
        GridWindow w({space(u"B7"_s, u"Pcd"_s, true, -3)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // Keyboard focus belongs to the active window, and QApplication::focusWidget() would
        // otherwise have nothing to return for the lines below.
        QApplication::setActiveWindow(&w.window);
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"typeField"_s);

        // The focused widget is asked for anew at each step, since the key moves it. Positions are
        // mapped to the dialog because the controls may have different parents. The step with tab
        // == 4 goes from the last button back to the top and is left out of the direction check.
        for (int tab = 0; tab < tabs; ++tab) {
            const QPoint place = QApplication::focusWidget()->mapTo(dialog, QPoint(0, 0));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QPoint next = QApplication::focusWidget()->mapTo(dialog, QPoint(0, 0));
            // Down the column, or to the right along the buttons' row; the last goes round.
            if (tab < 4)
                QVERIFY(next.y() > place.y() || (next.y() == place.y() && next.x() > place.x()));
        }
        QWidget *focused = QApplication::focusWidget();
        QCOMPARE(focused->objectName(), objectName);
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(focused);
        QCOMPARE(control->text(QAccessible::Name), accessibleName);
        if (!value.isNull())
            QCOMPARE(control->text(QAccessible::Value), value);
        if (objectName == u"occupiedBox"_s)
            QVERIFY(control->state().checked);
    }

    void dialogCoversTheWholeWindowAndKeepsTheFocus()
    {
        GridWindow w({space(u"A1"_s)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);
        // The parent is the window itself, not the widget around the grid; otherwise the dialog
        // could cover only the grid's part and leave the button reachable.
        QCOMPARE(dialog->parentWidget(), &w.window);
        QCOMPARE(dialog->geometry(), w.window.rect());
        QVERIFY(dialog->isVisible());
        // The dialog has to follow a change of size while it is open, not just take the size it
        // found on opening.
        w.window.resize(640, 520);
        QTRY_COMPARE(dialog->geometry(), w.window.rect());

        QApplication::setActiveWindow(&w.window);
        // Seven presses are more than the five controls, so the focus goes once round and on,
        // which would show a leak at the last control. The Backtab afterwards tries the other
        // direction.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    }

    // "Salvar" reaches whoever listens to the grid at that moment, with the clicked record's id,
    // even when the screen has meanwhile redrawn the grid with spaces that lack it.
    void salvarUsesTheLatestCallback()
    {
        GridWindow w({space(u"A1"_s, u"Pcd"_s, false, 1, u"old"_s)});
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        EditarVagaDialog *dialog = w.openDialog(0);
        QVERIFY(dialog);

        std::vector<ParkingSpaceModel> received;
        // From here on the grid shows only Z9, so the saved record can come only from what the
        // dialog kept when it was opened.
        w.grid->redraw(std::make_shared<const std::vector<ParkingSpaceModel>>(std::vector{space(u"Z9"_s)}));
        // The null receiver removes every connection to this signal, including the one GridWindow
        // made. handedOn must therefore stay empty, and a dialog that had remembered the earlier
        // listener would be found out.
        QObject::disconnect(w.grid, &ListaDeVagas::vagaEditada, nullptr, nullptr);
        QObject::connect(w.grid, &ListaDeVagas::vagaEditada,
                         [&received](const ParkingSpaceModel &edited) { received.push_back(edited); });
        auto *salvar = requireChild<QPushButton>(dialog, u"salvarButton"_s);
        STOP_IF_FAILED();
        QTest::mouseClick(salvar, Qt::LeftButton);
        QVERIFY(w.handedOn.empty());
        QCOMPARE(received.size(), size_t(1));
        QCOMPARE(received.front().id(), u"old"_s);
        QCOMPARE(received.front().name(), u"A1"_s);
    }

    void scrollsToTheLastRow()
    {
        std::vector<ParkingSpaceModel> spaces;
        // 1001 records are 250 full rows and one more, so the last, index 1000, stands alone in
        // the first column. It is also the only yellow one and cannot be mistaken for a neighbour.
        for (int i = 0; i < 1001; ++i)
            spaces.push_back(space(u"Vaga %1"_s.arg(i), i == 1000 ? u"Pcd"_s : u"Electric"_s));
        GridWindow w(spaces);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(w.grid->verticalScrollBar()->isVisible());
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(w.grid);
        // The grid offers a screen reader just a small part of its tiles, not all 1001. A child's
        // index is therefore not the record's index once the grid has scrolled.
        QVERIFY(grid->childCount() < 40);
        QCOMPARE(grid->child(0)->text(QAccessible::Name), u"Vaga 0, vaga do tipo Elétrico, Livre"_s);

        // Scroll first, then ask: tileRect gives the place for the current scroll position, and
        // the accessible children change with it. That is why the last child is fetched afterwards
        // and found by the child count.
        w.grid->verticalScrollBar()->setValue(w.grid->verticalScrollBar()->maximum());
        const QRect last = w.grid->tileRect(1000);
        QCOMPARE(last.left(), 0);
        QVERIFY(last.bottom() <= w.grid->viewport()->height());
        QVERIFY(paintedBox(w.image(), last, yellow).found());
        QAccessibleInterface *lastTile = grid->child(grid->childCount() - 1);
        QCOMPARE(lastTile->text(QAccessible::Name), u"Vaga 1000, vaga do tipo Outros, Livre"_s);

        // A screen reader's press opens the dialog like a click.
        lastTile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(w.dialog());
        auto *typeField = requireChild<QComboBox>(w.dialog(), u"typeField"_s);
        STOP_IF_FAILED();
        QCOMPARE(typeField->currentText(), u"Pcd"_s);
    }

    void theKeyboardMovesBetweenTilesAndOpensOne_data()
    {
        // "opened" is the tile expected to be current after the keys, or -1 where it depends on
        // the height of the view. Four tiles to a row make right, right, down go 0, 1, 2, 6; End
        // reaches 999 and Left then 998.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("opened");
        QTest::newRow("right, right, down") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down} << 6;
        QTest::newRow("stops at the first") << QList<int>{Qt::Key_Up, Qt::Key_Left} << 0;
        QTest::newRow("end, then left") << QList<int>{Qt::Key_End, Qt::Key_Left} << 998;
        QTest::newRow("page down from the top") << QList<int>{Qt::Key_PageDown} << -1;
    }

    void theKeyboardMovesBetweenTilesAndOpensOne()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, opened);
        std::vector<ParkingSpaceModel> spaces;
        // The floor equals the index, so the floor field of the opened dialog tells which record
        // it belongs to.
        for (int i = 0; i < 1000; ++i)
            spaces.push_back(space(u"V%1"_s.arg(i), u"Electric"_s, false, i));
        GridWindow w(spaces);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QApplication::setActiveWindow(&w.window);
        // Created before the focus moves, so that the announcements made on entering the grid are
        // recorded too.
        AccessibilityEvents told;
        // What a screen reader finds as the focused element, asking from the window down.
        const auto focusedName = [&w] {
            const QAccessibleInterface *focused = QAccessible::queryAccessibleInterface(&w.window)->focusChild();
            return focused ? focused->text(QAccessible::Name) : QString();
        };
        // The grid is entered by Backtab from the button, as a user would, which also shows that
        // it lies in the window's tab chain.
        w.behind->setFocus();
        QTest::keyClick(w.behind, Qt::Key_Backtab);
        QVERIFY(w.grid->hasFocus());
        QCOMPARE(w.grid->currentTile(), 0);
        // The tile is the focused element, and is told so after the grid.
        QCOMPARE(focusedName(), w.grid->tileAccessibleName(0));
        // Announcements may arrive late, hence the wait. With none recorded yet the index is -1,
        // and value() then gives an empty name where constLast() would need an entry.
        QTRY_COMPARE(told.focusNames().value(told.focusNames().size() - 1), w.grid->tileAccessibleName(0));

        for (int key : keys)
            QTest::keyClick(w.grid, Qt::Key(key));
        const qsizetype current = w.grid->currentTile();
        if (opened >= 0)
            QCOMPARE(current, qsizetype(opened));
        else
            QVERIFY(current > 4 && current % 4 == 0);
        // The tile is in view.
        const QRect cell = w.grid->tileRect(current);
        QVERIFY(cell.top() >= 0 && cell.bottom() <= w.grid->viewport()->height());
        QCOMPARE(focusedName(), w.grid->tileAccessibleName(current));
        QCOMPARE(told.focusNames().constLast(), w.grid->tileAccessibleName(current));
        QVERIFY(told.ofType(QAccessible::Focus).constLast().state.focused);

        QTest::keyClick(w.grid, Qt::Key_Return);
        QVERIFY(w.dialog());
        auto *floorField = requireChild<QLineEdit>(w.dialog(), u"floorField"_s);
        STOP_IF_FAILED();
        // Floor and index are the same number here, so this proves that Return opened the current
        // tile.
        QCOMPARE(floorField->text(), QString::number(current));
        QTest::keyClick(floorField, Qt::Key_Escape);
        QTRY_VERIFY(!w.dialog());
        // The focus comes back to the grid, on the same tile.
        QVERIFY(w.grid->hasFocus());
        QCOMPARE(w.grid->currentTile(), current);
    }

    void longNamesWrapWithinTheTile()
    {
        // In a window 400 px wide a tile has about 100 px, far too few for this name on one line.
        GridWindow w({space(u"Vaga coberta do bloco norte perto da saída principal número 12"_s)}, QSize(400, 300));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QRect cell = w.grid->tileRect(0);
        const QImage image = w.image();
        const PaintedBox box = paintedBox(image, cell, blue);
        QVERIFY(box.found());
        // The box sits lower than below a one-line name, and the word still fits in the cell.
        QVERIFY(box.top > cell.top() + 20);
        // Besides the gap, at least 12 px must remain for the word, so a longer name may push the
        // box down but not the word out of the cell.
        QVERIFY(box.bottom + ListaDeVagas::gapBelowBox + 12 <= cell.bottom());
        // Nothing of the name is painted beyond the tile's own column.
        for (int y = 0; y < image.height(); ++y) {
            // The single record fills only the first column, so everything to its right must look
            // like the image's top right pixel, taken as background. The scan covers the full
            // height to catch text that overflows above or below the cell as well.
            for (int x = cell.right() + 1; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y), image.pixel(image.width() - 1, 0));
        }
    }
};

// Creates the application object that widgets need and runs the slots. The moc include below has
// to stay, because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestListaDeVagas)
#include "test_lista_de_vagas.moc"
