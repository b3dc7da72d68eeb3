/*
 * Offers registry-style access to keys and values that a RegistryStore keeps in one file per root.
 * One key is open at a time, held as a handle, a path and a writable flag. Opening, creating,
 * deleting, testing and moving keys resolve names against the open key and reload the store first,
 * while value methods work on the open key in the store as last loaded. Typed reads go through
 * GetDataInfo to learn type and size; writes pass checkWritable and turn store failures into
 * ERegistryException.
 */
#include "foundation/kro_registry.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <unistd.h>

namespace zorvex {

namespace {

QString fmtCreate(const QString& key)
{
    return QStringLiteral("Failed to create key %1").arg(key);
}
QString fmtSet(const QString& name)
{
    return QStringLiteral("Failed to set data for '%1'").arg(name);
}
QString fmtType(const QString& name)
{
    return QStringLiteral("Invalid data type for '%1'").arg(name);
}
QString fmtGet(const QString& name)
{
    return QStringLiteral("Failed to get data for '%1'").arg(name);
}

bool canWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

QString join(const QString& path, const QString& name)
{
    return path.isEmpty() ? name : path + u'\\' + name;
}

} // namespace

TKroRegistry::TKroRegistry() = default;

TKroRegistry::~TKroRegistry()
{
    CloseKey();
}

// Loads the root's store on first use. The reference is valid only until reload or SetRootKey
// replaces the object, so do not hold it across either.
RegistryStore& TKroRegistry::store()
{
    if (!store_)
        store_ = std::make_unique<RegistryStore>(rootKey_);
    return *store_;
}

// Another registry object may have changed the root's file since we read it.
void TKroRegistry::reload()
{
    store_ = std::make_unique<RegistryStore>(rootKey_);
}

void TKroRegistry::SetRootKey(RegRoot value)
{
    if (value == rootKey_)
        return;
    // The open path belongs to the old root, so the key is closed before the root changes; the
    // next call of store() loads the new root.
    CloseKey();
    rootKey_ = value;
    store_.reset();
}

void TKroRegistry::CloseKey()
{
    currentKey_ = 0;
    currentPath_.clear();
    writable_ = false;
}

QString TKroRegistry::resolve(const QString& key) const
{
    // A leading backslash starts from the root even while a key is open. With "Soft\App" open,
    // "Sub" means "Soft\App\Sub" but "\Sub" means the top-level "Sub".
    if (key.startsWith(u'\\'))
        return RegistryStore::normalizePath(key);
    if (currentKey_ != 0)
        return RegistryStore::normalizePath(join(currentPath_, key));
    return RegistryStore::normalizePath(key);
}

// The store is written by replacing its file: both the file and its folder must be writable.
bool TKroRegistry::storeWritable() const
{
    const QFileInfo file(RegistryStore::rootFileName(rootKey_));
    if (file.exists())
        return canWrite(file.absoluteFilePath()) && canWrite(file.absolutePath());
    QDir dir = file.absoluteDir();
    while (!dir.exists() && dir.cdUp()) { }
    return dir.exists() && canWrite(dir.absolutePath());
}

// Callers must pass a path of their own, not currentPath_: CloseKey clears that before the new
// value is stored. They also resolve names before this call, as relative names need the old path.
void TKroRegistry::changeKey(const QString& path, bool writable)
{
    CloseKey();
    currentKey_ = nextHandle_++;
    currentPath_ = path;
    writable_ = writable;
}

// The open key changes only as the last step, so when this returns false the key opened earlier is
// still open, though the store may have been reloaded.
bool TKroRegistry::OpenKey(const QString& Key, bool CanCreate)
{
    try {
        const QString path = resolve(Key);
        reload();
        const bool writable = storeWritable();
        // Creation is tried even for a key that may exist already. If it fails, the reload drops
        // whatever the attempt left in memory, and an existing key is still opened, but read-only,
        // because created serves as the writable flag.
        if (CanCreate && !Key.isEmpty()) {
            bool created = false;
            if (writable) {
                try {
                    store().createKey(path);
                    created = true;
                } catch (const Exception&) {
                    reload();
                }
            }
            if (!created && !store().keyExists(path))
                return false;
            changeKey(path, created);
            return true;
        }
        if (!store().keyExists(path))
            return false;
        changeKey(path, writable);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TKroRegistry::OpenKeyReadOnly(const QString& Key)
{
    try {
        const QString path = resolve(Key);
        reload();
        if (!store().keyExists(path))
            return false;
        changeKey(path, false);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TKroRegistry::CreateKey(const QString& Key)
{
    const QString path = resolve(Key);
    try {
        reload();
        if (path.isEmpty() || !storeWritable())
            throw ERegistryException(fmtCreate(Key));
        store().createKey(path);
    } catch (const ERegistryException&) {
        throw;
    } catch (const Exception&) {
        throw ERegistryException(fmtCreate(Key));
    }
    return true;
}

bool TKroRegistry::DeleteKey(const QString& Key)
{
    try {
        const QString path = resolve(Key);
        reload();
        if (!storeWritable())
            return false;
        // If this removes the open key, the handle stays set. GetKeyInfo then returns false and
        // checkWritable refuses writes, since both ask the store whether the key exists.
        return store().deleteKey(path);
    } catch (const Exception&) {
        return false;
    }
}

bool TKroRegistry::KeyExists(const QString& Key)
{
    try {
        const QString path = resolve(Key);
        reload();
        return store().keyExists(path);
    } catch (const Exception&) {
        return false;
    }
}

bool TKroRegistry::HasSubKeys()
{
    TRegKeyInfo info;
    return GetKeyInfo(info) && info.NumSubKeys > 0;
}

void TKroRegistry::GetKeyNames(QStringList& Strings)
{
    Strings.clear();
    if (currentKey_ != 0)
        Strings = store().subKeyNames(currentPath_);
}

void TKroRegistry::GetValueNames(QStringList& Strings)
{
    Strings.clear();
    if (currentKey_ != 0)
        Strings = store().valueNames(currentPath_);
}

bool TKroRegistry::GetKeyInfo(TRegKeyInfo& Value)
{
    Value = TRegKeyInfo();
    if (currentKey_ == 0 || !store().keyExists(currentPath_))
        return false;
    const QStringList keys = store().subKeyNames(currentPath_);
    const QStringList values = store().valueNames(currentPath_);
    Value.NumSubKeys = int(keys.size());
    Value.NumValues = int(values.size());
    for (const QString& k : keys)
        Value.MaxSubKeyLen = std::max(Value.MaxSubKeyLen, int(k.size()));
    for (const QString& v : values) {
        Value.MaxValueLen = std::max(Value.MaxValueLen, int(v.size()));
        // Names are measured in UTF-16 units without a terminator, data in bytes with one for
        // strings: a value "Dir" holding "abc" counts 3 and 8.
        Value.MaxDataLen = std::max(Value.MaxDataLen, GetDataSize(v));
    }
    // The time is that of the root's whole file, so a change to another key under the same root
    // moves it too.
    Value.FileTime = QFileInfo(RegistryStore::rootFileName(rootKey_)).lastModified();
    return true;
}

// Copies the values first and then each subkey by recursion, so the depth of calls equals the
// depth of the tree. createKey comes first so that a key without values is copied as well.
void TKroRegistry::copyKey(const QString& from, const QString& to)
{
    RegistryStore& s = store();
    s.createKey(to);
    QStringList names = s.valueNames(from);
    // The default value goes first, then the named ones in their order.
    if (const qsizetype d = names.indexOf(QString()); d > 0)
        names.move(d, 0);
    for (const QString& name : names) {
        switch (s.dataType(from, name)) {
        case rdString:
        case rdExpandString:
            s.writeString(to, name, s.readString(from, name).value_or(QString()), s.dataType(from, name));
            break;
        case rdInteger:
            s.writeInteger(to, name, s.readInteger(from, name).value_or(0));
            break;
        case rdBinary:
            s.writeBinary(to, name, s.readBinary(from, name).value_or(QByteArray()));
            break;
        default:
            break;
        }
    }
    for (const QString& sub : s.subKeyNames(from))
        copyKey(join(from, sub), join(to, sub));
}

// Does nothing, without an error, when a path is empty, the source is missing or the target
// exists. The subtree test adds a backslash to the source, so "A\B" may go to "A\BC" but not to
// "A\B\C". With Delete false this is a plain copy.
void TKroRegistry::MoveKey(const QString& OldName, const QString& NewName, bool Delete)
{
    const QString from = resolve(OldName);
    const QString to = resolve(NewName);
    reload();
    if (from.isEmpty() || to.isEmpty() || !store().keyExists(from) || store().keyExists(to))
        return;
    // A copy into its own subtree would never end.
    if (to.startsWith(from + u'\\', Qt::CaseInsensitive))
        return;
    copyKey(from, to);
    // Runs only after the whole copy, so an exception in copyKey leaves the source in place.
    if (Delete)
        store().deleteKey(from);
}

bool TKroRegistry::RegistryConnect(const QString&)
{
    return false;
}
bool TKroRegistry::LoadKey(const QString&, const QString&)
{
    return false;
}
bool TKroRegistry::UnLoadKey(const QString&)
{
    return false;
}
bool TKroRegistry::SaveKey(const QString&, const QString&)
{
    return false;
}
bool TKroRegistry::RestoreKey(const QString&, const QString&)
{
    return false;
}
bool TKroRegistry::ReplaceKey(const QString&, const QString&, const QString&)
{
    return false;
}

bool TKroRegistry::GetDataInfo(const QString& ValueName, TRegDataInfo& Value)
{
    Value = TRegDataInfo();
    if (currentKey_ == 0 || !store().valueExists(currentPath_, ValueName))
        return false;
    Value.RegData = store().dataType(currentPath_, ValueName);
    switch (Value.RegData) {
    case rdString:
    case rdExpandString:
        // Two bytes per UTF-16 unit plus the terminator: "abc" gives (3 + 1) * 2 = 8, and an empty
        // string gives 2.
        Value.DataSize = int(store().readString(currentPath_, ValueName).value_or(QString()).size() + 1) * 2;
        break;
    case rdInteger:
        Value.DataSize = 4;
        break;
    case rdBinary:
        Value.DataSize = int(store().readBinary(currentPath_, ValueName).value_or(QByteArray()).size());
        break;
    default:
        Value.DataSize = 0;
        break;
    }
    return true;
}

// -1 means no such value or no open key, while 0 is the size of an existing empty binary value.
int TKroRegistry::GetDataSize(const QString& ValueName)
{
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

TRegDataType TKroRegistry::GetDataType(const QString& ValueName)
{
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.RegData : rdUnknown;
}

bool TKroRegistry::ValueExists(const QString& Name)
{
    TRegDataInfo info;
    return GetDataInfo(Name, info);
}

bool TKroRegistry::DeleteValue(const QString& Name)
{
    if (currentKey_ == 0 || !writable_)
        return false;
    try {
        return store().deleteValue(currentPath_, Name);
    } catch (const Exception&) {
        return false;
    }
}

void TKroRegistry::RenameValue(const QString& OldName, const QString& NewName)
{
    // A size of 0 leaves empty binary values unrenamed; an empty string has size 2 and passes.
    // Renaming to the same name ends here too, as the new name exists.
    if (!ValueExists(OldName) || ValueExists(NewName) || GetDataSize(OldName) <= 0)
        return;
    checkWritable(NewName);
    RegistryStore& s = store();
    try {
        switch (s.dataType(currentPath_, OldName)) {
        case rdString:
        case rdExpandString:
            s.writeString(currentPath_, NewName, s.readString(currentPath_, OldName).value_or(QString()),
                s.dataType(currentPath_, OldName));
            break;
        case rdInteger:
            s.writeInteger(currentPath_, NewName, s.readInteger(currentPath_, OldName).value_or(0));
            break;
        case rdBinary:
            s.writeBinary(currentPath_, NewName, s.readBinary(currentPath_, OldName).value_or(QByteArray()));
            break;
        default:
            return;
        }
        // The old name goes last, so a failed write leaves the value where it was.
        s.deleteValue(currentPath_, OldName);
    } catch (const Exception&) {
        throw ERegistryException(fmtSet(NewName));
    }
}

// Writes need an open key that may be changed and that still exists.
void TKroRegistry::checkWritable(const QString& name) const
{
    // This reads store_ directly because a const method cannot call store(), which may load. A
    // store not yet loaded counts as not writable.
    if (currentKey_ == 0 || !writable_ || !store_ || !store_->keyExists(currentPath_))
        throw ERegistryException(fmtSet(name));
}

void TKroRegistry::WriteString(const QString& Name, const QString& Value)
{
    checkWritable(Name);
    try {
        store().writeString(currentPath_, Name, Value, rdString);
    } catch (const Exception&) {
        throw ERegistryException(fmtSet(Name));
    }
}

void TKroRegistry::WriteExpandString(const QString& Name, const QString& Value)
{
    checkWritable(Name);
    try {
        store().writeString(currentPath_, Name, Value, rdExpandString);
    } catch (const Exception&) {
        throw ERegistryException(fmtSet(Name));
    }
}

void TKroRegistry::WriteInteger(const QString& Name, qint32 Value)
{
    checkWritable(Name);
    try {
        store().writeInteger(currentPath_, Name, Value);
    } catch (const Exception&) {
        throw ERegistryException(fmtSet(Name));
    }
}

void TKroRegistry::WriteBool(const QString& Name, bool Value)
{
    WriteInteger(Name, Value ? 1 : 0);
}

void TKroRegistry::WriteBinaryData(const QString& Name, const void* Buffer, int BufSize)
{
    checkWritable(Name);
    try {
        // A null buffer or a negative size writes an empty value instead of reading memory.
        store().writeBinary(
            currentPath_, Name, QByteArray(static_cast<const char*>(Buffer), Buffer ? std::max(BufSize, 0) : 0));
    } catch (const Exception&) {
        throw ERegistryException(fmtSet(Name));
    }
}

// Stores the 8 bytes in the machine's own byte order as a binary value. Floats, currency and dates
// share this form, so the stored value does not tell which one it was.
void TKroRegistry::writeRaw8(const QString& name, const void* data)
{
    WriteBinaryData(name, data, 8);
}

void TKroRegistry::WriteFloat(const QString& Name, double Value)
{
    writeRaw8(Name, &Value);
}
void TKroRegistry::WriteCurrency(const QString& Name, qint64 Value)
{
    writeRaw8(Name, &Value);
}
void TKroRegistry::WriteDateTime(const QString& Name, double Value)
{
    writeRaw8(Name, &Value);
}
void TKroRegistry::WriteDate(const QString& Name, double Value)
{
    writeRaw8(Name, &Value);
}
void TKroRegistry::WriteTime(const QString& Name, double Value)
{
    writeRaw8(Name, &Value);
}

QString TKroRegistry::ReadString(const QString& Name)
{
    TRegDataInfo info;
    // A missing value reads as empty. Strings have a size of at least 2, so the size test catches
    // binary values of 0 or 1 byte, which also read as empty instead of raising a type error.
    if (!GetDataInfo(Name, info) || info.DataSize <= 1)
        return QString();
    if (info.RegData != rdString && info.RegData != rdExpandString)
        throw ERegistryException(fmtType(Name));
    const auto value = store().readString(currentPath_, Name);
    if (!value)
        throw ERegistryException(fmtGet(Name));
    const qsizetype nul = value->indexOf(QChar(0));
    return nul < 0 ? *value : value->left(nul);
}

qint32 TKroRegistry::ReadInteger(const QString& Name)
{
    TRegDataInfo info;
    if (!GetDataInfo(Name, info))
        throw ERegistryException(fmtGet(Name));
    if (info.RegData != rdInteger)
        throw ERegistryException(fmtType(Name));
    const auto value = store().readInteger(currentPath_, Name);
    if (!value)
        throw ERegistryException(fmtGet(Name));
    return *value;
}

bool TKroRegistry::ReadBool(const QString& Name)
{
    return ReadInteger(Name) != 0;
}

void TKroRegistry::readRaw8(const QString& name, void* data)
{
    TRegDataInfo info;
    if (!GetDataInfo(name, info))
        throw ERegistryException(fmtGet(name));
    // Only type and size are checked: a value written by WriteCurrency passes when read as a
    // float, but its bits are then taken as a double.
    if (info.RegData != rdBinary || info.DataSize != 8)
        throw ERegistryException(fmtType(name));
    const QByteArray bytes = store().readBinary(currentPath_, name).value_or(QByteArray());
    if (bytes.size() != 8)
        throw ERegistryException(fmtGet(name));
    std::memcpy(data, bytes.constData(), 8);
}

double TKroRegistry::ReadFloat(const QString& Name)
{
    double value = 0;
    readRaw8(Name, &value);
    return value;
}
qint64 TKroRegistry::ReadCurrency(const QString& Name)
{
    qint64 value = 0;
    readRaw8(Name, &value);
    return value;
}
double TKroRegistry::ReadDateTime(const QString& Name)
{
    return ReadFloat(Name);
}
double TKroRegistry::ReadDate(const QString& Name)
{
    return ReadFloat(Name);
}
double TKroRegistry::ReadTime(const QString& Name)
{
    return ReadFloat(Name);
}

int TKroRegistry::ReadBinaryData(const QString& Name, void* Buffer, int BufSize)
{
    TRegDataInfo info;
    if (!GetDataInfo(Name, info))
        return 0;
    // The whole value must fit: 16 bytes with a BufSize of 10 throw, and nothing is copied.
    if ((info.RegData != rdBinary && info.RegData != rdUnknown) || info.DataSize > BufSize)
        throw ERegistryException(fmtType(Name));
    if (info.DataSize == 0)
        return 0;
    const QByteArray bytes = store().readBinary(currentPath_, Name).value_or(QByteArray());
    if (bytes.size() != info.DataSize || !Buffer)
        throw ERegistryException(fmtGet(Name));
    std::memcpy(Buffer, bytes.constData(), size_t(bytes.size()));
    return int(bytes.size());
}

// Def stands in for a missing value, one of another type and an empty string, so a stored empty
// string cannot be told from a missing one when Def is not empty.
QString TKroRegistry::RestoreString(const QString& Token, const QString& Def)
{
    QString result;
    try {
        result = ReadString(Token);
    } catch (const ERegistryException&) {
        return Def;
    }
    if (result.isEmpty() && !Def.isEmpty())
        return Def;
    return result;
}

// Def is returned only when the read throws, for a missing value or another type; a stored 0 comes
// back as 0.
qint32 TKroRegistry::RestoreInteger(const QString& Token, qint32 Def)
{
    try {
        return ReadInteger(Token);
    } catch (const ERegistryException&) {
        return Def;
    }
}

} // namespace zorvex
