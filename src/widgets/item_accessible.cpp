/*
 * Finds the native window the item's widget is in, or null once the widget is gone.
 */
#include "widgets/item_accessible.h"

#include <QWindow>

QWindow *ItemAccessible::window() const
{
    return _owner ? _owner->window()->windowHandle() : nullptr;
}
