#pragma once

#include "comm/ZyModbus.h"
#include "device/RatioReports.h"
#include "device/ScaledReading.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logfiles/LogTypes.h"
#include "tests/support/ManualClock.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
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

// A meter holding words (0 where it holds none) that answers every request the window's connection
// takes from it: a read of function 3 or 4 with its words, a write as taken, anything else not at
// all. The connection's master runs on clock, which moves stepMs between two turns.
class AnsweringMeter {
public:
    AnsweringMeter(TFormDeviceLogic& form, std::map<uint16_t, uint16_t> words) : m_form(form), m_words(std::move(words))
    {
        m_form.Connection->ModbusRtu = std::make_unique<TZyModbus>(nullptr, &clock);
    }
    ~AnsweringMeter() { m_form.Connection->ModbusRtu.reset(); }

    // Every block given starts at its register.
    void Hold(uint16_t first, const QList<uint16_t>& words)
    {
        for (int i = 0; i < words.size(); ++i)
            m_words[uint16_t(first + i)] = words[i];
    }

    // The requests the window sends over ms of the clock, in order.
    QStringList RunFor(qint64 ms, qint64 stepMs = 100)
    {
        QStringList sent;
        for (qint64 t = 0; t < ms; t += stepMs) {
            QString request;
            if (!m_form.TakeLogRequest(request))
                m_form.TakePollRequest(request);
            if (!request.isEmpty()) {
                sent << request;
                Answer(request);
                m_form.AfterResponse();
            }
            clock.advance(stepMs);
        }
        return sent;
    }

    ManualClock clock;

private:
    void Answer(const QString& request)
    {
        const QStringList bytes = request.split(QLatin1Char(','));
        const auto byte = [&bytes](int i) { return bytes.value(i).toInt(nullptr, 16); };
        const uint16_t start = uint16_t(byte(2) << 8 | byte(3));
        const int count = byte(4) << 8 | byte(5);
        if (byte(1) == 3 || byte(1) == 4) {
            QList<uint16_t> words;
            for (int i = 0; i < count; ++i) {
                const auto word = m_words.find(uint16_t(start + i));
                words << (word == m_words.end() ? 0 : word->second);
            }
            m_form.F03Response(start, words);
        } else if (byte(1) == 16) {
            m_form.F10Response(start, uint16_t(count));
        } else {
            m_form.ResponseFailed(true);
        }
    }

    TFormDeviceLogic& m_form;
    std::map<uint16_t, uint16_t> m_words;
};

// How many of the requests read the block of count registers at first (any slave address).
inline qsizetype ReadsOf(const QStringList& requests, uint16_t first, int count)
{
    const QString read = TFormDeviceLogic::ReadRequest(first, uint16_t(count)).mid(2);
    return std::count_if(requests.begin(), requests.end(), [&read](const QString& r) { return r.mid(2) == read; });
}

// The reads of the block of count registers at first that the window sends over ms of the manual
// clock once command ran, answered by a meter holding what hold gives it; the requests command
// queued are passed to queued.
inline qsizetype ReadsAfter(TFormDeviceLogic& form, const std::function<void(AnsweringMeter&)>& hold,
                            const std::function<void()>& command, uint16_t first, int count,
                            QStringList* queued = nullptr, qint64 ms = 60000)
{
    AnsweringMeter meter(form, {});
    hold(meter);
    command();
    if (queued)
        *queued = form.PageQueue;
    return ReadsOf(meter.RunFor(ms), first, count);
}
