#pragma once

// What the takeoff window base's sources share.

namespace zorvex {

// The takeoff window's own help topic.
inline constexpr int TakeoffHelpContext = 182;

} // namespace zorvex
