#pragma once

#include "device/frmDeviceUI.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class TFormDeviceLogic;

// At a moment another meter may answer (TFormDeviceLogic::ForgetMeterReports) the pages' texts
// and flags of the replies they showed go with the frame: a window that has heard a meter marks
// its frame to be made anew (RebuildUIPending) by the path that adopts a reported model
// (ShellHooks::AdoptReportedModel). Inside a reply that happens at the reply's end
// (F03Response); at the user's edits, outside any reply (an address edit, another connection,
// the connection's line edited), RenewFrame makes the frame of the window's own model anew at
// once, keeping the view. A window without a frame makes it anew when it is shown.
void RenewFrame(TFormDeviceLogic& device);

// What the user was on and typed when a frame went: the tab and node of the view, and the fields
// of the settings page shown that the user changed and had not sent. The window keeps it
// (TFormDeviceLogic::Carried) until a frame of its shows that node again: the fields are then
// given back to the same controls, marked changed, so the page says they are unsent and Update
// Device sends them. A frame made again before that (the identity's reply after an address edit,
// a window the window limit minimized) carries the same. The user's own move to another page
// drops it, as a page change drops typed values.
//
// The fields are tagged with the layout they were entered for: the window's model and the
// firmware its page was laid out in (ModelFirmware). They go back only to a page of the same
// model and firmware band (TFormDeviceLogic::FirmwareBand); behind another, every one is dropped
// and the user told once. A typed field is read by others (NoteReadWith: a setpoint by its item
// and operator): it goes back only where each of them shows, once the other typed fields are
// back, what it showed when the field was typed, and keeps going only while the replies of the
// meter now behind the window show the same there; otherwise it is dropped and the user told. So
// with what its value was decoded under that no field shows (a unit an option block gives,
// TDevicePage::DecodeContextOf): the same where it is known here and was known there.
// Those fields are compared, never carried: nothing the user did not type is marked or written.
struct CarriedPage {
    // A field a typed one is read by, as it showed when the user typed.
    struct ReadBy {
        QString name;
        QVariant shown;
        bool enabled = true;  // a field disabled then and now is no reason to drop
    };
    struct Field {
        QString name;       // the control on its page: its object name, or its place (ControlKey)
        QString className;  // its class: another kind of control under that name is another field
        QString caption;    // what the user is told when the field is dropped
        QVariant state;     // what the user made the control show
        bool enabled = true;  // whether it was enabled where it was typed
        QList<ReadBy> readBy;  // the fields its written word depends on
        // What its value was decoded under besides them, and what that is called
        // (TDevicePage::DecodeContextOf): invalid, nothing or not known.
        QVariant context;
        QString contextCaption;
    };
    TFormDeviceUI::View view;
    QString pageClass;
    int model = -1;       // the window's model when the page was laid out
    QString firmware;     // the firmware the page was laid out in
    QList<Field> fields;
    // What the page held besides its controls (TDevicePage::TakeCarriedExtras), and what the
    // user is told of it when it is dropped.
    QVariantList extras;
    QStringList extrasCaptions;
    // The view a frame showed instead, while the node is not in its trees yet (a node a reported
    // block brings): the user is still there until they choose another node.
    std::optional<TFormDeviceUI::View> shownInstead;
};

// What the user is told a carried field is when it is dropped: the caption its refusals use, else
// its label's (a set of buttons: the box it stands in).
QString CarriedFieldCaption(const QWidget* control);

// Before the window's frame goes: its view and the typed fields of its settings page shown.
// What an earlier renewal carried and no frame has shown yet stays carried.
void TakeCarriedPage(TFormDeviceLogic& device);
// A node's page was shown by the frame (TFormDeviceUI::ShowNodePage): the carried fields go back
// to it when it is the carried node; another node chosen by the user drops what was carried.
// firstPages: the frame shows its first pages, which the carried view then replaces.
void GiveBackCarriedPage(TFormDeviceLogic& device, QTreeWidgetItem* node, bool firstPages);
// The view the window's new frame opens with: the carried one, when there is one.
std::optional<TFormDeviceUI::View> CarriedView(const TFormDeviceLogic& device);
// The frame opened its first view: a carried node it lacks is waited for (shownInstead).
void CarriedViewOpened(TFormDeviceLogic& device);
// After a reply: a carried node that a reported block has now brought is shown again, unless
// the user chose another meanwhile.
void ResumeCarriedView(TFormDeviceLogic& device);
