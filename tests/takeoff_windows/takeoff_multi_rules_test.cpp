/*
 * Pins down the arithmetic, tables and wording that the multi-drawing window draws on: sheet
 * choice, zoom limits, size warnings, scroll zones, loader choice, resizing and messages. The
 * functions under test get plain values and their results are compared directly, so no window,
 * drawing file or settings file takes part and no test depends on another. Many tables put a
 * boundary value beside its neighbour, so a changed comparison or rounding shows up as one failing
 * row. The window tests meet several of these rules again through real drawings.
 */
#include "takeoff_windows/takeoff_multi_rules.h"

#include <gtest/gtest.h>

using namespace zorvex;

TEST(TakeoffMultiRules, BlankSheetIsChosenByTheLongerSide)
{
    struct Case {
        int dpiX, dpiY, sizeX, sizeY;
        const char* sheet;
    };
    // A side in inches is its pixels divided by the dots per inch: 3400 / 200 is 17. Height and
    // width have their own limits, so the same 17 inches gives blank_c as a height and blank_b as
    // a width. 4400 / 100 is exactly 44 and stays on blank_e, while one more pixel moves to
    // blank_f. A resolution of 0 in either direction cannot be divided by and gets blank_f.
    const Case cases[] = {
        { 200, 200, 2200, 3400, "blank_c.tif" }, // 11 x 17 in portrait
        { 200, 200, 3400, 2200, "blank_b.tif" }, // 17 x 11 in landscape
        { 100, 100, 2400, 3600, "blank_f.tif" }, // 24 x 36 in portrait
        { 100, 100, 3600, 2400, "blank_e.tif" }, // 36 x 24 in landscape
        { 0, 200, 2200, 3400, "blank_f.tif" },
        { 200, 0, 2200, 3400, "blank_f.tif" },
        { 100, 100, 850, 1100, "blank_b.tif" }, // letter
        { 100, 100, 2200, 2200, "blank_d.tif" }, // square: height chooses
        { 100, 100, 4400, 3000, "blank_e.tif" }, // 44 in wide
        { 100, 100, 4401, 3000, "blank_f.tif" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlankSheetName(c.dpiX, c.dpiY, c.sizeX, c.sizeY), QLatin1String(c.sheet))
            << c.dpiX << " " << c.sizeX << "x" << c.sizeY;
}

TEST(TakeoffMultiRules, MaxZoomIsTwoDecimalsOfTheLongerSideCappedAt400)
{
    // The uncapped rows fit 262144 divided by the longer side, to two decimals, times 100: 262144
    // / 131072 is 2.00 and gives 200, 262144 / 1000000 is 0.262 and gives 26. A side of 5000 would
    // come out above 5000 percent and is capped. Sides of zero or less get the cap as well.
    EXPECT_EQ(MaxZoomForBitmap(5000, 3000), 400);
    EXPECT_EQ(MaxZoomForBitmap(1000, 131072), 200);
    EXPECT_EQ(MaxZoomForBitmap(1000000, 10), 26);
    EXPECT_EQ(MaxZoomForBitmap(0, 0), 400);
    EXPECT_EQ(MaxZoomForBitmap(-5, -7), 400);
}

TEST(TakeoffMultiRules, MessagesKeepTheirWording)
{
    // The comparison is exact down to spacing and punctuation, so rewording a message means
    // changing the expected text in the same step.
    EXPECT_EQ(FileTypeUnusableMessage(QStringLiteral(".xyz")),
        QStringLiteral("The file type you have selected (.xyz) can not be used in Zorvex."));
    EXPECT_EQ(UnexpectedViewerTypeMessage(QStringLiteral("/d/plan.tif")),
        QStringLiteral("An error has occurred opening /d/plan.tif. Unexpected viewer type."));
    EXPECT_EQ(AcrobatQuestionText(QStringLiteral("a.pdf")),
        QStringLiteral("The drawing you have selected (a.pdf) was previously opened with Adobe Acrobat. Opening "
                       "drawings with Acrobat does not provide vector capablities. Kelvane recommends opening all "
                       "PDF's with vector capabilities. Press Yes to open PDF's with vector capabilities.Press No to "
                       "continue to use Acrobat to open PDF's."));
    EXPECT_EQ(MissingFileText(QStringLiteral("plan.tif"), 2), QStringLiteral("plan.tif, Page 2"));
    EXPECT_EQ(LocateDrawingCaption(QStringLiteral("plan.tif"), 1), QStringLiteral("Locate Drawing: plan.tif, Page 1"));
}

TEST(TakeoffMultiRules, TakeoffSizeWarnsAbove75AndStronglyAbove90Percent)
{
    struct Case {
        qsizetype length;
        const char* text;
    };
    // The percentages are taken of 32768: 24576 is exactly 75 percent and already warns, 24575
    // does not. 29490 prints as 90.0 but is really 89.996, so it keeps the milder text; the choice
    // is made on the unrounded value, and rounding first would move this row to the strong
    // wording.
    const Case cases[] = {
        { 24500, "" },
        { 24575, "" },
        { 24576, "Takeoff size is at 75.0%of Maximum. \n\nSuggest using an additional cell for more takeoffs." },
        { 25000, "Takeoff size is at 76.3%of Maximum. \n\nSuggest using an additional cell for more takeoffs." },
        { 29490, "Takeoff size is at 90.0%of Maximum. \n\nSuggest using an additional cell for more takeoffs." },
        { 30000,
            "Takeoff size is at 91.6%of Maximum. \n\nStrongly suggest using an additional cell for more takeoffs." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakeoffSizeWarning(c.length), QString::fromLatin1(c.text)) << c.length;
}

TEST(TakeoffMultiRules, AutoScrollZonesAreTheOuterFivePercent)
{
    struct Case {
        int x, y, mode;
    };
    // The mode adds up one value per edge: left 1, right 2, top 4, bottom 8. In a 1000 by 800 view
    // the zones are 50 wide and 40 high, so (49, 39) is left plus top, 5, while (50, 40) lies just
    // outside both. On the far side 950 is still outside and 951 inside.
    const Case cases[] = {
        { 30, 400, 1 }, { 970, 790, 10 }, { 500, 400, 0 }, { 50, 40, 0 }, { 49, 39, 5 }, { 951, 761, 10 },
        { 950, 760, 0 }, { 10, 790, 9 }, { 990, 5, 6 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoScrollMode(c.x, c.y, 1000, 800), c.mode) << c.x << "," << c.y;
    // A view without a size has no zones, so the point in its corner must not start scrolling.
    EXPECT_EQ(AutoScrollMode(0, 0, 0, 0), 0);
}

TEST(TakeoffMultiRules, EntityPointCountRules)
{
    // The type name is only carried into the message; the number of points decides. A count takes
    // the single point and refuses four, a continuous line refuses one, a section line accepts two
    // and an area needs three.
    const QString type = QStringLiteral("LWPOLYLINE");
    EXPECT_EQ(EntityRuleText(taCount, 4, type), QStringLiteral("The selected entity (LWPOLYLINE) is invalid for a count."));
    EXPECT_TRUE(EntityRuleText(taCount, 1, type).isEmpty());
    EXPECT_EQ(EntityRuleText(taContLine, 1, type),
        QStringLiteral("The selected entity (LWPOLYLINE) is invalid for an continuous line."));
    EXPECT_EQ(EntityRuleText(taSecLine, 0, type),
        QStringLiteral("The selected entity (LWPOLYLINE) is invalid for a section line."));
    EXPECT_TRUE(EntityRuleText(taSecLine, 2, type).isEmpty());
    EXPECT_EQ(EntityRuleText(taArea, 2, type), QStringLiteral("The selected entity (LWPOLYLINE) is invalid for an area."));
    EXPECT_TRUE(EntityRuleText(taArea, 3, type).isEmpty());
}

TEST(TakeoffMultiRules, IteratedPointsTakeTheirEntityPointKind)
{
    // Curves, arcs and moves keep their own action even with a flag set, as the rows with true
    // show. For a plain line the flags choose between a negative move, a close and an ordinary
    // line.
    EXPECT_EQ(IterateLineAction(ept_Curve2, true, false, false), daBez2);
    EXPECT_EQ(IterateLineAction(ept_Curve3, false, false, false), daBez3);
    EXPECT_EQ(IterateLineAction(ept_Curve4, false, true, false), daBez4);
    EXPECT_EQ(IterateLineAction(ept_Arc2, false, false, false), daArc2);
    EXPECT_EQ(IterateLineAction(ept_Arc3, false, false, true), daArc3);
    EXPECT_EQ(IterateLineAction(ept_Move, true, false, false), daMove);
    EXPECT_EQ(IterateLineAction(ept_Line, true, false, true), daNegMove);
    EXPECT_EQ(IterateLineAction(ept_Line, false, true, false), daClose);
    EXPECT_EQ(IterateLineAction(ept_Line, false, false, false), daLine);
    // A point at either end of a polyline belongs to one section, an inner point ends one and
    // starts the next. Four points therefore give 1 + 2 + 2 + 1 = 6 stored points, three start and
    // end pairs.
    EXPECT_EQ(SectionPointRepeats(true, false), 1);
    EXPECT_EQ(SectionPointRepeats(false, true), 1);
    EXPECT_EQ(SectionPointRepeats(false, false), 2);
    EXPECT_EQ(EntitySelectionType(true, false, taCount), 2);
    EXPECT_EQ(EntitySelectionType(true, true, taArea), 1);
    EXPECT_EQ(EntitySelectionType(false, true, taArea), 2);
    EXPECT_EQ(EntitySelectionType(false, false, taCount), 0);
}

TEST(TakeoffMultiRules, LoaderTables)
{
    // For a new PDF the first flag wins over the second: with both set the answer is Vector, and
    // the second counts only once the first is off. With neither, the page goes to the raster
    // engine. The other kinds here have a fixed loader.
    EXPECT_EQ(LoaderForNewFile(zxft_LEAD, true, false), TKroLoader::RasterPDFEngine);
    EXPECT_EQ(LoaderForNewFile(zxft_CAD2, true, false), TKroLoader::CAD);
    EXPECT_EQ(LoaderForNewFile(zxft_PDF, true, true), TKroLoader::Vector);
    EXPECT_EQ(LoaderForNewFile(zxft_PDF, false, true), TKroLoader::AcrobatNew);
    EXPECT_EQ(LoaderForNewFile(zxft_PDF, false, false), TKroLoader::RasterPDFEngine);
    EXPECT_EQ(LoaderForNewFile(zxft_Unknown, true, true), TKroLoader::None);

    EXPECT_EQ(ViewerTypeForDefaultEntry(zxft_PDF, true, false), tv_Vector);
    EXPECT_EQ(ViewerTypeForDefaultEntry(zxft_PDF, false, true), tv_Acrobat);
    EXPECT_EQ(ViewerTypeForDefaultEntry(zxft_PDF, false, false), tv_RasterPDF);
    EXPECT_EQ(ViewerTypeForDefaultEntry(zxft_CAD, false, false), tv_CAD);

    // An existing entry is loaded by its stored viewer type. The file kind matters for tv_Raster,
    // where a PDF and an image need different loaders.
    EXPECT_EQ(LoaderForEntry(tv_Raster, zxft_PDF), TKroLoader::VectorPDF);
    EXPECT_EQ(LoaderForEntry(tv_Raster, zxft_LEAD), TKroLoader::Raster);
    EXPECT_EQ(LoaderForEntry(tv_Acrobat, zxft_PDF), TKroLoader::Acrobat);
    EXPECT_EQ(LoaderForEntry(tv_CAD, zxft_CAD), TKroLoader::CADReload);
    EXPECT_EQ(LoaderForEntry(tv_Vector, zxft_PDF), TKroLoader::Vector);
    EXPECT_EQ(LoaderForEntry(tv_RasterPDF, zxft_PDF), TKroLoader::VectorPDF);
    EXPECT_EQ(LoaderForEntry(tv_RasterPDF_L, zxft_PDF), TKroLoader::RasterPDFEngine);
    // The argument is a plain integer, so numbers outside the enumeration can arrive too. They
    // must end in UnexpectedType and not fall into a neighbouring loader.
    for (int t : { int(tv_Default), int(tv_Unknown), int(tv_RFU), 9, -1 })
        EXPECT_EQ(LoaderForEntry(t, zxft_PDF), TKroLoader::UnexpectedType) << t;

    EXPECT_EQ(ViewerTypeForFileKind(zxft_PDF, true), tv_Acrobat);
    EXPECT_EQ(ViewerTypeForFileKind(zxft_PDF, false), tv_Vector);
    EXPECT_EQ(ViewerTypeForFileKind(zxft_CAD2, false), tv_CAD);
    EXPECT_EQ(ViewerTypeForFileKind(zxft_Unknown, false), tv_Default);
}

TEST(TakeoffMultiRules, ToolbarWidthsScaleWithTheScreen)
{
    EXPECT_EQ(ToolbarDesignWidth(QStringLiteral("atbCAD")), 200);
    EXPECT_EQ(ToolbarDesignWidth(QStringLiteral("atbMeasurement")), 310);
    EXPECT_EQ(ToolbarDesignWidth(QStringLiteral("atbFinish")), 47);
    // An unknown toolbar name answers 0 and not some default width.
    EXPECT_EQ(ToolbarDesignWidth(QStringLiteral("atbNothing")), 0);
    // Widths are designed for 96 dots per inch: at 144 the factor is 1.5, so 200 becomes 300 and
    // 310 becomes 465.
    EXPECT_EQ(ScaledToolbarWidth(200, 144), 300);
    EXPECT_EQ(ScaledToolbarWidth(310, 144), 465);
    EXPECT_EQ(ScaledToolbarWidth(47, 96), 47);
}

TEST(TakeoffMultiRules, RasterResizeMultiplier)
{
    // First open: the automatic shrink.
    EXPECT_EQ(RasterResizeFor(true, false, 0.5, false, 200, 200).How, TKroRasterResize::Auto);
    EXPECT_EQ(RasterResizeFor(false, true, 0.5, false, 200, 200).How, TKroRasterResize::Auto);
    // For an image the stored multiplier is taken as it is; the 200 and 400 dots per inch play no
    // part.
    const TKroRasterResize stored = RasterResizeFor(false, false, 0.5, false, 200, 400);
    EXPECT_EQ(stored.How, TKroRasterResize::Resize);
    EXPECT_DOUBLE_EQ(stored.Multiplier, 0.5);
    // A PDF also has to bridge the stored and the rendered resolution: 0.5 * 150 / 300 is 0.25.
    // With -1 as multiplier the ratio alone remains, 150 / 300 or 0.5, whereas an image with -1 is
    // left alone.
    const TKroRasterResize pdf = RasterResizeFor(false, false, 0.5, true, 150, 300);
    EXPECT_DOUBLE_EQ(pdf.Multiplier, 0.25);
    const TKroRasterResize pdfAuto = RasterResizeFor(false, false, -1, true, 150, 300);
    EXPECT_DOUBLE_EQ(pdfAuto.Multiplier, 0.5);
    EXPECT_EQ(RasterResizeFor(false, false, -1, false, 150, 300).How, TKroRasterResize::Keep);
    EXPECT_EQ(RasterResizeFor(false, false, 0, true, 150, 300).How, TKroRasterResize::Keep);
    // A PDF whose bitmap has no resolution, or a stored DPI of 0, resizes by nothing: kept.
    EXPECT_EQ(RasterResizeFor(false, false, -1, true, 150, 0).How, TKroRasterResize::Keep);
    EXPECT_EQ(RasterResizeFor(false, false, 0.5, true, 0, 300).How, TKroRasterResize::Keep);
}

TEST(TakeoffMultiRules, AnnotationZoomOfRasterAndCadViews)
{
    // Without the flag the zoom is the ratio of the first two values, 200 / 100; with it the third
    // value is used. A second value of 0 gives 0 in both ways of reading, since it is tested
    // before the flag counts.
    EXPECT_DOUBLE_EQ(AnnotationZoom(200, 100, 50, false), 2.0);
    EXPECT_DOUBLE_EQ(AnnotationZoom(200, 100, 3, true), 3.0);
    EXPECT_DOUBLE_EQ(AnnotationZoom(200, 0, 3, true), 0);
}

TEST(TakeoffMultiRules, DrawingsAreFittedWithoutAStoredViewOrOnceFromOlderProjects)
{
    struct Case {
        double zoom;
        int creationVersion, viewerVersion;
        bool fit;
    };
    // A zoom of -1 asks for a fit whatever the versions are. Otherwise both conditions must hold:
    // a creation version up to 150995220 and a viewer version below 4.
    const Case cases[] = {
        { -1, 0, 4, true }, // no view stored
        { -1, 151000000, 4, true },
        { 150, 150995220, 3, true }, // the last version before viewer 4
        { 150, 0, 2, true }, // a project of unknown, earlier version
        { 150, 150995221, 3, false }, // newer projects keep their stored view
        { 150, 150995220, 4, false }, // upgraded already
        { 150, 0, 4, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOnLoad(c.zoom, c.creationVersion, c.viewerVersion), c.fit)
            << c.zoom << " " << c.creationVersion << " " << c.viewerVersion;
}

TEST(TakeoffMultiRules, BusyTextsOfOpeningManyFilesOrPages)
{
    // No blank before "Files." in the caption.
    EXPECT_EQ(OpenFilesCaption(QStringLiteral(".tif")), QStringLiteral("Loading Multiple .tifFiles."));
    EXPECT_EQ(OpenPagesCaption(QStringLiteral("/d/set.pdf")), QStringLiteral("Loading Multiple Pages from /d/set.pdf"));
    EXPECT_EQ(OpenFilesStatus(QStringLiteral("a.tif"), 2, 5), QStringLiteral("Loading a.tif.\nFile 2 of 5."));
    EXPECT_EQ(OpenPagesStatus(3, 12), QStringLiteral("Loading page 3 of 12."));
}
