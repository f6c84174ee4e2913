#pragma once

class TFormDeviceLogic;

// At a moment another meter may answer (TFormDeviceLogic::ForgetMeterReports) the pages' texts
// and flags of the replies they showed go with the frame: a window that has heard a meter marks
// its frame to be made anew (RebuildUIPending) by the path that adopts a reported model
// (ShellHooks::AdoptReportedModel). Inside a reply that happens at the reply's end
// (F03Response); at the user's edits, outside any reply (an address edit, another connection,
// the connection's line edited), RenewFrame makes the frame of the window's own model anew at
// once, keeping the view. A window without a frame makes it anew when it is shown.
void RenewFrame(TFormDeviceLogic& device);
