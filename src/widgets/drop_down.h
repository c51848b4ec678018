#pragma once

#include <QComboBox>

// A drop-down list whose entries a screen reader can choose as a mouse or keyboard user does.
// The toolkit's own accessible drop-down only opens and closes its list; here every entry is an
// accessible item whose press or toggle action chooses it, and setting the drop-down's value to
// an entry's text chooses that entry. A choice made either way emits activated, also for the
// entry already chosen, exactly as a click on an entry of the open list does.
class DropDown : public QComboBox {
    Q_OBJECT

public:
    explicit DropDown(QWidget *parent = nullptr);

    // Chooses the entry at index as a click on it in the open list would: closes the list, makes
    // it the current entry and emits activated and textActivated. Does nothing while the
    // drop-down is disabled, or for an index that names no entry.
    void choose(int index);
};
