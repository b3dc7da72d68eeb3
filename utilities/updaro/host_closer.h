#pragma once

#include <QString>

namespace zorvex {

// Asks a running host program to close over its own channel: a local socket named after the
// class the updater is given (the host listens on it while it runs; "zorvex-host" for ours).
// The request is the line "close". Names that are paths are refused, so no other program's
// socket can be reached.
class THostCloser {
public:
    virtual ~THostCloser() = default;
    // The host is running: its channel accepts a connection.
    virtual bool Exists(const QString& className);
    // Sends the close request; false when no host listens.
    virtual bool RequestClose(const QString& className);

    static bool UsableName(const QString& className);
};

} // namespace zorvex
