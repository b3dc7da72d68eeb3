#pragma once

#include "com_control/host/host_workbook.h"

#include <QString>

#include <memory>
#include <optional>

class QLockFile;
struct stat;

namespace zorvex::host {

// The workbook file as one host holds it, as a spreadsheet holds an open workbook: a lock beside
// it while it is open, so that a second host may read it but not save over the first one's cells,
// and what the file was when this host last read or wrote it, so that a save never overwrites a
// change made on disk since. A lock left by a host that was killed is taken over. A name that is a
// link stands for the file it names: that file is locked, read and written, and the link is kept.
// Only a regular file is a workbook: a device, a pipe or a folder is never locked, read or written.
class TZorvexWorkbookFile {
public:
    TZorvexWorkbookFile();
    ~TZorvexWorkbookFile();
    TZorvexWorkbookFile(const TZorvexWorkbookFile&) = delete;
    TZorvexWorkbookFile& operator=(const TZorvexWorkbookFile&) = delete;

    // Opens FileName for this host: the lock is taken unless another live host holds it, when the
    // file is open read-only and heldBy() says by whom. The file before is let go.
    void attach(const QString& FileName);
    // Lets the file go: the lock is given back.
    void detach();
    const QString& fileName() const { return fileName_; }
    // Empty when this host may save; otherwise the text that tells the person why not.
    const QString& heldBy() const { return heldBy_; }
    bool readOnly() const { return !heldBy_.isEmpty(); }

    // The workbook on disk, noted as read. Raises Exception naming the file when it cannot be read
    // or is damaged.
    TZorvexWorkbook read();
    // The reason a save would be refused now (held by another host, a read-only file, changed on
    // disk since it was read here), or empty.
    QString refusal() const;
    // Writes Book safely (a temporary file, then renamed over it) unless refused; raises Exception
    // with the reason, and the file is left as it is.
    void write(const TZorvexWorkbook& Book);

    // The lock file beside a workbook (beside the file a link names).
    static QString lockFileName(const QString& FileName);
    // The file a name stands for: every link on the way followed, the folder without links.
    static QString targetOf(const QString& FileName);
    // A lock whose holder cannot be read is older than a live host leaves one unwritten after this.
    static constexpr int UnreadableLockSeconds = 10;

private:
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedSeconds = 0;
        qint64 modifiedNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const struct stat& S);
    static std::optional<Stamp> stampOf(const QString& FileName);

    // Takes the lock, or notes who holds it; a lock whose holder cannot be read is taken over once it
    // is older than a live host ever leaves one.
    void lock();

    QString fileName_;
    // The file locked, read and written: fileName_ with every link followed.
    QString target_;
    QString heldBy_;
    // Why the name is no workbook file (a device, a pipe, a folder); empty when it is one or missing.
    QString unfit_;
    std::unique_ptr<QLockFile> lock_;
    // The file as this host last read or wrote it; none when it has not (a new workbook replaces
    // whatever is there).
    std::optional<Stamp> seen_;
};

} // namespace zorvex::host
