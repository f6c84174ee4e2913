/*
 * Maps a type index to its table row and to the series that creates its device. The table is
 * fixed; the registry, keyed by a series' base index, is filled at run time, and its built-ins are
 * registered at the first use that finds their function set. A lookup goes from index to row, to
 * series base, to registry entry. The scoped classes put registry entries back when destroyed.
 */
#include "foundation/DeviceTypes.h"

#include <QCoreApplication>
#include <QStringList>

#include <map>

namespace {

struct SeriesRows {
    int Base;
    int Count;
    bool ModelNumberFromOne;  // the Z series numbers its models 1..4
    const char* Texts[4];
};

// Series by series, in table order.
constexpr SeriesRows Series[] = {
    {0, 4, true, {"Dornix-PZ", "Dornix-MZ", "Dornix-RZ", "Dornix-SZ"}},
    {4, 4, false, {"Dornix-RN", "Dornix-SN", "Dornix-TN", "Dornix-WN"}},
    {8, 4, false, {"Dornix VI", "Dornix VIG", "Dornix VIT", "Dornix VIP"}},
    {12, 2, false, {"Dornix", "Dornix+"}},
    {14, 2, false, {"Falko 360", "Falko 380"}},
    {16, 2, false, {"Selvar 683", "Selvar 687"}},
};

std::map<int, DeviceSeries>& Registry()
{
    static std::map<int, DeviceSeries> registry;
    return registry;
}

void (*builtInSeries)() = nullptr;

void EnsureBuiltIns()
{
    static bool done = false;
    if (!done && builtInSeries) {
        // Set before the call, because a registerer that uses RegisterDeviceSeries comes back here
        // and would otherwise recurse. While no function is set, done stays false and a later use
        // can still run it.
        done = true;
        builtInSeries();
    }
}

} // namespace

const QList<DeviceTypeRow>& DeviceTypeTable()
{
    static const QList<DeviceTypeRow> table = [] {
        QList<DeviceTypeRow> rows;
        for (const SeriesRows& s : Series) {
            for (int m = 0; m < s.Count; ++m) {
                // Type 2 (base 0, m 2) gets model number 3, type 6 (base 4, m 2) gets 2.
                // DeviceTypeOf uses the type index as list position, so the bases must follow on
                // without gaps.
                rows.append({s.Base + m, QCoreApplication::translate("DeviceTypes", s.Texts[m]), s.Base,
                             s.Count, s.ModelNumberFromOne ? m + 1 : m});
            }
        }
        return rows;
    }();
    return table;
}

const DeviceTypeRow* DeviceTypeOf(int typeIndex)
{
    if (typeIndex < 0 || typeIndex >= DeviceTypeCount)
        return nullptr;
    return &DeviceTypeTable()[typeIndex];
}

void SetBuiltInSeries(void (*registerBuiltIns)())
{
    builtInSeries = registerBuiltIns;
}

void RegisterDeviceSeries(const DeviceSeries& series)
{
    EnsureBuiltIns();
    Registry()[series.Base] = series;
}

void UnregisterDeviceSeries(int base)
{
    EnsureBuiltIns();
    Registry().erase(base);
}

const DeviceSeries* DeviceSeriesOf(int typeIndex)
{
    EnsureBuiltIns();
    const DeviceTypeRow* row = DeviceTypeOf(typeIndex);
    if (!row)
        return nullptr;
    auto it = Registry().find(row->SeriesBase);
    if (it == Registry().end() || !it->second.CreateDevice)
        return nullptr;
    return &it->second;
}

bool DeviceTypeAvailable(int typeIndex) { return DeviceSeriesOf(typeIndex) != nullptr; }

TFormDeviceLogic* CreateDeviceForType(int typeIndex)
{
    const DeviceSeries* series = DeviceSeriesOf(typeIndex);
    // The factory gets the offset from the base, counted from 0 even where model numbers start at
    // 1: type 6 passes 2.
    return series ? series->CreateDevice(typeIndex - series->Base) : nullptr;
}

ScopedDeviceSeries::ScopedDeviceSeries(const DeviceSeries& series)
    : m_base(series.Base)
{
    EnsureBuiltIns();
    auto it = Registry().find(m_base);
    if (it != Registry().end()) {
        m_hadPrevious = true;
        m_previous = it->second;
    }
    RegisterDeviceSeries(series);
}

ScopedDeviceSeries::~ScopedDeviceSeries()
{
    if (m_hadPrevious)
        RegisterDeviceSeries(m_previous);
    else
        UnregisterDeviceSeries(m_base);
}

ScopedDeviceSeriesRegistry::ScopedDeviceSeriesRegistry()
{
    // The built-ins register only once, so they must be in before the copy; registered later, they
    // would be lost when the destructor clears the registry.
    EnsureBuiltIns();
    for (const auto& [base, series] : Registry())
        m_saved.append(series);
}

ScopedDeviceSeriesRegistry::~ScopedDeviceSeriesRegistry()
{
    Registry().clear();
    for (const DeviceSeries& series : std::as_const(m_saved))
        Registry()[series.Base] = series;
}
