// The checks of an operator's code and name, one set for every place that
// writes an operator (init, the connection dialog's 初始化): the lengths are
// counted in GBK bytes against the operator table's columns, with one message.
#pragma once

#include <QString>

enum class OperatorField { Code, Name };

// The column's width in GBK bytes (tbzyda.f_zybm, tbzyda.f_zymc).
int OperatorFieldBytes(OperatorField field);

// Why `value` does not fit the field's column, with `label` naming where it
// was typed (an option, a field's title); empty when it fits.
QString OperatorValueTooLong(OperatorField field, const QString &label, const QString &value);

// What an input field for the value tells the user about its limit.
QString OperatorFieldHint(OperatorField field);
