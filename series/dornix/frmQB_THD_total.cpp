#include "series/dornix/frmQB_THD_total.h"

#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QFrame>

namespace {

QString Percent2(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatPercent2(v[w]); }
QString Thousandths(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatThousandths(v[w]); }
QString Tenths(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatTenths(v[w]); }

constexpr uint16_t kThd = 0x0168;
constexpr uint16_t kVoltageHarmonics = 0x0170;
constexpr uint16_t kCurrentHarmonics = 0x01D6;

const QList<DornixValueRow> kThdRows = {
    {"LabelTHD_Va", "THD Volts AN/AB", kThd, 0, Percent2}, {"LabelTHD_Ia", "THD I A", kThd, 4, Percent2},
    {"LabelTHD_Vb", "THD Volts BN/CA", kThd, 1, Percent2}, {"LabelTHD_Ib", "THD I B", kThd, 5, Percent2},
    {"LabelTHD_Vc", "THD Volts CN/BC", kThd, 2, Percent2}, {"LabelTHD_Ic", "THD I C", kThd, 6, Percent2},
    {"LabelTHD_Vavg", "THD Volts Average", kThd, 3, Percent2}, {"LabelTHD_Iavg", "THD I Average", kThd, 7, Percent2},
};

// The odd/even part of each phase: four voltage values at 30.. of each phase's 34 words, three
// current values at 30.. of each phase's 33.
QList<DornixValueRow> PartRows(bool voltage)
{
    static const char* const phases[] = {"a", "b", "c"};
    static QList<QByteArray> names;  // the rows point into these
    QList<DornixValueRow> rows;
    for (int p = 0; p < 3; ++p) {
        const char* phase = phases[p];
        struct Part { const char* suffix; const char* caption; DornixFormatter format; };
        const QList<Part> parts = voltage ? QList<Part>{{"odd", "Odd THD V %1", Percent2},
                                                        {"even", "Even THD V %1", Percent2},
                                                        {"crest", "Crest Factor V %1", Thousandths},
                                                        {"thff", "THFF V %1", Percent2}}
                                          : QList<Part>{{"odd", "Odd THD I %1", Percent2},
                                                        {"even", "Even THD I %1", Percent2},
                                                        {"K", "K Factor I %1", Tenths}};
        const int first = voltage ? 30 + 34 * p : 30 + 33 * p;
        for (int i = 0; i < parts.size(); ++i) {
            names << (QStringLiteral("LabelTHD_") + (voltage ? "V" : "I") + QLatin1String(phase) + "_" + QLatin1String(parts[i].suffix)).toLatin1();
            names << QString::fromLatin1(parts[i].caption).arg(QChar(phase[0]).toUpper()).toLatin1();
            rows << DornixValueRow{names[names.size() - 2].constData(), names.last().constData(),
                                   voltage ? kVoltageHarmonics : kCurrentHarmonics, first + i, parts[i].format};
        }
    }
    return rows;
}

}  // namespace

TFrameQB_THD_total::TFrameQB_THD_total(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    static const QList<DornixValueRow> voltageRows = PartRows(true);
    static const QList<DornixValueRow> currentRows = PartRows(false);
    AddValuePanel(QStringLiteral("Panel10"), QString(), kThdRows, 2);
    PanelTHD_V_part = AddValuePanel(QStringLiteral("PanelTHD_V_part"), QString(), voltageRows, 4);
    PanelTHD_I_part = AddValuePanel(QStringLiteral("PanelTHD_I_part"), QString(), currentRows, 3);
    PanelTHD_V_part->setVisible(PlusModel());
    PanelTHD_I_part->setVisible(PlusModel());
}
