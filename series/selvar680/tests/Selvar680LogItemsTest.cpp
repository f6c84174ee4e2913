/*
 * Checks how the form names, labels, lists and encodes the registers that can be logged. An
 * address gives a name and a label, a label or a list entry such as "2024: R1> Watt A (Incoming)"
 * gives the address back, and an entry is finally turned into request bytes. The tests follow that
 * path both ways and for models 0 and 1, because an address can hold an item on one model and none
 * on the other. The lookups are called directly on a fresh form, with no meter reply fed in.
 */
#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QListWidget>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormSelvar680Form;

// Construction alone is not enough: FormCreate runs as a second step, so a test gets the form only
// after both. The caller owns it.
std::unique_ptr<F> FormOfModel(int model)
{
    auto form = std::make_unique<F>(nullptr, model);
    form->FormCreate();
    return form;
}

TEST(Selvar680LogItems, NamesAndLabelsByModel)
{
    // A label is the group, "> " and the name, with "(Incoming)" added where the name carries no
    // channel: 0x2024 gives "R1> Watt A (Incoming)", 0x2D92 gives "D2> Watt A (Pred.) (CH101)".
    // The DI items go without that ending. Two empty strings mean that no item starts at the
    // address on that model: model 0 has none at 0x2000, and 0x2025 is only the second word of the
    // value at 0x2024.
    const struct {
        int model;
        uint16_t address;
        const char* name;
        const char* label;
    } rows[] = {
        {1, 0x2024, "Watt A", "R1> Watt A (Incoming)"},
        {0, 0x2024, "Watt A", "R1> Watt A (Incoming)"},
        {1, 0x2000, "Frequency", "R1> Frequency (Incoming)"},
        {0, 0x2000, "", ""},
        {1, 0x2025, "", ""},
        {1, 0x2D92, "Watt A (Pred.) (CH101)", "D2> Watt A (Pred.) (CH101)"},
        {0, 0x2D92, "Watt A (Pred.) (CH101)", "D2> Watt A (Pred.) (CH101)"},
        {0, 0x2D87, "", ""},
        {1, 0x21DA, "VAR Total (CH301/201)", "R2> VAR Total (CH301/201)"},
        {1, 0x3206, "Harmonic V A 3rd", "H1> Harmonic V A 3rd (Incoming)"},
        {0, 0x3206, "", ""},
        {1, 0x352E, "Unbalance I (CH301/201)", "H2> Unbalance I (CH301/201)"},
        {1, 0x3533, "Unbalance I (CH306/206)", "H2> Unbalance I (CH306/206)"},
        {1, 0x3222, "Harmonic V A 31st", "H1> Harmonic V A 31st (Incoming)"},
        {1, 0x3213, "Harmonic V A 16th", "H1> Harmonic V A 16th (Incoming)"},
        {1, 0x3219, "Harmonic V A 22nd", "H1> Harmonic V A 22nd (Incoming)"},
        {1, 0x3262, "Harmonic V A Crest Factor", "H1> Harmonic V A Crest Factor (Incoming)"},
        {1, 0x352D, "Harmonic I A 31st (CH118)", "H2> Harmonic I A 31st (CH118)"},
        {1, 0x32D5, "K Factor (CH118)", "H2> K Factor (CH118)"},
        {1, 0x2626, "Ep_c (Normal)", "E2> Ep_c (Normal) (Incoming)"},
        {0, 0x2900, "Ep (Total)", "E3> Ep (Total) (Incoming)"},
        {0, 0x26DE, "Ep (Sharp) (CH301/201)", "E5> Ep (Sharp) (CH301/201)"},
        {1, 0x2B40, "Es_a (CH101)", "E4> Es_a (CH101)"},
        {0, 0x2B40, "", ""},
        {0, 0x2536, "Ep (CH306/206)", "E4> Ep (CH306/206)"},
        {0, 0x3A1E, "DI8 Value", "DI> DI8 Value"},
        {1, 0x3A00, "DI1 Counter", "DI> DI1 Counter"},
    };
    for (const auto& row : rows) {
        const auto form = FormOfModel(row.model);
        EXPECT_EQ(form->DataLogRegisterName(row.address, false), QString::fromLatin1(row.name))
            << row.model << " " << std::hex << row.address;
        EXPECT_EQ(form->DataLogRegisterLabel(row.address), QString::fromLatin1(row.label))
            << row.model << " " << std::hex << row.address;
    }
}

TEST(Selvar680LogItems, ParameterListsOfTheCategories)
{
    // The category is taken from the current index, not from the text, so plain numbers serve as
    // the 13 entries.
    QComboBox categories;
    for (int i = 0; i < 13; ++i)
        categories.addItem(QString::number(i));
    QListWidget list;
    auto names = [&list] {
        QStringList n;
        for (int i = 0; i < list.count(); ++i)
            n << list.item(i)->text();
        return n;
    };

    const auto model1 = FormOfModel(1);
    categories.setCurrentIndex(4);
    model1->FillDataLogParameterList(&categories, &list);
    EXPECT_EQ(names(), (QStringList{"Ep_a", "Ep_b", "Ep_c", "Ep", "Eq_a", "Eq_b", "Eq_c", "Eq", "Es_a", "Es_b",
                                    "Es_c", "Es"}));

    const auto model0 = FormOfModel(0);
    categories.setCurrentIndex(1);
    model0->FillDataLogParameterList(&categories, &list);
    const QStringList users = names();
    // Stops the test here on a wrong size, since the lines below index into the list. The 24 names
    // are 18 single channels, CH101 to CH118 at 0 to 17, then six three-phase groups from 18 on.
    ASSERT_EQ(users.size(), 24);
    EXPECT_EQ(users.first(), QStringLiteral("Watt A (CH101)"));
    EXPECT_EQ(users[17], QStringLiteral("Watt A (CH118)"));
    EXPECT_EQ(users[18], QStringLiteral("Watt Total (CH301/201)"));
    EXPECT_EQ(users.last(), QStringLiteral("Watt Total (CH306/206)"));

    categories.setCurrentIndex(12);
    model0->FillDataLogParameterList(&categories, &list);
    // The list still held the 24 names of category 1, so an empty result also shows that a fill
    // replaces the old entries instead of adding to them.
    EXPECT_TRUE(names().isEmpty()) << "model 0 has no harmonics";

    // No category chosen: the list stays as it was.
    model1->FillDataLogParameterList(&categories, &list);
    const int harmonics = list.count();
    categories.setCurrentIndex(-1);
    model1->FillDataLogParameterList(&categories, &list);
    EXPECT_EQ(list.count(), harmonics);

    // The item counts of model 1 by category.
    const int counts[] = {33, 18 * 6 + 6 * 5, 45, 18 * 12 + 6 * 9, 12, 20, 20, 72, 120, 120, 16, 108, 54 + 558 + 6};
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(model1->DataLogParameterNames(c).size(), counts[c]) << c;
}

// Walks the address range and takes each label back to its register. A label used twice would make
// the lookup ambiguous, so uniqueness and the round trip are checked together.
TEST(Selvar680LogItems, LabelsAreUniqueAndFindTheirRegister)
{
    for (int model : {0, 1}) {
        const auto form = FormOfModel(model);
        QSet<QString> labels;
        int items = 0;
        for (int address = 0x2000; address <= 0x3A1F; ++address) {
            const QString label = form->DataLogRegisterLabel(uint16_t(address));
            if (label.isEmpty())
                continue;
            ++items;
            EXPECT_FALSE(labels.contains(label)) << label.toStdString();
            labels.insert(label);
            EXPECT_EQ(form->FindDataLogRegister(label), address) << label.toStdString();
            // Only the number part is put in upper case, before the label is joined on, so the
            // label keeps its own case: 0x2d92 becomes "2D92: D2> Watt A (Pred.) (CH101)".
            const QString entry = QStringLiteral("%1: ").arg(address, 4, 16, QLatin1Char('0')).toUpper() + label;
            EXPECT_EQ(form->DataLogItemRegister(entry), address) << entry.toStdString();
        }
        EXPECT_EQ(items, model == 1 ? 1592 : 436);
    }
}

TEST(Selvar680LogItems, LookupSizeAndRequestBytes)
{
    const auto form = FormOfModel(1);
    // The "2024: " prefix may be left out, but what follows must be the whole label: without its
    // group or its "(Incoming)" it finds nothing and gives -1.
    EXPECT_EQ(form->FindDataLogRegister(QStringLiteral("2024: R1> Watt A (Incoming)")), 0x2024);
    EXPECT_EQ(form->FindDataLogRegister(QStringLiteral("R1> Watt A (Incoming)")), 0x2024);
    EXPECT_EQ(form->FindDataLogRegister(QStringLiteral("R1> Watt A")), -1);
    EXPECT_EQ(form->FindDataLogRegister(QStringLiteral("Watt A (Incoming)")), -1) << "no group";
    EXPECT_EQ(form->FindDataLogRegister(QStringLiteral("R2> Watt A (Incoming)")), -1) << "another group's label";

    // Harmonic items take one register, so the orders lie one address apart (2nd at 0x3205, 3rd at
    // 0x3206). Other values take two, and the second word, as 0x2001 here, answers 2 as well.
    EXPECT_EQ(form->DataLogRegisterSize(0x3205), 1);
    EXPECT_EQ(form->DataLogRegisterSize(0x32A2), 1);
    EXPECT_EQ(form->DataLogRegisterSize(0x2024), 2);
    EXPECT_EQ(form->DataLogRegisterSize(0x2001), 2);

    QString request;
    int count = 0;
    // Both the text and the count are carried on from call to call. Each register adds a comma and
    // its two bytes in hex, so the one-word 0x3205 adds ",32,05" and the two-word 0x2024 adds
    // itself and 0x2025, which brings the count from 1 to 3.
    form->AppendDataLogRegister(QStringLiteral("3205: H1> Harmonic V A 2nd (Incoming)"), request, count);
    EXPECT_EQ(request, QStringLiteral(",32,05"));
    EXPECT_EQ(count, 1);
    form->AppendDataLogRegister(QStringLiteral("2024: R1> Watt A (Incoming)"), request, count);
    EXPECT_EQ(request, QStringLiteral(",32,05,20,24,20,25"));
    EXPECT_EQ(count, 3);
    // Model 0 has no frequency item: an entry from the other model adds nothing.
    const auto model0 = FormOfModel(0);
    model0->AppendDataLogRegister(QStringLiteral("2000: R1> Frequency (Incoming)"), request, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(request, QStringLiteral(",32,05,20,24,20,25"));
    // An entry of no name is the one register the meter listed, on either model: the second word
    // of a value alone included.
    model0->AppendDataLogRegister(QStringLiteral("2000: "), request, count);
    form->AppendDataLogRegister(QStringLiteral("2025: "), request, count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(request, QStringLiteral(",32,05,20,24,20,25,20,00,20,25"));
}

} // namespace
