#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QStringList>

class ProgramSettings;

// "Advanced Options ": edits one pair of the input-naming lists. Kind 1: the analog-input
// categories and units; any other kind: the pulse-input ones. OK replaces the pair in the
// settings model; Cancel changes nothing.
class TFormAdvancedOptionsSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int AnalogKind = 1;

    TFormAdvancedOptionsSettings(ProgramSettings& settings, int kind, QWidget* parent = nullptr);
    // The program's name for the constructor that takes the kind.
    static TFormAdvancedOptionsSettings* CreateWithKind(QWidget* owner, ProgramSettings& settings, int kind);

    QLineEdit* EditAddCategory;
    QListWidget* ListBoxCategory;
    QPushButton* ButtonAddCategory;
    QPushButton* ButtonDeleteCategory;
    QLineEdit* EditAddUnit;
    QListWidget* ListBoxUnit;
    QPushButton* ButtonAddUnit;
    QPushButton* ButtonDeleteUnit;

    void accept() override;

private:
    // One group (categories or units): its controls and whether an empty entry may be added.
    struct Group {
        QLineEdit* edit;
        QListWidget* list;
        QPushButton* add;
        QPushButton* remove;
        bool allowEmpty;
    };
    void editChanged(const Group& group);
    void entryClicked(const Group& group);
    void addClicked(const Group& group);
    void deleteClicked(const Group& group);
    QWidget* buildGroup(const QString& title, const Group& group, const QStringList& entries, int maxLength);
    static QStringList entries(const QListWidget* list);

    ProgramSettings& settings_;
    int kind_;
};
