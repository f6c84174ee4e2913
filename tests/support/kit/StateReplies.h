#pragma once

// A reply a test feeds a window as the meter gives it, through the logic form: a register block,
// or the coil and input states a page keeps out of view under their keys (device/KeptStates.h),
// which come as function-01 and function-02 replies from coil and input 0.

#include "device/KeptStates.h"

#include <QList>

#include <cstdint>
#include <functional>

template <class Form>
std::function<void(uint16_t, const QList<uint16_t>&)> RepliesThrough(Form* form)
{
    return [form](uint16_t start, const QList<uint16_t>& words) {
        if (start == CoilStatesKey)
            form->F01Response(0, KeptStates(words));
        else if (start == InputStatesKey)
            form->F02Response(0, KeptStates(words));
        else
            form->F03Response(start, words);
    };
}
