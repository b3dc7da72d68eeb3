/*
 * Replaces a file as a whole: the bytes go to a temporary file beside the target, are forced to
 * disk, and only then take over the target's name. Readers find either the old contents or the
 * new, not a mixture. A step that fails, up to and including the rename, leaves no temporary file
 * behind and throws.
 */
#include "platform/core/safe_file.h"

#include "platform/core/exception.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvex {

namespace {

[[noreturn]] void fail(const QString& path, const QString& what, int err)
{
    throw Exception(QStringLiteral("Cannot save \"%1\": %2 (%3).")
                        .arg(path, what, QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& contents)
{
    const QFileInfo info(path);
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    QByteArray tempName = QFile::encodeName(info.absoluteFilePath()) + ".XXXXXX";

    const int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        fail(path, QStringLiteral("the temporary file could not be created"), errno);

    auto discard = [&](const QString& what) {
        // Saved first, because close and unlink can overwrite errno and the message would then
        // give the wrong cause.
        const int err = errno;
        ::close(fd);
        ::unlink(tempName.constData());
        fail(path, what, err);
    };

    // Keep the permissions of the file being replaced.
    struct stat old {};
    // mkstemp creates the file with mode 0600, which the rename would carry over to the target.
    // The mask drops the file type bits: 0100644 gives 0644.
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, 0644);

    const char* data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            discard(QStringLiteral("writing failed"));
        }
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        discard(QStringLiteral("flushing failed"));
    // A descriptor is not closed again after a failed close, so this branch does not use discard.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        fail(path, QStringLiteral("closing failed"), err);
    }
    if (::rename(tempName.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        fail(path, QStringLiteral("the new file could not replace the old one"), err);
    }
    // Makes the rename itself durable. The new file is already in place, so a failure here is not
    // reported.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace zorvex
