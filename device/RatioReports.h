#pragma once

#include "device/ScaledReading.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>

class TFormDeviceLogic;

// What the meter reported of one ratio, apart from whether it can be used. Not reported: its
// block has not come from the meter the window talks to, so a command converting by it reads it
// and waits. Usable: a ratio to convert by. A secondary of 0 (or a primary of 0 where the series
// takes one as no ratio) is reported and known but forms none (ReportedRatio): what it scales
// shows and logs nothing, and a command converting by it is refused at once, as reading the block
// again would only say the same.
enum class RatioState { NotReported, Usable, ZeroSecondary, ZeroPrimary };

// The state of the ratio a primary and secondary the meter reported form (as ReportedRatio forms
// it; zeroPrimaryKnown false: a primary of 0 forms no ratio in the series).
inline RatioState ReportedRatioState(double primary, double secondary, bool zeroPrimaryKnown = true)
{
    if (secondary == 0)
        return RatioState::ZeroSecondary;
    if (primary == 0 && !zeroPrimaryKnown)
        return RatioState::ZeroPrimary;
    return RatioState::Usable;
}

// The state of a ratio a form holds (ReportedRatio's: not finite where none is formed), given
// whether the block that forms it came from the meter (reported) and the secondary it was formed
// with: a ratio in force is usable; none after its block came is one its secondary of 0, else its
// primary of 0, formed none of.
inline RatioState StateOfRatio(bool reported, double ratio, double secondary)
{
    if (RatioKnown(ratio))
        return RatioState::Usable;
    if (!reported)
        return RatioState::NotReported;
    return secondary == 0 ? RatioState::ZeroSecondary : RatioState::ZeroPrimary;
}

inline bool RatioFormsNone(RatioState state)
{
    return state == RatioState::ZeroSecondary || state == RatioState::ZeroPrimary;
}

// One ratio a command converts by: its name ("PT", "CT", "neutral CT"), its state as the meter
// reported it, or as the General write queued before it in the same send sets it (bySend), and
// the captions of its primary and secondary fields on the General settings page, which a refusal
// names.
struct RatioReport {
    const char* name = "PT";
    RatioState state = RatioState::NotReported;
    const char* primaryField = "PT1";
    const char* secondaryField = "PT2";
    bool bySend = false;
};

inline RatioReport PtRatioReport(RatioState state, bool bySend = false) { return {"PT", state, "PT1", "PT2", bySend}; }
inline RatioReport CtRatioReport(RatioState state, bool bySend = false) { return {"CT", state, "CT1", "CT2", bySend}; }

// The state of the ratio a General write sets by the primary and secondary it writes (as the
// meter forms it from them); none where either is no number, as it then sets no ratio.
inline std::optional<RatioState> WrittenRatioState(std::optional<double> primary, std::optional<double> secondary,
                                                   bool zeroPrimaryKnown = true)
{
    if (!primary || !secondary)
        return std::nullopt;
    return ReportedRatioState(*primary, *secondary, zeroPrimaryKnown);
}

// A ratio a command converts by where the General write queued before it in the same send may
// set it (written: the state that write sets; none where it queued none or sets no ratio). What
// is written holds whatever the meter held: a usable ratio written over a secondary of 0 is
// converted by, a secondary of 0 written forms none. A refusal names the General settings sent
// where they differ from the meter's report.
inline RatioReport SentRatioReport(RatioReport meter, std::optional<RatioState> written)
{
    if (!written)
        return meter;
    meter.bySend = meter.bySend || *written != meter.state;
    meter.state = *written;
    return meter;
}

// The PT and CT ratio reports of the ratios needed, in that order.
inline QList<RatioReport> NeededRatioReports(RatiosNeeded needed, RatioState pt, RatioState ct, bool bySend = false)
{
    QList<RatioReport> reports;
    if (needed.pt)
        reports << PtRatioReport(pt, bySend);
    if (needed.ct)
        reports << CtRatioReport(ct, bySend);
    return reports;
}

// What a command does with the ratios it converts by: it converts when each is usable; it is
// refused at once when one is known to form none, whatever the others; else it reads and waits.
enum class RatioVerdict { Convert, Wait, Refuse };

inline RatioVerdict RatioVerdictOf(const QList<RatioReport>& needed)
{
    if (std::any_of(needed.begin(), needed.end(), [](const RatioReport& r) { return RatioFormsNone(r.state); }))
        return RatioVerdict::Refuse;
    if (std::any_of(needed.begin(), needed.end(), [](const RatioReport& r) { return r.state == RatioState::NotReported; }))
        return RatioVerdict::Wait;
    return RatioVerdict::Convert;
}

// What a refused command tells the user: which ratio forms none, from which field of 0 it comes
// (the meter's report, or the General settings the same send writes) and where it is set.
inline QString NoRatioText(const QList<RatioReport>& needed)
{
    QStringList lines;
    for (const RatioReport& r : needed) {
        if (!RatioFormsNone(r.state))
            continue;
        const bool secondary = r.state == RatioState::ZeroSecondary;
        const QString part = QLatin1String(r.name) + (secondary ? QStringLiteral(" secondary") : QStringLiteral(" primary"));
        const QString field = QStringLiteral("\"PT and CT Ratios, %1\" on the General settings page")
                                  .arg(QLatin1String(secondary ? r.secondaryField : r.primaryField));
        lines << (r.bySend ? QStringLiteral("The General settings sent before it hold a %1 of 0")
                           : QStringLiteral("The meter reports a %1 of 0")).arg(part)
                     + QStringLiteral(", which forms no %1 ratio: nothing is sent that converts by it. "
                                      "It is set as %2.").arg(QLatin1String(r.name), field);
    }
    return lines.join(QLatin1Char('\n'));
}

// Whether a command (its caption) may convert by the ratios it needs (needed: only those it
// converts by). Each usable: it goes. One the meter reported with a secondary (or primary) of 0 is
// known to form none: the command is refused at once, said with where it is set, and nothing is
// read again for it. Else one not reported is read by its block (first, count) and waited for,
// said. A record reader (converting false) only waits for what is not reported: it reads its
// records and shows what no unusable ratio scales.
bool RatiosUsableFor(TFormDeviceLogic& device, const QString& command, const QList<RatioReport>& needed,
                     uint16_t first, int count, bool converting = true);
