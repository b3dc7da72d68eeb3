#pragma once

#include "platform/com/com_result.h"

#include <QString>

namespace zorvex {

// Writes the control's class, ProgID, interface and type library into the registry store's
// classes root, with LibraryPath as its in-process server.
com::HRESULT RegisterZorvexServer(const QString& LibraryPath);
com::HRESULT UnregisterZorvexServer();
// The registered in-process server's path; empty when the class is not registered.
QString RegisteredZorvexServer();

} // namespace zorvex
