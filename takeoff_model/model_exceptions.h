#pragma once

#include "platform/core/exception.h"

namespace zorvex {

// Index errors of point lists and cell lists, and a cell list parsed without a current cell.
class eCellRefException : public Exception {
public:
    using Exception::Exception;
};

// Raised by the on-screen engine when a cell takeoff text cannot be read.
class eDrawListException : public Exception {
public:
    using Exception::Exception;
};

// A drawing list asked to grow beyond what any project holds (a damaged host text).
class eDrawingListException : public Exception {
public:
    using Exception::Exception;
};

// The engine asked its owner for something the owner does not answer (an event not assigned).
class eMyException : public Exception {
public:
    using Exception::Exception;
};

} // namespace zorvex
