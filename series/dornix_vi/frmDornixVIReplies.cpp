// The reply display of the Dornix VI frame: which page each holding-register block goes to, the
// settings pages refreshed from the model, and what the identity block changes in the tree.
#include "device/PageClassList.h"
#include "series/dornix_vi/frmDornixVI.h"

#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQM_Base.h"
#include "series/dornix_vi/frmQM_IOModules1Settings.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using F = TFormDornixVIForm;
namespace P = DornixVIPages;

bool LoggingModel(const F& f) { return f.ModelIndex >= 1 && f.ModelIndex <= 3; }

// The general settings page a block of the first settings block refreshes, by model.
const char* GeneralPageByModel(const F& f) { return LoggingModel(f) ? P::QMG_BaseSettings : P::QM_BaseSettings; }
// Blocks 101D and 102F: the newer layout's page from firmware 3.01.
const char* GeneralPageByFirmware(const F& f)
{
    return f.FirmwareFrom("3.01") ? P::QMB_BaseSettings : GeneralPageByModel(f);
}

// One block the display knows: its start, the word counts it is shown with, the pages it is
// shown on and the settings page it refreshes from the model.
struct BlockRoute {
    uint16_t start;
    QList<int> counts;         // any of these; for a firmware-dependent block: from 3.01, below
    bool countByFirmware;
    QList<const char*> pages;
    QList<const char*> refreshes;
    const char* (*refreshBy)(const F&);
};

const QList<const char*> kGeneralPages = {P::QM_BaseSettings, P::QMG_BaseSettings, P::QMB_BaseSettings};

QList<BlockRoute> BuildRoutes()
{
    // Pages listed that are settings pages refresh from the model; a row names them twice only
    // where a listed page is shown without a refresh.
    auto settings = [](uint16_t start, int count, const char* page) {
        return BlockRoute{start, {count}, false, {page}, {page}, nullptr};
    };
    auto reading = [](uint16_t start, QList<int> counts, QList<const char*> pages) {
        return BlockRoute{start, std::move(counts), false, std::move(pages), {}, nullptr};
    };
    QList<BlockRoute> r = {
        settings(0x0102, 13, P::QM_NetModuleSettings),
        settings(0x0200, 15, P::QM_NetModuleSettings2),
        settings(0x020F, 7, P::QM_NetModuleSettings2),
        settings(0x0216, 75, P::QM_NetModuleSettings2),
        {0x0261, {63, 73}, false, {P::QM_NetModuleSettings2}, {P::QM_NetModuleSettings2}, nullptr},
        settings(0x0400, 20, P::QMB_BACnetModuleSettings),
        settings(0x0FFD, 3, P::QMB_BaseSettings),
        // The parities read alone below "3.01" (the second one after 102F) show on the page too.
        {0x0FFF, {1}, false, {P::QM_BaseSettings, P::QMG_BaseSettings}, {}, GeneralPageByModel},
        // The general block also brings the ratios the alarm and analog-output setpoints are shown
        // by: every settings page shown shows the model again after it (a block other values are
        // read by, TFormDeviceLogic::FormatChangingBlocks).
        {0x1000, {29}, false, {P::QM_BaseSettings, P::QMG_BaseSettings}, {}, GeneralPageByModel},
        {0x101D, {3, 1}, true, kGeneralPages + QList<const char*>{P::QM_SystemStatus}, {}, GeneralPageByFirmware},
        settings(0x1020, 1, P::QMB_BaseSettings),
        settings(0x102C, 2, P::QMB_BaseSettings),
        reading(0x102E, {10}, {P::QM_Alarm, P::QM_SOE, P::QM_SystemStatus, P::QM_AnalogInputSettings}),
        // Read as 4 words from 3.01 (second channel's baud rate, parity and address), as 1 below.
        {0x102F, {4, 1}, true, kGeneralPages, {}, GeneralPageByFirmware},
        {0x1030, {1}, false, {P::QM_BaseSettings, P::QMG_BaseSettings}, {}, GeneralPageByModel},
        settings(0x1038, 1, P::QMB_BaseSettings),
        reading(0x103F, {7}, {P::QM_SystemStatus}),
        reading(0x1040, {6}, {P::QM_SystemStatus}),
        settings(0x1046, 88, P::QM_AlarmSettings),
        {0x109E,
         {40},
         false,
         {P::QM_IOModules1Settings, P::QM_IOModules2Settings, P::QM_PulseInputSettings},
         {P::QM_IOModules1Settings, P::QM_IOModules2Settings},
         nullptr},
        {0x10D0,
         {36},
         false,
         {P::QM_IOModules1Settings, P::QM_IOModules2Settings},
         {P::QM_IOModules1Settings, P::QM_IOModules2Settings},
         nullptr},
        reading(0x4000, {72}, {P::QM_Base}),
        reading(0x403C, {4}, {P::QM_PhaseSequence}),
        reading(0x4048, {18}, {P::QM_Energy}),
        reading(0x405A, {8}, {P::QM_THD_total}),
        reading(0x4062, {102}, {P::QM_THD_V, P::QM_THD_total}),
        reading(0x40C8, {99}, {P::QM_THD_I, P::QM_THD_total}),
        reading(0x4136, {91}, {P::QM_MaxMin}),
        reading(0x4191, {84}, {P::QM_MaxMin}),
        reading(0x41E5, {91}, {P::QM_MaxMin}),
        reading(0x4240, {84}, {P::QM_MaxMin}),
        reading(0x4294, {12}, {P::QM_PhaseSequence}),
        reading(0x42A0, {9}, {P::QM_PhaseAngle}),
        reading(0x42A9, {81}, {P::QM_Alarm}),
        reading(0x42F9, {80}, {P::QM_Alarm}),
        reading(0x4349, {56}, {P::QM_IOModules1, P::QM_IOModules2, P::QM_Energy}),
        reading(0x4381, {24}, {P::QM_IOModules1, P::QM_IOModules2, P::QM_Base}),
        reading(0x4399, {80}, {P::QM_SOE}),
        reading(0x43E9, {81}, {P::QM_SOE}),
        // Read as 96 words; a shorter reply would be read past its end.
        reading(0x4500, {96}, {P::QM_THD_V, P::QM_THD_I}),
        reading(0x4560, {96}, {P::QM_THD_V, P::QM_THD_I}),
        reading(0x4600, {6}, {P::QM_Base}),
        reading(0x4606, {21}, {P::QM_MaxMin}),
        reading(0x4620, {30}, {P::QM_Energy}),
        reading(0x6000, {4, 124},
                {P::QMG_DataLog, P::QMG_DataLog1Settings, P::QMG_DataLog2Settings, P::QMG_DataLog3Settings}),
        reading(0x6100, {12}, {P::QMG_DataLog}),
        reading(0x6200, {12}, {P::QMG_DataLog}),
        reading(0x6300, {12}, {P::QMG_DataLog}),
        settings(0x6B00, 33, P::QMB_CustomReadSettings),
        reading(0x7200, {52}, {P::QMT_SumTimeEnergy}),
        reading(0x7300, {50}, {P::QMT_SumTimeEnergy}),
        reading(0x7232, {50}, {P::QMT_UltimoTimeEnergy}),
        reading(0x7332, {50}, {P::QMT_UltimoTimeEnergy}),
        reading(0x7500, {96}, {P::QMT_SumTimeEnergy}),
        reading(0x7560, {64}, {P::QMT_SumTimeEnergy}),
        reading(0x7600, {96}, {P::QMT_UltimoTimeEnergy}),
        reading(0x7660, {64}, {P::QMT_UltimoTimeEnergy}),
        settings(0x7700, 24, P::QMT_TOUSettings),
        settings(0x7800, 15, P::QMT_TOUSettings),
        settings(0x7820, 36, P::QMT_TOUSettings),
        settings(0x7A90, 46, P::QMT_TOUSettings),
        settings(0x7ABD, 45, P::QMT_TOUSettings),
        settings(0x7F00, 97, P::QMT_TOUSettings),
        settings(0x7AEA, 3, P::QMT_TOUHolidaySettings),
        settings(0xF700, 100, P::QMT_TOUHolidaySettings),
        settings(0xF764, 50, P::QMT_TOUHolidaySettings),
        settings(0x8001, 13, P::QMP_WaveSettings),
        reading(0x801E, {1, 18}, {P::QMP_Waveform}),
        reading(0x8CFD, {1, 83}, {P::QMP_EventLog}),
        reading(0x8E00, {68}, {P::QMP_Waveform}),
        reading(0x8E02, {2}, {P::QMP_Waveform}),
        reading(0xF000, {9}, kGeneralPages + QList<const char*>{P::QM_MeterInfo, P::QM_Base, P::QM_NetModuleSettings2}),
        reading(0xF009, {32}, {P::QM_MeterInfo}),
        reading(0xF040, {16}, {P::QM_MeterInfo}),
        reading(0xF050, {16}, {P::QM_MeterInfo}),
        settings(0xF060, 3, P::QM_NetModuleSettings),
        reading(0xF112, {3}, {P::QM_MeterInfo}),
        reading(0xF200, {3}, {P::QM_IOModules1Settings}),
        reading(0xFF00, {1}, {P::QM_SystemStatus}),
    };
    // The data logs' head, register list and mode blocks, 0xC0 apart.
    for (int log = 0; log < 3; ++log) {
        static const char* const pages[] = {P::QMG_DataLog1Settings, P::QMG_DataLog2Settings, P::QMG_DataLog3Settings};
        const char* page = pages[log];
        const uint16_t head = uint16_t(0x1100 + 0xC0 * log);
        r << settings(head, 2, page) << settings(uint16_t(head + 2), 117, page) << settings(uint16_t(head + 0xB2), 8, page);
    }
    // The seven daily schedules, two blocks each; the five ten-year holiday tables, two each.
    for (int k = 0; k < 7; ++k)
        r << settings(uint16_t(0x7844 + 84 * k), 43, P::QMT_TOUSettings)
          << settings(uint16_t(0x786E + 84 * k), 42, P::QMT_TOUSettings);
    for (int k = 0; k < 5; ++k)
        r << settings(uint16_t(0x7B00 + 184 * k), 93, P::QMT_TOUHolidaySettings)
          << settings(uint16_t(0x7B5C + 184 * k), 92, P::QMT_TOUHolidaySettings);
    return r;
}

const BlockRoute* FindRoute(uint16_t start)
{
    static const QList<BlockRoute> routes = BuildRoutes();
    for (const BlockRoute& route : routes)
        if (route.start == start)
            return &route;
    return nullptr;
}

// The waveform samples come in 64-word pages anywhere in this window.
constexpr uint16_t kWaveSamplesFirst = 0x8021;
constexpr uint16_t kWaveSamplesLast = 0x8C2E;
constexpr int kWaveSamplesCount = 64;

// The two characters of a word, high byte first.
QString WordChars(uint16_t word) { return QString(QChar(char16_t(word >> 8))) + QChar(char16_t(word & 0xFF)); }

// The settings groups a firmware may lack, each placed after the one before it once the meter's
// firmware has it (the logic form's settings groups say which it has).
struct OptionalNode {
    const char* caption;
    const char* anchor;
};

constexpr OptionalNode kOptionalNodes[] = {
    {"Net Module 2", "Net Module"},
    {"BACnet Module", "Net Module 2"},
    {"Custom Read", "BACnet Module"},
};

QTreeWidgetItem* FindExact(QTreeWidget* tree, const QString& caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption)
            return *it;
    return nullptr;
}

}  // namespace

void TFormDornixVI::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    TFormDornixVIForm* form = DornixVIForm();
    TFrameQM_Page* page = Page();
    const QString pageClass = page ? page->PageClass() : QString();

    const BlockRoute* route = FindRoute(startAddress);
    if (!route) {
        if (startAddress >= kWaveSamplesFirst && startAddress <= kWaveSamplesLast
            && values.size() == kWaveSamplesCount && pageClass == QLatin1String(P::QMP_Waveform))
            page->ReceiveBlock(startAddress, values);
        return;
    }
    const bool countOk = route->countByFirmware
                             ? form && values.size() == route->counts[form->FirmwareFrom("3.01") ? 0 : 1]
                             : route->counts.contains(int(values.size()));
    if (!countOk)
        return;

    if (startAddress == 0xF000)
        AdjustSettingsTree();
    if (page && ListsClass(route->pages, pageClass)) {
        const bool refresh = ListsClass(route->refreshes, pageClass)
                             || (route->refreshBy && form && pageClass == QLatin1String(route->refreshBy(*form)));
        if (refresh)
            page->ShowModelKeepingChanges();
        ShowPageParts(startAddress, values);
        page->ReceiveBlock(startAddress, values);
    }
    switch (startAddress) {
    case 0x1000:
        ApplyLineToLineWiring();
        break;
    case 0x102E:
        EnableModuleGroups1();
        EnableModuleGroups2();
        EnableModuleSettingsGroups();
        break;
    case 0xF000:
        if (form)
            form->NotifyPageCreated();
        break;
    default:
        break;
    }
}

void TFormDornixVI::ShowPageParts(uint16_t start, const QList<uint16_t>& words)
{
    if (start == 0xF000)
        ShowIdentityParts();
    else if (start == 0x109E && PageIs(P::QM_PulseInputSettings))
        ShowPulseInputTypes(words);
    else if (start == 0x102E && PageIs(P::QM_AnalogInputSettings))
        ShowAnalogInputModules();
    else if (start == 0xF200)
        ShowModuleTypes(words);
    else if (start == 0x7800 && PageIs(P::QMT_TOUSettings))
        ReportTOUFault(words[14]);
}

void TFormDornixVI::ShowIdentityParts()
{
    const TFormDornixVIForm* form = DornixVIForm();
    if (!form)
        return;
    if (PageIs(P::QM_Base)) {
        SetVisible(QStringLiteral("PanelDmd_I"), form->FirmwareFrom("1.40"));
    } else if (PageIs(P::QM_BaseSettings)) {
        SetEnabled(QStringLiteral("ComboDevBaud2"), form->SecondChannelEnabled);
    } else if (PageIs(P::QMG_BaseSettings)) {
        SetEnabled(QStringLiteral("RadioGroupParity1"), !form->OldFirmwareLayout);
        SetEnabled(QStringLiteral("RadioGroupParity2"), !form->OldFirmwareLayout);
        SetEnabled(QStringLiteral("ComboDevBaud2"), form->SecondChannelEnabled);
    } else if (PageIs(P::QM_NetModuleSettings2)) {
        SetEnabled(QStringLiteral("ButtonSetNetModuleSettings"), form->NetModule2Writable);
        const bool shortPassword = form->FirmwareBelow("3.15") || (form->FirmwareFrom("3.20") && form->FirmwareBelow("3.31"));
        if (QWidget* edit = Control(QStringLiteral("EditSMTPUserPassword")); edit && shortPassword)
            edit->setToolTip(tr("At most 12 chars (ASCII)"));
    }
}

void TFormDornixVI::ShowPulseInputTypes(const QList<uint16_t>& words)
{
    const TFormDornixVIForm* form = DornixVIForm();
    if (!form)
        return;
    // The DI type word of each module within the block.
    const auto typeWord = [](int kind, int group) {
        static constexpr int words[2][3] = {{0, 5, 12}, {18, 23, 30}};
        return words[group - 1][kind - 1];
    };
    for (int group = 1; group <= 2; ++group) {
        for (int kind = 1; kind <= 3; ++kind) {
            const bool present = form->Meter.IOModulePresent[(kind - 1) * 2 + (group - 1)];
            const uint16_t bits = words[typeWord(kind, group)];
            const int inputs = kind == 1 ? 6 : 4;
            for (int i = 0; i < inputs; ++i) {
                const QString input = QStringLiteral("DI%1%2%3").arg(kind).arg(group).arg(i + 1);
                const bool counter = (bits >> i) & 1;
                if (auto* type = Control<QLabel>(QStringLiteral("Label") + input))
                    type->setText(counter ? tr("Counter") : tr("State"));
                if (counter && present)
                    continue;
                // Only a counting input of a fitted module is named; the others stay as they are.
                for (const QString& name : {QStringLiteral("Edit") + input, QStringLiteral("Edit") + input + "_Ratio",
                                            QStringLiteral("ComboBox") + input,
                                            QStringLiteral("ComboBox") + input + "_Unit"})
                    TFrameQM_Page::PaintUnavailable(Control(name));
            }
        }
    }
}

void TFormDornixVI::ShowAnalogInputModules()
{
    const TFormDornixVIForm* form = DornixVIForm();
    if (!form)
        return;
    for (int group = 1; group <= 2; ++group) {
        if (form->Meter.IOModulePresent[4 + (group - 1)])
            continue;
        for (int input = 1; input <= 2; ++input) {
            const QString ai = QStringLiteral("AI3%1%2").arg(group).arg(input);
            for (const QString& name : {QStringLiteral("Edit") + ai, QStringLiteral("Edit") + ai + "_Ratio",
                                        QStringLiteral("Edit") + ai + "_Offset", QStringLiteral("ComboBox") + ai,
                                        QStringLiteral("ComboBox") + ai + "_Unit"})
                TFrameQM_Page::PaintUnavailable(Control(name));
        }
    }
}

void TFormDornixVI::ShowModuleTypes(const QList<uint16_t>& words)
{
    if (!PageIs(P::QM_IOModules1Settings))
        return;
    const QString first = WordChars(words[0]);
    const QString third = WordChars(words[2]);
    if (auto* combo = Control<QComboBox>(QStringLiteral("ComboIOM1_Type")))
        ShowModuleType(combo, first == QLatin1String("A0") ? 0 : first == QLatin1String("D0") ? 1 : -1, words[0]);
    if (auto* combo = Control<QComboBox>(QStringLiteral("ComboIOM3_Type"))) {
        const bool current = third == QLatin1String("C0") || third == QLatin1String("C1");
        const bool voltage = third == QLatin1String("F0") || third == QLatin1String("F1");
        ShowModuleType(combo, current ? 0 : voltage ? 1 : -1, words[2]);
    }
    if (auto* flag = Control<QLabel>(QStringLiteral("LabelIOM3_AIFlag")))
        flag->setText(QString(QChar(char16_t(words[2] & 0xFF))));
}

void TFormDornixVI::AdjustSettingsTree()
{
    const TFormDornixVIForm* form = DornixVIForm();
    if (!form)
        return;
    // The reply handler must not switch pages: the tree changes without its change handler.
    const QSignalBlocker block(TreeViewSettings);
    for (const OptionalNode& optional : kOptionalNodes) {
        const QString caption = tr(optional.caption);
        QTreeWidgetItem* node = FindExact(TreeViewSettings, caption);
        const bool present = form->HasSettingsGroup(QLatin1String(optional.caption));
        if (node && !present) {
            DeleteTreeNodes(TreeViewSettings, caption, true);
            continue;
        }
        if (node || !present)
            continue;
        QTreeWidgetItem* anchor = FindExact(TreeViewSettings, tr(optional.anchor));
        if (!anchor)
            continue;
        auto* added = new QTreeWidgetItem(QStringList{caption});
        QTreeWidgetItem* parent = anchor->parent();
        // Logging models keep the tree's order; model 0 appends the node to the anchor's level.
        const bool afterAnchor = LoggingModel(*form);
        if (parent) {
            parent->insertChild(afterAnchor ? parent->indexOfChild(anchor) + 1 : parent->childCount(), added);
        } else {
            TreeViewSettings->insertTopLevelItem(
                afterAnchor ? TreeViewSettings->indexOfTopLevelItem(anchor) + 1 : TreeViewSettings->topLevelItemCount(),
                added);
        }
    }
}
