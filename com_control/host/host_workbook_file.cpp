#include "com_control/host/host_workbook_file.h"

#include "platform/core/exception.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvex::host {

TZorvexWorkbookFile::TZorvexWorkbookFile() = default;

TZorvexWorkbookFile::~TZorvexWorkbookFile() = default;

QString TZorvexWorkbookFile::lockFileName(const QString& FileName)
{
    return QFileInfo(FileName).absoluteFilePath() + QStringLiteral(".lock");
}

void TZorvexWorkbookFile::attach(const QString& FileName)
{
    detach();
    fileName_ = QFileInfo(FileName).absoluteFilePath();
    auto lock = std::make_unique<QLockFile>(lockFileName(fileName_));
    // A workbook stays open for hours: only a holder that is gone (its process ended on this
    // machine) makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        return;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // No lock can be made beside it (a folder that cannot be written): the save will say so.
        return;
    }
    qint64 pid = 0;
    QString host;
    QString program;
    const QString holder = lock->getLockInfo(&pid, &host, &program)
        ? QStringLiteral("%1 (process %2) on %3")
              .arg(program.isEmpty() ? QStringLiteral("another program") : program)
              .arg(pid)
              .arg(host.isEmpty() ? QStringLiteral("an unknown machine") : host)
        : QStringLiteral("another program");
    heldBy_
        = QStringLiteral("The workbook %1 is in use by %2. It is open read-only here: it can be read, but not saved.")
              .arg(fileName_, holder);
}

void TZorvexWorkbookFile::detach()
{
    lock_.reset();
    fileName_.clear();
    heldBy_.clear();
    seen_.reset();
}

namespace {

struct FileStatus {
    bool exists = false;
    struct stat s { };
};

FileStatus statusOf(const QByteArray& Path)
{
    FileStatus status;
    status.exists = ::stat(Path.constData(), &status.s) == 0;
    return status;
}

} // namespace

TZorvexWorkbookFile::Stamp TZorvexWorkbookFile::stampOf(const struct stat& S)
{
    return Stamp { quint64(S.st_dev), quint64(S.st_ino), qint64(S.st_size), qint64(S.st_mtim.tv_sec),
        qint64(S.st_mtim.tv_nsec) };
}

std::optional<TZorvexWorkbookFile::Stamp> TZorvexWorkbookFile::stampOf(const QString& FileName)
{
    const FileStatus status = statusOf(QFile::encodeName(FileName));
    return status.exists ? std::optional(stampOf(status.s)) : std::nullopt;
}

TZorvexWorkbook TZorvexWorkbookFile::read()
{
    // The stamp is taken before the bytes: a change while they are read shows at the next save.
    const std::optional<Stamp> before = stampOf(fileName_);
    TZorvexWorkbook book = TZorvexWorkbook::load(fileName_);
    seen_ = before;
    return book;
}

QString TZorvexWorkbookFile::refusal() const
{
    if (fileName_.isEmpty())
        return QStringLiteral("No workbook is open.");
    if (!heldBy_.isEmpty())
        return heldBy_;
    const QByteArray path = QFile::encodeName(fileName_);
    const FileStatus status = statusOf(path);
    if (!status.exists)
        return {};
    // Write permission is the file's own, as a spreadsheet takes it: a saving temporary file
    // renamed over it would replace a file nobody may write, and root may write anything.
    if ((status.s.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.constData(), W_OK) != 0)
        return QStringLiteral("%1 is read-only: the workbook is not saved.").arg(fileName_);
    if (seen_ && stampOf(status.s) != *seen_)
        return QStringLiteral("%1 was changed on disk since it was read: it is not overwritten. The new cells are "
                              "kept here; save them under another name.")
            .arg(fileName_);
    return {};
}

void TZorvexWorkbookFile::write(const TZorvexWorkbook& Book)
{
    const QString refused = refusal();
    if (!refused.isEmpty())
        throw Exception(refused);
    Book.save(fileName_);
    seen_ = stampOf(fileName_);
}

} // namespace zorvex::host
