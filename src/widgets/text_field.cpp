/*
 * Creates a named line edit whose length limit is raised to the largest int.
 */
#include "widgets/text_field.h"

#include <QLineEdit>

#include <limits>

QLineEdit *newTextField(const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}
