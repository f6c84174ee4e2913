#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SeriesFrame.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TFormDornixVIForm;
class TFrameQM_Page;

// The page classes of the series, by name: the frame's tables dispatch on them, and each page
// class registers under its own name in the page factory.
namespace DornixVIPages {
inline constexpr char QM_Base[] = "TFrameQM_Base";
inline constexpr char QM_Energy[] = "TFrameQM_Energy";
inline constexpr char QMT_SumTimeEnergy[] = "TFrameQMT_SumTimeEnergy";
inline constexpr char QMT_UltimoTimeEnergy[] = "TFrameQMT_UltimoTimeEnergy";
inline constexpr char QM_THD_total[] = "TFrameQM_THD_total";
inline constexpr char QM_THD_V[] = "TFrameQM_THD_V";
inline constexpr char QM_THD_I[] = "TFrameQM_THD_I";
inline constexpr char QM_PhaseSequence[] = "TFrameQM_PhaseSequence";
inline constexpr char QM_PhaseAngle[] = "TFrameQM_PhaseAngle";
inline constexpr char QM_IOModules1[] = "TFrameQM_IOModules1";
inline constexpr char QM_IOModules2[] = "TFrameQM_IOModules2";
inline constexpr char QM_MaxMin[] = "TFrameQM_MaxMin";
inline constexpr char QM_SOE[] = "TFrameQM_SOE";
inline constexpr char QM_Alarm[] = "TFrameQM_Alarm";
inline constexpr char QMG_DataLog[] = "TFrameQMG_DataLog";
inline constexpr char QM_SystemStatus[] = "TFrameQM_SystemStatus";
inline constexpr char QM_MeterInfo[] = "TFrameQM_MeterInfo";
inline constexpr char QMB_BaseSettings[] = "TFrameQMB_BaseSettings";
inline constexpr char QMG_BaseSettings[] = "TFrameQMG_BaseSettings";
inline constexpr char QM_BaseSettings[] = "TFrameQM_BaseSettings";
inline constexpr char QM_IOModules1Settings[] = "TFrameQM_IOModules1Settings";
inline constexpr char QM_IOModules2Settings[] = "TFrameQM_IOModules2Settings";
inline constexpr char QM_AlarmSettings[] = "TFrameQM_AlarmSettings";
inline constexpr char QM_NetModuleSettings[] = "TFrameQM_NetModuleSettings";
inline constexpr char QM_NetModuleSettings2[] = "TFrameQM_NetModuleSettings2";
inline constexpr char QMG_DataLog1Settings[] = "TFrameQMG_DataLog1Settings";
inline constexpr char QMG_DataLog2Settings[] = "TFrameQMG_DataLog2Settings";
inline constexpr char QMG_DataLog3Settings[] = "TFrameQMG_DataLog3Settings";
inline constexpr char QMT_TOUSettings[] = "TFrameQMT_TOUSettings";
inline constexpr char QMT_TOUHolidaySettings[] = "TFrameQMT_TOUHolidaySettings";
inline constexpr char QM_PulseInputSettings[] = "TFrameQM_PulseInputSettings";
inline constexpr char QM_AnalogInputSettings[] = "TFrameQM_AnalogInputSettings";
inline constexpr char QMP_Waveform[] = "TFrameQMP_Waveform";
inline constexpr char QMP_EventLog[] = "TFrameQMP_EventLog";
inline constexpr char QMP_WaveSettings[] = "TFrameQMP_WaveSettings";
inline constexpr char QMB_BACnetModuleSettings[] = "TFrameQMB_BACnetModuleSettings";
inline constexpr char QMB_CustomReadSettings[] = "TFrameQMB_CustomReadSettings";
}  // namespace DornixVIPages

// The UI frame of a Dornix VI device window: the two explorer trees pruned by model, the page
// factory, the writing controls by the polling state, the relay switches of the I/O module
// pages, and the reply display's routing of each block to the page shown.
class TFormDornixVI : public TSeriesFrame<TFrameQM_Page, TFormDornixVI> {
    Q_OBJECT
public:
    static const PageTable Pages;

    explicit TFormDornixVI(TFormDeviceLogic* owner);

    // The nodes a model lacks are pruned.
    void BuildTrees() override;
    void PageCreated() override;
    void UpdateCommState() override;
    void RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values) override;

    TFormDornixVIForm* DornixVIForm() const;

    // The relay buttons of the I/O module pages: the write gate, the question by the state the
    // meter reported last for the coil, then the coil write and the coil read-back. Module 11, 31,
    // 12 or 32; coil 0..7.
    void SwitchRelay1(int module, int coil);
    void SwitchRelay2(int module, int coil);

    // Per-page adjustments by the meter's configuration; each acts only on its own pages.
    void EnableModuleGroups1();
    void EnableModuleGroups2();
    void EnableModuleSettingsGroups();
    void ApplyLineToLineWiring();
    // The optional settings nodes ("Net Module 2", "BACnet Module", "Custom Read") as the logic
    // form's settings groups have them for the firmware the meter reported.
    void AdjustSettingsTree();

    // A counting input of an I/O module keeps its count.
    bool InputShowsState(int input) const override;

private:
    void SwitchRelay(int relayName, int coil);
    void EnableModuleGroups(int group);
    void ShowPageParts(uint16_t start, const QList<uint16_t>& words);
    void ShowIdentityParts();
    void ShowPulseInputTypes(const QList<uint16_t>& words);
    void ShowAnalogInputModules();
    void ShowModuleTypes(const QList<uint16_t>& words);

    template <class T = QWidget>
    T* Control(const QString& name) const;
};

template <class T>
T* TFormDornixVI::Control(const QString& name) const
{
    return CurrentPage ? CurrentPage->findChild<T*>(name) : nullptr;
}
