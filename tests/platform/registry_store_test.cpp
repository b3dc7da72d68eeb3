/*
 * Writes typed values and keys through one store object, then reads them back through a second
 * one, checking types, letter case, subkeys and deletion along the way.
 */
#include "platform/registry/registry_store.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

using namespace zorvex;

TEST(RegistryStore, KeepsTypedValuesUnderKeys)
{
    // Declared before the stores, so it is destroyed after them.
    test::ScopedDataHome home;
    {
        // This store ends with the block, so the reads below depend on what outlasts the writing
        // object.
        RegistryStore store(RegRoot::CurrentUser);
        store.writeString(QStringLiteral("\\Software\\Kelvane\\Zorvex"), QString(), QStringLiteral("C:\\x y\nz"));
        store.writeInteger(QStringLiteral("Software\\Kelvane\\Zorvex"), QStringLiteral("Count"), -5);
        store.createKey(QStringLiteral("Software\\Kelvane\\Zorvex\\Sub\\Deep"));
    }
    RegistryStore store(RegRoot::CurrentUser);
    EXPECT_TRUE(store.keyExists(QStringLiteral("software\\KELVANE")));
    EXPECT_EQ(store.readString(QStringLiteral("Software\\Kelvane\\Zorvex"), QString()), QStringLiteral("C:\\x y\nz"));
    EXPECT_EQ(store.readInteger(QStringLiteral("Software\\Kelvane\\Zorvex"), QStringLiteral("count")), -5);
    // A stored integer is not converted when read as a string; the result is empty.
    EXPECT_FALSE(store.readString(QStringLiteral("Software\\Kelvane\\Zorvex"), QStringLiteral("Count")).has_value());
    EXPECT_EQ(store.dataType(QStringLiteral("Software\\Kelvane\\Zorvex"), QStringLiteral("Count")), rdInteger);
    EXPECT_EQ(store.subKeyNames(QStringLiteral("Software\\Kelvane\\Zorvex")), QStringList{QStringLiteral("Sub")});
    // Deleting takes the nested Sub\Deep along but leaves the parent key.
    EXPECT_TRUE(store.deleteKey(QStringLiteral("Software\\Kelvane\\Zorvex")));
    EXPECT_FALSE(store.keyExists(QStringLiteral("Software\\Kelvane\\Zorvex\\Sub\\Deep")));
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software\\Kelvane")));
}
