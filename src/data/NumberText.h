#pragma once

#include <QString>
#include <QVariant>

namespace vxr {

class Money;

// General number text: up to 15 significant digits, no trailing zeros, no
// thousands separator, a point only when needed.
QString generalNumberText(double value);
// The plain text of a database value: integers without decimals, numbers as
// general number text, texts and dates as they stand. Null is empty. PostgreSQL
// hands exact decimals over as text: a field declared as a number is given as
// declaredType, so such a text is read as the number it is.
QString fieldText(const QVariant &value, QMetaType declaredType = QMetaType());

// The "0.00" form with thousands separated ("9,100.00"), for a figure read out
// to the operator before a large change.
QString groupedFixed2(const Money &amount);

// Receipt padding. add0: the number preceded by zeros up to the width (capped at
// 20). addKongge: the text preceded by blanks, width minus twice its length in
// the Chinese code page (a Chinese character counts two), width capped at 100.
QString add0(int width, qint64 number);
QString addKongge(int width, const QString &text);
// Length of a text in bytes of the Chinese code page.
int codePageLength(const QString &text);

} // namespace vxr
