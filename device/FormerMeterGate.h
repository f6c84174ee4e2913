#pragma once

class QString;
class QWidget;
class TFormDeviceLogic;

// A command of the settings page shown writes from the settings model. Where a block the page reads
// has not been read from the meter behind the window since the last moment another meter may
// answer (never read yet, still on its way, failed without a word of it come, or read from a
// former meter: TFormDeviceLogic::GroupsReadFromFormerMeter), the model holds for it no word of
// this meter's, and the command waits: the page's reads go again and the user is told, under
// command, what is being read (the not-reported rule); false then. True for any other page and state.
bool PageReadFromMeterBehind(TFormDeviceLogic& logic, const QWidget* page, const QString& command);
