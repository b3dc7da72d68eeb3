#pragma once

#include "foundation/base_const.h"
#include "platform/core/exception.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace zorvex {

class eGetVerException : public Exception {
public:
    using Exception::Exception;
};

using TGetRevisionNumberEvent = std::function<void(const QString& FileName, QString& RevisionNumber, TSender Sender)>;

// Four version parts a.b.c.d (separated by commas when the text has one, else by dots) packed
// into one byte each, most significant first; a missing or non-numeric part counts 0. A part above
// 255 adds into the higher bytes, as stored project versions were always packed.
std::uint32_t StringToVersion(const QString& theVersion);
// The four bytes in decimal, joined with ".".
QString VersionAsString(std::uint32_t Version);

// File and product versions of our programs from the version record they carry (or a
// "<file>.version" text beside any other file), and the version of this build.
class TKroGetVersionInfo : public QObject {
    Q_OBJECT
public:
    explicit TKroGetVersionInfo(QObject* owner = nullptr);

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }
    const QString& FileVerNum() const { return fileVerNum_; }
    const QString& ProdVerNum() const { return prodVerNum_; }
    // The version of the running build, compiled in.
    QString InstanceVerNum() const;
    // Asks OnGetRevisionNumber when bound, else the stored text.
    QString RevisionNumber();
    void SetRevisionNumber(const QString& value) { revisionNumber_ = value; }
    TGetRevisionNumberEvent OnGetRevisionNumber;

    // Reads FileVerNum and ProdVerNum of FileName; a file without a record keeps both as they
    // were. Raises eGetVerException "File does not exist: <name>" for a missing file.
    void Execute();

    static std::uint32_t StringToVersion(const QString& theVersion) { return zorvex::StringToVersion(theVersion); }
    static QString VersionAsString(std::uint32_t Version) { return zorvex::VersionAsString(Version); }

private:
    QString fileName_;
    QString fileVerNum_;
    QString prodVerNum_;
    QString revisionNumber_;
};

} // namespace zorvex
