#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The colours of the space types, shared by the grid's tiles and the management screen's legend
// so that the two never drift apart. Types are compared exactly, case included; which types there
// are, and their order, is the table of models/space_types.h.

// The tile colour of a space type: blue, green or yellow for the three known types, grey for any
// other text.
QColor spaceTypeColor(const QString &type);

// One legend entry: a known space type, its colour and the label the legend shows for it.
struct SpaceTypeLegendEntry {
    QString type;
    QColor color;
    QString label;
};

// The legend's entries in display order; the grey of unknown types has none.
const QList<SpaceTypeLegendEntry> &spaceTypeLegend();

// How a space type is told in words (the legend's label for a known type, the text itself
// otherwise), for screen readers, so that colour is not the only carrier.
QString spaceTypeSpokenName(const QString &type);
