#include "series/dornix_vi/frmDornixVIForm.h"

QList<DornixVIBlock> DornixVITOUBlocks()
{
    return {};
}
