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
// whether a general block with real ratios came before, from the same meter (the ratios it
// formed are not kept in force) or from a meter before a user's moment (its ratios must not be
// used for the meter after it). A ratio whose secondary is 0 is not known: what it scales
// shows and logs nothing; what the other ratio alone scales, and what no ratio scales, shows as
// in a window whose meter reported both.
enum class RatiosBefore { None, SameMeter, MeterBeforeAMoment };

struct SecondaryRatioRow {
    const char* name;
    bool ptZero;
    bool ctZero;
    RatiosBefore before;
};

// The rows of a series; reportsCtSecondary: whether its general block holds a CT secondary (the
// classic and Dornix-Z meters take theirs from the identity, which is never 0).
inline QList<SecondaryRatioRow> SecondaryRatioRows(bool reportsCtSecondary)
{
    using B = RatiosBefore;
    QList<SecondaryRatioRow> rows = {
        {"neither secondary 0", false, false, B::None},
        {"a PT secondary of 0", true, false, B::None},
        {"a PT secondary of 0 after the same meter's real ratios", true, false, B::SameMeter},
        {"a PT secondary of 0 after a meter with real ratios and a user's moment", true, false, B::MeterBeforeAMoment}};
    if (reportsCtSecondary)
        rows += {{"a CT secondary of 0", false, true, B::None},
                 {"both secondaries 0", true, true, B::None},
                 {"a CT secondary of 0 after the same meter's real ratios", false, true, B::SameMeter},
                 {"both secondaries 0 after the same meter's real ratios", true, true, B::SameMeter},
                 {"a CT secondary of 0 after a meter with real ratios and a user's moment", false, true,
                  B::MeterBeforeAMoment},
                 {"both secondaries 0 after a meter with real ratios and a user's moment", true, true,
                  B::MeterBeforeAMoment}};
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
