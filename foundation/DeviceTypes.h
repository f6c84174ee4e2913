#pragma once

#include <QList>
#include <QString>

#include <functional>

class TFormDeviceLogic;
struct TLogItems;

// One row of the table of the 18 device types the user can choose. The index is what the
// settings file stores; the rows of one series are consecutive and the series' first index
// plus the model index gives the type index.
struct DeviceTypeRow {
    int Index;
    QString Text;     // DeviceTypeName, the item text of the type list
    int SeriesBase;   // first type index of the series: 0 (Z), 4, 8, 12, 14, 16
    int SeriesCount;  // number of types of the series
    int ModelIndex;   // what the logic form receives; the Z series gets its model number 1..4
};

// The 18 rows in index order.
const QList<DeviceTypeRow>& DeviceTypeTable();
// The row of a type index; nullptr outside 0..17.
const DeviceTypeRow* DeviceTypeOf(int typeIndex);

inline constexpr int DeviceTypeCount = 18;
// The type the Add Device dialog proposes first ("Dornix VI").
inline constexpr int DefaultDeviceType = 8;

// What a meter series registers for its rows of the table. A type whose series has not
// registered is "not available": the factory creates nothing and the dialog does not offer it.
struct DeviceSeries {
    int Base = -1;  // first type index of the series (4, 8, 12, 14 or 16)

    // Creates the series' logic form for the type's place among the series' rows (0 for its
    // first type; CreateDeviceForType gives it); the form builds its UI frame. The factory owns
    // the window from here on.
    std::function<TFormDeviceLogic*(int place)> CreateDevice;

    // Number of logging flags the settings file's MonItems list carries for the series, and
    // how they reach the window (in the series' order; flags beyond the stored list are false).
    int LogItemCount = 0;
    std::function<void(TFormDeviceLogic* device, const QList<bool>& flags)> SetLogItems;
    // The same order as members of the window's DeviceLogItems, by which the settings file keeps
    // the flags the window logs now (a change made in the data-log settings dialog included).
    QList<bool TLogItems::*> LogItemOrder;

    // Puts the device address (decimal text) into the settings model's Address field when a
    // window is restored, so that the series writes it to the device-settings file.
    std::function<void(TFormDeviceLogic* device, const QString& address)> SetSettingsAddress;

    // Whether a window belongs to the series (by its logic class); a window of another class
    // is left alone when a model is adopted.
    std::function<bool(const TFormDeviceLogic* device)> IsSeriesDevice;

    // The description a window takes after its type followed the reported model, when the
    // description was the old type text; empty: the new type text.
    std::function<QString(const TFormDeviceLogic* device)> AdoptedDescription;
};

// Registers (or replaces) the series whose rows start at series.Base.
void RegisterDeviceSeries(const DeviceSeries& series);
// Removes a registration (tests).
void UnregisterDeviceSeries(int base);
// The series serving a type index, or nullptr when the type is not available.
const DeviceSeries* DeviceSeriesOf(int typeIndex);
bool DeviceTypeAvailable(int typeIndex);
// The window the device factory makes for a type index, as the Add Device dialog's choice makes
// it (the series takes the type's place among its rows); null where the type is not available.
TFormDeviceLogic* CreateDeviceForType(int typeIndex);

// The function that registers the series built into the program (series/BuiltInSeries), which
// the program installs at start; it runs once, before the first look-up after it is installed.
void SetBuiltInSeries(void (*registerBuiltIns)());

// Installs a series for the life of the object and puts back what was registered before
// (tests register stand-in series this way).
class ScopedDeviceSeries {
public:
    explicit ScopedDeviceSeries(const DeviceSeries& series);
    ~ScopedDeviceSeries();
    ScopedDeviceSeries(const ScopedDeviceSeries&) = delete;
    ScopedDeviceSeries& operator=(const ScopedDeviceSeries&) = delete;

private:
    int m_base;
    bool m_hadPrevious = false;
    DeviceSeries m_previous;
};

// Keeps every registration as it is now and puts them all back at the end of the scope,
// whatever was registered or removed meanwhile (tests that withdraw series).
class ScopedDeviceSeriesRegistry {
public:
    ScopedDeviceSeriesRegistry();
    ~ScopedDeviceSeriesRegistry();
    ScopedDeviceSeriesRegistry(const ScopedDeviceSeriesRegistry&) = delete;
    ScopedDeviceSeriesRegistry& operator=(const ScopedDeviceSeriesRegistry&) = delete;

private:
    QList<DeviceSeries> m_saved;
};
