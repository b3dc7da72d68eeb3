/*
 * Exercises TKroRegistry, a registry lookalike whose keys and values are kept in a file. Most
 * calls depend on the open key: a path with a leading backslash starts at the root, any other path
 * starts at the open key, and values are read from and written to that key. The tests therefore
 * follow an order of open, write, reopen and read. Each test declares its ScopedDataHome before
 * its first registry object, so the registry objects are destroyed first. Failures come in two
 * forms, a false or default answer and an ERegistryException, and the tests pin down which call
 * gives which.
 */
#include "foundation/kro_registry.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

using namespace zorvex;

TEST(KroRegistry, PathsAreAbsoluteOrRelativeToTheOpenKey)
{
    test::ScopedDataHome home;
    TKroRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("\\Software\\X\\Y\\Z")));
    // CreateKey must not open what it creates: this path has no leading backslash, so with Z open
    // it would be sought below Z and fail. With no key open it starts at the root.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\X\\Y"), false));
    EXPECT_NE(reg.CurrentKey(), 0u);

    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\X")));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\X"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Y")));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\X\\Y"));
    // Both names are looked up below Software\X\Y, where Z is a child and Y is not.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Z")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Y")));

    // An empty path opens the open key again, and the root when none is open.
    ASSERT_TRUE(reg.OpenKey(QString(), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\X\\Y"));
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), 0u);
    ASSERT_TRUE(reg.OpenKey(QString(), true));
    EXPECT_EQ(reg.CurrentPath(), QString());

    // The false argument forbids creating the key, so a missing path makes the open fail.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\Missing"), false));
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Missing")));
    EXPECT_EQ(reg.CurrentPath(), QString()) << "a failed open keeps the open key";
}

TEST(KroRegistry, ReadsGiveDefaultsAndRaiseTheStatedErrors)
{
    test::ScopedDataHome home;
    TKroRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Kelvane"), true));
    reg.WriteInteger(QStringLiteral("Count"), 7);
    // The length 9 is given explicitly because the text holds a null: 4 letters, the null and 4
    // more. All of it is stored, (9 + 1) * 2 = 20 bytes with the closing null, but ReadString
    // stops at the first null and gives "plan".
    reg.WriteString(QStringLiteral("Name"), QString::fromUtf16(u"plan\0tail", 9));
    reg.WriteString(QStringLiteral("Empty"), QString());

    EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("plan"));
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("Name")), 20) << "UTF-16 with the closing null";
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Count")), rdInteger);
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("Missing")), -1);

    // RestoreString falls back to the given default in three cases: the value is missing, has
    // another type, or is empty. It does not raise, unlike ReadString on a value of the wrong
    // type.
    EXPECT_EQ(reg.RestoreString(QStringLiteral("Missing"), QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(reg.RestoreString(QStringLiteral("Count"), QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(reg.RestoreString(QStringLiteral("Empty"), QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(reg.RestoreString(QStringLiteral("Name"), QStringLiteral("abc")), QStringLiteral("plan"));
    EXPECT_EQ(reg.RestoreInteger(QStringLiteral("Name"), 42), 42);
    EXPECT_EQ(reg.RestoreInteger(QStringLiteral("Count"), 42), 7);

    struct Case {
        std::function<void()> read;
        const char* message;
    };
    // A value of the wrong type and a missing value have different messages. ReadString on a
    // missing name is not in this list because it answers an empty string, while the integer and
    // date reads raise.
    for (const Case& c : {
             Case { [&] { reg.ReadString(QStringLiteral("Count")); }, "Invalid data type for 'Count'" },
             Case { [&] { reg.ReadInteger(QStringLiteral("Name")); }, "Invalid data type for 'Name'" },
             Case { [&] { reg.ReadInteger(QStringLiteral("Missing")); }, "Failed to get data for 'Missing'" },
             Case { [&] { reg.ReadFloat(QStringLiteral("Count")); }, "Invalid data type for 'Count'" },
             Case { [&] { reg.ReadDateTime(QStringLiteral("Missing")); }, "Failed to get data for 'Missing'" },
         }) {
        try {
            c.read();
            ADD_FAILURE() << "no exception: " << c.message;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}

TEST(KroRegistry, FloatsDatesAndCurrencyRoundTripBitForBit)
{
    test::ScopedDataHome home;
    TKroRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Kelvane\\Values"), true));
    // These values break under text conversion or a plain comparison: NaN is unequal to itself,
    // -0.0 equals 0.0, and the smallest denormal is easily rounded to zero. That is why the bytes
    // are compared with memcmp.
    const double values[] = { 0.1, -0.0, 45678.999988425923, std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::quiet_NaN(), 1e308 };
    for (double v : values) {
        reg.WriteFloat(QStringLiteral("F"), v);
        reg.WriteDateTime(QStringLiteral("D"), v);
        const double f = reg.ReadFloat(QStringLiteral("F"));
        const double d = reg.ReadDateTime(QStringLiteral("D"));
        EXPECT_EQ(std::memcmp(&f, &v, 8), 0) << v;
        EXPECT_EQ(std::memcmp(&d, &v, 8), 0) << v;
    }
    // Currency travels as a whole 64-bit number and is stored as 8 raw bytes, so no digit is lost
    // to floating point.
    reg.WriteCurrency(QStringLiteral("C"), -123456789012345);
    EXPECT_EQ(reg.ReadCurrency(QStringLiteral("C")), -123456789012345);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("C")), rdBinary);
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("C")), 8);

    // Values survive into a new registry object (the store is a file).
    TKroRegistry other;
    ASSERT_TRUE(other.OpenKeyReadOnly(QStringLiteral("\\Software\\Kelvane\\Values")));
    const double last = other.ReadFloat(QStringLiteral("F"));
    // The loop overwrote F on each pass, so the value left in the store is the last one, values[5]
    // = 1e308.
    EXPECT_EQ(std::memcmp(&last, &values[5], 8), 0);

    const unsigned char bytes[] = { 1, 2, 3 };
    reg.WriteBinaryData(QStringLiteral("B"), bytes, 3);
    unsigned char small[2] = {};
    unsigned char big[8] = {};
    // A buffer of 2 bytes for 3 stored ones raises instead of giving a cut-off value. A larger
    // buffer is fine, and the result is the number of bytes stored, 3 here, or 0 when the value is
    // missing.
    EXPECT_THROW(reg.ReadBinaryData(QStringLiteral("B"), small, 2), ERegistryException);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("B"), big, 8), 3);
    EXPECT_EQ(std::memcmp(big, bytes, 3), 0);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Missing"), big, 8), 0);
}

TEST(KroRegistry, DeleteKeyRemovesNestedKeysAndMoveKeyCopiesEverything)
{
    test::ScopedDataHome home;
    TKroRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\A"), true));
    // An empty name addresses the default value of the open key.
    reg.WriteString(QString(), QStringLiteral("default"));
    reg.WriteExpandString(QStringLiteral("Path"), QStringLiteral("%HOME%/x"));
    // This path is relative to \A, so the open key becomes \A\B\C. The MoveKey calls below use
    // absolute paths and do not depend on it.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("B\\C"), true));
    reg.WriteInteger(QStringLiteral("Deep"), 3);

    // The last argument says whether the source is deleted after the copy. With false \A stays,
    // which the checks on \A\B\C further down rely on.
    reg.MoveKey(QStringLiteral("\\A"), QStringLiteral("\\M"), false);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\M")));
    EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("default"));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Path")), rdExpandString);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\M\\B\\C")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Deep")), 3);

    // Onto an existing key, or into its own subtree: nothing happens.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Other"), true));
    reg.WriteInteger(QStringLiteral("Mine"), 1);
    // Deletion is asked for here, so a refused move must also skip the delete, or \A would be lost
    // without a copy.
    reg.MoveKey(QStringLiteral("\\A"), QStringLiteral("\\Other"), true);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\A\\B\\C")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Other\\B")));
    // The target lies inside the source, so a copy would meet its own output, and deleting the
    // source would take the copy with it.
    reg.MoveKey(QStringLiteral("\\A"), QStringLiteral("\\A\\B\\Copy"), true);
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\A\\B\\Copy")));

    reg.MoveKey(QStringLiteral("\\M"), QStringLiteral("\\N"), true);
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\M")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\N\\B\\C")));

    reg.CloseKey();
    // One call removes \A together with B and C below it. The second call answers false because
    // nothing is left to delete.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\A")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\A")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\A\\B\\C")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\A")));
}

TEST(KroRegistry, EnumerationsAndKeyInfo)
{
    test::ScopedDataHome home;
    TKroRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Kelvane"), true));
    reg.CreateKey(QStringLiteral("Zorvex"));
    reg.CreateKey(QStringLiteral("Common"));
    reg.WriteString(QStringLiteral("Longest Name"), QStringLiteral("abc"));
    reg.WriteInteger(QStringLiteral("N"), 1);
    QStringList keys;
    reg.GetKeyNames(keys);
    // The keys were created in the order Zorvex, Common, so sorting keeps the check independent of
    // the order reported. The value names below are compared unsorted.
    keys.sort();
    EXPECT_EQ(keys, (QStringList { QStringLiteral("Common"), QStringLiteral("Zorvex") }));
    QStringList values;
    reg.GetValueNames(values);
    EXPECT_EQ(values, (QStringList { QStringLiteral("Longest Name"), QStringLiteral("N") }));
    TRegKeyInfo info;
    ASSERT_TRUE(reg.GetKeyInfo(info));
    EXPECT_EQ(info.NumSubKeys, 2);
    // Lengths are in characters: "Zorvex" and "Common" have 6 and "Longest Name" has 12. Data is
    // in bytes: "abc" and its closing null take 4 * 2 = 8, more than the integer needs.
    EXPECT_EQ(info.MaxSubKeyLen, 6);
    EXPECT_EQ(info.NumValues, 2);
    EXPECT_EQ(info.MaxValueLen, 12);
    EXPECT_EQ(info.MaxDataLen, 8);
    EXPECT_TRUE(reg.HasSubKeys());

    reg.RenameValue(QStringLiteral("N"), QStringLiteral("Renamed"));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("N")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Renamed")), 1);
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("Renamed")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("Renamed")));
}

TEST(KroRegistry, ReadOnlyKeysRefuseWritesAndRemoteCallsAnswerFalse)
{
    test::ScopedDataHome home;
    TKroRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Kelvane"), true));
    // The value has to be written before the key is reopened for reading, so that the later read
    // can show the refused write changed nothing.
    reg.WriteInteger(QStringLiteral("Kept"), 5);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Kelvane")));
    try {
        reg.WriteInteger(QStringLiteral("Kept"), 6);
        ADD_FAILURE() << "a read-only key took a write";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failed to set data for 'Kept'"));
    }
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Kept")), 5);
    reg.CloseKey();
    // With no key open a write raises too, rather than landing in the root.
    EXPECT_THROW(reg.WriteString(QStringLiteral("X"), QStringLiteral("y")), ERegistryException);

    // These calls report failure through their result and do not raise, so callers have to look at
    // the answer.
    EXPECT_FALSE(reg.RegistryConnect(QStringLiteral("\\\\server")));
    EXPECT_FALSE(reg.LoadKey(QStringLiteral("Hive"), QStringLiteral("/tmp/hive")));
    EXPECT_FALSE(reg.SaveKey(QStringLiteral("\\Software"), QStringLiteral("/tmp/hive")));
    EXPECT_FALSE(reg.RestoreKey(QStringLiteral("\\Software"), QStringLiteral("/tmp/hive")));
    EXPECT_FALSE(reg.ReplaceKey(QStringLiteral("\\Software"), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(reg.UnLoadKey(QStringLiteral("Hive")));

    // Nobody registers Acrobat's document type here: its look-up finds nothing.
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("\\AcroExch.Document\\CurVer")));
    // The open failed and no key was open before it, yet the read gives an empty string instead of
    // an exception.
    EXPECT_EQ(reg.ReadString(QString()), QString());
}

// A store the user may not change: an existing key opens for reading only, a new one not at all.
TEST(KroRegistry, RefusedWriteOpenFallsBackToReadOnly)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the super-user";
    test::ScopedDataHome home;
    {
        // The inner scope ends this registry object before the file permissions change, so the key
        // below is opened by a fresh one.
        TKroRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Kelvane"), true));
        reg.WriteInteger(QStringLiteral("Kept"), 5);
    }
    const QString file = RegistryStore::rootFileName(RegRoot::CurrentUser);
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
    TKroRegistry reg;
    // Write access is asked for and refused, but the open still answers true. A caller learns of
    // the read-only state at the first write, which raises.
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Kelvane"), true));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Kept")), 5);
    EXPECT_THROW(reg.WriteInteger(QStringLiteral("Kept"), 6), ERegistryException);
    // A missing key would have to be written to the file, so there is nothing to fall back to:
    // OpenKey answers false, while CreateKey raises.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\New"), true));
    EXPECT_THROW(reg.CreateKey(QStringLiteral("\\Software\\New")), ERegistryException);
    // Write permission is put back while home still exists, before its destructor runs.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}
