#pragma once

// Raises the program's soft limit of open files to its hard limit (a desktop login gives 1 024
// soft beside a far higher hard limit): many connections and logs never meet the soft one.
// What the system refuses leaves the limit as it was.
void RaiseOpenFileLimit();
