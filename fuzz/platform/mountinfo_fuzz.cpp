// Arbitrary bytes as a mount table: reading it never crashes, every SMB mount it yields names a
// server and a share and an absolute folder, and a UNC path resolves only into a mount's folder.
#include "platform/system/mount_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<zorvex::NetworkMount> mounts = zorvex::parseMountInfo(bytes);
    for (const zorvex::NetworkMount& m : mounts) {
        if (m.uncParts.size() < 2 || !m.mountPoint.startsWith(u'/'))
            std::abort();
    }
    // The first line doubles as a UNC path to look up in the table.
    const qsizetype end = bytes.indexOf('\n');
    const QString unc = QString::fromUtf8(end < 0 ? bytes : bytes.first(end));
    const QString local = zorvex::resolveUncPath(mounts, unc);
    if (!local.isEmpty()) {
        // The answer is a mount's folder and, below it, folders of the path: never ".." or ".".
        bool inside = false;
        for (const zorvex::NetworkMount& m : mounts) {
            QString base = m.mountPoint;
            while (base.size() > 1 && base.endsWith(u'/'))
                base.chop(1);
            if (!base.endsWith(u'/'))
                base += u'/';
            if (!local.startsWith(base))
                continue;
            const QStringList rest = local.mid(base.size()).split(u'/', Qt::SkipEmptyParts);
            inside = inside || (!rest.contains(QStringLiteral("..")) && !rest.contains(QStringLiteral(".")));
        }
        if (!inside || !local.endsWith(u'/'))
            std::abort();
    }
    return 0;
}
