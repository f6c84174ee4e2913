#pragma once

// The moments at which what a meter reported stays with a window or goes (the register words,
// coil states and every copy a series keeps), applied to a series' window on its connection as
// the program meets them; each series' tests run their commands after each of them.

#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "tests/support/kit/FirstShowTimers.h"

#include <QList>

#include <array>
#include <functional>

enum class MeterMoment {
    DisconnectAndConnect,  // the same meter again: what it reported stays
    AddressEdit,           // the user's edit to another address
    OtherConnection,       // the window moved behind another connection
    OtherIdentity,         // an identity reply unlike the one before (the probe's)
    LineEdit,              // the connection's line edited while stopped (port, host, type)
};

struct MeterMomentCase {
    MeterMoment moment;
    const char* name;
    bool kept;  // what the meter reported before stays
};

inline const std::array<MeterMomentCase, 5>& MeterMoments()
{
    static const std::array<MeterMomentCase, 5> moments{{
        {MeterMoment::DisconnectAndConnect, "a Disconnect and Connect", true},
        {MeterMoment::AddressEdit, "the user's edit to another address", false},
        {MeterMoment::OtherConnection, "a move to another connection", false},
        {MeterMoment::OtherIdentity, "another identity", false},
        {MeterMoment::LineEdit, "an edit of the connection's line", false},
    }};
    return moments;
}

// Applies the moment to form, which polls on connection (and polls there again afterwards).
// otherIdentity hands the window the identity reply of another meter (the series' own words);
// a Disconnect and Connect leaves the identification probe queued, as Connect does. A moment
// makes the window's frame anew: a page the test holds is looked up again afterwards, and the
// new frame's first-show timer is the test's.
inline void ApplyMeterMoment(TFormDeviceLogic& form, TFormPModbus& connection, MeterMoment moment,
                             const std::function<void()>& otherIdentity)
{
    switch (moment) {
    case MeterMoment::DisconnectAndConnect:
        connection.Started = false;
        form.PollingStopped();
        connection.Started = true;
        form.PollingStarted();
        break;
    case MeterMoment::AddressEdit:
        form.MoveToAddress(uint8_t(form.DeviceAddress % 247 + 1));
        break;
    case MeterMoment::OtherConnection: {
        TFormPModbus other;
        other.AddDevice(&form);
        connection.AddDevice(&form);
        break;
    }
    case MeterMoment::OtherIdentity:
        otherIdentity();
        break;
    case MeterMoment::LineEdit:
        // The edit reaches the windows registered with the connection: a fixture's window that
        // only points at it is registered as the program registers its windows.
        if (!connection.DeviceList.contains(&form))
            connection.DeviceList.append(&form);
        connection.Started = false;
        form.PollingStopped();
        // The connection tells the windows it lists, as the program's list them all (a fixture's
        // window may only point at it).
        if (!connection.DeviceList.contains(&form))
            connection.DeviceList.append(&form);
        connection.LineChanged();
        connection.Started = true;
        form.PollingStarted();
        // The reads Connect queues for the page shown go out before the user's next command.
        form.PageQueue.clear();
        break;
    }
    StopFirstShow(&form);
}

// A row of a series' moments table: one of the moments above applied to the window, or a way of
// the series' own by which another meter may answer (another identity by a page's read).
struct MeterMomentRow {
    const char* name;
    bool kept;
    std::function<void()> apply;
};

// The moments above as rows, each applied by apply (which finds the window and its connection when
// the row runs: a table may make its window anew for each row). A series appends its own rows.
inline QList<MeterMomentRow> MeterMomentRows(const std::function<void(MeterMoment)>& apply)
{
    QList<MeterMomentRow> rows;
    for (const MeterMomentCase& moment : MeterMoments())
        rows.append({moment.name, moment.kept, [apply, m = moment.moment] { apply(m); }});
    return rows;
}
