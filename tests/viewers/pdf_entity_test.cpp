/*
 * Checks the entity storage that a page parse fills: joining two point paths, storing entities and
 * reading them back, finding them by number, and combining entity kinds in a bit set.
 * TKroPDFEntityArray holds one layer's entities; at() hands back a whole entity by index, while
 * points() and pointTypes() give its path in two parallel lists. The layer number belongs to the
 * array, so an entity read back carries the array's layer and not the one it was appended with.
 */
#include "viewers/pdf_entity.h"

#include "tests/viewers/parse_helpers.h"

#include <gtest/gtest.h>

using namespace zorvex;
using namespace zorvex::test;

TEST(JoinEntityPaths, PutsTheNearerEndsTogether)
{
    // The path runs from A (0, 0) to B (10, 0), and Added from its first point C to its last point
    // D. The gap from B to C is weighed against the gap from A to D: in the first case 1 against
    // 20, so Added goes behind; in the second 30 against 1, so it goes in front. On a tie it goes
    // in front. The move at the seam becomes a line, which leaves one connected path.
    const auto AB = pts({ { 0, 0, ept_Move }, { 10, 0, ept_Line } });
    const struct {
        const char* name;
        TKroObjPointArray added;
        TKroObjPointArray joined;
    } cases[] = {
        { "B near C: appended", pts({ { 11, 0, ept_Move }, { 20, 0, ept_Line } }),
            pts({ { 0, 0, ept_Move }, { 10, 0, ept_Line }, { 11, 0, ept_Line }, { 20, 0, ept_Line } }) },
        { "A near D: in front", pts({ { -20, 0, ept_Move }, { -1, 0, ept_Line } }),
            pts({ { -20, 0, ept_Move }, { -1, 0, ept_Line }, { 0, 0, ept_Line }, { 10, 0, ept_Line } }) },
        { "equal distances: in front", pts({ { 5, 5, ept_Move }, { 5, 5, ept_Line } }),
            pts({ { 5, 5, ept_Move }, { 5, 5, ept_Line }, { 0, 0, ept_Line }, { 10, 0, ept_Line } }) },
        { "inner moves of Added become lines when appended",
            pts({ { 10, 1, ept_Move }, { 20, 1, ept_Line }, { 30, 1, ept_Move }, { 40, 1, ept_Curve2 } }),
            pts({ { 0, 0, ept_Move }, { 10, 0, ept_Line }, { 10, 1, ept_Line }, { 20, 1, ept_Line },
                { 30, 1, ept_Line }, { 40, 1, ept_Curve2 } }) },
        { "Added in front keeps its own moves", pts({ { -9, 0, ept_Move }, { -8, 0, ept_Move }, { -1, 0, ept_Line } }),
            pts({ { -9, 0, ept_Move }, { -8, 0, ept_Move }, { -1, 0, ept_Line }, { 0, 0, ept_Line },
                { 10, 0, ept_Line } }) },
        { "an empty Added changes nothing", {}, AB },
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, since the join changes its first argument in place.
        TKroObjPointArray path = AB;
        JoinEntityPaths(path, c.added);
        EXPECT_EQ(path, c.joined) << c.name;
    }
    // With no path to connect to, Added is taken over as it is and keeps its opening move.
    TKroObjPointArray empty;
    JoinEntityPaths(empty, AB);
    EXPECT_EQ(empty, AB);
}

TEST(PdfEntityArray, KeepsEveryFieldOfWhatItStores)
{
    TKroPDFEntity text;
    text.fPath = pts({ { 3, 4, ept_Move } });
    text.FLineWidth = 0.5;
    // Differs from the array's layer 2 on purpose, to show below which of the two wins.
    text.FLayer = 99;
    text.FEntityNumber = 7;
    text.FSelectedPoint = 0;
    text.FEntityType = pde_Text;
    text.FText = QStringLiteral("Ø 12");
    text.FTextUnderline = 2;
    text.FTextHighlight = 1;
    text.FTextMode = 3;
    text.FTextFont = "/F2";
    text.FTextSize = 9;
    text.FTextScaling = 80;
    text.FTextRotation = -90;
    text.FFillMode = 2;
    text.FFillColor = RGB(1, 2, 3);
    text.FFillColorSpace = "DeviceCMYK";
    text.FStrokeColorSpace = "Separation1476395008";
    text.FStrokeColor = RGB(4, 5, 6);
    // Has several points, curve types and no text, unlike the first entity, so fields stored at
    // the wrong index would show up in the comparison.
    TKroPDFEntity path;
    path.fPath = pts({ { 0, 0, ept_Move }, { 1, 1, ept_Curve2 }, { 2, 2, ept_Curve3 }, { 3, 3, ept_Curve4 } });
    path.FEntityNumber = 9;
    path.FEntityType = pde_Polygon;
    path.FFillColorSpace = "DeviceCMYK";

    TKroPDFEntityArray array;
    array.SetLayer(2);
    array.append(text);
    array.append(path);
    ASSERT_EQ(array.size(), 2);
    TKroPDFEntity back = array.at(0);
    EXPECT_EQ(back.FLayer, 2);
    // The layer is known to differ, so it is set back before the field-by-field comparison.
    back.FLayer = text.FLayer;
    // The fields are listed by hand: one added to TKroPDFEntity goes unchecked until it is
    // compared here too.
    const auto same = [](const TKroPDFEntity& a, const TKroPDFEntity& b) {
        return a.fPath == b.fPath && a.FLineWidth == b.FLineWidth && a.FLayer == b.FLayer
            && a.FEntityNumber == b.FEntityNumber && a.FSelectedPoint == b.FSelectedPoint
            && a.FEntityType == b.FEntityType && a.FText == b.FText && a.FTextUnderline == b.FTextUnderline
            && a.FTextHighlight == b.FTextHighlight && a.FTextMode == b.FTextMode && a.FTextFont == b.FTextFont
            && a.FTextSize == b.FTextSize && a.FTextScaling == b.FTextScaling && a.FTextRotation == b.FTextRotation
            && a.FFillMode == b.FFillMode && a.FFillColor == b.FFillColor && a.FFillColorSpace == b.FFillColorSpace
            && a.FStrokeColorSpace == b.FStrokeColorSpace && a.FStrokeColor == b.FStrokeColor;
    };
    EXPECT_TRUE(same(back, text));
    TKroPDFEntity second = array.at(1);
    // The layer of path was left at its default of 0, which the stored copy replaced with 2.
    second.FLayer = 0;
    EXPECT_TRUE(same(second, path));
    EXPECT_EQ(array.points(1).size(), 4u);
    EXPECT_EQ(array.pointTypes(1)[3], ept_Curve4);
    array.setSelectedPoint(1, 2);
    EXPECT_EQ(array.at(1).FSelectedPoint, 2);
    EXPECT_EQ(array.at(1).FText, "");
}

TEST(PdfEntityArray, FindsEntitiesByNumberInAnyOrder)
{
    TKroPDFEntityArray array;
    // Rising numbers with gaps, as when a page's entities are spread over several layers. The
    // result of a lookup is the index in the array, not the number.
    for (int number : { 2, 5, 9, 14 }) {
        TKroPDFEntity e;
        e.FEntityNumber = number;
        array.append(e);
    }
    EXPECT_EQ(array.indexOfNumber(9), 2);
    EXPECT_EQ(array.indexOfNumber(2), 0);
    EXPECT_EQ(array.indexOfNumber(3), -1);
    EXPECT_EQ(array.indexOfNumber(15), -1);
    TKroPDFEntity late;
    late.FEntityNumber = 4; // appended out of order, as a caller may
    array.append(late);
    // Number 4 now follows 14, so a search that counts on rising order would miss it; the entries
    // stored before it must still be found at their old indexes.
    EXPECT_EQ(array.indexOfNumber(4), 4);
    EXPECT_EQ(array.indexOfNumber(14), 3);
    EXPECT_EQ(array.indexOfNumber(6), -1);
}

TEST(PdfEntitySet, HasOneBitPerKind)
{
    // Two kinds give two neighbouring bits, 0x08 and 0x10, which make 0x18.
    const TKroPDFEntitySet snap = entitySetOf(pde_PolyLine) | entitySetOf(pde_Polygon);
    EXPECT_EQ(snap, 0x18);
    EXPECT_TRUE(entitySetHas(snap, pde_Polygon));
    EXPECT_FALSE(entitySetHas(snap, pde_Text));
}
