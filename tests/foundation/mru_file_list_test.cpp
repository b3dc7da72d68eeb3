/*
 * Exercises a most-recently-used name list from both ends: the order of the names it keeps and the
 * menu entries it builds from them. The tests fill a list, attach it to an anchor action where
 * menus matter, and compare the names or the visible captions with literal lists. Tests about
 * order and menus switch AutoSave off first, so that stored names play no part. The last test
 * passes names from one list object to the next through the store, where both the save name and
 * the AutoSave setting decide what happens.
 */
#include "foundation/mru_file_list.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>

using namespace zorvex;

namespace {

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

// Gives the visible texts of a menu in order, with "-" for a separator, so that one comparison
// checks both the texts and the place of the list among the other entries.
QStringList captions(const QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

TEST(MRUFileList, KeepsTheNewestNamesOnceEach)
{
    TMRUFileList list;
    list.SetAutoSave(false);
    EXPECT_EQ(list.Maximum(), 5);
    // Six names go into a list of five, so the first one added, "a", falls off the end.
    for (const char* n : { "a", "b", "c", "d", "e", "f" })
        list.AddItem(QString::fromLatin1(n));
    EXPECT_EQ(list.Items(), names({ "f", "e", "d", "c", "b" }));

    // Names are matched without regard to case, so "C" finds "c". The stored spelling wins, and
    // nothing drops out because the count stays at five.
    list.AddItem(QStringLiteral("C"));
    EXPECT_EQ(list.Items(), names({ "c", "f", "e", "d", "b" })) << "the present name moves up, keeping its spelling";

    list.SetMaximum(3);
    EXPECT_EQ(list.Items(), names({ "c", "f", "e" }));

    // Index 1 puts the name below "c". The list was already at its maximum of three, so the last
    // name, "e", is pushed out.
    list.InsertItem(1, QStringLiteral("new"));
    EXPECT_EQ(list.Items(), names({ "c", "new", "f" }));
    list.InsertItem(2, QStringLiteral("F"));
    EXPECT_EQ(list.Items(), names({ "f", "c", "new" })) << "a present name goes to the top, whatever the index";

    list.ReplaceItem(QStringLiteral("C"), QStringLiteral("see"));
    list.RemoveItem(QStringLiteral("NEW"));
    EXPECT_EQ(list.Items(), names({ "f", "see" }));

    // Strings are added one after another, each to the top, so the last one given ends up first.
    // The maximum of 3 still holds, which drops "see".
    list.AddStrings(names({ "x", "y" }));
    EXPECT_EQ(list.Items(), names({ "y", "x", "f" }));
}

TEST(MRUFileList, CaptionsAreNumberedOrShortenedInTheMenuFont)
{
    QMenu file;
    QAction* anchor = file.addAction(QStringLiteral("Exit"));
    TMRUFileList list;
    list.SetAutoSave(false);
    // Width 0 means no shortening: each caption is the whole name behind an "&1 " style number.
    list.SetMaxCaptionWidth(0);
    list.SetFileMenu(anchor);
    list.AddStrings(names({ "C:\\Jobs\\2024\\Tower Block\\Level 12\\Plan.pdf", "C:\\x\\y" }));
    EXPECT_EQ(captions(file),
        (QStringList { QStringLiteral("-"), QStringLiteral("&1 C:\\x\\y"),
            QStringLiteral("&2 C:\\Jobs\\2024\\Tower Block\\Level 12\\Plan.pdf"), QStringLiteral("Exit") }))
        << "an anchor without entries gets the list just above itself";
    // The separator counts as an item and comes first with number 0. The names therefore start at
    // index 1, and their index equals the number in the caption.
    const QList<TMRUMenuItem*> items = list.MenuItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->ItemNumber(), 0);
    EXPECT_EQ(items[1]->ItemNumber(), 1);
    EXPECT_EQ(items[1]->FullCaption(), QStringLiteral("&1 C:\\x\\y"));

    // The limit is measured from the expected text in the menu's own font, so the test holds
    // whatever font the machine uses.
    const QFontMetrics metrics(file.font());
    const int width = metrics.horizontalAdvance(QStringLiteral("C:\\...\\Level 12\\Plan.pdf"));
    list.SetMaxCaptionWidth(width);
    EXPECT_EQ(captions(file),
        (QStringList { QStringLiteral("-"), QStringLiteral("C:\\x\\y"), QStringLiteral("C:\\...\\Level 12\\Plan.pdf"),
            QStringLiteral("Exit") }))
        << "with a width: the shortened name alone";
}

TEST(MRUFileList, MinimizeNameCutsFoldersFromTheLeft)
{
    // The lambda below allows a name just the width of the text it should shrink to. A result that
    // cuts too little would not fit, and one that cuts too much would not match.
    const QFontMetrics metrics(QApplication::font("QMenu"));
    auto fit = [&](const char* name, const char* shortened) {
        return MinimizeName(
            QString::fromLatin1(name), metrics, metrics.horizontalAdvance(QString::fromLatin1(shortened)));
    };
    EXPECT_EQ(fit("C:\\a\\b\\c\\file.pdf", "C:\\...\\c\\file.pdf"), QStringLiteral("C:\\...\\c\\file.pdf"));
    EXPECT_EQ(fit("C:\\a\\b\\c\\file.pdf", "C:\\...\\file.pdf"), QStringLiteral("C:\\...\\file.pdf"));
    EXPECT_EQ(fit("C:\\a\\b\\c\\file.pdf", "...\\file.pdf"), QStringLiteral("...\\file.pdf"));
    EXPECT_EQ(fit("/home/est/jobs/a/plan.pdf", "/.../a/plan.pdf"), QStringLiteral("/.../a/plan.pdf"));
    // A bare file name has no folder to drop, so it comes back whole although it is wider than the
    // limit.
    EXPECT_EQ(fit("plan.pdf", "p"), QStringLiteral("plan.pdf")) << "nothing to cut";
    EXPECT_EQ(fit("C:\\a\\file.pdf", "C:\\a\\file.pdf"), QStringLiteral("C:\\a\\file.pdf"));
    // The file name itself is not cut, so with a limit of one pixel the result is wider than asked
    // for. Callers cannot rely on the limit being met.
    EXPECT_EQ(MinimizeName(QStringLiteral("C:\\a\\b\\file.pdf"), metrics, 1), QStringLiteral("...\\file.pdf"));
}

TEST(MRUFileList, SubmenuAndAnchorWithEntries)
{
    QMenu file;
    file.addAction(QStringLiteral("Open"));
    QMenu* recent = file.addMenu(QStringLiteral("Recent"));
    recent->addAction(QStringLiteral("Clear"));
    TMRUFileList list;
    list.SetAutoSave(false);
    list.SetMaxCaptionWidth(0);
    list.SetInsertSeparator(false);
    // This anchor opens a menu that already has an entry, so the list goes to the end of that menu
    // instead of above the anchor.
    list.SetFileMenu(recent->menuAction());
    list.AddStrings(names({ "one", "two" }));
    EXPECT_EQ(captions(*recent),
        (QStringList { QStringLiteral("Clear"), QStringLiteral("&1 two"), QStringLiteral("&2 one") }));
    EXPECT_EQ(list.ADDMenu(), recent);

    list.SetHelpContext(55);
    // The entries move out of the "Recent" menu into a new "Reopen" submenu, and ADDMenu() then
    // answers that submenu.
    list.SetUseSubmenu(true);
    EXPECT_EQ(captions(*recent), (QStringList { QStringLiteral("Clear"), QStringLiteral("Reopen") }));
    ASSERT_NE(list.ADDMenu(), nullptr);
    EXPECT_EQ(captions(*list.ADDMenu()), (QStringList { QStringLiteral("&1 two"), QStringLiteral("&2 one") }));
    EXPECT_EQ(list.MenuItems().front()->HelpContext(), 55);

    list.RemoveAllItems();
    EXPECT_EQ(captions(*recent), QStringList { QStringLiteral("Clear") });
    EXPECT_EQ(list.Items().size(), 2) << "the names stay";
}

TEST(MRUFileList, ClickRaisesTheNameAndRemovesIt)
{
    QMenu file;
    QAction* anchor = file.addAction(QStringLiteral("Exit"));
    TMRUFileList list;
    list.SetAutoSave(false);
    list.SetFileMenu(anchor);
    list.AddStrings(names({ "a", "b", "c" }));
    TSender sender = nullptr;
    QString chosen;
    list.OnMRUItemClick = [&](TSender s, const QString& name) {
        sender = s;
        chosen = name;
    };
    // Index 0 is the separator and index 1 is "c", the newest, so index 2 is "b".
    TMRUMenuItem* second = list.MenuItems()[2];
    second->trigger();
    EXPECT_EQ(chosen, QStringLiteral("b"));
    EXPECT_EQ(sender, second);
    // Removing a clicked name is the default. The menu is rebuilt to match: the separator and two
    // names make three items.
    EXPECT_EQ(list.Items(), names({ "c", "a" }));
    EXPECT_EQ(list.MenuItems().size(), 3);

    list.SetRemoveOnClick(false);
    list.MenuItems()[1]->trigger();
    EXPECT_EQ(chosen, QStringLiteral("c"));
    EXPECT_EQ(list.Items(), names({ "c", "a" }));
}

TEST(MRUFileList, SavesAndLoadsItsNamesInTheRegistry)
{
    test::ScopedDataHome home;
    TMRUFileList unnamed;
    unnamed.SetAutoSave(false);
    unnamed.AddItem(QStringLiteral("kept"));
    // Without a save name both calls answer false, and a refused Load leaves the names in memory
    // alone.
    EXPECT_FALSE(unnamed.Load());
    EXPECT_FALSE(unnamed.Save());
    EXPECT_EQ(unnamed.Items(), names({ "kept" }));

    {
        // Save is not called in this block. With AutoSave left on, the names have to be in the
        // store by the time the list is destroyed.
        TMRUFileList list;
        list.SetAutoSaveName(QStringLiteral("Software\\Kelvane\\Test"));
        list.AddStrings(names({ "/jobs/a", "/jobs/b", "/jobs/c" }));
    }
    TMRUFileList quiet;
    quiet.SetAutoSave(false);
    quiet.SetAutoSaveName(QStringLiteral("Software\\Kelvane\\Test"));
    quiet.Loaded();
    EXPECT_TRUE(quiet.Items().isEmpty()) << "without AutoSave nothing is loaded";

    TMRUFileList again;
    again.SetAutoSaveName(QStringLiteral("Software\\Kelvane\\Test"));
    again.Loaded();
    EXPECT_EQ(again.Items(), names({ "/jobs/c", "/jobs/b", "/jobs/a" }));
    // With AutoSave off, the removal reaches the store through the explicit Save below.
    again.SetAutoSave(false);
    again.RemoveItem(QStringLiteral("/jobs/b"));
    EXPECT_TRUE(again.Save());
    TMRUFileList third;
    third.SetAutoSave(false);
    third.SetAutoSaveName(QStringLiteral("Software\\Kelvane\\Test"));
    // AutoSave governs only what Loaded does by itself; a direct Load still reads the names.
    EXPECT_TRUE(third.Load());
    EXPECT_EQ(third.Items(), names({ "/jobs/c", "/jobs/a" }));
}
