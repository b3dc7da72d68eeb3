#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zorvex {

class IniFile;

// The registry roots, in the order the settings saver numbers them.
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users, PerformanceData, CurrentConfig, DynData };

// Registry value types: none 0, string 1, expandable string 2, integer 3, raw bytes 4.
enum RegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

// A file-backed key store in place of the Windows registry: one file per root under
// <local application data>/Kelvane/Registry. Key paths use "\" and are matched without regard to
// case; the default value of a key has the empty name. Writes are saved at once.
class RegistryStore {
public:
    explicit RegistryStore(RegRoot root);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    static QString rootFileName(RegRoot root);
    static QString normalizePath(const QString& path);

    RegRoot root() const { return root_; }

    bool keyExists(const QString& path) const;
    void createKey(const QString& path);
    // Deletes the key with all its subkeys; false when it did not exist.
    bool deleteKey(const QString& path);
    QStringList subKeyNames(const QString& path) const;
    QStringList valueNames(const QString& path) const;

    bool valueExists(const QString& path, const QString& name) const;
    RegDataType dataType(const QString& path, const QString& name) const;
    bool deleteValue(const QString& path, const QString& name);

    void writeString(const QString& path, const QString& name, const QString& value,
                     RegDataType type = rdString);
    void writeInteger(const QString& path, const QString& name, qint32 value);
    void writeBinary(const QString& path, const QString& name, const QByteArray& value);

    // Empty when the value is missing or has another type.
    std::optional<QString> readString(const QString& path, const QString& name) const;
    std::optional<qint32> readInteger(const QString& path, const QString& name) const;
    std::optional<QByteArray> readBinary(const QString& path, const QString& name) const;

private:
    std::optional<QString> raw(const QString& path, const QString& name) const;

    RegRoot root_;
    std::unique_ptr<IniFile> file_;
};

} // namespace zorvex
