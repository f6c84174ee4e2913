#pragma once

#include "DornixVIFrameFixture.h"
#include "tests/support/RegisterWords.h"

#include <QLabel>
#include <QTreeWidget>


// The series' own pages, opened as the tree opens them, fed with blocks through the logic form.
class DornixVIPageFixture : public DornixVIFrameFixture {
protected:
    template <class T = TFrameQM_Page>
    T* Open(int pageIndex)
    {
        Frame()->ShowPage(pageIndex);
        return qobject_cast<T*>(Frame()->CurrentPage.data());
    }

    // A block as the meter answers it: decoded by the logic form, then shown by the frame.
    void Reply(uint16_t start, const QList<uint16_t>& words) { form->F03Response(start, words); }

    QString Text(const QString& name) const
    {
        const QLabel* label = Frame()->CurrentPage ? Frame()->CurrentPage->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QStringLiteral("<no %1>").arg(name);
    }

    QWidget* Widget(const QString& name) const
    {
        return Frame()->CurrentPage ? Frame()->CurrentPage->findChild<QWidget*>(name) : nullptr;
    }

    // Not hidden by itself (its panel may be; the page is not on screen in the tests).
    bool Shown(const QString& name) const
    {
        const QWidget* w = Widget(name);
        return w && !w->isHidden();
    }

    QStringList Row(const QString& list, int row) const
    {
        const auto* view = Frame()->CurrentPage->findChild<QTreeWidget*>(list);
        QStringList cells;
        if (!view || row >= view->topLevelItemCount())
            return cells;
        for (int c = 0; c < view->columnCount(); ++c)
            cells << view->topLevelItem(row)->text(c);
        return cells;
    }

    static QList<uint16_t> Zeros(int count) { return QList<uint16_t>(count, 0); }
};
