/*
 * Works out the base folders from environment variables with fixed fallbacks, reading the
 * environment anew on each call. Paths are only composed: nothing here creates a folder or checks
 * that it exists.
 */
#include "platform/core/app_folders.h"

#include <QDir>

namespace zorvex {

namespace {

QString fromEnv(const char* name)
{
    // A variable set to an empty text counts as unset.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

} // namespace

QString localAppDataFolder()
{
    const QString dir = fromEnv("XDG_DATA_HOME");
    return dir.isEmpty() ? QDir::home().filePath(QStringLiteral(".local/share")) : dir;
}

QString documentsFolder()
{
    const QString dir = fromEnv("XDG_DOCUMENTS_DIR");
    return dir.isEmpty() ? QDir::home().filePath(QStringLiteral("Documents")) : dir;
}

QString publicDocumentsFolder()
{
    const QString dir = fromEnv("ZORVEX_PUBLIC_DIR");
    // The fallback builds on localAppDataFolder(), so XDG_DATA_HOME moves this folder too.
    return dir.isEmpty() ? QDir(localAppDataFolder()).filePath(QStringLiteral("Kelvane/Public")) : dir;
}

QString commonAppDataFolder()
{
    const QString dir = fromEnv("ZORVEX_COMMON_DIR");
    return dir.isEmpty() ? QStringLiteral("/etc/xdg") : dir;
}

} // namespace zorvex
