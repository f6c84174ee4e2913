#include "series/selvar680/frmSelvar680Form.h"

QList<Selvar680Block> Selvar680DataLogBlocks() { return {}; }

void TFormSelvar680Form::AddDataLogRegisterItem(uint16_t) {}
void TFormSelvar680Form::SendDataLog1Settings() { SendDataLogSettings(0); }
void TFormSelvar680Form::SendDataLog2Settings() { SendDataLogSettings(1); }
void TFormSelvar680Form::SendDataLog3Settings() { SendDataLogSettings(2); }
void TFormSelvar680Form::SendDataLogSettings(int) {}
QString TFormSelvar680Form::DateToQueryBytes(const QDate&) { return {}; }
QString TFormSelvar680Form::TimeToQueryBytes(const QTime&) { return {}; }
QString TFormSelvar680Form::JoinSemicolonList(const QStringList&) { return {}; }
void TFormSelvar680Form::SplitSemicolonList(const QString&, QStringList& list) { list.clear(); }
void TFormSelvar680Form::RequestDataLogWindow(int, int) {}
void TFormSelvar680Form::ContinueDataLog1Reading(int windowIndex) { ContinueDataLogReading(0, windowIndex); }
void TFormSelvar680Form::ContinueDataLog2Reading(int windowIndex) { ContinueDataLogReading(1, windowIndex); }
void TFormSelvar680Form::ContinueDataLog3Reading(int windowIndex) { ContinueDataLogReading(2, windowIndex); }
void TFormSelvar680Form::ContinueDataLogReading(int, int) {}
void TFormSelvar680Form::FormatDataLogValue(uint16_t, const QList<uint16_t>&, QString& text) const { text.clear(); }
bool TFormSelvar680Form::SaveGridAsText(const TStringGrid&, const QString&) const { return false; }
bool TFormSelvar680Form::SaveGridAsCsv(const TStringGrid&, const QString&) const { return false; }
bool TFormSelvar680Form::SaveGridAsExcel(const TStringGrid&, const QString&) const { return false; }
QString TFormSelvar680Form::StripTrailingUnit(const QString& text) { return text; }
void TFormSelvar680Form::FillDataLogParameterList(const QComboBox*, QListWidget*) const {}
QString TFormSelvar680Form::DataLogRegisterName(uint16_t, bool) const { return {}; }
int TFormSelvar680Form::FindDataLogRegister(const QString&) const { return -1; }
int TFormSelvar680Form::DataLogRegisterSize(uint16_t) const { return 2; }
void TFormSelvar680Form::AppendDataLogRegister(const QString&, QString&, int&) const {}
QStringList TFormSelvar680Form::DataLogParameterNames(int) const { return {}; }
