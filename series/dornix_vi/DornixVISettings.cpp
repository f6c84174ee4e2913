#include "series/dornix_vi/DornixVISettings.h"

DornixVISettings::DornixVISettings() = default;

QString DornixVISettings::Text(const QString& key) const { return m_values.value(key).toString(); }
void DornixVISettings::SetText(const QString& key, const QString& value) { m_values.insert(key, value); }
int DornixVISettings::Choice(const QString& key) const { return m_values.value(key, 0).toInt(); }
void DornixVISettings::SetChoice(const QString& key, int value) { m_values.insert(key, value); }
bool DornixVISettings::Flag(const QString& key) const { return m_values.value(key, false).toBool(); }
void DornixVISettings::SetFlag(const QString& key, bool value) { m_values.insert(key, value); }
double DornixVISettings::Number(const QString& key) const { return m_values.value(key, 0.0).toDouble(); }
void DornixVISettings::SetNumber(const QString& key, double value) { m_values.insert(key, value); }
QDate DornixVISettings::Date(const QString& key) const { return m_values.value(key).toDate(); }
void DornixVISettings::SetDate(const QString& key, const QDate& value) { m_values.insert(key, value); }
QTime DornixVISettings::Time(const QString& key) const { return m_values.value(key).toTime(); }
void DornixVISettings::SetTime(const QString& key, const QTime& value) { m_values.insert(key, value); }
