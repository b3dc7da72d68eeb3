/*
 * Drives TKroJamShellCombo without showing a window: a path goes in through SetPath, comes back as
 * one entry per folder level, and a choice in the list becomes the new path. The pathChanged
 * signal is counted along the way. The border is checked by rendering the combo into an image and
 * comparing pixels.
 */
#include "foundation/kro_jam_shell_combo.h"

#include "foundation/qt_color.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zorvex;

TEST(JamShellCombo, ShowsTheFolderAndItsAncestorsAndGoesUpOnChoice)
{
    QTemporaryDir dir;
    const QString deep = QDir(dir.path()).filePath(QStringLiteral("Jobs/Tower Block"));
    ASSERT_TRUE(QDir().mkpath(deep));
    TKroJamShellCombo combo;
    QSignalSpy changed(&combo, &TKroJamShellCombo::pathChanged);
    // The trailing "/./" must be cleaned away, so Path() gives back the plain folder.
    combo.SetPath(deep + QStringLiteral("/./"));
    EXPECT_EQ(combo.Path(), deep);
    EXPECT_EQ(changed.count(), 1);

    // A path with 4 slashes, such as /tmp/q/Jobs/Tower Block, gives 5 entries: the root at index 0
    // and the folder itself at index 4.
    const int depth = int(QDir::cleanPath(deep).count(u'/'));
    ASSERT_EQ(combo.count(), depth + 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("/"));
    EXPECT_EQ(combo.currentIndex(), depth);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Tower Block"));
    EXPECT_EQ(combo.itemText(depth - 1), QStringLiteral("Jobs"));
    EXPECT_EQ(combo.itemData(depth, TKroJamShellCombo::LevelRole).toInt(), depth);
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_FALSE(combo.itemIcon(i).isNull()) << i;

    // Emitting the signal by hand stands for the user's choice, since setCurrentIndex does not
    // emit activated.
    combo.activated(depth - 1);
    EXPECT_EQ(combo.Path(), QDir(dir.path()).filePath(QStringLiteral("Jobs")));
    EXPECT_EQ(combo.count(), depth);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().value(0).toString(), combo.Path());
}

TEST(JamShellCombo, BorderIsDrawnFromAfterPaintUnlessDefault)
{
    TKroJamShellCombo combo;
    combo.resize(200, 26);
    int paints = 0;
    // The hook calls PaintBorder in both renders, so the colour set between them accounts for the
    // red pixels.
    combo.OnAfterPaint = [&](TSender sender) {
        EXPECT_EQ(sender, &combo);
        ++paints;
        combo.PaintBorder();
    };
    auto corner = [&] {
        QImage image(combo.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        combo.render(&image);
        return image;
    };
    const QImage plain = corner();
    EXPECT_GT(paints, 0);
    EXPECT_EQ(combo.BorderColor(), TKroJamShellCombo::clDefault);

    combo.SetBorderColor(RGB(255, 0, 0));
    const QImage bordered = corner();
    for (QPoint p : { QPoint(0, 0), QPoint(199, 0), QPoint(0, 25), QPoint(199, 25), QPoint(100, 25) })
        EXPECT_EQ(bordered.pixelColor(p), QColor(255, 0, 0)) << p.x() << "," << p.y();
    EXPECT_NE(plain.pixelColor(100, 25), QColor(255, 0, 0));
    bordered.save(test::artefactPath(QStringLiteral("foundation/jam_shell_combo.png")));
}
