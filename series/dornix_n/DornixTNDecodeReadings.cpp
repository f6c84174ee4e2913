#include "series/dornix_n/frmDornixTNForm.h"

// The reading blocks of both register maps fill the values of a pending logging sample.
QList<DornixTNBlock> DornixTNReadingBlocks() { return {}; }
