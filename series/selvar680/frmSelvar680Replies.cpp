// The reply display of the Selvar 680 frame: which page each block, coil and input reply goes
// to, and which settings pages a block refreshes from the model.
#include "series/selvar680/frmSelvar680.h"

#include "series/selvar680/frmSelvar680Form.h"
#include "series/selvar680/frmSv680_DIRO.h"

#include <QTreeWidget>

namespace {

namespace P = Sv680Pages;

// A register reply reaches the page in view through a table of routes keyed by start address, word
// count and page class. The first route that fits all three decides the outcome: the page takes
// the settings model again, formats the raw words itself, or does both in that order. A reply that
// fits no route for the page in view changes nothing on it. The identity block also triggers a
// page notification after the walk, whichever page is shown. Write replies bypass the table.
enum class Action {
    Show,     // the page formats the words itself (ShowBlock)
    Refresh,  // the logic form holds the block: the settings page takes the model again
    Both,     // the model, then the page's own texts from the words
    Accept,   // accepted, nothing shown
};

// Blocks of one shape: every start listed, the counts accepted, the page classes shown on.
struct BlockRoute {
    // A reply fits when its start is in this list and its length is in counts, in any pairing. A
    // start belongs in a shared row only if every count of that row is valid for it.
    QList<uint16_t> starts;
    QList<int> counts;
    // Compared by text with the class name of the page in view. An empty list fits no page, so
    // such a row never gets as far as its action.
    QList<const char*> pages;
    Action action;
};

const QList<const char*> kRealTimePages = {P::Sv680_Base, P::Sv687_Base};
const QList<const char*> kDemandPages = {P::Sv680_Demand, P::Sv687_Demand};
// UserAndCTSettings is left out on purpose: block 0x083F has its own Refresh row for that page,
// and this list serves the Show row after it.
const QList<const char*> kUserPages = {P::Sv680_Base,   P::Sv687_Base,   P::Sv680_Demand,
                                       P::Sv687_Demand, P::Energy,       P::Harmonious};

// The table is built on the first call and kept for the life of the program. It copies the page
// lists above, so the first call must come after this unit's namespace-scope constants are
// initialised.
const QList<BlockRoute>& Routes()
{
    static const QList<BlockRoute> routes = {
        {{0x2000}, {66}, kRealTimePages, Action::Show},
        {{0x2100, 0x2190}, {72}, kRealTimePages, Action::Show},
        {{0x2148}, {74}, kRealTimePages, Action::Show},
        {{0x21D8}, {60}, kRealTimePages, Action::Show},
        {{0x2500, 0x2B38}, {56}, {P::Energy}, Action::Show},
        {{0x2600, 0x2900}, {40}, {P::Energy}, Action::Show},
        {{0x2628, 0x26A0, 0x2928, 0x29A0}, {62}, {P::Energy}, Action::Show},
        {{0x2664, 0x26DC, 0x2964, 0x29DC}, {60}, {P::Energy}, Action::Show},
        {{0x2B00}, {58}, {P::Energy}, Action::Show},
        {{0x2D00}, {63}, kDemandPages, Action::Show},
        {{0x2D3F, 0x2DCF, 0x2E5F, 0x2EEF, 0x2F7F}, {72}, kDemandPages, Action::Show},
        {{0x2D87, 0x2E17, 0x2EA7, 0x2F37, 0x2FC7}, {74}, kDemandPages, Action::Show},
        {{0x300F, 0x307B}, {54}, kDemandPages, Action::Show},
        {{0x3045}, {56}, kDemandPages, Action::Show},
        {{0x3200}, {108}, {P::Harmonious}, Action::Show},
        {{0x32A0}, {54}, {P::Harmonious}, Action::Show},
        {{0x3300, 0x33BA, 0x3474}, {93}, {P::Harmonious}, Action::Show},
        {{0x335D, 0x3417}, {94}, {P::Harmonious}, Action::Show},
        {{0x34D1}, {99}, {P::Harmonious}, Action::Show},
        {{0x3700}, {12}, {P::Alarm}, Action::Show},
        {{0x3800}, {9}, {P::Event}, Action::Show},
        {{0x3807}, {1}, {P::Event}, Action::Show},
        {{0x3900}, {11}, {P::SOE}, Action::Show},
        {{0x3A00}, {32}, {P::DIRO}, Action::Show},
        {{0xF000}, {27}, {P::MeterInfo}, Action::Show},
        {{0xF040}, {16}, {P::MeterInfo}, Action::Show},
        {{0x1050}, {4}, {P::MeterInfo}, Action::Show},
        {{0x1054}, {7}, {P::MeterInfo}, Action::Show},
        {{0x08B0}, {1}, {P::MeterInfo}, Action::Show},
        {{0x083F}, {74}, {P::UserAndCTSettings}, Action::Refresh},
        {{0x083F}, {74}, kUserPages, Action::Show},
        {{0x0889}, {18}, {P::UserAndCTSettings}, Action::Refresh},
        {{0x0800}, {15}, {P::BaseSetting}, Action::Refresh},
        {{0x0831}, {6}, {P::BaseSetting}, Action::Refresh},
        {{0x083A, 0x0887, 0x08AF}, {1}, {P::BaseSetting}, Action::Refresh},
        // The three pages adjust their controls to the input and relay configuration themselves.
        {{0x080F}, {28}, {P::DIRO, P::DIROandEventAlarmSettings, P::PulseInputSettings}, Action::Show},
        {{0x082D}, {4}, {P::DIROandEventAlarmSettings}, Action::Refresh},
        {{0x082B}, {2}, {}, Action::Accept},
        {{0x105B}, {50}, {P::AlarmSettings}, Action::Refresh},
        {{0x0102}, {13}, {P::NetModuleSettings}, Action::Refresh},
        {{0xF060}, {3}, {P::NetModuleSettings}, Action::Refresh},
        {{0x02B0}, {2}, {P::NetModuleSettings}, Action::Refresh},
        {{0x0200}, {15}, {P::NetModuleSettings2}, Action::Refresh},
        {{0x020F}, {7}, {P::NetModuleSettings2}, Action::Refresh},
        {{0x0216}, {75}, {P::NetModuleSettings2}, Action::Refresh},
        {{0x0261}, {63, 73}, {P::NetModuleSettings2}, Action::Refresh},
        {{0x1090}, {15}, {P::TOUSettings}, Action::Both},
        {{0x10B0, 0x1158}, {84}, {P::TOUSettings}, Action::Refresh},
        {{0x1104, 0x11AC}, {85}, {P::TOUSettings}, Action::Refresh},
        {{0x1200}, {42}, {P::TOUSettings}, Action::Refresh},
        {{0x122A}, {90}, {P::TOUSettings}, Action::Refresh},
        {{0x4000}, {24}, {P::TOUSettings}, Action::Refresh},
        {{0x4100}, {3}, {P::TenYearHoliday}, Action::Refresh},
        {{0x4103, 0x41BB, 0x4273, 0x432B, 0x43E3}, {93}, {P::TenYearHoliday}, Action::Refresh},
        {{0x415F, 0x4217, 0x42CF, 0x4387, 0x443F}, {92}, {P::TenYearHoliday}, Action::Refresh},
        {{0xFB00}, {100}, {P::TenYearHoliday}, Action::Refresh},
        {{0xFB64}, {50}, {P::TenYearHoliday}, Action::Refresh},
        {{0x3B00}, {4, 124}, {P::DataLog}, Action::Show},
        {{0x3C00, 0x3D00, 0x3E00}, {12}, {P::DataLog}, Action::Show},
        {{0x1300}, {2}, {P::DataLog1Settings}, Action::Refresh},
        {{0x1302}, {117}, {P::DataLog1Settings}, Action::Refresh},
        {{0x13B2}, {8}, {P::DataLog1Settings}, Action::Refresh},
        {{0x13C0}, {2}, {P::DataLog2Settings}, Action::Refresh},
        {{0x13C2}, {117}, {P::DataLog2Settings}, Action::Refresh},
        {{0x1472}, {8}, {P::DataLog2Settings}, Action::Refresh},
        {{0x1480}, {2}, {P::DataLog3Settings}, Action::Refresh},
        {{0x1482}, {117}, {P::DataLog3Settings}, Action::Refresh},
        {{0x1532}, {8}, {P::DataLog3Settings}, Action::Refresh},
    };
    return routes;
}

} // namespace

void TFormSelvar680::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    // The identity block re-applies the polling state to whatever page is shown, after the
    // device-information page has shown it.
    const bool identity = startAddress == 0xF000 && values.size() == 27;
    // The class name is read once, so every route is tested against the same page, even if a page
    // call changes what is shown.
    const QString shown = ShownPageClass();
    for (const BlockRoute& route : Routes()) {
        // Both tests must hold: 0x0261 fits with 63 or 73 words, while 0x2D3F fits with 72 only
        // and is passed over at any other length.
        if (!route.starts.contains(startAddress) || !route.counts.contains(int(values.size())))
            continue;
        bool listed = false;
        for (const char* page : route.pages)
            listed = listed || shown == QLatin1String(page);
        // The search goes on here because a later row may hold the same block for other pages.
        // With 0x083F and 74 words on the Energy page, the Refresh row is skipped and the Show row
        // below it is used.
        if (!listed)
            continue;
        // No words are handed over: the page shows what the model holds, so the logic form must
        // have decoded the block before this runs. The method is named by a string, which the
        // compiler does not check against the page.
        if (route.action == Action::Refresh || route.action == Action::Both)
            CallPage("ShowModelKeepingChanges");
        // For Both this has to follow the model refresh, so that the texts made from the words are
        // written last; 0x1090 with 15 words takes this path. Page() may give null, and then the
        // words are dropped.
        if (route.action == Action::Show || route.action == Action::Both) {
            if (TFrameSv680_Page* page = Page())
                page->ShowBlock(startAddress, values);
        }
        // One route at most acts on a reply, so for rows that share a block and a page the earlier
        // one wins.
        break;
    }
    // This stands outside the loop so that it runs even when the page in view has no route for the
    // identity block.
    if (identity && Logic)
        Logic->NotifyPageCreated();
}

// Only the acknowledged write at 0x0837 has an effect here; the second argument is ignored.
void TFormSelvar680::WriteResponse(uint16_t startAddress, uint16_t)
{
    // The meter has cleared its event log: so is the list.
    if (startAddress == 0x0837 && PageIs(P::Event))
        if (auto* list = CurrentPage->findChild<QTreeWidget*>(QStringLiteral("ListViewEvent")))
            list->clear();
}
