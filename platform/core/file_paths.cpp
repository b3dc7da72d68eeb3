/*
 * Splits and joins path texts by scanning for the last separator, without touching the disk,
 * except for resolveStoredPath(), which looks up real directory entries to find a path stored with
 * other slashes or letter case.
 */
#include "platform/core/file_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace zorvex {

namespace {

qsizetype lastSeparator(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        // A colon in second place also ends the folder part, so "C:plan.pdf" splits into "C:" and
        // "plan.pdf".
        if (isPathSeparator(path[i]) || (i == 1 && path[i] == u':'))
            return i;
    }
    return -1;
}

} // namespace

bool isPathSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

QString extractFilePath(const QString& path)
{
    // With no separator the index is -1, so this takes zero characters.
    return path.left(lastSeparator(path) + 1);
}

QString extractFileDir(const QString& path)
{
    QString dir = extractFilePath(path);
    // Keep a root ("/" or "C:\") whole.
    if (dir.size() > 1 && isPathSeparator(dir.back()) && !(dir.size() == 3 && dir[1] == u':'))
        dir.chop(1);
    return dir;
}

QString extractFileName(const QString& path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString extractFileExt(const QString& path)
{
    const qsizetype sep = lastSeparator(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    // The dot must follow the last separator: "a.b/c" has no extension, while ".profile" is all
    // extension.
    return dot > sep ? path.mid(dot) : QString();
}

QString changeFileExt(const QString& path, const QString& extension)
{
    const qsizetype sep = lastSeparator(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > sep ? path.left(dot) : path) + extension;
}

QString includeTrailingSeparator(const QString& path)
{
    if (!path.isEmpty() && isPathSeparator(path.back()))
        return path;
    // A path without any "\" gets "/", and so does an empty one.
    const QChar sep = path.contains(u'\\') ? QChar(u'\\') : QChar(u'/');
    return path + sep;
}

bool sameFileName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString resolveStoredPath(const QString& path)
{
    QString unix = path;
    unix.replace(u'\\', u'/');
    // The cheap case: no directory is listed when the path exists as written.
    if (unix.isEmpty() || QFileInfo::exists(unix))
        return unix;

    const bool absolute = unix.startsWith(u'/');
    const QStringList parts = unix.split(u'/', Qt::SkipEmptyParts);
    // A relative path is walked from the current directory.
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    for (const QString& part : parts) {
        const QString exact = QDir(current).filePath(part);
        // An exact name is preferred over one that differs only in case.
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        // Hidden and system entries are listed too, since the stored name may be one of them.
        const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        // One unmatched component gives up the whole search: the components matched so far are
        // dropped and the path is returned with only its slashes changed.
        if (match.isEmpty())
            return unix;
        current = QDir(current).filePath(match);
    }
    // Removes the "./" that starting from "." put in front, so a relative path comes back in its
    // usual form.
    if (!absolute && current.startsWith(QStringLiteral("./")))
        current = current.mid(2);
    return current;
}

} // namespace zorvex
