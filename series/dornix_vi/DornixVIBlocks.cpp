#include "series/dornix_vi/frmDornixVIForm.h"

// The decoded function-03 blocks of a Dornix VI meter: start address, register count and a
// function that fills the form from the words. Each group of blocks keeps its rows in its own
// unit; the identity block is the form's own.
const QList<DornixVIBlock>& DornixVIBlocks()
{
    static const QList<DornixVIBlock> blocks = [] {
        QList<DornixVIBlock> rows = {
            {0xF000, 9, [](TFormDornixVIForm& form, const QList<uint16_t>& words) { form.Identify(words); }},
        };
        rows += DornixVIReadingBlocks();
        rows += DornixVISettingsBlocks();
        rows += DornixVITOUBlocks();
        rows += DornixVIDataLogBlocks();
        return rows;
    }();
    return blocks;
}
