#include "app/PlainTextLabels.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// Texts from meters and files may begin like a tag: every label shows them as written.
TEST(PlainTextLabelsTest, LabelsOfAnyWindowShowMarkupAsWritten)
{
    PlainTextLabels filter;
    qApp->installEventFilter(&filter);
    const QString name = QStringLiteral("<b>Feeder</b> <img src=x>");

    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* before = new QLabel(name, &page);
    layout->addWidget(before);
    page.show();
    auto* later = new QLabel(&page); // made after the page showed, as pages fill themselves
    layout->addWidget(later);
    later->show();
    later->setText(name);

    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Delete the device %1?").arg(name));
    box.show();

    for (const QLabel* label : {before, later})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    for (const QLabel* label : box.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    box.hide();
    qApp->removeEventFilter(&filter);
}
