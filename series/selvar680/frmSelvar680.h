#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SeriesFrame.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TFormSelvar680Form;
class TFrameSv680_Page;

// The page classes of the series, by name: the frame's tables dispatch on them.
namespace Sv680Pages {
inline constexpr char Sv680_Base[] = "TFrameSv680_Base";
inline constexpr char Sv687_Base[] = "TFrameSv687_Base";
inline constexpr char DIRO[] = "TFrameSv680_DIRO";
inline constexpr char Energy[] = "TFrameSv680_Energy";
inline constexpr char Sv680_Demand[] = "TFrameSv680_Demand";
inline constexpr char Sv687_Demand[] = "TFrameSv687_Demand";
inline constexpr char Harmonious[] = "TFrameSv687_Harmonious";
inline constexpr char SOE[] = "TFrameSv680_SOE";
inline constexpr char Alarm[] = "TFrameSv680_Alarm";
inline constexpr char Event[] = "TFrameSv680_Event";
inline constexpr char DataLog[] = "TFrameSv680_DataLog";
inline constexpr char MeterInfo[] = "TFrameSv680_MeterInfo";
inline constexpr char BaseSetting[] = "TFrameSv680_BaseSetting";
inline constexpr char UserAndCTSettings[] = "TFrameSv680_UserAndCTSettings";
inline constexpr char DIROandEventAlarmSettings[] = "TFrameSv680_DIROandEventAlarmSettings";
inline constexpr char AlarmSettings[] = "TFrameSv680_AlarmSettings";
inline constexpr char NetModuleSettings[] = "TFrameSv680_NetModuleSettings";
inline constexpr char NetModuleSettings2[] = "TFrameSv680_NetModuleSettings2";
inline constexpr char DataLog1Settings[] = "TFrameSv680_DataLog1Settings";
inline constexpr char DataLog2Settings[] = "TFrameSv680_DataLog2Settings";
inline constexpr char DataLog3Settings[] = "TFrameSv680_DataLog3Settings";
inline constexpr char TOUSettings[] = "TFrameSv680_TOUSettings";
inline constexpr char TenYearHoliday[] = "TFrameSv680_TenYearHoliday";
inline constexpr char PulseInputSettings[] = "TFrameSv680_PulseInputSettings";
}  // namespace Sv680Pages

// The UI frame of a Selvar 680 device window: the Readings and Settings trees pruned by model,
// the mapping of their nodes to the page indexes 0..21 and of an index to its page class, the
// writing controls by the polling state, and the routing of every reply to the page shown.
class TFormSelvar680 : public TSeriesFrame<TFrameSv680_Page, TFormSelvar680> {
    Q_OBJECT
public:
    static const PageTable Pages;

    explicit TFormSelvar680(TFormDeviceLogic* owner);

    // The harmonics node only for a model that has them.
    void BuildTrees() override;
    void PageCreated() override;
    void UpdateCommState() override;
    void RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values) override;
    void WriteResponse(uint16_t startAddress, uint16_t registerCount) override;
    void ModelToPage() override;
    void PageToModel() override;

    // The page index of a tree node, -1 for a heading or a node of no page.
    int PageOfNode(QTreeWidgetItem* node) const override;
    // The node path of a page index ("Power Meter > General"); empty outside 0..21.
    static QString PagePath(int pageIndex);
    // The frame class of a page index for a model index; empty outside 0..21.
    static QString PageClassName(int pageIndex, int modelIndex);

    TFormSelvar680Form* Selvar680Form() const;
    // The class of the page shown, empty for none; pages of another kind (the time-of-use
    // editors) by their class name.
    QString ShownPageClass() const;
    bool PageIs(const char* pageClass) const { return ShownPageClass() == QLatin1String(pageClass); }

    // Two radio buttons as one choice: 0 the first checked, 1 the second, -1 neither.
    static int GetRadioPair(const QRadioButton* first, const QRadioButton* second);
    // Checks the first for 0, the second for 1 or more; a negative value changes nothing.
    static void SetRadioPair(int value, QRadioButton* first, QRadioButton* second);

private:
    // Calls an operation of the page shown by name, for pages that are not series pages.
    void CallPage(const char* operation) const;
};
