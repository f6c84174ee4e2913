#pragma once

#include "device/ScaledReading.h"
#include "logfiles/LogTypes.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The rows of the secondary-of-0 property the series with PT and CT ratios run over every scaled
// quantity they show or log: which secondaries the meter's general block reports as 0, and
// whether a meter with real ratios answered the window before a user's moment (its ratios must
// not be used for the meter after it). A ratio whose secondary is 0 is not known: what it scales
// shows and logs nothing; what the other ratio alone scales, and what no ratio scales, shows as
// in a window whose meter reported both.
struct SecondaryRatioRow {
    const char* name;
    bool ptZero;
    bool ctZero;
    bool afterMoment;
};

// The rows of a series; reportsCtSecondary: whether its general block holds a CT secondary (the
// classic and Dornix-Z meters take theirs from the identity, which is never 0).
inline QList<SecondaryRatioRow> SecondaryRatioRows(bool reportsCtSecondary)
{
    QList<SecondaryRatioRow> rows = {{"neither secondary 0", false, false, false},
                                     {"a PT secondary of 0", true, false, false},
                                     {"a PT secondary of 0 after a meter with real ratios", true, false, true}};
    if (reportsCtSecondary)
        rows += {{"a CT secondary of 0", false, true, false},
                 {"both secondaries 0", true, true, false},
                 {"a CT secondary of 0 after a meter with real ratios", false, true, true},
                 {"both secondaries 0 after a meter with real ratios", true, true, true}};
    return rows;
}

// Whether the quantity needs a ratio the row leaves not known.
inline bool NeedsZeroSecondary(MeterQuantity quantity, const SecondaryRatioRow& row)
{
    return (ScaledByPt(quantity) && row.ptZero) || (ScaledByCt(quantity) && row.ctZero);
}

// One shown text and its logged value against the row: nothing where the quantity needs the
// ratio not known, else the yardstick's text (the one a format with the reported ratios gives,
// any number standing for the ratio not known) and its value.
inline void ExpectShownAndLogged(MeterQuantity quantity, const SecondaryRatioRow& row, const QString& shown,
                                 double logged, const QString& yardstick, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_FALSE(shown.contains(QLatin1String("NAN")) || shown.contains(QLatin1String("INF"))) << shown.toStdString();
    if (NeedsZeroSecondary(quantity, row)) {
        EXPECT_EQ(shown, QString());
        EXPECT_TRUE(std::isnan(logged)) << logged;
        return;
    }
    EXPECT_EQ(shown, yardstick);
    const double expected = LoggedValue(yardstick);
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(logged)) << logged;
    else
        EXPECT_DOUBLE_EQ(logged, expected);
}
