#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace zorvex {

// A network share that is already mounted on this machine: the share's UNC folder split into its
// parts (server, share, then any folders below the share the mount starts at) and the local
// folder it is mounted on.
struct NetworkMount {
    QStringList uncParts;
    QString mountPoint;
};

// The SMB mounts (cifs, smb3) listed in a /proc/<pid>/mountinfo text. Fields escaped as octal
// (\040 for a blank) are decoded; lines that do not read are skipped.
QList<NetworkMount> parseMountInfo(QByteArrayView text);

// The SMB shares GVfs has mounted as folders "smb-share:server=...,share=..." in gvfsFolder.
QList<NetworkMount> scanGvfsFolder(const QString& gvfsFolder);

// The parts of a UNC path (\\server\share\folder..., either separator); empty when the path does
// not name at least a server and a share.
QStringList uncPathParts(const QString& path);

// The local folder that serves a UNC path through one of the mounts, with a trailing "/": the
// mount's folder followed by the rest of the path in its own case. Server, share and folder names
// are matched without regard to case; the first mount that serves the path wins. Empty when none
// does.
QString resolveUncPath(const QList<NetworkMount>& mounts, const QString& uncPath);

// Where the machine's SMB mounts are read from; both paths can be pointed elsewhere (tests give
// fixture files).
class MountTable {
public:
    MountTable();

    const QString& mountInfoFile() const { return mountInfoFile_; }
    void setMountInfoFile(const QString& value) { mountInfoFile_ = value; }
    const QString& gvfsFolder() const { return gvfsFolder_; }
    void setGvfsFolder(const QString& value) { gvfsFolder_ = value; }

    // Read afresh at each call: kernel mounts first, then GVfs shares. A missing or unreadable
    // table gives no mounts.
    QList<NetworkMount> read() const;

private:
    QString mountInfoFile_;
    QString gvfsFolder_;
};

} // namespace zorvex
