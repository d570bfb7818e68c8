// The window's icon: every rendered size is built in, so a 2x display gets a picture
// drawn at its own size instead of a small one scaled up.
#include "AppIcon.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace {

QImage rendered(int side)
{
    return QImage(QStringLiteral(":/icons/%1x%1/com.vantrel.Pelmora.png").arg(side))
        .convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of one colour channel between two images of one size; Qt's
// premultiplied pixmaps round a channel by one.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST(AppIcon, CarriesTheRenderedSizesFromSmallToLarge)
{
    const QList<QSize> sizes = appIcon().availableSizes();
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

TEST(AppIcon, ATwiceScaledDisplayGetsTheDrawingOfTheDoubleSize)
{
    const QIcon icon = appIcon();
    for (int side : {16, 32}) {
        const QImage shown = icon.pixmap(QSize(side, side), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), QSize(2 * side, 2 * side)) << side;
        EXPECT_LE(largestDifference(shown, rendered(2 * side)), 1) << side;
        // and not the small drawing blown up
        const QImage blownUp =
            rendered(side).scaled(2 * side, 2 * side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GT(largestDifference(shown, blownUp), 16) << side;
    }
}

} // namespace
