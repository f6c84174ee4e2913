#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

#include <QList>
#include <QString>
#include <QStringList>

// The two time-of-use energy pages are one design: per tariff the accumulated energies, the
// incremental energies and the maximum demands of a month, each energy preset by clicking it,
// and the tables saved to a file.
// Serves the page units TFrameQMT_SumTimeEnergy and TFrameQMT_UltimoTimeEnergy, declared below.
class TFrameQMT_TimeEnergyPage : public TFrameQM_Page {
    Q_OBJECT
public:
    struct Layout {
        const char* accumulatedCaption;
        const char* incrementalCaption;
        const char* demandCaption;
        uint16_t accumulatedBlock;  // its read-back is 52 registers for the current month, else 50
        uint16_t accumulatedCount;
        uint16_t incrementalBlock;
        uint16_t demandBlock;       // sharp, peak, valley; normal and total follow at + 0x60
        bool currentMonth;          // the clear buttons, and a demand table whatever the firmware
    };

    TFrameQMT_TimeEnergyPage(TFormDornixVI* owner, const Layout& layout);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    // Presets of one energy of the accumulated or the incremental table.
    void LabelEp_pos_sharpClick(QLabel* label);
    void LabelEp_pos_sharp_IncClick(QLabel* label);
    // Clears the maximum demand of a tariff (0 sharp .. 4 total).
    void ButtonClearClick(int tariff);
    void ButtonSaveClick();

    // The tables as shown, one list of cells a line (an empty list is an empty line).
    QList<QStringList> TableLines() const;
    bool SaveTableAsText(const QString& fileName) const;
    bool SaveTableAsCsv(const QString& fileName) const;
    bool SaveTableAsExcel(const QString& fileName) const;

    // The meter keeps incremental energies on these firmwares.
    static bool HasIncrementalEnergy(const TFormDornixVIForm& form);

    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Panel4 = nullptr;
    QWidget* Panel1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    QGroupBox* AddEnergyTable(const char* caption, const QString& suffix, int top);
    void AddDemandTable(const char* caption);
    void ShowEnergies(const QList<uint16_t>& words, const QString& suffix);
    void ShowDemands(const QList<uint16_t>& words, int firstTariff, int tariffs);
    void Preset(QLabel* label, uint16_t block, uint16_t count);
    bool FirmwareBelow350() const;

    Layout m_layout;
};

// The time-of-use energies and maximum demands of the current month (the "Current Month TOU" node).
class TFrameQMT_SumTimeEnergy : public TFrameQMT_TimeEnergyPage {
    Q_OBJECT
public:
    explicit TFrameQMT_SumTimeEnergy(TFormDornixVI* owner);
};

// The time-of-use energies and maximum demands of the prior month (the "Prior Month TOU" node).
class TFrameQMT_UltimoTimeEnergy : public TFrameQMT_TimeEnergyPage {
    Q_OBJECT
public:
    explicit TFrameQMT_UltimoTimeEnergy(TFormDornixVI* owner);
};
