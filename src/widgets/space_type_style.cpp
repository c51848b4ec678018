#include "widgets/space_type_style.h"

#include "widgets/brand.h"

using namespace Qt::StringLiterals;

const QList<SpaceTypeLegendEntry> &spaceTypeLegend()
{
    static const QList<SpaceTypeLegendEntry> legend = {
        {u"Electric"_s, QColor::fromRgba(0xFF2196F3), u"Elétrico"_s},
        {u"Combustion"_s, QColor::fromRgba(0xFF4CAF50), u"Combustão"_s},
        {u"Pcd"_s, QColor::fromRgba(0xFFFFEB3B), u"Outros"_s},
    };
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
