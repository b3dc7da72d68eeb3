/*
 * Checks the cursor size chosen for a screen density, the pictures behind the cursor numbers, and
 * the guards that set and restore the application's override cursor. The guard test reads the
 * global state of QGuiApplication, so it needs a run in which no override is left over.
 */
#include "foundation/base_const.h"
#include "foundation/kro_cursors.h"
#include "foundation/screen_cursor.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <set>
#include <stdexcept>

using namespace zorvex;

TEST(KroCursors, SizeFollowsScreenDensity)
{
    struct Case {
        int dpi;
        // The size goes up in steps: 120 dpi still gives 32, 144 (one and a half times 96) gives
        // 48, and from 192 on it stays at 64.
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
            // Hashes are gathered at one size only, as the same picture at another size would
            // count as a different one.
            if (size == 32) {
                QImage img = pm.toImage();
                seen.insert(
                    qint64(qHash(QByteArray(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes())))));
            }
        }
    }
    // Equal pictures would fall together in the set, so nine entries mean nine distinct images.
    EXPECT_EQ(seen.size(), 9u);
    // Numbers without a picture give the plain arrow.
    EXPECT_EQ(kroCursor(1780, 32).shape(), Qt::ArrowCursor);
    EXPECT_EQ(kroCursor(1790, 32).shape(), Qt::ArrowCursor);
}

TEST(KroCursors, TheHourglassGoesHoweverTheBlockEnds)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The first pass leaves the block normally, the second by an exception; both must end without
    // an override.
    for (const bool raise : { false, true }) {
        try {
            WaitCursorGuard hourglass;
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                // A modal box over it shows the arrow and gives the hourglass back.
                ScreenCursorGuard box;
                EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
            }
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            if (raise)
                throw std::runtime_error("failed while storing");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << raise;
    }
}
