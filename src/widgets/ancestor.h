#pragma once

#include <QWidget>

// The nearest ancestor of the widget (the widget itself excluded) that is a T, or nullptr.
template<typename T>
T *nearestAncestor(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *found = qobject_cast<T *>(w))
            return found;
    }
    return nullptr;
}
