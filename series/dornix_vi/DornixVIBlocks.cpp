#include "series/dornix_vi/frmDornixVIForm.h"

// The decoded function-03 blocks of a Dornix VI meter. A decoder of another block adds its row
// here: start address, register count and a function that fills the form from the words.
const QList<DornixVIBlock>& DornixVIBlocks()
{
    static const QList<DornixVIBlock> blocks = {
        {0xF000, 9, [](TFormDornixVIForm& form, const QList<uint16_t>& words) { form.Identify(words); }},
    };
    return blocks;
}
