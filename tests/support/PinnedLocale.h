#pragma once

#include <QLocale>

// Pins the default locale for the life of the object, so texts that follow the user's regional
// settings (decimal separator, short date, long time) are the same on every machine.
class PinnedLocale {
public:
    explicit PinnedLocale(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates))
        : m_saved(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~PinnedLocale() { QLocale::setDefault(m_saved); }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;

private:
    QLocale m_saved;
};
