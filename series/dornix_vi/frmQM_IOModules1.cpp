/*
 * Binds the shared I/O module page to module group 1.
 */
#include "series/dornix_vi/frmQM_IOModules1.h"

TFrameQM_IOModules1::TFrameQM_IOModules1(TFormDornixVI* owner)
    : TFrameQM_IOModulesPage(owner, 1)
{
}
