#pragma once

#include "foundation/base_const.h"
#include "platform/system/mount_table.h"

#include <QList>
#include <QObject>
#include <QString>

namespace zorvex {

// A folder the mapper handed out: the local folder (Drive) that serves the UNC folder Path.
struct TKroMap {
    QString Drive;
    QString Path;
};

// Turns a UNC folder (\\server\share\folder) into the local folder of an SMB share that is already
// mounted here (a kernel cifs/smb3 mount or a GVfs share), keeping the rest of the path in its own
// case and ending it with "/". It never mounts anything itself: a folder no mount serves is
// reported through OnMessageEvent ("Map Drive Error") and answered with "". The folders it handed
// out are its own mappings: asked again, it gives the same answer while the mount still serves it.
class TKroDriveMapper : public QObject {
    Q_OBJECT
public:
    // Windows' numbers for the failures: not a UNC path, and no mount serves it.
    static constexpr int ErrorBadNetName = 67;
    static constexpr int ErrorBadNetPath = 53;

    explicit TKroDriveMapper(QObject* owner = nullptr);
    ~TKroDriveMapper() override;

    bool SuppressErrors() const { return suppressErrors_; }
    void SetSuppressErrors(bool value) { suppressErrors_ = value; }
    TKroMessageDialogEvent OnMessageEvent;

    const QList<TKroMap>& Mappings() const { return mappings_; }
    // Where mounts are read from (the machine's tables unless pointed elsewhere).
    MountTable& Mounts() { return mounts_; }

    QString MapDrive(const QString& Path);
    // Forgets the first own mapping whose folder holds Drive; anything else is left alone.
    void UnMapDrive(const QString& Drive);
    void UnMapAll();

private:
    void reportError(int error, const QString& path);

    bool suppressErrors_ = false;
    QList<TKroMap> mappings_;
    MountTable mounts_;
};

} // namespace zorvex
