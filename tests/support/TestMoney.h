#pragma once

#include "data/Money.h"

namespace vxr {

// An amount in QCOMPARE's report, as the program writes it for binding ("19.9900").
char *toString(const Money &amount);

} // namespace vxr

namespace vxr::test {

// An amount written in a test as the operator would type it: money("19.99").
// A text that is no amount stops the run, since the case itself is wrong.
Money money(const char *text);
// The same for an amount a data table hands over as text.
Money money(const QString &text);

} // namespace vxr::test
