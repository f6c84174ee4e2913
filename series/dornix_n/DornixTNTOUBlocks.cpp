#include "device/SettingsWrite.h"
#include "series/dornix_n/DornixTNTOU.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include "foundation/UserPrompt.h"

#include <utility>

// The time-of-use and holiday blocks on the logic form: their decoders for F03Response, one per
// start address of either map, and the two writers.

namespace {

using F = TFormDornixTNForm;
using Words = QList<uint16_t>;
using Table = const QList<DornixTNSettingsBlock>& (*)();

template <Table table, int row>
void DecodeRow(F& form, const Words& words)
{
    const DornixTNSettingsBlock& block = table()[row];
    if (words.size() == block.read)
        block.decode(form.Settings, words);
}

template <Table table, int... rows>
void AddRows(QList<DornixTNBlock>& list, std::integer_sequence<int, rows...>)
{
    for (const auto& [row, decoder] : {std::pair<int, BlockDecoder<TFormDornixTNForm>>{rows, &DecodeRow<table, rows>}...}) {
        const DornixTNSettingsBlock& block = table()[row];
        list.append({block.oldStart, decoder});
        // The holiday-code table has one address in both maps.
        if (block.newStart != block.oldStart)
            list.append({block.newStart, decoder});
    }
}

}  // namespace

QList<DornixTNBlock> DornixTNTOUBlocks()
{
    QList<DornixTNBlock> list;
    AddRows<&DornixTNTOUScheduleBlocks>(list, std::make_integer_sequence<int, 19>());
    AddRows<&DornixTNHolidayBlocks>(list, std::make_integer_sequence<int, 13>());
    return list;
}

void TFormDornixTNForm::SendTOUSettings()
{
    // Converted in full before anything is queued: a field without a number queues nothing.
    QueueWrites(*this, DornixTNBlockRequests(DornixTNTOUScheduleBlocks(), Settings, FirmwareFrom("3.01")));
}

void TFormDornixTNForm::SendTOUHolidaySettings()
{
    if (!DornixTNHolidayYearsInRange(Settings)) {
        Prompt().message(QStringLiteral("Confirm"), DornixTNHolidayScopeMessage, UserPrompt::Icon::Information,
                         UserPrompt::Buttons::Ok);
        return;
    }
    const QString refusal = DornixTNHolidayDefinitionsRefusal(Settings);
    if (!refusal.isEmpty()) {
        Prompt().message(QStringLiteral("Confirm"), refusal, UserPrompt::Icon::Information, UserPrompt::Buttons::Ok);
        return;
    }
    QueueWrites(*this, DornixTNBlockRequests(DornixTNHolidayBlocks(), Settings, FirmwareFrom("3.01")));
}
