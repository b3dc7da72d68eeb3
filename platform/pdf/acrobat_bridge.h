#pragma once

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

// Adobe Acrobat's automation, which drew PDF pages for the open dialog on Windows. There is no
// Acrobat on this system: the bridge here answers that it is unusable and every call fails, so
// the callers' fallbacks (the PDF library) run. Callers reach Acrobat only through this interface.
namespace zorvex {

// The version of Acrobat's current document class ("AcroExch.Document.11" gives 11, "...DC"
// 600): the text after its last "." (none: 0); a text that is no number gives 0.
double acrobatVersion(const QString& curVerClassName);

// Whether the class registration describes a full Acrobat that can be automated: version 7 or
// later and either open command naming "acrobat.exe" (the reader cannot be automated).
bool acrobatRegistrationUsable(const QString& curVerClassName, const QString& openCommand, const QString& openCommand7);

class AcrobatBridge {
public:
    AcrobatBridge();
    virtual ~AcrobatBridge();
    AcrobatBridge(const AcrobatBridge&) = delete;
    AcrobatBridge& operator=(const AcrobatBridge&) = delete;

    // A document object could be made and let go again (the test at start-up).
    virtual bool CreateTest();
    // Opens a document, closing one that was open; false when it cannot.
    virtual bool Open(const QString& fileName);
    virtual void Close();
    virtual bool IsOpen() const;
    virtual int PageCount() const;
    // Takes the page with that zero-based index for the calls below; false when there is none.
    virtual bool AcquirePage(int index);
    virtual void ReleasePage();
    virtual bool HasPage() const;
    // The acquired page's size in PDF points.
    virtual QSizeF PageSize() const;
    // Draws the rectangle of the acquired page (in pixels at the zoom) at a zoom in percent.
    // Acrobat handed its drawing over through the clipboard; here it comes back directly, and the
    // user's clipboard is left alone.
    virtual bool CopyPage(const QRect& rect, int zoomPercent, QImage& image);
};

} // namespace zorvex
