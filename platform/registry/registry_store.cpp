#include "platform/registry/registry_store.h"

#include "platform/core/app_folders.h"
#include "platform/core/ini_file.h"
#include "platform/core/number_text.h"

#include <QDir>
#include <QFileInfo>

namespace zorvex {

namespace {

// Values are stored as "<name>=<type>:<data>"; the default value's name is "@".
QString valueKey(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

QString keySection(const QString& path)
{
    const QString p = RegistryStore::normalizePath(path);
    return p.isEmpty() ? QStringLiteral("\\") : p;
}

} // namespace

RegistryStore::RegistryStore(RegRoot root)
    : root_(root)
{
    const QString fileName = rootFileName(root);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    file_ = std::make_unique<IniFile>(fileName);
}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::rootFileName(RegRoot root)
{
    static const char* const names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
                                        "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                        "HKEY_DYN_DATA"};
    return QDir(localAppDataFolder())
        .filePath(QStringLiteral("Kelvane/Registry/") + QString::fromLatin1(names[static_cast<int>(root)])
                  + QStringLiteral(".reg"));
}

QString RegistryStore::normalizePath(const QString& path)
{
    QString p = path;
    p.replace(u'/', u'\\');
    QStringList parts = p.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

bool RegistryStore::keyExists(const QString& path) const
{
    return normalizePath(path).isEmpty() || file_->sectionExists(keySection(path));
}

void RegistryStore::createKey(const QString& path)
{
    const QStringList parts = normalizePath(path).split(u'\\', Qt::SkipEmptyParts);
    file_->beginUpdate();
    QString current;
    for (const QString& part : parts) {
        current = current.isEmpty() ? part : current + u'\\' + part;
        file_->addSection(current);
    }
    file_->endUpdate();
}

bool RegistryStore::deleteKey(const QString& path)
{
    const QString key = normalizePath(path);
    if (key.isEmpty() || !file_->sectionExists(key))
        return false;
    file_->beginUpdate();
    const QString prefix = key + u'\\';
    for (const QString& section : file_->readSections()) {
        if (section.compare(key, Qt::CaseInsensitive) == 0 || section.startsWith(prefix, Qt::CaseInsensitive))
            file_->eraseSection(section);
    }
    file_->endUpdate();
    return true;
}

QStringList RegistryStore::subKeyNames(const QString& path) const
{
    const QString key = normalizePath(path);
    const QString prefix = key.isEmpty() ? QString() : key + u'\\';
    QStringList names;
    for (const QString& section : file_->readSections()) {
        if (!section.startsWith(prefix, Qt::CaseInsensitive) || section == QStringLiteral("\\"))
            continue;
        const QString rest = section.mid(prefix.size());
        if (!rest.isEmpty() && !rest.contains(u'\\'))
            names << rest;
    }
    return names;
}

QStringList RegistryStore::valueNames(const QString& path) const
{
    QStringList names = file_->readSection(keySection(path));
    for (QString& n : names) {
        if (n == QStringLiteral("@"))
            n.clear();
    }
    return names;
}

std::optional<QString> RegistryStore::raw(const QString& path, const QString& name) const
{
    const QString section = keySection(path);
    if (!file_->valueExists(section, valueKey(name)))
        return std::nullopt;
    return file_->readString(section, valueKey(name), QString());
}

bool RegistryStore::valueExists(const QString& path, const QString& name) const
{
    return raw(path, name).has_value();
}

RegDataType RegistryStore::dataType(const QString& path, const QString& name) const
{
    const auto value = raw(path, name);
    if (!value || value->size() < 2 || value->at(1) != u':')
        return rdUnknown;
    switch (value->at(0).unicode()) {
    case 's':
        return rdString;
    case 'e':
        return rdExpandString;
    case 'd':
        return rdInteger;
    case 'b':
        return rdBinary;
    default:
        return rdUnknown;
    }
}

bool RegistryStore::deleteValue(const QString& path, const QString& name)
{
    if (!valueExists(path, name))
        return false;
    file_->deleteKey(keySection(path), valueKey(name));
    return true;
}

void RegistryStore::writeString(const QString& path, const QString& name, const QString& value, RegDataType type)
{
    createKey(path);
    // Hex keeps line breaks and surrounding blanks, which a settings line would lose.
    const QString data = QString::fromLatin1(value.toUtf8().toHex());
    file_->writeString(keySection(path), valueKey(name),
                       (type == rdExpandString ? QStringLiteral("e:") : QStringLiteral("s:")) + data);
}

void RegistryStore::writeInteger(const QString& path, const QString& name, qint32 value)
{
    createKey(path);
    file_->writeString(keySection(path), valueKey(name), QStringLiteral("d:") + QString::number(value));
}

void RegistryStore::writeBinary(const QString& path, const QString& name, const QByteArray& value)
{
    createKey(path);
    file_->writeString(keySection(path), valueKey(name), QStringLiteral("b:") + QString::fromLatin1(value.toHex()));
}

std::optional<QString> RegistryStore::readString(const QString& path, const QString& name) const
{
    const RegDataType type = dataType(path, name);
    if (type != rdString && type != rdExpandString)
        return std::nullopt;
    return QString::fromUtf8(QByteArray::fromHex(raw(path, name)->mid(2).toLatin1()));
}

std::optional<qint32> RegistryStore::readInteger(const QString& path, const QString& name) const
{
    if (dataType(path, name) != rdInteger)
        return std::nullopt;
    int value;
    if (!tryParseInt(raw(path, name)->mid(2), value))
        return std::nullopt;
    return value;
}

std::optional<QByteArray> RegistryStore::readBinary(const QString& path, const QString& name) const
{
    if (dataType(path, name) != rdBinary)
        return std::nullopt;
    return QByteArray::fromHex(raw(path, name)->mid(2).toLatin1());
}

} // namespace zorvex
