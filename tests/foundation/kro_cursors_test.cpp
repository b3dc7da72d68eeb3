#include "foundation/base_const.h"
#include "foundation/kro_cursors.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>

#include <set>

using namespace zorvex;

TEST(KroCursors, SizeFollowsScreenDensity)
{
    struct Case {
        int dpi;
        int size;
    } cases[] = { { 96, 32 }, { 120, 32 }, { 144, 48 }, { 168, 48 }, { 192, 64 }, { 288, 64 } };
    for (const Case& c : cases)
        EXPECT_EQ(kroCursorSize(c.dpi), c.size) << c.dpi;
}

TEST(KroCursors, EachNumberHasItsOwnPicture)
{
    std::set<qint64> seen;
    for (int size : { 32, 48, 64 }) {
        for (int n = crKroCursor1; n <= crKroEdit; ++n) {
            QCursor c = kroCursor(n, size);
            ASSERT_EQ(c.shape(), Qt::BitmapCursor) << n;
            QPixmap pm = c.pixmap();
            EXPECT_EQ(pm.size(), QSize(size, size)) << n;
            EXPECT_GE(c.hotSpot().x(), 0);
            EXPECT_LT(c.hotSpot().x(), size);
            EXPECT_GE(c.hotSpot().y(), 0);
            EXPECT_LT(c.hotSpot().y(), size);
            if (size == 32) {
                QImage img = pm.toImage();
                seen.insert(
                    qint64(qHash(QByteArray(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes())))));
            }
        }
    }
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(kroCursor(1780, 32).shape(), Qt::ArrowCursor);
    EXPECT_EQ(kroCursor(1790, 32).shape(), Qt::ArrowCursor);
}
