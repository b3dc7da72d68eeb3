#pragma once

#include "platform/core/exception.h"
#include "platform/registry/registry_store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace zorvex {

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

constexpr RegRoot HKEY_CLASSES_ROOT = RegRoot::ClassesRoot;
constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;
constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;
constexpr RegRoot HKEY_USERS = RegRoot::Users;
constexpr RegRoot HKEY_CURRENT_CONFIG = RegRoot::CurrentConfig;

using TRegDataType = RegDataType;

struct TRegKeyInfo {
    int NumSubKeys = 0;
    int MaxSubKeyLen = 0;
    int NumValues = 0;
    int MaxValueLen = 0;
    int MaxDataLen = 0;
    QDateTime FileTime;
};

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    int DataSize = 0;
};

// One open key of a registry root at a time, with typed reads and writes of its values.
//
// Paths use "\": one that starts with "\" is taken below RootKey; any other is relative to the
// open key (or to the root when none is open). Opens and existence checks answer by their result;
// value reads and writes raise ERegistryException. Floats, currency and date-times are kept as
// their 8 raw bytes. When the root's store cannot be written, OpenKey opens an existing key for
// reading only, as Windows does for keys a user may not change.
class TKroRegistry {
public:
    TKroRegistry();
    ~TKroRegistry();
    TKroRegistry(const TKroRegistry&) = delete;
    TKroRegistry& operator=(const TKroRegistry&) = delete;

    RegRoot RootKey() const { return rootKey_; }
    // A different root closes the open key.
    void SetRootKey(RegRoot value);
    // 0 when no key is open.
    quintptr CurrentKey() const { return currentKey_; }
    const QString& CurrentPath() const { return currentPath_; }
    // Every write reaches the disk at once here, so closing never needs a flush; kept for callers.
    bool LazyWrite() const { return lazyWrite_; }
    void SetLazyWrite(bool value) { lazyWrite_ = value; }

    void CloseKey();
    // An empty Key opens the open key (or the root) again.
    bool OpenKey(const QString& Key, bool CanCreate);
    bool OpenKeyReadOnly(const QString& Key);
    // Raises "Failed to create key <Key>" when the key cannot be made.
    bool CreateKey(const QString& Key);
    // The key and everything below it.
    bool DeleteKey(const QString& Key);
    bool KeyExists(const QString& Key);
    bool HasSubKeys();
    void GetKeyNames(QStringList& Strings);
    void GetValueNames(QStringList& Strings);
    bool GetKeyInfo(TRegKeyInfo& Value);
    // Copies OldName with its values and subkeys to NewName (which must not exist yet, nor lie
    // inside OldName), then deletes OldName when Delete is set.
    void MoveKey(const QString& OldName, const QString& NewName, bool Delete);

    // Other computers' registries and hive files do not exist here: these answer false.
    bool RegistryConnect(const QString& UNCName);
    bool LoadKey(const QString& Key, const QString& FileName);
    bool UnLoadKey(const QString& Key);
    bool SaveKey(const QString& Key, const QString& FileName);
    bool RestoreKey(const QString& Key, const QString& FileName);
    bool ReplaceKey(const QString& Key, const QString& FileName, const QString& BackUpFileName);

    bool GetDataInfo(const QString& ValueName, TRegDataInfo& Value);
    // Bytes the value takes (strings as UTF-16 with their closing null); -1 when missing.
    int GetDataSize(const QString& ValueName);
    TRegDataType GetDataType(const QString& ValueName);
    bool ValueExists(const QString& Name);
    bool DeleteValue(const QString& Name);
    void RenameValue(const QString& OldName, const QString& NewName);

    void WriteString(const QString& Name, const QString& Value);
    void WriteExpandString(const QString& Name, const QString& Value);
    void WriteInteger(const QString& Name, qint32 Value);
    void WriteBool(const QString& Name, bool Value);
    void WriteFloat(const QString& Name, double Value);
    // Currency is fixed-point in ten-thousandths.
    void WriteCurrency(const QString& Name, qint64 Value);
    // Date-times are the Windows day count (days since 30 December 1899, time as the fraction).
    void WriteDateTime(const QString& Name, double Value);
    void WriteDate(const QString& Name, double Value);
    void WriteTime(const QString& Name, double Value);
    void WriteBinaryData(const QString& Name, const void* Buffer, int BufSize);

    // "" for a missing or empty value; the text ends at its first null character.
    QString ReadString(const QString& Name);
    qint32 ReadInteger(const QString& Name);
    bool ReadBool(const QString& Name);
    double ReadFloat(const QString& Name);
    qint64 ReadCurrency(const QString& Name);
    double ReadDateTime(const QString& Name);
    double ReadDate(const QString& Name);
    double ReadTime(const QString& Name);
    // Bytes copied into Buffer; 0 when the value is missing.
    int ReadBinaryData(const QString& Name, void* Buffer, int BufSize);

    // Def when the value cannot be read as a string, or reads empty while Def is not.
    QString RestoreString(const QString& Token, const QString& Def);
    // Def when the value cannot be read as an integer.
    qint32 RestoreInteger(const QString& Token, qint32 Def);

private:
    RegistryStore& store();
    void reload();
    QString resolve(const QString& key) const;
    bool storeWritable() const;
    void changeKey(const QString& path, bool writable);
    void checkWritable(const QString& name) const;
    void writeRaw8(const QString& name, const void* data);
    void readRaw8(const QString& name, void* data);
    void copyKey(const QString& from, const QString& to);

    RegRoot rootKey_ = RegRoot::CurrentUser;
    std::unique_ptr<RegistryStore> store_;
    quintptr currentKey_ = 0;
    quintptr nextHandle_ = 1;
    QString currentPath_;
    bool writable_ = false;
    bool lazyWrite_ = true;
};

} // namespace zorvex
