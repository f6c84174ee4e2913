#pragma once

// A prompt that answers the message boxes itself (the unattended start-up, tests): every entry box
// and file or folder chooser is cancelled, as by a person who closes it; the subclass says what
// each message box answers.

#include "foundation/UserPrompt.h"

#include <QString>

#include <optional>

class CancellingPrompt : public UserPrompt {
public:
    std::optional<QString> input(const QString&, const QString&, const QString&, const QFont*) override { return {}; }
    std::optional<QString> password(const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return {};
    }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return {};
    }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }
};
