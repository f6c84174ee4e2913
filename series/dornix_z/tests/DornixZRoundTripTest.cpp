#include "DornixZPageFixture.h"

#include "foundation/glbMain.h"
#include "device/RatioReports.h"
#include "series/dornix_z/DornixZSettingsFile.h"
#include "series/dornix_z/frmQZ_SettingsPage.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

// What a meter holds goes back word for word from an untouched page, whatever the words: seeded
// random settings blocks, all-zero and all-0xFFFF ones, over every group of every model and over
// the serial and network connections.
namespace {

using Answer = UserPrompt::Answer;
using G = ZSettingsGroup;

const QString kSendQuestion = QStringLiteral("Are you sure you want to send these parameters to the device?");
constexpr quint16 kAddress = 17;

// Bits an untouched write does not give back as the meter held them, each with its reason; every
// other bit of every written register is the meter's.
struct ZException {
    quint16 reg;
    quint16 bits;  // written zero
    const char* reason;
};
const QList<ZException> kZExceptions = {
    {0x1024, 0xFF00, "the rules' AND word: bits 8..15 are written zero"},
};

quint16 ZeroBitsOf(quint16 reg)
{
    for (const ZException& e : kZExceptions)
        if (e.reg == reg)
            return e.bits;
    return 0;
}

// One image per kind: every register of the settings blocks.
enum class Fill { Zero, Ones, Random };
QMap<quint16, quint16> Image(Fill fill, quint32 seed)
{
    QRandomGenerator random(seed);
    QMap<quint16, quint16> image;
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        for (const ZSettingsBlock& block : group.Reads)
            for (int r = block.Start; r < block.Start + block.Count; ++r)
                image[quint16(r)] = fill == Fill::Zero ? 0 : fill == Fill::Ones ? 0xFFFF : quint16(random.generate());
    image[0x1001] = kAddress;  // the device address word is valid
    return image;
}

QString UpdateButtonOf(int pageId)
{
    static const QHash<int, QString> names = {
        {43, "ButtonSetBaseSettings"},   {44, "ButtonSetOutputSettings"}, {45, "ButtonSetDemandSettings"},
        {46, "ButtonSetEnergySettings"}, {47, "ButtonSetTimeEnergyZone"}, {48, "ButtonSetAlarmSettings"},
        {49, "ButtonSetVEligibilitySettings"}, {50, "ButtonSetOtherSettings"},
    };
    return names.value(pageId);
}

class DornixZRoundTripTest : public ZPageFixture {
protected:
    void ReplyBlocks(const ZSettingsGroupInfo& group, const QMap<quint16, quint16>& image)
    {
        for (const ZSettingsBlock& block : group.Reads) {
            QList<uint16_t> words;
            for (int r = block.Start; r < block.Start + block.Count; ++r)
                words << image.value(quint16(r));
            Reply(block.Start, words);
        }
    }
    // Every write of the queue against the image; the count of registers compared.
    int ExpectWrittenAsHeld(const QStringList& queue, const QMap<quint16, quint16>& image, const std::string& trace)
    {
        int compared = 0;
        for (const QString& request : queue) {
            if (request.mid(3, 2) != QLatin1String("10"))
                continue;
            const quint16 start = ZStartOf(request);
            const QList<quint16> written = ZWrittenWords(request);
            for (int i = 0; i < written.size(); ++i) {
                const quint16 reg = quint16(start + i);
                const quint16 zero = ZeroBitsOf(reg);
                EXPECT_TRUE(image.contains(reg)) << trace << " register " << std::hex << reg << " was never read";
                EXPECT_EQ(written[i] & ~zero, image.value(reg) & ~zero) << trace << " register " << std::hex << reg;
                EXPECT_EQ(written[i] & zero, 0) << trace << " register " << std::hex << reg;
                ++compared;
            }
        }
        return compared;
    }
};

struct Case {
    Fill fill;
    quint32 seed;
};
const Case kCases[] = {{Fill::Zero, 0}, {Fill::Ones, 0}, {Fill::Random, 1}, {Fill::Random, 2}, {Fill::Random, 3}};

TEST_F(DornixZRoundTripTest, AnUntouchedPageWritesBackEveryWordItsGroupRead)
{
    for (int model = 1; model <= 4; ++model)
        for (const Case& c : kCases) {
            {
                Make(model);
                const QMap<quint16, quint16> image = Image(c.fill, c.seed);
                // The general block first: the ratios the alarm setpoints and voltage limits are read with.
                ReplyBlocks(DornixZSettings::Group(G::General), image);
                for (G id : DornixZSettings::GroupsOfModel(model)) {
                    const ZSettingsGroupInfo& group = DornixZSettings::Group(id);
                    const std::string trace = QStringLiteral("model %1, fill %2 seed %3, %4")
                                                  .arg(model)
                                                  .arg(int(c.fill))
                                                  .arg(c.seed)
                                                  .arg(group.Caption)
                                                  .toStdString();
                    Show(group.PageId);
                    ReplyBlocks(group, image);
                    prompt.answer(Answer::Yes, kSendQuestion);
                    Frame()->CurrentPage->findChild<QPushButton*>(UpdateButtonOf(group.PageId))->click();
                    const int writes = int(group.Writes.size());
                    ASSERT_EQ(form->PageQueue.size(), writes + group.Reads.size())
                        << trace << " refused: " << prompt.texts().join(QStringLiteral(" | ")).toStdString();
                    int span = 0;
                    for (const ZRegisterSpan& s : group.Writes)
                        span += s.Count;
                    EXPECT_EQ(ExpectWrittenAsHeld(form->PageQueue.mid(0, writes), image, trace), span) << trace;
                    form->PageQueue.clear();
                }
                // Send All from the model the pages left.
                form->SendAllSettings();
                ExpectWrittenAsHeld(form->PageQueue, image, "send all");
                form->PageQueue.clear();
            }
            // On a network connection the model keeps no password; the meter's goes back.
            Make(model, true);
            const QMap<quint16, quint16> image = Image(c.fill, c.seed);
            for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
                ReplyBlocks(group, image);
            form->SendAllSettings();
            ExpectWrittenAsHeld(form->PageQueue, image, "network send all, model " + std::to_string(model));
        }
}

// Export from one meter, "Import and Update" into a fresh window whose meter has other PT and CT
// ratios: every field the file reads is written as the first meter held it, where its text can
// hold it (a date or time the words form none of is filed as the file's stand-in).
TEST_F(DornixZRoundTripTest, ImportAndUpdateWritesEveryFiledFieldAsTheSourceMeterHeldIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("source.pmt"));
    for (int model = 1; model <= 4; ++model)
        for (const Case& c : kCases) {
            const std::string trace = QStringLiteral("model %1, fill %2 seed %3").arg(model).arg(int(c.fill)).arg(c.seed).toStdString();
            Make(model);
            const QMap<quint16, quint16> image = Image(c.fill, c.seed);
            for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
                ReplyBlocks(group, image);
            const DornixZSettings source = form->Settings;
            form->ExportSettings(path, false);

            Make(model);
            QMap<quint16, quint16> other = Image(Fill::Random, c.seed + 100);
            ReplyBlocks(DornixZSettings::Group(G::General), other);
            ASSERT_TRUE(form->ImportSettings(path)) << trace;
            // A source meter whose PT secondary is 0 reported no PT ratio: its voltage limits have
            // no text in volts and are filed empty; the PT secondary of 0 the general write sends
            // forms none, so their group is refused at once and said, and the groups after it go.
            const bool limitsFiled = image.value(0x1007) != 0;
            const bool limitsRefused =
                !limitsFiled && DornixZSettings::GroupsOfModel(model).contains(G::VoltageEligibility);
            if (limitsRefused)
                prompt.answer(Answer::Ok, NoRatioText({PtRatioReport(RatioState::ZeroSecondary, true)}));
            form->SendAllSettings();
            EXPECT_EQ(prompt.pendingAnswers(), 0) << trace;
            ASSERT_FALSE(form->PageQueue.isEmpty()) << trace;
            QMap<quint16, quint16> written;
            for (const QString& request : form->PageQueue) {
                if (request.mid(3, 2) != QLatin1String("10"))
                    continue;
                const QList<quint16> words = ZWrittenWords(request);
                for (int i = 0; i < words.size(); ++i)
                    written[quint16(ZStartOf(request) + i)] = words[i];
            }
            int groupsSent = 0;
            for (G id : DornixZSettings::GroupsOfModel(model))
                groupsSent += written.contains(DornixZSettings::Group(id).Writes.first().Start);
            const QList<G> groups = DornixZSettings::GroupsOfModel(model);
            EXPECT_EQ(groupsSent, groups.size() - (limitsRefused ? 1 : 0)) << trace;
            for (G id : groups) {
                if (limitsRefused && id == G::VoltageEligibility)
                    continue;
                for (const ZSettingsField& f : DornixZSettings::Group(id).Fields) {
                    if (DornixZKeyIsWrittenOnly(f.Key) || DornixZKeyIsSecret(f.Key))
                        continue;
                    // What the file's text cannot hold: a date or time the words form none of (filed
                    // as the file's stand-in), a flag word other than 0 or 1 (filed as true or false),
                    // a setpoint of a parameter type no item names (shown and filed empty).
                    const QVariant held = source.Value(f.Key);
                    if ((f.Codec == ZCodec::Date && !held.toDate().isValid())
                        || (f.Codec == ZCodec::Time && !held.toTime().isValid())
                        || (f.Codec == ZCodec::Flag && image.value(f.Register) > 1)
                        || (f.Codec == ZCodec::AlarmSetpoint && held.toString().isEmpty()))
                        continue;
                    for (int r = 0; r < f.Registers(); ++r) {
                        const quint16 reg = quint16(f.Register + r);
                        EXPECT_EQ(written.value(reg) & f.Mask(), image.value(reg) & f.Mask())
                            << trace << " " << f.Key.toStdString() << " register " << std::hex << reg;
                    }
                }
            }
        }
}

// A list read as word - 1 shows a meter word 0 as "(as read: 0)", never a blank.
TEST_F(DornixZRoundTripTest, AListHoldingAWordNoItemStandsForShowsItAsRead)
{
    const QMap<quint16, quint16> image = Image(Fill::Zero, 0);
    const struct {
        G group;
        const char* combo;
    } rows[] = {
        {G::Demand, "ComboDISyncDemandCondition"},
        {G::Energy, "ComboTimeEnergyClearMode1_M"},
        {G::TOU, "ComboTimeEnergyZone2Begin_M"},
        {G::Alarm, "ComboAlarmCondition7"},
    };
    ReplyBlocks(DornixZSettings::Group(G::General), image);
    for (const auto& row : rows) {
        const ZSettingsGroupInfo& group = DornixZSettings::Group(row.group);
        Show(group.PageId);
        ReplyBlocks(group, image);
        const auto* combo = Frame()->CurrentPage->findChild<QComboBox*>(QLatin1String(row.combo));
        ASSERT_NE(combo, nullptr) << row.combo;
        EXPECT_EQ(combo->currentText(), QStringLiteral("(as read: 0)")) << row.combo;
    }
}

}  // namespace
