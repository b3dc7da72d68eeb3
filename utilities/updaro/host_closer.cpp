/*
 * Probes a host program's local socket and writes the close request to it. Each probe or request
 * opens its own connection, so RequestClose works without Exists being called first.
 */
#include "utilities/updaro/host_closer.h"

#include <QLocalSocket>

namespace zorvex {

bool THostCloser::UsableName(const QString& className)
{
    return !className.isEmpty() && !className.contains(QLatin1Char('/')) && !className.contains(QChar(0));
}

bool THostCloser::Exists(const QString& className)
{
    if (!UsableName(className))
        return false;
    QLocalSocket socket;
    socket.connectToServer(className);
    const bool found = socket.waitForConnected(200);
    socket.abort();
    return found;
}

bool THostCloser::RequestClose(const QString& className)
{
    if (!UsableName(className))
        return false;
    QLocalSocket socket;
    socket.connectToServer(className);
    if (!socket.waitForConnected(200))
        return false;
    socket.write("close\n");
    // A true answer means the host accepted the connection, not that it has closed.
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

} // namespace zorvex
