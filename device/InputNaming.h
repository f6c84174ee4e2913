#pragma once

#include "foundation/WidgetsFwd.h"
#include "logfiles/LogTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ProgramSettings;
class TDevicePage;

// What the pages naming a meter's inputs for data logging share (Dornix-N and Selvar 680 pulse
// inputs, the Dornix VI module inputs).

// The main window's category and unit lists; without a main window their defaults.
ProgramSettings& InputNamingLists();
// An input's category and unit choices from the lists of pulse or analog inputs.
void LoadNamingChoices(QComboBox* category, QComboBox* unit, const ProgramSettings& lists, bool analog = false);
// "Advanced Options ...": the editor of the lists of kind (0 pulse inputs, or the analog kind),
// run as the page's dialog; true when the user accepted it (the page then takes the lists again).
bool EditInputNamingLists(QWidget* page, int kind);

// The inputs among the first most columns that have a name, in input order: an input without a
// name takes no row where the named inputs are shown.
QList<int> NamedInputs(const QList<TInputColumn>& columns, int most);
// The named inputs in the rows of a list (name, category, reading, unit; the reading in the
// value colour); the rows after them go, so an input renamed or cleared leaves no old row behind
// (nor a second row of the input that moved up). reading(k) is the reading text of input k.
void ShowNamedInputRows(QTreeWidget* list, const QList<TInputColumn>& columns, int most,
                        const std::function<QString(int)>& reading);

// The grid of a page naming a meter's inputs (Dornix-N pulse inputs, Dornix VI module inputs)
// and its handling: per input a name edit, category and unit boxes, a ratio edit and, for analog
// inputs, an offset edit, named Edit<input>, ComboBox<input>, ComboBox<input>_Unit,
// Edit<input>_Ratio and Edit<input>_Offset and kept under the model fields <input>_Name,
// _Category, _Unit, _Ratio and _Offset. The page derives from it beside its page class, lays the
// controls out its own way and hands its settings model in (NamingModelOf).
class TInputNamingPage {
public:
    // The columns of an input, in the order they are stored.
    enum NamingColumn { NameColumn, CategoryColumn, UnitColumn, RatioColumn, OffsetColumn };

    // Categories and units from the main window's lists (their defaults without a main window).
    void LoadChoiceLists();
    // While data logging runs the names cannot change: the page stays locked while it lives.
    void LockWhileLogging();

    // "Apply": the page's model takes the grid (a number that is no number says its conversion
    // error and stores nothing) and the grid shows the model again.
    void ButtonUpdateClick();
    // "Advanced Options ...": the lists editor; accepted, the choices and the grid are loaded again.
    void ButtonAdvancedClick();

    QPushButton* ButtonAdvanced = nullptr;
    QPushButton* ButtonUpdate = nullptr;

protected:
    // How the grid reaches the page's settings model: its text and number fields by key, the
    // text a number is shown as and the number of a text (throwing ConversionError for none).
    struct NamingModel {
        std::function<QString(const QString&)> text;
        std::function<void(const QString&, const QString&)> setText;
        std::function<double(const QString&)> number;
        std::function<void(const QString&, double)> setNumber;
        std::function<QString(double)> numberText;
        std::function<double(const QString&)> parseNumber;
    };
    template <class Settings>
    static NamingModel NamingModelOf(Settings& s, QString (*numberText)(double), double (*parseNumber)(const QString&))
    {
        return {[&s](const QString& key) { return s.Text(key); },
                [&s](const QString& key, const QString& text) { s.SetText(key, text); },
                [&s](const QString& key) { return s.Number(key); },
                [&s](const QString& key, double value) { s.SetNumber(key, value); },
                numberText,
                parseNumber};
    }

    TInputNamingPage(TDevicePage* page, bool analog);
    virtual ~TInputNamingPage() = default;

    // The inputs' names in model order ("DI1" .., "DI111" .., "AI311" ..).
    virtual QStringList NamingInputs() const = 0;

    bool Analog() const { return m_analog; }
    // The columns of the page: four, five with the offset of analog inputs.
    int NamingColumns() const { return m_analog ? 5 : 4; }
    static QString NamingHeader(int column);
    static QString NamingControlName(int column, const QString& input);
    // The control of a column of an input, made in parent (a pulse input's name takes 40 characters).
    QWidget* MakeNamingControl(QWidget* parent, int column, const QString& input) const;
    QWidget* NamingControl(int column, const QString& input) const;
    // "Advanced Options ..." and "Apply", made in parent and calling their handlers.
    void MakeNamingButtons(QWidget* parent);

    void ShowNaming(const NamingModel& model) const;
    // Column by column: names, categories, units, ratios, offsets. Every number is read before
    // anything is stored, so that a bad one changes nothing; a ratio of 0 would log nothing but
    // zeros and is stored as 1.
    void StoreNaming(const NamingModel& model) const;

private:
    TDevicePage* m_page;
    bool m_analog;
};
