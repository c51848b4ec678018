#pragma once

// How screen readers see the message bar: a status bar whose name and value are the message on
// display, and which announces every message as it is shown.
//
// The announcement is a value change carrying the shown text. Of the events a widget can raise,
// it is the one both of Qt 6.4's bridges pass on: UI Automation speaks a string value change as a
// notification (UiaRaiseNotificationEvent) and AT-SPI sends it as a change of accessible-value,
// which it does only for an object with a value interface, so the bar has one. Alerts and name
// changes reach one of the two bridges at most.

class MessageBar;
class QString;

// Makes the interface known to the accessibility framework. Safe to call more than once.
void installMessageBarAccessibility();

// Tells screen readers that the bar now shows that text.
void announceMessage(MessageBar *bar, const QString &shownText);
