// The registers the on-board data logs can record: their categories, names and labels per model.
#include "series/selvar680/frmSelvar680Form.h"

#include "foundation/glbMain.h"
#include "device/RegisterEntries.h"

#include <QComboBox>
#include <QHash>
#include <QListWidget>

#include <map>
#include <tuple>

namespace {

// Both ends are inclusive; Names lists an item whose address equals last.
struct Range {
    uint16_t first;
    uint16_t last;
};

// The categories of the settings pages' combo box, in item order.
struct Category {
    const char* caption;
    // The prefix of the labels, before "> ". It must differ between rows, because
    // FindDataLogRegister picks the category by it.
    const char* group;
    // One category can be spread over several places; Names lists the ranges in the order given
    // here.
    std::initializer_list<Range> ranges;
    // Adds " (Incoming)" to the label but not to the bare name.
    bool incoming;
    // How many consecutive registers one chosen item puts into a log request.
    int registersPerItem;
};

// A row's position is its category number, which the Build methods and kGroupSearchOrder use as
// plain numbers. Moving or inserting a row means changing those too.
const Category kCategories[] = {
    {"Real-Time Metering(Incoming)", "R1", {{0x2000, 0x2041}}, true, 2},
    {"Real-Time Metering(User)", "R2", {{0x2100, 0x2213}}, false, 2},
    {"Demand(Incoming)", "D1", {{0x2D00, 0x2D86}}, true, 2},
    {"Demand(User)", "D2", {{0x2D87, 0x30B0}}, false, 2},
    {"Energy(Real Time - Incoming)", "E1", {{0x2500, 0x2507}, {0x2B00, 0x2B07}, {0x2B38, 0x2B3F}}, true, 2},
    {"Energy(Current Month TOU - Incoming)", "E2", {{0x2600, 0x2627}}, true, 2},
    {"Energy(Prior Month TOU - Incoming)", "E3", {{0x2900, 0x2927}}, true, 2},
    {"Energy(Real Time - User)", "E4", {{0x2508, 0x2537}, {0x2B08, 0x2B37}, {0x2B40, 0x2B6F}}, false, 2},
    {"Energy(Current Month TOU - User)", "E5", {{0x2628, 0x2717}}, false, 2},
    {"Energy(Prior Month TOU - User)", "E6", {{0x2928, 0x2A17}}, false, 2},
    {"DI Counter", "DI", {{0x3A00, 0x3A1F}}, false, 2},
    {"Harmonic(V - Incoming)", "H1", {{0x3200, 0x326B}}, true, 1},
    {"Harmonic(I - User)", "H2", {{0x32A0, 0x32D5}, {0x3300, 0x3533}}, false, 1},
};
constexpr int kCategoryCount = int(std::size(kCategories));

// The order in which a label's group is looked for.
constexpr int kGroupSearchOrder[] = {0, 1, 2, 3, 4, 7, 5, 8, 6, 9, 10, 11, 12};

// The values are single bits, so Add can test an item's models against the catalogue's mask with
// one AND.
enum Models { Model0 = 1, Model1 = 2, BothModels = Model0 | Model1 };

struct Item {
    int category;
    QString name;
};

// Counts from 0: channel 0 is " (CH101)" and channel 17 is " (CH118)". The leading blank lets the
// text be appended to a name directly.
QString ChannelText(int channel) { return QStringLiteral(" (CH%1)").arg(101 + channel); }
// User 0 is " (CH301/201)" and user 5 is " (CH306/206)".
QString UserText(int user) { return QStringLiteral(" (CH%1/%2)").arg(301 + user).arg(201 + user); }

QString Ordinal(int n)
{
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" although they end in 1, 2 and 3; 21 and 31 become "21st" and "31st".
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1)
            suffix = "st";
        else if (n % 10 == 2)
            suffix = "nd";
        else if (n % 10 == 3)
            suffix = "rd";
    }
    return QString::number(n) + QLatin1String(suffix);
}

// The items of one model by register.
class Catalogue {
public:
    // The mask has to be set before the Build methods run, since Add filters by it. The label
    // index is made last, from the finished items; labels must be unique, or only the highest
    // address with that label could be found.
    explicit Catalogue(int model)
        : m_mask(model == 0 ? Model0 : Model1)
    {
        BuildRealTime();
        BuildDemand();
        BuildEnergy();
        BuildDigitalInputs();
        BuildHarmonics();
        for (const auto& [address, item] : m_items)
            m_byLabel.insert(Label(item), address);
    }

    // Matches only the first register of an item: 0x2000 is found, its second half 0x2001 is not.
    // The result is null too for an item the model lacks.
    const Item* Find(uint16_t address) const
    {
        const auto it = m_items.find(address);
        return it == m_items.end() ? nullptr : &it->second;
    }
    int AddressOfLabel(const QString& label, int category) const
    {
        const auto it = m_byLabel.find(label);
        // A known label under the wrong category counts as not found. The result is an int so that
        // -1 lies outside the register addresses.
        if (it == m_byLabel.end() || m_items.at(*it).category != category)
            return -1;
        return *it;
    }
    QStringList Names(int category) const
    {
        QStringList names;
        // The map is sorted, so names come out by address within a range: the eight DI counters
        // precede the eight DI values although BuildDigitalInputs adds them in pairs.
        for (const Range& range : kCategories[category].ranges)
            for (auto it = m_items.lower_bound(range.first); it != m_items.end() && it->first <= range.last; ++it)
                if (it->second.category == category)
                    names << it->second.name;
        return names;
    }
    // Builds texts such as "R1> Watt A (Incoming)" or "E4> Ep (CH301/201)". FindDataLogRegister
    // looks up this exact text, so a change here also affects entries already stored as labels.
    static QString Label(const Item& item)
    {
        const Category& c = kCategories[item.category];
        return QLatin1String(c.group) + QStringLiteral("> ") + item.name
               + (c.incoming ? QStringLiteral(" (Incoming)") : QString());
    }

private:
    void Add(int models, int category, int address, const QString& name)
    {
        // An item of another model is not stored at all, so the lookups need no model test of
        // their own.
        if (models & m_mask)
            m_items[uint16_t(address)] = {category, name};
    }

    void BuildRealTime()
    {
        // Register 0x2000 + 2n; the watts are the only items model 0 has.
        const char* incoming[] = {"Frequency", "Volts AN", "Volts BN", "Volts CN", "Volts LN Average", "Volts AB",
                                  "Volts BC", "Volts CA", "Volts LL Average", "I A", "I B", "I C", "I Average",
                                  "Watt Total", "VAR Total", "VA Total", "Pwr Factor Total", "Load Total", "Watt A",
                                  "Watt B", "Watt C", "VAR A", "VAR B", "VAR C", "VA A", "VA B", "VA C",
                                  "Pwr Factor A", "Pwr Factor B", "Pwr Factor C", "Load A", "Load B", "Load C"};
        // The address follows the position in the list, so the order of names is the register
        // layout: "Watt Total" at n = 13 is 0x201A and "Watt A" at n = 18 is 0x2024, for either
        // model.
        for (int n = 0; n < int(std::size(incoming)); ++n) {
            const QString name = QLatin1String(incoming[n]);
            Add(name.startsWith(QLatin1String("Watt")) ? BothModels : Model1, 0, 0x2000 + 2 * n, name);
        }
        const char* channel[] = {"I A", "Watt A", "VAR A", "VA A", "Pwr Factor A", "Load A"};
        // Each channel takes 12 registers, six items of two. The 18 channels fill 216 = 0xD8
        // registers, which is why the users start at 0x21D8.
        for (int i = 0; i < 18; ++i)
            for (int k = 0; k < 6; ++k)
                Add(k == 1 ? BothModels : Model1, 1, 0x2100 + 12 * i + 2 * k,
                    QLatin1String(channel[k]) + ChannelText(i));
        const char* user[] = {"Watt Total", "VAR Total", "VA Total", "Pwr Factor Total", "Load Total"};
        // Each user takes 10 registers; the last item starts at 0x2212 and ends with the
        // category's range at 0x2213.
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 5; ++k)
                Add(k == 0 ? BothModels : Model1, 1, 0x21D8 + 10 * j + 2 * k, QLatin1String(user[k]) + UserText(j));
    }

    // A demand quantity's present, predicted and maximum items at +0, +2, +4.
    void AddDemand(int models, int category, int address, const QString& name, const QString& suffix)
    {
        // The channel or user suffix goes after the qualifier, giving for example "Watt A (Pred.)
        // (CH101)".
        Add(models, category, address, name + suffix);
        Add(models, category, address + 2, name + QStringLiteral(" (Pred.)") + suffix);
        Add(models, category, address + 4, name + QStringLiteral(" (Max.)") + suffix);
    }

    // Quantities lie nine registers apart, and their three items use the first six. The 15
    // incoming quantities take 135 = 0x87 registers, so channels start at 0x2D87; 18 channels of
    // 36 registers then lead to the users at 0x300F.
    void BuildDemand()
    {
        const char* incoming[] = {"Watt Total", "VAR Total", "VA Total", "I A",   "Watt A", "VAR A", "VA A", "I B",
                                  "Watt B",     "VAR B",     "VA B",     "I C",   "Watt C", "VAR C", "VA C"};
        // Decides by the start of the name, so a renamed watt quantity would drop out of model 0.
        auto models = [](const char* name) { return QByteArray(name).startsWith("Watt") ? BothModels : Model1; };
        for (int q = 0; q < 15; ++q)
            AddDemand(models(incoming[q]), 2, 0x2D00 + 9 * q, QLatin1String(incoming[q]), {});
        const char* channel[] = {"I A", "Watt A", "VAR A", "VA A"};
        for (int i = 0; i < 18; ++i)
            for (int q = 0; q < 4; ++q)
                AddDemand(models(channel[q]), 3, 0x2D87 + 36 * i + 9 * q, QLatin1String(channel[q]), ChannelText(i));
        const char* user[] = {"Watt Total", "VAR Total", "VA Total"};
        for (int j = 0; j < 6; ++j)
            for (int q = 0; q < 3; ++q)
                AddDemand(models(user[q]), 3, 0x300F + 27 * j + 9 * q, QLatin1String(user[q]), UserText(j));
    }

    void BuildEnergy()
    {
        // Real-time energies: the active ones are model 0's too.
        const struct {
            int base;
            const char* letter;
            int models;
        } kinds[] = {{0x2500, "p", BothModels}, {0x2B00, "q", Model1}, {0x2B38, "s", Model1}};
        // Each kind has the same layout of 0x38 registers: four incoming items from +0, 18
        // channels from +8 and six users from +0x2C. The "q" block therefore ends just where the
        // "s" block begins, at 0x2B38.
        for (const auto& kind : kinds) {
            const QString e = QStringLiteral("E") + QLatin1String(kind.letter);
            const QString phases[] = {e + QStringLiteral("_a"), e + QStringLiteral("_b"), e + QStringLiteral("_c"), e};
            for (int k = 0; k < 4; ++k)
                Add(kind.models, 4, kind.base + 2 * k, phases[k]);
            for (int i = 0; i < 18; ++i)
                Add(kind.models, 7, kind.base + 8 + 2 * i, e + QStringLiteral("_a") + ChannelText(i));
            for (int j = 0; j < 6; ++j)
                Add(kind.models, 7, kind.base + 0x2C + 2 * j, e + UserText(j));
        }
        // Time-of-use energies of the current (0x2600) and prior (0x2900) month.
        const char* tariffs[] = {" (Total)", " (Sharp)", " (Peak)", " (Valley)", " (Normal)"};
        const char* bases[] = {"Ep", "Ep_a", "Ep_b", "Ep_c"};
        // Both months share one layout of five tariffs, 10 registers, for each source: four
        // incoming sources from +0, 18 channels from +0x28 and six users from +0xDC. The last
        // register is +0x117, as in the category ranges.
        for (const auto& [base, incomingCategory, userCategory] : {std::tuple{0x2600, 5, 8}, std::tuple{0x2900, 6, 9}}) {
            for (int b = 0; b < 4; ++b)
                for (int t = 0; t < 5; ++t)
                    Add(BothModels, incomingCategory, base + 10 * b + 2 * t,
                        QLatin1String(bases[b]) + QLatin1String(tariffs[t]));
            for (int i = 0; i < 18; ++i)
                for (int t = 0; t < 5; ++t)
                    Add(BothModels, userCategory, base + 0x28 + 10 * i + 2 * t,
                        QStringLiteral("Ep_a") + QLatin1String(tariffs[t]) + ChannelText(i));
            for (int j = 0; j < 6; ++j)
                for (int t = 0; t < 5; ++t)
                    Add(BothModels, userCategory, base + 0xDC + 10 * j + 2 * t,
                        QStringLiteral("Ep") + QLatin1String(tariffs[t]) + UserText(j));
        }
    }

    void BuildDigitalInputs()
    {
        // Eight counters of two registers fill 0x3A00 to 0x3A0F, and the values follow from
        // 0x3A10.
        for (int n = 0; n < 8; ++n) {
            Add(BothModels, 10, 0x3A00 + 2 * n, QStringLiteral("DI%1 Counter").arg(n + 1));
            Add(BothModels, 10, 0x3A10 + 2 * n, QStringLiteral("DI%1 Value").arg(n + 1));
        }
    }

    void BuildHarmonics()
    {
        Add(Model1, 11, 0x3200, QStringLiteral("Unbalance V"));
        const char* thd[] = {"THD V A", "THD V B", "THD V C", "THD V Average"};
        for (int k = 0; k < 4; ++k)
            Add(Model1, 11, 0x3201 + k, QLatin1String(thd[k]));
        const char* phases[] = {"A", "B", "C"};
        for (int p = 0; p < 3; ++p) {
            const QString prefix = QStringLiteral("Harmonic V %1 ").arg(QLatin1String(phases[p]));
            // Orders start at 2, hence the - 2: phase A runs from 0x3205 to 0x3222, and phase B
            // starts at 0x3223.
            for (int order = 2; order <= 31; ++order)
                Add(Model1, 11, 0x3205 + 30 * p + order - 2, prefix + Ordinal(order));
            const char* extras[] = {"Odd THD", "Even THD", "Crest Factor", "THFF"};
            for (int k = 0; k < 4; ++k)
                Add(Model1, 11, 0x3260 + 4 * p + k, prefix + QLatin1String(extras[k]));
        }
        // The current unbalance belongs to category 11 with the voltages, since its register lies
        // between the voltage orders and their extras at 0x3260.
        Add(Model1, 11, 0x325F, QStringLiteral("Unbalance I"));
        const char* channelThd[] = {"Odd THD", "Even THD", "K Factor"};
        for (int i = 0; i < 18; ++i) {
            for (int k = 0; k < 3; ++k)
                Add(Model1, 12, 0x32A0 + 3 * i + k, QLatin1String(channelThd[k]) + ChannelText(i));
            // Each channel has 31 registers: the THD first, then orders 2 to 31 at +1 to +30. That
            // puts the user items at 0x3300 + 18 * 31 = 0x352E.
            Add(Model1, 12, 0x3300 + 31 * i, QStringLiteral("THD I A") + ChannelText(i));
            for (int order = 2; order <= 31; ++order)
                Add(Model1, 12, 0x3300 + 31 * i + order - 1,
                    QStringLiteral("Harmonic I A ") + Ordinal(order) + ChannelText(i));
        }
        for (int j = 0; j < 6; ++j)
            Add(Model1, 12, 0x352E + j, QStringLiteral("Unbalance I") + UserText(j));
    }

    int m_mask;
    // Must stay an ordered map: Names depends on lower_bound and on walking the addresses upward.
    std::map<uint16_t, Item> m_items;
    QHash<QString, int> m_byLabel;
};

const Catalogue& CatalogueOf(int model)
{
    // Each catalogue is built once, on the first call, and lives until the program ends, so the
    // pointers from Find stay usable. A model number other than 1 gets the catalogue of model 0.
    static const Catalogue model0(0);
    static const Catalogue model1(1);
    return model == 1 ? model1 : model0;
}

// The label part of an entry ("2024: R1> Watt A (Incoming)") or the label itself.
QString LabelOf(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Skips the colon and the blank after it. The names in the catalogue hold no colon, so a bare
    // label comes back whole.
    return colon >= 0 ? text.mid(colon + 2) : text;
}

} // namespace

QStringList TFormSelvar680Form::DataLogParameterNames(int category) const
{
    if (category < 0 || category >= kCategoryCount)
        return {};
    return CatalogueOf(ModelIndex).Names(category);
}

void TFormSelvar680Form::FillDataLogParameterList(const QComboBox* category, QListWidget* list) const
{
    const int index = category->currentIndex();
    // A combo box without a selection has index -1; the list then keeps its present rows, as
    // clearing comes after this test.
    if (index < 0 || index >= kCategoryCount)
        return;
    list->clear();
    list->addItems(DataLogParameterNames(index));
}

QString TFormSelvar680Form::DataLogRegisterName(uint16_t address, bool withPrefix) const
{
    const Item* item = CatalogueOf(ModelIndex).Find(address);
    if (!item)
        return {};
    return withPrefix ? Catalogue::Label(*item) : item->name;
}

int TFormSelvar680Form::FindDataLogRegister(const QString& text) const
{
    const QString label = LabelOf(text);
    for (int category : kGroupSearchOrder) {
        // The first group found settles the search: if the label is not in that category for the
        // present model, the answer is -1 and no other group is tried.
        if (label.contains(QLatin1String(kCategories[category].group) + QStringLiteral("> ")))
            return CatalogueOf(ModelIndex).AddressOfLabel(label, category);
    }
    return -1;
}

int TFormSelvar680Form::DataLogRegisterSize(uint16_t address) const
{
    const QString label = DataLogRegisterLabel(address);
    // Only the two harmonic groups hold one-register items, matching registersPerItem; a label
    // without either prefix counts as two registers.
    return label.contains(QLatin1String("H1> ")) || label.contains(QLatin1String("H2> ")) ? 1 : 2;
}

void TFormSelvar680Form::AppendDataLogRegister(const QString& entry, QString& request, int& count) const
{
    // An entry of no name is the one register the meter listed under its number.
    if (IsUnnamedEntry(entry)) {
        // An entry from which no register can be read adds nothing, so request and count stay in
        // step.
        if (const std::optional<uint16_t> address = RegisterOfEntry(entry)) {
            request += WordToQueryBytes(ProgramWord(*address));
            count += 1;
        }
        return;
    }
    const int address = FindDataLogRegister(entry);
    if (address < 0)
        return;
    // Find cannot return null here, because the address has just come from the same model's
    // catalogue.
    const int size = kCategories[CatalogueOf(ModelIndex).Find(uint16_t(address))->category].registersPerItem;
    // The registers of an item are listed one by one: "2024: R1> Watt A (Incoming)" adds 0x2024
    // and 0x2025 and raises count by 2, since count is in registers and not in entries.
    for (int k = 0; k < size; ++k)
        request += WordToQueryBytes(ProgramWord(address + k));
    count += size;
}
