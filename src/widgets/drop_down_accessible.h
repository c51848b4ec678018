#pragma once

// How screen readers see a DropDown: a combo box whose children are its entries, each a list
// item that a press or toggle action chooses; the combo box's value is the chosen entry's text,
// and setting it to an entry's text chooses that entry. Its press and show-menu actions open and
// close the list, as the toolkit's own do.

// Makes the interfaces known to the accessibility framework. Safe to call more than once.
void installDropDownAccessibility();
