#pragma once

#include <cstdint>

// The time-of-use fault word of the meters with TOU schedules: the text of the first fault it
// reports, in the order the meters report them (bits 7 and 13..15 are not faults); nullptr
// when the word reports none. The series show it in their own words (tr).
const char* FirstTOUFaultText(uint16_t faultWord);
