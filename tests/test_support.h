#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace zorvex::test {

// Path of a file under the source tree (tests/data, ../shared/corpus through corpusPath).
QString sourcePath(const QString& relative);

// Path of a file in the read-only drawing corpus next to the project.
QString corpusPath(const QString& relative);

// A folder under the build tree where tests leave images for a person to look at.
QString artefactPath(const QString& relative);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Points XDG_DATA_HOME (and the public folder) at a fresh temporary folder for one test.
class ScopedDataHome {
public:
    ScopedDataHome();
    ~ScopedDataHome();
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray oldData_;
    QByteArray oldPublic_;
    bool hadData_ = false;
    bool hadPublic_ = false;
};

} // namespace zorvex::test
