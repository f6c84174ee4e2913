#include "device/SendAllRules.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A module password is known when the meter the window talks to reported it (blank too), or when
// the model holds a text of the user's: typed over what a meter reported, typed where nothing
// was read, or imported. A text the model holds as a meter's words decoded it, with no report of
// this meter since a moment, is another meter's: unknown, whatever it says.
TEST(KnownSecrets, APasswordReadFromAnotherMeterIsUnknownUnlessTheUserGaveIt)
{
    const QString key = QStringLiteral("MNet_Password");
    const struct {
        const char* what;
        std::optional<QString> decoded;  // what a meter's words decoded to, recorded in the model
        bool readFromThisMeter;          // reported since the last moment
        QString text;                    // what the model holds now
        bool filed;                      // the text came from a settings file
        bool known;
    } rows[] = {
        {"read from this meter", QStringLiteral("webA"), true, QStringLiteral("webA"), false, true},
        {"read blank from this meter", QString(), true, QString(), false, true},
        {"read from the meter before a moment", QStringLiteral("webA"), false, QStringLiteral("webA"), false, false},
        {"read blank before a moment", QString(), false, QString(), false, false},
        {"typed over it after the moment", QStringLiteral("webA"), false, QStringLiteral("webT"), false, true},
        {"emptied after the moment", QStringLiteral("webA"), false, QString(), false, false},
        {"typed where nothing was read", std::nullopt, false, QStringLiteral("webT"), false, true},
        {"nothing read nor typed", std::nullopt, false, QString(), false, false},
        {"imported over what was read", QStringLiteral("webA"), false, QStringLiteral("webF"), true, true},
        {"imported, the same text as was read", QStringLiteral("webA"), false, QStringLiteral("webA"), true, true},
    };
    for (const auto& row : rows) {
        FieldWords record;
        if (row.decoded)
            record.Record(key, {0x7765, 0x6241}, *row.decoded);
        if (row.filed) {
            // As a settings file's reader does: the meter's words go, the file's text is noted.
            record.Forget(key);
            record.NoteFiled(key, row.text);
        }
        KnownSecrets secrets;
        if (row.readFromThisMeter)
            secrets.MarkRead(key);
        EXPECT_EQ(secrets.Known(key, row.text, record), row.known) << row.what;
        // Another key's report says nothing of this one.
        if (!row.readFromThisMeter) {
            KnownSecrets other;
            other.MarkRead(QStringLiteral("MNet_SMTPUserPassword"));
            EXPECT_EQ(other.Known(key, row.text, record), row.known) << row.what << " (another key read)";
        }
    }
}

}  // namespace
