/*
 * Gives tests paths into the source and build trees, whole-file reading and writing that throw on
 * failure, and a data folder of their own for the life of one object. Writing a file or asking for
 * an artefact path first creates the folders above it.
 */
#include "tests/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace zorvex::test {

QString sourcePath(const QString& relative)
{
    return QDir(QStringLiteral(ZORVEX_SOURCE_DIR)).filePath(relative);
}

QString corpusPath(const QString& relative)
{
    return QDir(QStringLiteral(ZORVEX_SOURCE_DIR)).filePath(QStringLiteral("../shared/corpus/") + relative);
}

QString artefactPath(const QString& relative)
{
    QString path = QDir(QStringLiteral(ZORVEX_BUILD_DIR)).filePath(QStringLiteral("test-artefacts/") + relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

ScopedDataHome::ScopedDataHome()
{
    // Whether a variable was set is noted apart from its value, because qgetenv gives an empty
    // array for an unset variable and for an empty one alike, and the destructor has to tell them
    // apart.
    hadData_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    oldData_ = qgetenv("XDG_DATA_HOME");
    hadPublic_ = qEnvironmentVariableIsSet("ZORVEX_PUBLIC_DIR");
    oldPublic_ = qgetenv("ZORVEX_PUBLIC_DIR");
    qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
    qunsetenv("ZORVEX_PUBLIC_DIR");
}

ScopedDataHome::~ScopedDataHome()
{
    if (hadData_)
        qputenv("XDG_DATA_HOME", oldData_);
    else
        qunsetenv("XDG_DATA_HOME");
    if (hadPublic_)
        qputenv("ZORVEX_PUBLIC_DIR", oldPublic_);
}

} // namespace zorvex::test
