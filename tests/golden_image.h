#pragma once

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cstdlib>

namespace zorvex::test {

// Compares an image with the golden image tests/data/<name>. Pixels count as equal within
// ChannelTolerance per channel; at most MaxDifferentPixels may differ beyond it (rasterizers of
// other Qt versions may move the odd edge pixel). With ZORVEX_UPDATE_GOLDEN=1 the golden image is
// written instead. On a mismatch the image is left under the build folder for a person to compare.
inline ::testing::AssertionResult matchesGolden(
    const QImage& Actual, const QString& Name, int ChannelTolerance = 24, int MaxDifferentPixels = 0)
{
    const QString golden = sourcePath(QStringLiteral("tests/data/") + Name);
    const QImage image = Actual.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIntValue("ZORVEX_UPDATE_GOLDEN") == 1) {
        if (!image.save(golden))
            return ::testing::AssertionFailure() << "cannot write " << golden.toStdString();
        return ::testing::AssertionSuccess();
    }
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_ARGB32);
    const QString left = artefactPath(QStringLiteral("golden/") + Name);
    if (expected.isNull()) {
        image.save(left);
        return ::testing::AssertionFailure() << "no golden image " << golden.toStdString();
    }
    if (expected.size() != image.size()) {
        image.save(left);
        return ::testing::AssertionFailure() << "size differs from " << golden.toStdString();
    }
    int different = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto far
                = [&](int (*channel)(QRgb)) { return std::abs(channel(a[x]) - channel(e[x])) > ChannelTolerance; };
            if (far(qRed) || far(qGreen) || far(qBlue) || far(qAlpha))
                ++different;
        }
    }
    if (different > MaxDifferentPixels) {
        image.save(left);
        return ::testing::AssertionFailure() << different << " pixels differ from " << golden.toStdString()
                                             << "; the image drawn is " << left.toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace zorvex::test
