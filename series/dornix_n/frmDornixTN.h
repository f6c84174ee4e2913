#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ChildLookup.h"
#include "device/SeriesFrame.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

class TFormDornixTNForm;
class TFrameQN_Page;

// The page classes of the series, by name: the frame's tables dispatch on them and the page
// factory makes each under its own name.
namespace DornixTNPages {
inline constexpr char QN_Base[] = "TFrameQN_Base";
inline constexpr char QNT_Base[] = "TFrameQNT_Base";
inline constexpr char QNW_Base[] = "TFrameQNW_Base";
inline constexpr char QNT_DIDO[] = "TFrameQNT_DIDO";
inline constexpr char QNT_RTEnergy[] = "TFrameQNT_RTEnergy";
inline constexpr char QN_EnergyTHD[] = "TFrameQN_EnergyTHD";
inline constexpr char QNT_SumTimeEnergy[] = "TFrameQNT_SumTimeEnergy";
inline constexpr char QNT_UltimoTimeEnergy[] = "TFrameQNT_UltimoTimeEnergy";
inline constexpr char QN9_SumTimeEnergy[] = "TFrameQN9_SumTimeEnergy";
inline constexpr char QN9_UltimoTimeEnergy[] = "TFrameQN9_UltimoTimeEnergy";
inline constexpr char QNT_MaxMin[] = "TFrameQNT_MaxMin";
inline constexpr char QNT_SOE[] = "TFrameQNT_SOE";
inline constexpr char QN_MeterInfo[] = "TFrameQN_MeterInfo";
inline constexpr char QNT_MeterInfo[] = "TFrameQNT_MeterInfo";
inline constexpr char QN9_MeterInfo[] = "TFrameQN9_MeterInfo";
inline constexpr char QN_BaseSettings[] = "TFrameQN_BaseSettings";
inline constexpr char QNT_BaseSettings[] = "TFrameQNT_BaseSettings";
inline constexpr char QNW_BaseSettings[] = "TFrameQNW_BaseSettings";
inline constexpr char QN9_BaseSettings[] = "TFrameQN9_BaseSettings";
inline constexpr char QN_OutputSettings[] = "TFrameQN_OutputSettings";
inline constexpr char QNT_OutputSettings[] = "TFrameQNT_OutputSettings";
inline constexpr char QN9_OutputSettings[] = "TFrameQN9_OutputSettings";
inline constexpr char QNT_TOUSettings[] = "TFrameQNT_TOUSettings";
inline constexpr char QNT_TOUHolidaySettings[] = "TFrameQNT_TOUHolidaySettings";
inline constexpr char QNT_PulseInputSettings[] = "TFrameQNT_PulseInputSettings";
inline constexpr char QN_THD_V[] = "TFrameQN_THD_V";
inline constexpr char QN_THD_I[] = "TFrameQN_THD_I";
inline constexpr char QNB_THD_V[] = "TFrameQNB_THD_V";
inline constexpr char QNB_THD_I[] = "TFrameQNB_THD_I";
inline constexpr char QN9_THD_V[] = "TFrameQN9_THD_V";
inline constexpr char QN9_THD_I[] = "TFrameQN9_THD_I";
inline constexpr char QNB_NetModuleSettings[] = "TFrameQNB_NetModuleSettings";
inline constexpr char QNB_NetModuleSettings2[] = "TFrameQNB_NetModuleSettings2";
inline constexpr char QN9_TouDemand[] = "TFrameQN9_TouDemand";
inline constexpr char QN9_THD_total[] = "TFrameQN9_THD_total";
inline constexpr char QN9_Alarm[] = "TFrameQN9_Alarm";
inline constexpr char QN9_PQEvent[] = "TFrameQN9_PQEvent";
inline constexpr char QN9_PhaseSequence[] = "TFrameQN9_PhaseSequence";
inline constexpr char QN9_PhaseAngle[] = "TFrameQN9_PhaseAngle";
}  // namespace DornixTNPages

// The UI frame of a Dornix-N device window: the Readings and Settings trees pruned by model and
// firmware generation, the node-to-page mapping and the page factory, the writing controls by
// the polling state, the line-to-line wiring on the page shown, the refused-write message, and
// the display of every holding-register block on the page shown (frmDornixTNReplies.cpp).
class TFormDornixTN : public TSeriesFrame<TFrameQN_Page, TFormDornixTN> {
    Q_OBJECT
public:
    static const PageTable Pages;

    explicit TFormDornixTN(TFormDeviceLogic* owner);

    // The nodes a model or firmware lacks are deleted.
    void BuildTrees() override;
    void PageCreated() override;
    void UpdateCommState() override;
    void RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values) override;
    // A reply the page kept while out of view, shown now that it is in view.
    void ShowKeptReply(uint16_t key, const QList<uint16_t>& words);
    // A value of no number keeps the model's value (after telling the user).
    void PageToModel() override;

    // Enables or switches the wiring-dependent controls of the page shown.
    void ApplyLineToLineWiring();

    // The page index of a tree node, -1 for a heading or a caption of no page.
    int PageOfNode(QTreeWidgetItem* node) const override;

    TFormDornixTNForm* DornixTNForm() const;
    // The model index the frame was built for; anything outside 0..2 counts as 3.
    int BuiltModel() const;
    bool FirmwareFrom(const char* version) const;

    // A control of the page shown by object name (none without a page or such a control).
    template <class T = QWidget>
    T* Control(const QString& name) const
    {
        if (!CurrentPage)
            return nullptr;
        // Each name is searched once per page: replies show dozens of values several times a second.
        if (m_lookupPage != CurrentPage) {
            m_lookupPage = CurrentPage;
            m_lookup.reset(CurrentPage);
        }
        return m_lookup.find<T>(name);
    }
    // A label of the page shown takes a text; nothing when the page has no such label.
    void SetLabel(const QString& name, const QString& text) const;

private:
    mutable QPointer<QWidget> m_lookupPage;
    mutable ChildLookup m_lookup;
};
