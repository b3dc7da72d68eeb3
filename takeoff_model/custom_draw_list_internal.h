#pragma once

// Helpers shared by the measuring engine's sources.

#include "foundation/base_const.h"

namespace zorvex {

inline void raise(const TNotifyEvent& Event, TSender Sender)
{
    if (Event)
        Event(Sender);
}

} // namespace zorvex
