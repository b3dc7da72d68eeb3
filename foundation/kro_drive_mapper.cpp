/*
 * Finds the local folder for a UNC path and keeps a record of the answers given. MapDrive splits
 * the path, reads the mounts afresh and resolves the path against them, so a recorded answer is
 * returned only if it still matches. Unmapping changes the record alone and leaves the system's
 * mounts as they are.
 */
#include "foundation/kro_drive_mapper.h"

namespace zorvex {

namespace {

bool sameUncFolder(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Compared part by part without regard to case, so \\Server\Share and \\server\share count
        // as one folder.
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QString withSlash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

TKroDriveMapper::TKroDriveMapper(QObject* owner)
    : QObject(owner)
{
}

TKroDriveMapper::~TKroDriveMapper()
{
    UnMapAll();
}

QString TKroDriveMapper::MapDrive(const QString& Path)
{
    const QStringList parts = uncPathParts(Path);
    if (parts.isEmpty()) {
        reportError(ErrorBadNetName, Path);
        return QString();
    }
    const QList<NetworkMount> mounts = mounts_.read();
    const QString answer = resolveUncPath(mounts, Path);
    for (qsizetype i = 0; i < mappings_.size(); ++i) {
        if (!sameUncFolder(uncPathParts(mappings_[i].Path), parts))
            continue;
        if (!answer.isEmpty() && mappings_[i].Drive == answer)
            return answer;
        // The share was unmounted or moved since: the old answer no longer holds.
        mappings_.removeAt(i);
        // One removal is enough: an entry is added only after any earlier one for the same folder
        // has gone, so there is at most one.
        break;
    }
    if (answer.isEmpty()) {
        reportError(ErrorBadNetPath, Path);
        return QString();
    }
    mappings_.append(TKroMap { answer, Path });
    return answer;
}

void TKroDriveMapper::UnMapDrive(const QString& Drive)
{
    // Recorded folders end with "/", so "/mnt/a" must gain one to match "/mnt/a/". The slash also
    // keeps "/mnt/ab" from matching it.
    const QString path = withSlash(Drive);
    for (qsizetype i = 0; i < mappings_.size(); ++i) {
        if (path.startsWith(mappings_[i].Drive)) {
            mappings_.removeAt(i);
            return;
        }
    }
}

void TKroDriveMapper::UnMapAll()
{
    mappings_.clear();
}

void TKroDriveMapper::reportError(int error, const QString& path)
{
    if (suppressErrors_ || !OnMessageEvent)
        return;
    int answer = mrNone;
    OnMessageEvent(QStringLiteral("Map Drive Error"),
        QStringLiteral("Error %1 mapping drive to \"%2\"").arg(error).arg(path), mtError, msgButtons({ mbOK }), 0,
        mbRetry, answer, this);
}

} // namespace zorvex
