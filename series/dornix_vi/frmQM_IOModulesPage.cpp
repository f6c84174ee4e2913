/*
 * Builds one box per I/O module of a group and writes counts and analog values into its labels as
 * register blocks arrive. The constructor names each label after its module and channel, such as
 * LabelM12_DI3, and ShowBlock finds it again by composing the same name, so the two must change
 * together. m_group picks the group's share of the blocks and of the relay coils. Relay clicks
 * take a separate path, through the frame.
 */
#include "series/dornix_vi/frmQM_IOModulesPage.h"

#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The position of a module in the form's DI type masks (M11, M12, M21, M22, M31, M32).
int ModuleSlot(int kind, int group) { return (kind - 1) * 2 + (group - 1); }
// A group has 6 + 4 + 4 = 14 inputs, the step ShowBlock uses between the counters of the two
// groups.
int InputCount(int kind) { return kind == 1 ? 6 : 4; }

}  // namespace

TFrameQM_IOModulesPage::TFrameQM_IOModulesPage(TFormDornixVI* owner, int group)
    : TFrameQM_Page(owner)
    , m_group(group)
{
    for (int kind = 1; kind <= 3; ++kind) {
        const QString m = QStringLiteral("M%1%2").arg(kind).arg(group);
        auto* box = new QGroupBox(QStringLiteral("ZRQ-IO%1%2").arg(kind).arg(group), this);
        box->setObjectName(QStringLiteral("GroupBox") + m);
        auto* grid = new QGridLayout(box);
        int line = 0;
        // Fills columns 0 and 1 of the current line without advancing it; the callers move line
        // on, so that a relay's button can still go into column 2 beside its value.
        const auto addValue = [&](const QString& caption, const QString& name) {
            grid->addWidget(new QLabel(caption, box), line, 0);
            auto* value = new TValueLabel(box, 90);
            value->setObjectName(name);
            grid->addWidget(value, line, 1);
            return value;
        };
        if (kind != 2) {
            for (int relay = 1; relay <= 2; ++relay) {
                addValue(tr("Relay %1:").arg(relay), QStringLiteral("Label%1_RO%2").arg(m).arg(relay));
                auto* button = new QPushButton(tr("Control"), box);
                button->setObjectName(QStringLiteral("Speed%1_RO%2").arg(m).arg(relay));
                // The module number is captured by value, e.g. 1 * 10 + 2 = 12, since kind changes
                // as the loop runs on.
                connect(button, &QPushButton::clicked, this,
                        [this, module = kind * 10 + group, relay] { SwitchRelayClick(module, relay); });
                grid->addWidget(button, line++, 2);
            }
        }
        if (kind == 2)
            for (int ao = 1; ao <= 2; ++ao, ++line)
                addValue(tr("AO %1:").arg(ao), QStringLiteral("Label%1_AO%2").arg(m).arg(ao));
        for (int di = 1; di <= InputCount(kind); ++di, ++line)
            addValue(tr("DI %1:").arg(di), QStringLiteral("Label%1_DI%2").arg(m).arg(di));
        if (kind == 3)
            for (int ai = 1; ai <= 2; ++ai, ++line)
                addValue(tr("AI %1:").arg(ai), QStringLiteral("Label%1_AI%2").arg(m).arg(ai))
                    ->setToolTip(tr("Range: 0~4095"));
        grid->setColumnStretch(3, 1);
        Content->insertWidget(Content->count() - 2, box);
        LimitToReferenceWidth(box);
    }
}

void TFrameQM_IOModulesPage::SwitchRelayClick(int module, int relay)
{
    // Coils 0..3 are the relays of group 1 (M11, M31), 4..7 those of group 2.
    const int kind = module / 10;
    // M32, relay 2: (2 - 1) * 4 + 2 + 1 = coil 7. Kind 2 has no relay buttons, so a kind other
    // than 1 counts as 3.
    const int coil = (m_group - 1) * 4 + (kind == 1 ? 0 : 2) + (relay - 1);
    if (!Frame())
        return;
    if (relay == 1)
        Frame()->SwitchRelay1(module, coil);
    else
        Frame()->SwitchRelay2(module, coil);
}

void TFrameQM_IOModulesPage::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    const TFormDornixVIForm* form = Form();
    if (!form)
        return;
    if (start == 0x4349) {
        // A counting input shows its count; a state input keeps the state the inputs gave it.
        int counter = (m_group - 1) * 14;
        // A counter takes two words and group 2 starts after the 14 of group 1. DI 1 of M21 is
        // counter 6, words 12 and 13; the page of group 2 reads up to word 55.
        for (int kind = 1; kind <= 3; ++kind) {
            const uint16_t counting = form->IOModuleWords().DITypeMask[size_t(ModuleSlot(kind, m_group))];
            // The counter moves on in the loop header, so that inputs skipped by continue still
            // use up their place.
            for (int di = 0; di < InputCount(kind); ++di, ++counter) {
                if (!((counting >> di) & 1))
                    continue;
                auto* label = findChild<QLabel*>(QStringLiteral("LabelM%1%2_DI%3").arg(kind).arg(m_group).arg(di + 1));
                SetValue(label, form->Format().FormatInt32(words[2 * counter], words[2 * counter + 1]));
                SetTextColor(label, ValueColor());
            }
        }
    } else if (start == 0x4381) {
        const QString m2 = QStringLiteral("M2%1_AO").arg(m_group);
        const QString m3 = QStringLiteral("M3%1_AI").arg(m_group);
        const bool currentOutputs = form->IOModuleWords().AOType[size_t(m_group - 1)] <= 1;
        const int ai = m_group == 1 ? 4 : 6;
        const int ao = m_group == 1 ? 8 : 12;
        // Inputs take one word each, outputs two: group 2 reads its inputs from words 6 and 7 and
        // its outputs from words 12 to 15.
        for (int i = 0; i < 2; ++i) {
            SetValue(findChild<QLabel*>(QStringLiteral("Label%1%2").arg(m3).arg(i + 1)), QString::number(words[ai + i]));
            SetValue(findChild<QLabel*>(QStringLiteral("Label%1%2").arg(m2).arg(i + 1)),
                     form->Format().FormatFloatAnalogValue(words[ao + 2 * i], words[ao + 2 * i + 1], currentOutputs));
        }
    }
}

TFrameQM_IOModules1::TFrameQM_IOModules1(TFormDornixVI* owner)
    : TFrameQM_IOModulesPage(owner, 1)
{
}

TFrameQM_IOModules2::TFrameQM_IOModules2(TFormDornixVI* owner)
    : TFrameQM_IOModulesPage(owner, 2)
{
}
