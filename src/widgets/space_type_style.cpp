/*
 * Keeps one table of type name, colour and label, derived from spaceTypes, and answers both
 * lookups by searching it in order. A text that matches no entry gets the fallback colour, or is
 * returned unchanged as its own spoken name.
 */
#include "widgets/space_type_style.h"

#include "models/space_types.h"
#include "widgets/brand.h"

using namespace Qt::StringLiterals;

namespace {

// How the legend shows a known type.
SpaceTypeLegendEntry legendEntry(const SpaceTypeEntry &type)
{
    const QString name = QString::fromLatin1(type.name.data(), qsizetype(type.name.size()));
    switch (type.kind) {
    case SpaceType::Electric: return {name, QColor::fromRgba(0xFF2196F3), u"Elétrico"_s};
    case SpaceType::Combustion: return {name, QColor::fromRgba(0xFF4CAF50), u"Combustão"_s};
    case SpaceType::Pcd: return {name, QColor::fromRgba(0xFFFFEB3B), u"Outros"_s};
    }
    // The switch has no default, so a new kind needs its own case: reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace

const QList<SpaceTypeLegendEntry> &spaceTypeLegend()
{
    // Built by the first call and kept until the program exits, so the returned reference stays
    // valid.
    static const QList<SpaceTypeLegendEntry> legend = [] {
        QList<SpaceTypeLegendEntry> entries;
        for (const SpaceTypeEntry &type : spaceTypes)
            entries.append(legendEntry(type));
        return entries;
    }();
    return legend;
}

QColor spaceTypeColor(const QString &type)
{
    for (const SpaceTypeLegendEntry &entry : spaceTypeLegend()) {
        if (entry.type == type)
            return entry.color;
    }
    return brand::unknownSpaceType;
}

QString spaceTypeSpokenName(const QString &type)
{
    for (const SpaceTypeLegendEntry &entry : spaceTypeLegend()) {
        if (entry.type == type)
            return entry.label;
    }
    return type;
}
