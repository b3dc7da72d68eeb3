/*
 * Pins how an open dialog's filter string becomes file-type entries, and how those entries decide
 * which files are listed and which count as drawings. ParseOpenFilter splits the string into
 * entries; ListFilterOfEntry turns one entry into the mask string for the list, the same
 * semicolon-separated form TKroFileMasks matches names against. FilterExtensions reduces the
 * entries to the extension list that IsDrawingFileName consults beside the extensions it knows by
 * itself.
 */
#include "viewers/kro_jam_shell_list.h"
#include "viewers/open_file_types.h"

#include <gtest/gtest.h>

namespace zorvex {
namespace {

TEST(OpenFileTypes, FilterPairsBecomeEntriesAndAMissingMaskReadsEmpty)
{
    // The parts are read in pairs: "A" takes "*.a" as its mask, while the trailing "B" has no
    // partner and still gives an entry, with nothing between its parentheses.
    EXPECT_EQ(
        ParseOpenFilter(QStringLiteral("A|*.a|B")), (QStringList { QStringLiteral("A(*.a)"), QStringLiteral("B()") }));
    EXPECT_TRUE(ParseOpenFilter(QString()).isEmpty());
}

TEST(OpenFileTypes, TheControlsFilterHasFourteenEntriesWithAllLast)
{
    const QStringList entries = ParseOpenFilter(QString::fromLatin1(ControlOpenFilter));
    // An assertion that stops the test, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(entries.size(), 14);
    EXPECT_EQ(entries[ControlOpenFilterIndex], QStringLiteral("All (*.*)"));
    EXPECT_EQ(entries[10], QStringLiteral("Tagged Image File (TIFF) (*.tif;*.tiff)"));
}

TEST(OpenFileTypes, TheListTakesTheMasksInsideTheLastParenthesesAndShortcuts)
{
    struct Case {
        const char* entry;
        const char* masks;
    };
    // "(TIFF)" in the first case is part of the description and must not be taken for masks.
    // Without masks, or without an entry, the result keeps an empty first mask before the shortcut
    // mask.
    const Case cases[] = {
        { "Tagged Image File (TIFF) (*.tif;*.tiff)", "*.tif;*.tiff;*.lnk" },
        { "AutoCAD DWG (*.dwg)", "*.dwg;*.lnk" },
        { "HPGL/2Image(*.plt;*.hgl)", "*.plt;*.hgl;*.lnk" },
        { "B()", ";*.lnk" },
        { "", ";*.lnk" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListFilterOfEntry(QString::fromLatin1(c.entry)), QString::fromLatin1(c.masks)) << c.entry;
}

TEST(OpenFileTypes, DrawingsAreKnownByTheirWholeExtension)
{
    const QStringList offered = FilterExtensions(ParseOpenFilter(QString::fromLatin1(ControlOpenFilter)));
    struct Case {
        const char* name;
        bool drawing;
    };
    const Case cases[] = {
        { "plan.tif", true },
        { "plan.TIFF", true },
        { "plan.cal", true },
        { "PLAN.CALS", true },
        { "plan.pdf", true },
        { "plan.dxf", true },
        { "plan.ps", true }, // offered by the PostScript type
        { "plan.J", false },
        { "plan.PD", false },
        { "plan.ti", false },
        { "plan", false },
        { "plan.", false },
        { "folder.tif/plan", false },
        { "notes.txt", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDrawingFileName(QString::fromLatin1(c.name), offered), c.drawing) << c.name;
    // With nothing offered, .ps is no drawing, so its true result above comes from the filter's
    // extensions.
    EXPECT_FALSE(IsDrawingFileName(QStringLiteral("plan.ps"), {}));
    EXPECT_TRUE(IsDrawingFileName(QStringLiteral("plan.hgl"), FilterExtensions(DesignTimeOpenFilterEntries())));
}

TEST(OpenFileTypes, ShortcutsAndProgramsAreNeverPreviewed)
{
    for (const char* name : { "a.lnk", "a.URL", "setup.exe", "kit.dll" })
        EXPECT_TRUE(IsNeverPreviewedFileName(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(IsNeverPreviewedFileName(QStringLiteral("a.tif")));
}

TEST(OpenFileTypes, MasksMatchWithoutRegardToCase)
{
    const TKroFileMasks tiff(QStringLiteral("*.tif;*.tiff;*.lnk"));
    EXPECT_TRUE(tiff.Matches(QStringLiteral("PLAN.TIF")));
    EXPECT_TRUE(tiff.Matches(QStringLiteral("a.tiff")));
    EXPECT_FALSE(tiff.Matches(QStringLiteral("a.tifx")));
    // The mask wants something before the dot, so a bare extension is no match.
    EXPECT_FALSE(tiff.Matches(QStringLiteral(".tif")));
    EXPECT_FALSE(tiff.Matches(QStringLiteral("a.pdf")));
    const TKroFileMasks all(QStringLiteral("*.*"));
    EXPECT_TRUE(all.Matches(QStringLiteral("no extension")));
    const TKroFileMasks pattern(QStringLiteral("sheet?.pdf"));
    EXPECT_TRUE(pattern.Matches(QStringLiteral("Sheet1.PDF")));
    EXPECT_FALSE(pattern.Matches(QStringLiteral("sheet12.pdf")));
    // An empty mask matches nothing; it does not stand for all files.
    EXPECT_FALSE(TKroFileMasks(QStringLiteral(";*.lnk")).Matches(QStringLiteral("a.tif")));
}

} // namespace
} // namespace zorvex
