#include "com_control/host/host_workbook_file.h"

#include "platform/core/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvex::host {

TZorvexWorkbookFile::TZorvexWorkbookFile() = default;

TZorvexWorkbookFile::~TZorvexWorkbookFile() = default;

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

QString TZorvexWorkbookFile::targetOf(const QString& FileName)
{
    QFileInfo info(QFileInfo(FileName).absoluteFilePath());
    // As the system follows them, at most 40 links deep.
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    // One folder reached by two names (a linked folder) is one folder.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

QString TZorvexWorkbookFile::lockFileName(const QString& FileName)
{
    return targetOf(FileName) + QStringLiteral(".lock");
}

void TZorvexWorkbookFile::attach(const QString& FileName)
{
    detach();
    fileName_ = QFileInfo(FileName).absoluteFilePath();
    target_ = targetOf(fileName_);
    const FileStatus status = statusOf(QFile::encodeName(target_));
    if (status.exists) {
        unfit_ = unfitWorkbookFile(
            target_ == fileName_ ? fileName_ : QStringLiteral("%1 (a link to %2)").arg(fileName_, target_),
            status.s.st_mode);
    }
    if (unfit_.isEmpty())
        lock();
}

void TZorvexWorkbookFile::lock()
{
    const QString lockName = target_ + QStringLiteral(".lock");
    auto lock = std::make_unique<QLockFile>(lockName);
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
    const auto heldBy = [this](const QString& Holder) {
        return QStringLiteral(
            "The workbook %1 is in use by %2. It is open read-only here: it can be read, but not saved.")
            .arg(fileName_, Holder);
    };
    // A lock that is no file is never read (a pipe would keep the host waiting) nor removed.
    const FileStatus status = statusOf(QFile::encodeName(lockName));
    const bool lockIsFile = status.exists && S_ISREG(status.s.st_mode);
    qint64 pid = 0;
    QString host;
    QString program;
    const auto readHolder = [&] { return lockIsFile && lock->getLockInfo(&pid, &host, &program); };
    // A live host writes its line as soon as it has made the lock, and holds the file locked while it
    // lives: a lock without a holder's line, older than that takes, was left by a host killed or cut
    // off before it wrote it. It is taken over; removing it fails while a live host holds it.
    const auto unwrittenAndOld = [&] {
        const FileStatus now = statusOf(QFile::encodeName(lockName));
        return lockIsFile && now.exists
            && std::abs(qint64(::time(nullptr)) - qint64(now.s.st_mtim.tv_sec)) >= UnreadableLockSeconds;
    };
    if (!readHolder() && unwrittenAndOld()) {
        // One host at a time removes it, and looks again first: another may have taken it over.
        QLockFile remover(lockName + QStringLiteral(".rmlock"));
        if (remover.tryLock(0) && !readHolder() && unwrittenAndOld() && lock->removeStaleLockFile()
            && lock->tryLock(0)) {
            lock_ = std::move(lock);
            return;
        }
    }
    if (readHolder()) {
        heldBy_ = heldBy(QStringLiteral("%1 (process %2) on %3")
                             .arg(program.isEmpty() ? QStringLiteral("another program") : program)
                             .arg(pid)
                             .arg(host.isEmpty() ? QStringLiteral("an unknown machine") : host));
        return;
    }
    heldBy_ = heldBy(QStringLiteral("another program"))
        + QStringLiteral(" Its lock file %1 names no holder: if no program has the workbook open, the lock file "
                         "can be removed.")
              .arg(lockName);
}

void TZorvexWorkbookFile::detach()
{
    lock_.reset();
    fileName_.clear();
    target_.clear();
    heldBy_.clear();
    unfit_.clear();
    seen_.reset();
}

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
    if (!unfit_.isEmpty())
        throw Exception(unfit_);
    const std::optional<Stamp> before = stampOf(target_);
    TZorvexWorkbook book = TZorvexWorkbook::load(target_);
    seen_ = before;
    return book;
}

QString TZorvexWorkbookFile::refusal() const
{
    if (fileName_.isEmpty())
        return QStringLiteral("No workbook is open.");
    if (!unfit_.isEmpty())
        return unfit_;
    if (!heldBy_.isEmpty())
        return heldBy_;
    const QByteArray path = QFile::encodeName(target_);
    const FileStatus status = statusOf(path);
    if (!status.exists)
        return {};
    if (const QString unfit = unfitWorkbookFile(fileName_, status.s.st_mode); !unfit.isEmpty())
        return unfit;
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
    Book.save(target_);
    seen_ = stampOf(target_);
}

} // namespace zorvex::host
