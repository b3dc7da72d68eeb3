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
// change made on disk since. A lock left by a host that was killed is taken over.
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

    // The lock file beside a workbook.
    static QString lockFileName(const QString& FileName);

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

    QString fileName_;
    QString heldBy_;
    std::unique_ptr<QLockFile> lock_;
    // The file as this host last read or wrote it; none when it has not (a new workbook replaces
    // whatever is there).
    std::optional<Stamp> seen_;
};

} // namespace zorvex::host
