#include "series/dornix_vi/frmDornixVIForm.h"

// Writers of the settings groups whose builders live in their own units once they exist. Until
// then the send-all operation passes over them: nothing is queued and nothing fails. Whoever
// builds a group deletes its line here.

bool TFormDornixVIForm::SendTOUSettings() { return true; }
bool TFormDornixVIForm::SendTOUHolidaySettings() { return true; }
