// Arbitrary bytes as a settings file: reading, looking up and rewriting never crash, and a
// rewrite of an unchanged file gives the same bytes back.
#include "platform/core/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    zorvex::IniFile ini(path);
    const QByteArray first = ini.toBytes();
    for (const QString& section : ini.readSections()) {
        for (const QString& key : ini.readSection(section))
            ini.readInteger(section, key, 0);
    }
    ini.beginUpdate();
    ini.writeString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("v"));
    ini.deleteKey(QStringLiteral("Main"), QStringLiteral("Key"));

    // What the reader makes of a file is stable: writing it and reading it again changes nothing.
    const QString secondPath = dir.filePath(QStringLiteral("second.ini"));
    {
        QFile f(secondPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(first);
    }
    if (zorvex::IniFile(secondPath).toBytes() != first)
        std::abort();
    return 0;
}
