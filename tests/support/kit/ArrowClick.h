#pragma once

#include "device/UpDownArrows.h"

#include <QTest>

// A click on the half of an up-down's arrows that steps by step (+1 up, -1 down), as the mouse gives it.
inline void ClickArrow(UpDownArrows* arrows, int step)
{
    QTest::mouseClick(arrows, Qt::LeftButton, {}, arrows->HalfRect(step).center());
}
