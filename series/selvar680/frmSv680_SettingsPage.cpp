/*
 * Gives the settings pages their shared link between controls and the settings model. Each control
 * is bound to a text key when its table is built, and the page maps the same keys to typed
 * pointers into the form's fields. Show and Store walk the bindings, look up each key and let a
 * visitor copy the value one way or the other. Pages therefore build their controls first and call
 * UpdateFromModel afterwards. Before sending, UpdateDevice asks the user, stores the controls and
 * then runs the page's writer.
 */
#include "series/selvar680/frmSv680_SettingsPage.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/SettingsControls.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <variant>

namespace {

QString Latin(const char* text) { return QString::fromLatin1(text); }
// Table texts are translated in the context of the settings page, whichever derived page builds
// the table.
QString Tr(const char* text) { return TFrameSv680_SettingsPage::tr(text); }
// A table cell's text with the row number put in; a fixed text stays as it is.
QString Numbered(const QString& text, int n) { return text.contains(QLatin1String("%1")) ? text.arg(n) : text; }

// One control from its field: the field's kind of value where the control shows that kind.
struct ShowField {
    QWidget* control;
    Sv680Bind bind;
    void Show(SettingsValueKind kind, const QVariant& value) const
    {
        // A control of another kind than its field is passed over without a message, so a wrong
        // binding in a table shows up as a cell that is never filled.
        if (ValueKindOf(bind) == kind)
            ShowInControl(control, bind, value);
    }
    void operator()(QString* text) const { Show(SettingsValueKind::Text, *text); }
    void operator()(int* value) const { Show(SettingsValueKind::Index, *value); }
    void operator()(bool* flag) const { Show(SettingsValueKind::Flag, *flag); }
    void operator()(double* value) const
    {
        // Real numbers have no value kind of their own here: they are shown as text, and only in
        // an edit field.
        if (bind == Sv680Bind::Edit)
            ShowInControl(control, bind, Selvar680RealText(*value));
    }
    // std::visit needs a call for each type the field can hold, so dates and times have empty
    // ones; generic bindings neither show nor store them.
    void operator()(QDate*) const {}
    void operator()(QTime*) const {}
};

// One field from its control.
struct StoreField {
    const QWidget* control;
    Sv680Bind bind;
    // The same test as for showing, so a field is written only from a control whose kind of value
    // matches its type.
    bool Holds(SettingsValueKind kind) const { return ValueKindOf(bind) == kind; }
    void operator()(QString* text) const
    {
        if (Holds(SettingsValueKind::Text))
            *text = ValueOfControl(control, bind).toString();
    }
    void operator()(int* value) const
    {
        if (Holds(SettingsValueKind::Index))
            *value = ValueOfControl(control, bind).toInt();
    }
    void operator()(bool* flag) const
    {
        if (Holds(SettingsValueKind::Flag))
            *flag = ValueOfControl(control, bind).toBool();
    }
    // The pulse-input page takes its ratios itself, stopping at the first that is no number.
    void operator()(double*) const {}
    void operator()(QDate*) const {}
    void operator()(QTime*) const {}
};

}  // namespace

// --- controls -------------------------------------------------------------------------------------

QWidget* Sv680SettingsControls::Build(QWidget* parent, const QList<Sv680Row>& rows, int columns)
{
    QWidget* panel = SettingsControlTable::Build(parent, rows, columns);
    // Rows without a binding still get their control but are left out of Show and Store.
    for (const Sv680Row& row : rows)
        if (row.bind != Sv680Bind::None)
            m_bindings.append({Control(row.name), row.bind, row.key});
    return panel;
}

// Builds a grid with headings in row 0 and row captions in column 0, so cell r, c lands at r + 1,
// c + 1. Names, keys and captions take the number first + r: with first at 1, the third row turns
// "EditDI%1" into "EditDI3".
QGroupBox* Sv680SettingsControls::BuildTable(QWidget* parent, const QString& title, const QString& boxName,
                                             const QString& corner, const QStringList& rowCaptions,
                                             const QList<Sv680Column>& columns, int first)
{
    auto* box = new QGroupBox(title, parent);
    if (!boxName.isEmpty())
        box->setObjectName(boxName);
    // Without a box name the title serves as the key, so untitled tables need a name to be told
    // apart.
    m_groups.insert(boxName.isEmpty() ? title : boxName, box);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(corner, box), 0, 0);
    for (int c = 0; c < columns.size(); ++c)
        grid->addWidget(new QLabel(Tr(columns[c].header), box), 0, c + 1);
    for (int r = 0; r < rowCaptions.size(); ++r) {
        const int n = first + r;
        grid->addWidget(new QLabel(rowCaptions[r], box), r + 1, 0);
        for (int c = 0; c < columns.size(); ++c) {
            const Sv680Column& column = columns[c];
            const QString caption = *column.caption ? Numbered(Tr(column.caption), n) : QString();
            // An empty string, not a null pointer, marks a column without a control or a caption,
            // as the first character is read directly.
            if (!*column.name) {
                // A fixed caption beside the controls.
                grid->addWidget(new QLabel(caption, box), r + 1, c + 1);
                continue;
            }
            const QString name = Numbered(Latin(column.name), n);
            QWidget* control = MakeSettingsControl(box, column.bind, name, caption, column.items, Tr(column.hint),
                                                   column.maxLength, m_look);
            m_controls.insert(name, control);
            if (column.bind != Sv680Bind::None) {
                const QString key = Numbered(Latin(column.key), n);
                m_bindings.append({control, column.bind, key});
                // A refusal names the cell by its table, row and column as the page shows them.
                // A column without a heading of its own goes with the heading before it.
                QString heading;
                // Walks left from the cell's own column until a heading has visible text. If none
                // has, the heading stays blank and is left out of the caption.
                for (int h = c; h >= 0 && heading.trimmed().isEmpty(); --h)
                    heading = Tr(columns[h].header);
                QStringList cell;
                // Blank parts are dropped: the ratio of the third pulse input, in a table without
                // a title, is called "DI 3, Ratio".
                for (const QString& part : {title, rowCaptions[r], heading.simplified()})
                    if (!part.trimmed().isEmpty())
                        cell << part.trimmed();
                NoteFieldCaption(control, key, cell.join(QStringLiteral(", ")));
            }
            grid->addWidget(control, r + 1, c + 1);
        }
    }
    return box;
}

// The hash is passed as changeable because the visitor receives the field pointers from it. A
// binding whose key is not in the hash is skipped and its control keeps what it shows.
void Sv680SettingsControls::Show(QHash<QString, Selvar680FieldRef>& fields) const
{
    for (const Binding& b : m_bindings) {
        auto field = fields.find(b.key);
        if (field != fields.end())
            std::visit(ShowField{b.control, b.bind}, *field);
    }
}

// Writes straight through the pointers into the model, field by field, with no way back. Real
// numbers, dates and times are left as they were.
void Sv680SettingsControls::Store(QHash<QString, Selvar680FieldRef>& fields) const
{
    for (const Binding& b : m_bindings) {
        auto field = fields.find(b.key);
        if (field != fields.end())
            std::visit(StoreField{b.control, b.bind}, *field);
    }
}

// --- page -----------------------------------------------------------------------------------------

TFrameSv680_SettingsPage::TFrameSv680_SettingsPage(TFormSelvar680* owner)
    : TFrameSv680_Page(owner)
{
    // Without a form the map stays empty, so showing and storing do nothing. The entries point at
    // the form's own fields, which must stay in place as long as the page uses them.
    if (Form())
        for (const Selvar680FileKey& key : Selvar680FileKeys(*Form()))
            Fields.insert(key.key, key.field);
    Main = AddPanel(QStringLiteral("PanelMain"));
    MainColumn = new QVBoxLayout(Main);
    MainColumn->setContentsMargins(0, 0, 0, 0);
}

void TFrameSv680_SettingsPage::UpdateFromModel() { Controls.Show(Fields); }

void TFrameSv680_SettingsPage::StoreToModel() { Controls.Store(Fields); }

// True only if the user agreed and the writer reported success; if SendFromControls does not run
// the callback, the result stays false. The callback stores first so that the writer finds the
// values now on the page, and it must run before the call returns, since it refers to a local
// variable.
bool TFrameSv680_SettingsPage::UpdateDevice(const std::function<bool()>& writer)
{
    if (!ConfirmCommand(tr("Are you sure you want to send these parameters to the device?")))
        return false;
    bool sent = false;
    SendFromControls([&] {
        StoreToModel();
        sent = writer();
    });
    return sent;
}

QPushButton* TFrameSv680_SettingsPage::AddButton(const QString& name, const QString& caption)
{
    // The button row joins the column at the first call, so panels added to the column before that
    // stand above it.
    if (!m_buttons) {
        m_buttons = new QHBoxLayout;
        m_buttons->addStretch(1);
        MainColumn->addLayout(m_buttons);
    }
    auto* button = new QPushButton(caption, Main);
    button->setObjectName(name);
    // The stretch stays the last item: the first button goes in at 0, the second at 1, so buttons
    // keep the order of the calls and stay on the left.
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

bool TFrameSv680_SettingsPage::FirmwareBelow(const char* version) const
{
    // Without a form the answer is true, as if the firmware were older than any version asked
    // about.
    return !Form() || Form()->FirmwareBelow(version);
}


// The pattern "DI %1" with first 1 and count 8 gives "DI 1" to "DI 8"; a count of 0 gives an empty
// list.
QStringList Sv680Numbered(const QString& pattern, int first, int count)
{
    QStringList captions;
    for (int n = first; n < first + count; ++n)
        captions << pattern.arg(n);
    return captions;
}
