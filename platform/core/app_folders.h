#pragma once

#include <QString>

// The folders the system keeps its files in, after the XDG conventions.
namespace zorvex {

// "Local application data": $XDG_DATA_HOME, else ~/.local/share.
QString localAppDataFolder();
// "Documents": $XDG_DOCUMENTS_DIR, else ~/Documents.
QString documentsFolder();
// "Public documents": $ZORVEX_PUBLIC_DIR, else <local application data>/Kelvane/Public.
QString publicDocumentsFolder();

// "Common application data": $ZORVEX_COMMON_DIR, else /etc/xdg (machine-wide, read-only for users).
QString commonAppDataFolder();

} // namespace zorvex
