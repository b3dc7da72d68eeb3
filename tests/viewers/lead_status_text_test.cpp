/*
 * Checks the text returned for imaging status codes by looking codes up and comparing whole
 * strings. One table covers single codes, ranges and the fallback text, the other the codes that
 * report a missing format filter. A count over a wide span of codes then catches filter entries
 * gained or lost that the tables do not name.
 */
#include "viewers/lead_status_text.h"

#include <gtest/gtest.h>

namespace zorvex {
namespace {

TEST(LEADStatusText, TableGivesEachStatusItsText)
{
    // Codes beside the end of a range are listed too: -80 and -84 share a text while -85 falls
    // back to Unknown error, and -1353 has its own text between -1352 and -1354.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        { 104, "Success (Dialog Export and Exit)" },
        { 8, "Success (Partial Failure)" },
        { 1, "Success" },
        { 0, "Failure" },
        { -1, "No memory" },
        { -2, "No Bitmap" },
        { -3, "Meomory too low" },
        { -9, "File Format Error" },
        { -10, "File not found" },
        { -80, "Twain Error" },
        { -84, "Twain Error" },
        { -85, "Unknown error" },
        { -100, "User Abort" },
        { -283, "Data queuedd" },
        { -284, "Unknown error" },
        { -310, "Page not found" },
        { -320, "Capture Error" },
        { -333, "Capture Error" },
        { -334, "Unknown error" },
        { -1200, "Doc Error" },
        { -1300, "Doc Error" },
        { -1352, "Doc Error" },
        { -1353, "Invalid Filter Name" },
        { -1354, "Doc Error" },
        { -17, "Unknown error" },
        { 9, "Unknown error" },
        { -100001, "Unknown error" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LEADStatusText(c.code), QString::fromLatin1(c.text)) << c.code;
}

TEST(LEADStatusText, MissingFiltersNameTheirFormat)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        { RasterStatus::CmpFilterMissing, "CMP Filter missing" },
        { RasterStatus::WmfFilterMissing, "WMF Filter missing" },
        { RasterStatus::PdfFilterMissing, "PDF Filter missing" },
        { RasterStatus::CgmFilterMissing, "CGM Filter missing" },
        { RasterStatus::DwfFilterMissing, "DWF Filter missing" },
        { RasterStatus::DwgFilterMissing, "DWG Filter missing" },
        { RasterStatus::EpsFilterMissing, "EPS Filter missing" },
        { -825, "PNG Filter missing" },
        { -309, "DXF Filter missing" },
        { -1589, "DCF Filter missing" },
        { -1590, "Unknown error" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LEADStatusText(c.code), QString::fromLatin1(c.text)) << c.code;
    int filters = 0;
    // Both ends are included and each bool adds 0 or 1, so the sum counts codes, not formats. A
    // new filter code in this span means raising the 65.
    for (int code = -2000; code <= 200; ++code)
        filters += LEADStatusText(code).endsWith(QStringLiteral(" Filter missing"));
    EXPECT_EQ(filters, 65);
}

} // namespace
} // namespace zorvex
