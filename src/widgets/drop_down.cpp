/*
 * Lets code choose an entry as a user would; activated is emitted by hand because
 * setCurrentIndex() does not emit it.
 */
#include "widgets/drop_down.h"

#include "widgets/drop_down_accessible.h"

DropDown::DropDown(QWidget *parent) : QComboBox(parent)
{
    installDropDownAccessibility();
}

void DropDown::choose(int index)
{
    if (!isEnabled() || index < 0 || index >= count())
        return;
    hidePopup();
    setCurrentIndex(index);
    emit activated(index);
    emit textActivated(itemText(index));
}
