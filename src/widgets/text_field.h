#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// A single-line text field that takes text of any length. QLineEdit stops at 32,767 characters
// by default and cuts a longer paste or a longer text set by a screen reader without a word.
QLineEdit *newTextField(const QString &objectName, QWidget *parent = nullptr);
