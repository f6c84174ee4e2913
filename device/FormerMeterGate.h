#pragma once

class QString;
class QWidget;
class TFormDeviceLogic;

// A command of the settings page shown writes from the settings model. Where the model still holds
// for the page what a meter reported before the last moment another meter may answer
// (TFormDeviceLogic::GroupsReadFromFormerMeter) and the page has not read it from this meter yet,
// the command waits: the page's reads go again and the user is told, under command, what is
// being read (the not-reported rule); false then. True for any other page and state.
bool PageReadFromMeterBehind(TFormDeviceLogic& logic, const QWidget* page, const QString& command);
