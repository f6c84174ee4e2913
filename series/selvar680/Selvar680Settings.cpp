/*
 * Supplies the texts of the settings pages' choice fields and the labels of users with a channel.
 * Each list is built on first call and then shared by reference; its order is fixed, since a
 * position is the value the model stores. Selvar680UserEntries depends on Selvar680ChannelCode
 * giving 0 for a user to leave out.
 */
#include "series/selvar680/Selvar680Settings.h"

const QStringList& Selvar680PulseSources()
{
    static const QStringList sources = [] {
        QStringList result{QStringLiteral("None")};
        // Channels take positions 1 to 18, the groups below 19 to 24 and the incoming sums 25 to
        // 28.
        for (int channel = 101; channel <= 118; ++channel)
            result << QStringLiteral("Ep_a (CH%1)").arg(channel);
        for (int group = 1; group <= 6; ++group)
            result << QStringLiteral("Ep (CH%1/%2)").arg(300 + group).arg(200 + group);
        result << QStringLiteral("Ep (Incoming)") << QStringLiteral("Ep_a (Incoming)")
               << QStringLiteral("Ep_b (Incoming)") << QStringLiteral("Ep_c (Incoming)");
        return result;
    }();
    return sources;
}

const QStringList& Selvar680SystemEvents()
{
    static const QStringList events = {
        QStringLiteral("Reset"),
        QStringLiteral("DI Synchronization Demand"),
        QStringLiteral("Command Synchronization Demand"),
        QStringLiteral("Reset Energy"),
        QStringLiteral("Reset Device Run-Time"),
        QStringLiteral("Reset Bettery Run-Time"),
        QStringLiteral("Modify System Parameters"),
        QStringLiteral("Set Initial Energy"),
        QStringLiteral("Modify TOU Settings"),
        QStringLiteral("Modify Clock"),
        QStringLiteral("Reverse Power"),
        QStringLiteral("Reset DI Pulse Counter"),
    };
    return events;
}

const QStringList& Selvar680DiUnitNames()
{
    static const QStringList units = {QStringLiteral("t"), QStringLiteral("m3"), QStringLiteral("kWh"),
                                      QStringLiteral("RMB"), QStringLiteral("$")};
    return units;
}

int Selvar680ChannelCode(int channelIndex, int threePhaseWiring)
{
    if (channelIndex >= 1 && channelIndex <= 18)
        return channelIndex + 100;
    // Index 19 becomes 201 with wiring 2 (19 + 182), otherwise 301 (19 + 282).
    if (channelIndex >= 19 && channelIndex <= 24)
        return channelIndex + (threePhaseWiring == 2 ? 182 : 282);
    return 0;
}

QStringList Selvar680UserEntries(const TSelvar680Settings& settings, QList<int>* codes)
{
    QStringList entries;
    if (codes)
        codes->clear();
    for (size_t n = 0; n < settings.UserNames.size(); ++n) {
        const int code = Selvar680ChannelCode(settings.UserChannels[n], settings.ThreePhaseWiring);
        // Skipped users make an entry's position differ from the user's number, so codes is filled
        // in step with the entries.
        if (code == 0)
            continue;
        // arg() applies to the suffix alone, so a "%1" inside a user's name stays as typed.
        entries << settings.UserNames[n] + QStringLiteral(" (CH%1)").arg(code);
        if (codes)
            *codes << code;
    }
    return entries;
}
