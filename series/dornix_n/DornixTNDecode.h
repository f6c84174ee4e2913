#pragma once

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QList>
#include <QString>

#include <cstdint>

// What the reading decoders of both register maps share: the logging guard and the blocks both maps decode the same way.
namespace DornixTNDecode {

using Words = QList<uint16_t>;
using WordFormatter = QString (DornixTNFormat::*)(int) const;
using PairFormatter = QString (DornixTNFormat::*)(quint16, quint16) const;

// Values of a category are stored only while a sample is pending and the category is logged.
bool Logging(const TFormDornixTNForm& form, TLogCategory category);
// Stores into a slot the arrays of the identified generation have; a block of the other map
// arriving before the identification finds shorter arrays and is dropped slot by slot.
void Store(TFormDornixTNForm& form, TLogCategory category, int slot, double value);
// Sets a block's entry of the pending sample; the category is received when all its entries are.
void BlockArrived(TFormDornixTNForm& form, int entry, TLogCategory category, std::initializer_list<int> entries);

// The real-time block of either map: each field names its category and its slot on models 0-2
// and on model 3 (-1: not logged there); valueOf gives a field's logged value. The Dornix-WN
// logs no demand from it.
template <class Fields, class ValueOf>
void DecodeRealTimeFields(TFormDornixTNForm& form, const Fields& fields, ValueOf valueOf)
{
    const bool model3 = form.ModelIndex > 2;
    for (TLogCategory category : {lcRealTime, lcDemand}) {
        if (!Logging(form, category) || (model3 && category == lcDemand))
            continue;
        for (const auto& field : fields) {
            const int slot = model3 ? field.slotModel3 : field.slot;
            if (field.category == category && slot >= 0)
                Store(form, category, slot, valueOf(field));
        }
        form.LogReceived[category] = true;
    }
}

// The four DI pulse counters (03A0 and 2160): the counters and the pulse-input readings.
void DecodeCounters(TFormDornixTNForm& form, const Words& words);

}  // namespace DornixTNDecode

// The reading blocks of each map (DornixTNDecodeReadings.cpp, DornixTNDecodeReadings301.cpp).
QList<DornixTNBlock> DornixTNOldMapReadingBlocks();
QList<DornixTNBlock> DornixTNMovedMapReadingBlocks();
