/*
 * Binds the shared I/O module page class to group 2.
 */
#include "series/dornix_vi/frmQM_IOModules2.h"

TFrameQM_IOModules2::TFrameQM_IOModules2(TFormDornixVI* owner)
    : TFrameQM_IOModulesPage(owner, 2)
{
}
