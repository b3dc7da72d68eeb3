#include "platform/system/mount_table.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <unistd.h>

namespace zorvex {

namespace {

// A mount table is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxTableBytes = 16 * 1024 * 1024;

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel writes blanks, tabs, line breaks and backslashes in mountinfo fields as \ooo.
QString decodeField(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2])
            && isOctal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value <= 0xFF) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

QStringList splitFolders(const QString& path)
{
    QStringList parts;
    QString part;
    for (QChar c : path) {
        if (isSeparator(c)) {
            if (!part.isEmpty())
                parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.isEmpty())
        parts << part;
    return parts;
}

bool sameParts(const QStringList& prefix, const QStringList& parts)
{
    if (prefix.size() > parts.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (prefix[i].compare(parts[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

QStringList uncPathParts(const QString& path)
{
    if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1]))
        return {};
    QStringList parts;
    for (const QString& part : splitFolders(path.mid(2))) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // Never above the share: the server and share stay where the path put them.
            if (parts.size() <= 2)
                return {};
            parts.removeLast();
            continue;
        }
        parts << part;
    }
    if (parts.size() < 2)
        return {};
    return parts;
}

QList<NetworkMount> parseMountInfo(QByteArrayView text)
{
    QList<NetworkMount> mounts;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;

        QList<QByteArrayView> fields;
        qsizetype pos = 0;
        while (pos < line.size()) {
            const qsizetype blank = line.indexOf(' ', pos);
            const qsizetype fieldEnd = blank < 0 ? line.size() : blank;
            if (fieldEnd > pos)
                fields << line.sliced(pos, fieldEnd - pos);
            pos = fieldEnd + 1;
        }
        // id, parent, device, root, mount point, options, optional tags..., "-", type, source, ...
        qsizetype dash = -1;
        for (qsizetype i = 6; i < fields.size(); ++i) {
            if (fields[i] == "-") {
                dash = i;
                break;
            }
        }
        if (dash < 0 || dash + 2 >= fields.size())
            continue;
        const QByteArrayView type = fields[dash + 1];
        if (type != "cifs" && type != "smb3")
            continue;
        QStringList parts = uncPathParts(decodeField(fields[dash + 2]));
        if (parts.isEmpty())
            continue;
        // A bind mount of a folder inside the share names that folder as its root.
        parts << splitFolders(decodeField(fields[3]));
        NetworkMount mount;
        mount.uncParts = parts;
        mount.mountPoint = decodeField(fields[4]);
        if (!mount.mountPoint.startsWith(u'/'))
            continue;
        mounts << mount;
    }
    return mounts;
}

QList<NetworkMount> scanGvfsFolder(const QString& gvfsFolder)
{
    static const QString prefix = QStringLiteral("smb-share:");
    QList<NetworkMount> mounts;
    if (gvfsFolder.isEmpty())
        return mounts;
    QStringList names;
    QDirIterator it(gvfsFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    names.sort();
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        QString server;
        QString share;
        for (const QString& pair : name.mid(prefix.size()).split(u',')) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq <= 0)
                continue;
            // GVfs percent-escapes blanks, commas and the like in its mount names.
            const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1).toUtf8()));
            const QString key = pair.left(eq);
            if (key == u"server")
                server = value;
            else if (key == u"share")
                share = value;
        }
        if (server.isEmpty() || share.isEmpty() || server.contains(u'/') || share.contains(u'/'))
            continue;
        NetworkMount mount;
        mount.uncParts = QStringList { server, share };
        mount.mountPoint = QDir(gvfsFolder).filePath(name);
        mounts << mount;
    }
    return mounts;
}

QString resolveUncPath(const QList<NetworkMount>& mounts, const QString& uncPath)
{
    const QStringList parts = uncPathParts(uncPath);
    if (parts.isEmpty())
        return {};
    for (const NetworkMount& mount : mounts) {
        if (mount.uncParts.size() < 2 || mount.mountPoint.isEmpty() || !sameParts(mount.uncParts, parts))
            continue;
        QString result = mount.mountPoint;
        while (result.size() > 1 && result.endsWith(u'/'))
            result.chop(1);
        if (!result.endsWith(u'/'))
            result += u'/';
        for (qsizetype i = mount.uncParts.size(); i < parts.size(); ++i)
            result += parts[i] + u'/';
        return result;
    }
    return {};
}

MountTable::MountTable()
    : mountInfoFile_(QStringLiteral("/proc/self/mountinfo"))
    , gvfsFolder_(QStringLiteral("/run/user/%1/gvfs").arg(getuid()))
{
}

QList<NetworkMount> MountTable::read() const
{
    QList<NetworkMount> mounts;
    QFile file(mountInfoFile_);
    if (!mountInfoFile_.isEmpty() && file.open(QIODevice::ReadOnly))
        mounts = parseMountInfo(file.read(kMaxTableBytes));
    mounts << scanGvfsFolder(gvfsFolder_);
    return mounts;
}

} // namespace zorvex
