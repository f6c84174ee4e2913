#pragma once

#include "series/dornix_n/tests/DornixTNFrameFixture.h"
#include "series/dornix_vi/tests/DornixVIFrameFixture.h"
#include "series/dornix_n/frmQNT_TOUSettings.h"
#include "series/dornix_vi/frmQMT_TOUHolidaySettings.h"
#include "series/dornix_vi/frmQMT_TOUSettings.h"
#include "series/tou/TOUEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

// The editors as a series window shows them: its time-of-use page or its ten-year holiday page,
// fed with meter replies through the logic form, the page queue read back as request texts.
template <class Base>
class TOUPageFixture : public Base {
protected:
    template <class T = QWidget>
    T* Find(const QString& name) const
    {
        return this->Frame()->CurrentPage ? this->Frame()->CurrentPage->template findChild<T*>(name) : nullptr;
    }
    QString EditText(const QString& name) const
    {
        const auto* edit = Find<QLineEdit>(name);
        return edit ? edit->text() : QStringLiteral("<no %1>").arg(name);
    }
    void Type(const QString& name, const QString& text) { Find<QLineEdit>(name)->setText(text); }
    void Click(const QString& name) { Find<QPushButton>(name)->click(); }
    void Tick(const QString& name, bool on) { Find<QCheckBox>(name)->setChecked(on); }

    void Reply(uint16_t start, int count, const std::function<void(QList<uint16_t>&)>& fill = {})
    {
        QList<uint16_t> words(count, 0);
        if (fill)
            fill(words);
        this->form->F03Response(start, words);
    }
    QStringList& Queue() { return this->form->PageQueue; }
};

using VIPages = TOUPageFixture<DornixVIFrameFixture>;
using NPages = TOUPageFixture<DornixTNFrameFixture>;

// Rows of a ten-year range whose other definitions lie outside it: every row needs a date.
inline HolidayDefinitions QuietDefinitions()
{
    HolidayDefinitions d;
    d.dates.fill(QStringLiteral("01/01/2000"));
    return d;
}
