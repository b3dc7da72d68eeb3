/*
 * Shows one raster page in a paint box with two scroll bars and turns mouse input into panning,
 * zooming or calls to the owner's handlers. The raster stays in a TKroLEADImage; the viewer keeps
 * pictureRect_ (raster pixels), destRect_ (paint box pixels) and zoom_, and painting, point
 * conversion and the scroll bars work from these three. InitializeDrawingRects fits them to the
 * box, so it has to run again after the raster changes size, as RestoreToFullSize does. Mouse
 * events reach the viewer through the paint box, where the tool for the held modifier keys decides
 * what they do.
 */
#include "viewers/lead_viewer.h"

#include "foundation/busy_dialog.h"
#include "foundation/kro_cursors.h"
#include "foundation/qt_color.h"
#include "platform/core/number_text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace zorvex {

namespace {
// Thrown by the setters of values that belong to the image, such as its file name and page number.
const QString kShouldNot = QStringLiteral("Should not do this");
const QString kNotYet = QStringLiteral("Function not yet imlimented");

constexpr double kZoomInFactor = 1.2;
// The reciprocal of the zoom-in factor, so a step in followed by a step out returns to the same
// scale: 100 becomes 120, then 100 again.
constexpr double kZoomOutFactor = 0.8333333333333334;
// From this zoom up the picture is drawn without averaging: a reduction by a few per cent loses
// no line, and full size comes out of zoom arithmetic a hair below 1.
constexpr double kDirectZoom = 0.95;

// Maps a tool code to its cursor number. The mouse handlers branch on this number rather than on
// the code, so codes that share a cursor behave alike there. 0 stands for the takeoff cursor, with
// mouse events passed on to the owner's handlers.
int cursorForTool(TTool code)
{
    switch (code) {
    case 1:
    case 4:
        return crKroZoomIn;
    case 2:
        return crKroZoomSelect;
    case 3:
    case 5:
        return crKroHand;
    default:
        return 0;
    }
}
} // namespace

// The screen pointer in the viewer's own coordinates; it can lie outside the viewer, giving
// negative values or values past its size.
QPoint TViewerPointer::position(const QWidget& viewer) const
{
    return viewer.mapFromGlobal(QCursor::pos());
}

void TViewerPointer::moveTo(QWidget& viewer, QPoint client)
{
    QCursor::setPos(viewer.mapToGlobal(client));
}

// ----- paint box -----------------------------------------------------------------------------

TKroViewerPaintBox::TKroViewerPaintBox(TKroLEADViewer* viewer)
    : QWidget(viewer)
    , viewer_(viewer)
{
    setObjectName(QStringLiteral("PaintBox"));
    // Without tracking, Qt reports moves only while a button is down, and the cursor could not
    // follow the modifier keys, nor would OnMouseMove hear of plain moves.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintBoxPaint has to cover the whole
    // box on every path, including the one without an image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TKroViewerPaintBox::paintEvent(QPaintEvent*)
{
    viewer_->paintBoxPaint();
}

void TKroViewerPaintBox::mousePressEvent(QMouseEvent* event)
{
    viewer_->paintBoxMouseDown(event);
}

void TKroViewerPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    viewer_->paintBoxMouseMove(event);
}

void TKroViewerPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    viewer_->paintBoxMouseUp(event);
}

void TKroViewerPaintBox::enterEvent(QEnterEvent*)
{
    if (viewer_->OnMouseEnter)
        viewer_->OnMouseEnter(this);
}

void TKroViewerPaintBox::leaveEvent(QEvent*)
{
    if (viewer_->OnMouseExit)
        viewer_->OnMouseExit(this);
}

// Tests the policy here as well as the menu, because PaintView is what sets the policy back to the
// default.
void TKroViewerPaintBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The view's menu pops up on its own only while no zoom has just used the right button.
    if (QMenu* menu = viewer_->ViewPopupMenu(); menu && contextMenuPolicy() == Qt::DefaultContextMenu)
        menu->popup(event->globalPos());
}

// ----- viewer --------------------------------------------------------------------------------

TKroLEADViewer::TKroLEADViewer(QWidget* parent)
    : TKroCustomViewer(parent)
{
    setViewerType(tv_Raster);
    setFocusPolicy(Qt::NoFocus);
    scrollBarH_ = new QScrollBar(Qt::Horizontal, this);
    scrollBarH_->setObjectName(QStringLiteral("ScrollBarH"));
    scrollBarV_ = new QScrollBar(Qt::Vertical, this);
    scrollBarV_->setObjectName(QStringLiteral("ScrollBarV"));
    for (QScrollBar* bar : { scrollBarH_, scrollBarV_ }) {
        const bool horizontal = bar == scrollBarH_;
        bar->setEnabled(false);
        bar->hide();
        // actionTriggered reports what the user does to the bar and not calls of setValue, so the
        // positions written by updateBar do not scroll the picture a second time.
        connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar, horizontal](int action) { scrollBarAction(bar, horizontal, action); });
        connect(bar, &QScrollBar::sliderReleased, this, [this, bar, horizontal] { scrollBarRelease(bar, horizontal); });
    }
    paintBox_ = new TKroViewerPaintBox(this);
    paintBox_->setAutoFillBackground(false);
    // Comes last because it places both bars and the paint box, which must exist by then.
    layoutChildren();
}

TKroLEADViewer::~TKroLEADViewer() = default;

// Answers the pointer set for this viewer, or else one screen pointer shared by all viewers that
// have none of their own.
TViewerPointer& TKroLEADViewer::Pointer() const
{
    static TViewerPointer screenPointer;
    return pointer_ ? *pointer_ : screenPointer;
}

void TKroLEADViewer::SetLEADImage(TKroLEADImage* value)
{
    fLEADImage_ = value;
}

void TKroLEADViewer::SetAnti_Aliasing(bool value)
{
    TKroCustomViewer::SetAnti_Aliasing(value);
    if (fLEADImage_)
        fLEADImage_->SetAntiAliasing(true);
}

void TKroLEADViewer::SetDithering(bool value)
{
    TKroCustomViewer::SetDithering(value);
    if (fLEADImage_)
        fLEADImage_->SetDithering(true);
}

// Switching the band zoom off in the middle of a drag drops the band without zooming.
void TKroLEADViewer::SetZoomRectangle(bool value)
{
    TKroCustomViewer::SetZoomRectangle(value);
    if (!value && rectZooming_)
        EndBand();
}

void TKroLEADViewer::EndBand()
{
    // The update is carried out later, when rectDrawn_ is already false, so that paint leaves the
    // band out and thereby erases it.
    if (rectDrawn_)
        paintBox_->update();
    rectDrawn_ = false;
    rectZooming_ = false;
}

// Orders the two corners, since a drag may go in any direction: from (120, 80) to (40, 30) gives
// the corners (40, 30) and (120, 80).
QRect TKroLEADViewer::Band() const
{
    return QRect(QPoint(std::min(zoomX0_, zoomX1_), std::min(zoomY0_, zoomY1_)),
        QPoint(std::max(zoomX0_, zoomX1_), std::max(zoomY0_, zoomY1_)));
}

int TKroLEADViewer::PaintBoxWidth() const
{
    return paintBox_->width();
}

int TKroLEADViewer::PaintBoxHeight() const
{
    return paintBox_->height();
}

QPoint TKroLEADViewer::ViewerSize() const
{
    return QPoint(PaintBoxWidth(), PaintBoxHeight());
}

TFRect TKroLEADViewer::DrawingRectangle() const
{
    TFRect r;
    if (fLEADImage_) {
        r.Right = fLEADImage_->BitmapWidth() - 1;
        r.Bottom = fLEADImage_->BitmapHeight() - 1;
    }
    return r;
}

// Right and Bottom are the last pixel, not one past it: a raster 1000 pixels wide gives Right 999.
// Without an image they are -1, which tells an empty picture from one of a single pixel.
TRect TKroLEADViewer::DrawingRect() const
{
    if (!fLEADImage_)
        return TRect { 0, 0, -1, -1 };
    return TRect { 0, 0, fLEADImage_->BitmapWidth() - 1, fLEADImage_->BitmapHeight() - 1 };
}

// 0 means that there is no image to ask; callers must test for it before dividing, as DrawingInfo
// does.
int TKroLEADViewer::DpiX() const
{
    return fLEADImage_ ? fLEADImage_->BitmapXRes() : 0;
}

void TKroLEADViewer::SetDpiX(int value)
{
    if (fLEADImage_)
        fLEADImage_->SetBitmapXRes(value);
}

int TKroLEADViewer::DpiY() const
{
    return fLEADImage_ ? fLEADImage_->BitmapYRes() : 0;
}

void TKroLEADViewer::SetDpiY(int value)
{
    if (fLEADImage_)
        fLEADImage_->SetBitmapYRes(value);
}

// Builds the text line by line, the last line without a line feed. Rotation is kept in hundredths
// of a degree, so 9000 reads 90.00. Inches are pixels divided by the resolution: 2550 pixels at
// 300 dpi read 8.50. A zero horizontal resolution leaves out both inch lines.
QString TKroLEADViewer::DrawingInfo()
{
    QLocale locale;
    // Decimals follow the user's locale but without thousands separators, in line with the plain
    // numbers from QString::number.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QChar lf = QLatin1Char('\n');
    const int xres = DpiX();
    const int yres = DpiY();
    QString s = QStringLiteral("Rotation: ") + locale.toString(Rotation() / 100.0, 'f', 2) + lf;
    s += QStringLiteral("Width(pixels): ") + QString::number(SizeX()) + lf;
    s += QStringLiteral("Height(pixels): ") + QString::number(SizeY()) + lf;
    if (xres != 0) {
        s += QStringLiteral("Width(in): ") + locale.toString(double(SizeX()) / xres, 'f', 2) + lf;
        // The height divides by the vertical resolution; a zero one gives no height line.
        if (yres != 0)
            s += QStringLiteral("Height(in): ") + locale.toString(double(SizeY()) / yres, 'f', 2) + lf;
    }
    s += QStringLiteral("BitsPerPixel: ") + QString::number(BitsPerPixel()) + lf;
    s += QStringLiteral("Dpi(H): ") + QString::number(xres) + lf;
    s += QStringLiteral("Dpi(V): ") + QString::number(yres);
    return s;
}

int TKroLEADViewer::BitsPerPixel() const
{
    return fLEADImage_ ? fLEADImage_->BitmapBits() : 0;
}

QString TKroLEADViewer::FileName() const
{
    return fLEADImage_ ? fLEADImage_->FileName() : QString();
}

// The name, page count and page number are read from the loaded image and cannot be set alone;
// setFileNamePaged loads another file or page.
void TKroLEADViewer::SetFileName(const QString&)
{
    throw eLEADViewerException(kShouldNot);
}

QString TKroLEADViewer::FullFileName() const
{
    return fLEADImage_ ? fLEADImage_->FullFileName() : QString();
}

void TKroLEADViewer::SetFullFileName(const QString& value)
{
    if (fLEADImage_)
        fLEADImage_->SetFullFileName(value);
}

// The logical size and the image size are both those of the paint box in screen pixels. The
// raster's own size comes from SizeX and SizeY.
int TKroLEADViewer::LogicalHeight() const
{
    return PaintBoxHeight();
}

int TKroLEADViewer::LogicalWidth() const
{
    return PaintBoxWidth();
}

int TKroLEADViewer::Pages() const
{
    return fLEADImage_ ? fLEADImage_->InfoTotalPages() : 0;
}

void TKroLEADViewer::SetPages(int)
{
    throw eLEADViewerException(kShouldNot);
}

int TKroLEADViewer::PageNo() const
{
    return fLEADImage_ ? fLEADImage_->Page() : 0;
}

void TKroLEADViewer::SetPageNo(int)
{
    throw eLEADViewerException(kShouldNot);
}

void TKroLEADViewer::SetScale(double)
{
    throw eLEADViewerException(kNotYet);
}

int TKroLEADViewer::SizeX() const
{
    return fLEADImage_ ? fLEADImage_->BitmapWidth() : 0;
}

int TKroLEADViewer::SizeY() const
{
    return fLEADImage_ ? fLEADImage_->BitmapHeight() : 0;
}

void TKroLEADViewer::SetViewScrollBars(bool value)
{
    viewScrollBars_ = value;
    // Visibility is set before the layout, because layoutChildren reads it to decide how much room
    // the bars take from the paint box.
    scrollBarH_->setVisible(value);
    scrollBarV_->setVisible(value);
    layoutChildren();
}

QMenu* TKroLEADViewer::ViewPopupMenu() const
{
    return popupMenu_;
}

void TKroLEADViewer::SetViewPopupMenu(QMenu* value)
{
    popupMenu_ = value;
    TKroCustomViewer::SetViewPopupMenu(value);
}

QCursor TKroLEADViewer::TakeoffCursor() const
{
    return paintBox_->cursor();
}

void TKroLEADViewer::InvalidateControl()
{
    paintBox_->update();
    scrollBarH_->update();
    scrollBarV_->update();
}

TKroRealPoint TKroLEADViewer::DrawingExtents() const
{
    return TKroRealPoint { double(SizeX()), double(SizeY()) };
}

TKroRealPoint TKroLEADViewer::DrawingOrigin() const
{
    return TKroRealPoint { double(pictureRect_.Left), double(pictureRect_.Top) };
}

QPoint TKroLEADViewer::PictureRectCenter() const
{
    return QPoint((pictureRect_.Left + pictureRect_.Right) / 2, (pictureRect_.Top + pictureRect_.Bottom) / 2);
}

int TKroLEADViewer::ImageHeight() const
{
    return PaintBoxHeight();
}

int TKroLEADViewer::ImageWidth() const
{
    return PaintBoxWidth();
}

bool TKroLEADViewer::Error(QString&)
{
    throw eLEADViewerException(kNotYet);
}

void TKroLEADViewer::ResetDrawing()
{
    TKroCustomViewer::ResetDrawing();
    ReloadDrawing();
    SetRotation(0);
}

// Fits the whole picture into the box again. The rectangles come first, because resetting the
// scroll bars reads destRect_ to work out their ranges.
void TKroLEADViewer::RestoreToFullSize()
{
    InitializeDrawingRects();
    ResetScrollBars();
    SizeChange();
    if (!PaintInhibit())
        paintBox_->update();
}

void TKroLEADViewer::ChangeTakeoffCursor(const QCursor& Value)
{
    takeoffCursor_ = Value;
    // While a tool cursor is showing, the new cursor is only stored; showCursorNumber puts it on
    // when the tool changes back to 0.
    if (cursorNumber_ == 0)
        paintBox_->setCursor(Value);
}

// Traces on the full raster rather than on the scaled screen picture. (-1, -1) means there is no
// tracer or no image.
QPoint TKroLEADViewer::FindTracePoint(double x, double y, TColor BackColor)
{
    if (!tracer_ || !fLEADImage_)
        return QPoint(-1, -1);
    return tracer_->FindTracePoint(fLEADImage_->BitmapHdl().image(), x, y, BackColor, maxColorVar_);
}

int TKroLEADViewer::AutoTrace(const TKroRealPoint& AStart, const TKroRealPoint& ADir, const TKroRealPoint& AEnd,
    int ATraceRes, TColor BackColor, std::vector<QPoint>& APoints)
{
    // Without a tracer or an image the answer is 4 and APoints stays as the caller passed it.
    if (!tracer_ || !fLEADImage_)
        return 4;
    return tracer_->AutoTrace(
        fLEADImage_->BitmapHdl().image(), AStart, ADir, AEnd, ATraceRes, BackColor, maxColorVar_, APoints);
}

// Reads the raster under a paint box point, so overlays and screen scaling do not affect the
// answer. Points beside the picture count as white.
TColor TKroLEADViewer::GetColor(QPoint thePoint) const
{
    constexpr TColor white = 0xFFFFFF;
    if (!fLEADImage_)
        return white;
    const QImage& raster = fLEADImage_->BitmapHdl().image();
    const TKroRealPoint d = PointScreenToDrawing(thePoint);
    const int x = roundHalfEvenInt(d.X), y = roundHalfEvenInt(d.Y);
    if (raster.isNull() || !raster.valid(x, y))
        return white;
    const QRgb c = raster.pixel(x, y);
    // TColor holds red in the lowest byte, the reverse of QRgb: red 255, green 128, blue 0 becomes
    // 0x0080FF.
    return TColor(qRed(c)) | TColor(qGreen(c)) << 8 | TColor(qBlue(c)) << 16;
}

QPoint TKroLEADViewer::GetPoint(const TFPoint& P) const
{
    return PointDrawingToScreen(TKroRealPoint { P.X, P.Y });
}

// Scales first, rounds, and then adds the whole-pixel offset, so scrolling destRect_ moves all
// points by the same amount. With zoom 0.5, picture left 0 and destination left 75, x 101 gives
// 50.5, rounded to the even 50, and so 125.
QPoint TKroLEADViewer::PointDrawingToScreen(const TKroRealPoint& inPoint) const
{
    return QPoint(roundHalfEvenInt((inPoint.X - pictureRect_.Left) * zoom_) + destRect_.Left,
        roundHalfEvenInt((inPoint.Y - pictureRect_.Top) * zoom_) + destRect_.Top);
}

// The inverse of PointDrawingToScreen, left unrounded: with the same numbers, screen x 125 gives
// 100, not 101, as a reduction cannot tell the two apart. The result may lie outside the raster. A
// zoom of 0 has no inverse and gives the default point.
TKroRealPoint TKroLEADViewer::PointScreenToDrawing(QPoint InPoint) const
{
    if (zoom_ == 0)
        return TKroRealPoint {};
    return TKroRealPoint { (InPoint.x() - destRect_.Left) / zoom_ + pictureRect_.Left,
        (InPoint.y() - destRect_.Top) / zoom_ + pictureRect_.Top };
}

void TKroLEADViewer::ReloadDrawing()
{
    // Kept as it has always been: a busy screen means a load is under way, so nothing happens.
    if (QGuiApplication::overrideCursor() || !fLEADImage_ || !OnResetDrawing)
        return;
    // The wait cursor doubles as the busy mark tested above, so a second call made from inside the
    // handler returns at once. Restore takes it off again even if the handler throws.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    bool result = false;
    // The owner reloads the picture and reports through result; when it stays false, the current
    // view and zoom are left alone.
    OnResetDrawing(result, this);
    if (result)
        RestoreToFullSize();
}

bool TKroLEADViewer::ExecuteBusyDialog(TBusyDialog& Dialog)
{
    return Dialog.Execute();
}

// Turns the raster by newRotation hundredths of a degree and fits the view to the result. Quarter
// turns (multiples of 9000) run directly; other angles run inside a busy dialog that shows their
// progress.
void TKroLEADViewer::doRotate(int newRotation, TColor)
{
    if (!fLEADImage_)
        return;
    // The fill stays white whatever the caller asks: stored takeoffs were measured on white.
    if (newRotation % 9000 != 0) {
        TBusyDialog dialog(this);
        dialog.ScreenCenter = true;
        dialog.DialogCaption = QStringLiteral("Deskew/Rotate Drawing");
        dialog.SetProgressVisible(true);
        dialog.SetProgressMax(100);
        dialog.SetProgress(0);
        TKroLEADImage* image = fLEADImage_;
        dialog.OnExecute = [&dialog, image, newRotation](TSender) {
            const bool wasEnabled = image->EnableProgressEvent();
            image->SetEnableProgressEvent(true);
            image->OnProgress = [&dialog](int percent, bool&, TSender) {
                dialog.SetProgress(percent);
                // The rotation runs on this thread, so events must be processed here for the
                // dialog to repaint. Other handlers can run at this point too.
                QCoreApplication::processEvents();
            };
            dialog.SetStatusMessage(QString());
            QCoreApplication::processEvents();
            // The image is given the angle with its sign reversed, here and for quarter turns
            // below.
            image->RotateBitmap(-newRotation, 0xFFFFFF);
            // The handler refers to the local dialog, so it must be gone before the dialog is
            // destroyed; a later operation would otherwise call into a dead object.
            image->OnProgress = nullptr;
            image->SetEnableProgressEvent(wasEnabled);
            dialog.CloseDialog();
        };
        ExecuteBusyDialog(dialog);
    } else {
        const bool wasEnabled = fLEADImage_->EnableProgressEvent();
        fLEADImage_->SetEnableProgressEvent(false);
        fLEADImage_->RotateBitmap(-newRotation, 0xFFFFFF);
        fLEADImage_->SetEnableProgressEvent(wasEnabled);
    }
    // The drawing bitmap is renewed before the view is fitted, as a quarter turn swaps width and
    // height and the old rectangles no longer match.
    UpdateDrawingBitmap();
    RestoreToFullSize();
    rotation_ += newRotation;
    TKroCustomViewer::doRotate(newRotation, 0xFFFFFF);
}

// Stores the tools for no key, Shift, Ctrl, and both. The cursor does not change here but at the
// next mouse event or call of UpdateCursor.
void TKroLEADViewer::setAllTools(TTool newTool, TTool newToolShift, TTool newToolControl, TTool newToolControlShift)
{
    tool_ = newTool;
    toolShift_ = newToolShift;
    toolControl_ = newToolControl;
    toolControlShift_ = newToolControlShift;
}

void TKroLEADViewer::setFileNamePaged(const QString& newFileName, int newPage)
{
    // Replaces the raster but leaves the rectangles and zoom_ as they were, so a page of another
    // size needs RestoreToFullSize afterwards. Load's answer is dropped; the image's LastError
    // tells how it went.
    if (fLEADImage_)
        fLEADImage_->Load(newFileName, 0, 0, newPage);
}

QPoint TKroLEADViewer::Center() const
{
    const TKroRealPoint p = PointScreenToDrawing(QPoint(PaintBoxWidth() / 2, PaintBoxHeight() / 2));
    return QPoint(roundHalfEvenInt(p.X), roundHalfEvenInt(p.Y));
}

// The part of the drawing the box shows, in raster pixels. It runs past the raster where the
// picture leaves a margin: with destination top 75 and zoom 0.5, Top is -150.
TRect TKroLEADViewer::PanRect() const
{
    const TKroRealPoint a = PointScreenToDrawing(QPoint(0, 0));
    const TKroRealPoint b = PointScreenToDrawing(QPoint(PaintBoxWidth() - 1, PaintBoxHeight() - 1));
    return TRect { roundHalfEvenInt(a.X), roundHalfEvenInt(a.Y), roundHalfEvenInt(b.X), roundHalfEvenInt(b.Y) };
}

// Fits the picture into the box with its aspect kept and centres it. A raster of 1001 x 501 in a
// box of 500 x 400 has extents 1000 and 500, so the ratios are 0.5 and 0.8 and the smaller wins.
// The destination becomes 0, 0, 499, 249, and centring moves it down by 151 / 2 = 75. Without
// pixels the old values stay.
void TKroLEADViewer::InitializeDrawingRects()
{
    if (!fLEADImage_)
        return;
    const int w = fLEADImage_->BitmapWidth();
    const int h = fLEADImage_->BitmapHeight();
    if (w <= 0 || h <= 0)
        return;
    pictureRect_ = TRect { 0, 0, w - 1, h - 1 };
    // A picture one pixel wide or high has no extent on that axis: the other axis decides, and a
    // single pixel fills the box.
    const int pw = std::max(1, pictureRect_.width());
    const int ph = std::max(1, pictureRect_.height());
    const int bw = PaintBoxWidth();
    const int bh = PaintBoxHeight();
    double z;
    if (pictureRect_.width() == 0 && pictureRect_.height() == 0)
        z = std::min(bw, bh);
    else if (pictureRect_.width() == 0)
        z = double(bh) / ph;
    else if (pictureRect_.height() == 0)
        z = double(bw) / pw;
    else
        z = std::min(double(bh) / ph, double(bw) / pw);
    destRect_ = TRect { 0, 0, roundHalfEvenInt(pictureRect_.width() * z) - 1,
        roundHalfEvenInt(pictureRect_.height() * z) - 1 };
    // Rounding changed the size, so the zoom is taken back from the destination itself: 499 / 1000
    // = 0.499 instead of 0.5. Point conversion then meets the right edge of what is painted.
    if (pictureRect_.width() > 0)
        z = double(destRect_.width()) / pictureRect_.width();
    zoom_ = z;
    if (destRect_.width() < bw) {
        const int dx = (bw - destRect_.width()) / 2;
        destRect_.Left += dx;
        destRect_.Right += dx;
    }
    if (destRect_.height() < bh) {
        const int dy = (bh - destRect_.height()) / 2;
        destRect_.Top += dy;
        destRect_.Bottom += dy;
    }
    // The lower zoom limit follows every fit, so it changes with the size of the picture and of
    // the box; 0.499 gives 24.95.
    SetMinZoom(zoom_ * 50);
}

void TKroLEADViewer::UpdateDrawingBitmap()
{
    if (fLEADImage_)
        fLEADImage_->UpdateDrawingBitmap();
}

bool TKroLEADViewer::CopyToClipboard()
{
    return fLEADImage_ && fLEADImage_->Copy(0);
}

void TKroLEADViewer::LoadFromBitmap(const QImage&, int, int)
{
    throw eLEADViewerException(kNotYet);
}

void TKroLEADViewer::SaveToBMP(const QString&)
{
    throw eLEADViewerException(kNotYet);
}

// ----- painting ------------------------------------------------------------------------------

void TKroLEADViewer::RepaintView()
{
    paintBox_->update();
}

void TKroLEADViewer::paintBoxPaint()
{
    QPainter painter(paintBox_);
    if (!fLEADImage_ || PaintInhibit()) {
        // The box is opaque to Qt, so even an empty or inhibited view has to be filled, or old
        // pixels would remain.
        painter.fillRect(paintBox_->rect(), palette().window());
        return;
    }
    // Lets code called during the paint, such as an OnDraw handler, reach the painter. It is valid
    // for this call alone, and Clear resets it on every way out, before the painter is destroyed.
    canvas_ = &painter;
    struct Clear {
        QPainter*& canvas;
        ~Clear() { canvas = nullptr; }
    } clear { canvas_ };
    PaintView(painter);
    if (rectDrawn_) {
        // The rubber band of a band zoom, over everything else.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        QPen pen(Qt::black, 1, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(Band());
    }
}

void TKroLEADViewer::PaintView(QPainter& painter)
{
    if (!fLEADImage_ || PaintInhibit())
        return;
    const QImage& bitmap = fLEADImage_->DrawingBitmap();
    if (zoom_ >= kDirectZoom && !bitmap.isNull()) {
        // Nothing (or next to nothing) to reduce: Qt's own scaling draws only the part shown.
        painter.fillRect(paintBox_->rect(), toQColor(fLEADImage_->Color()));
        // Smoothing is for enlargements. At full size or a hair below it, pixels are taken as they
        // are, which keeps scans sharp.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ > 1);
        painter.drawImage(toQRect(destRect_), bitmap, toQRect(pictureRect_));
    } else {
        // Reductions average the pixels each screen pixel covers, so thin lines of scans stay.
        fLEADImage_->PaintCanvas(painter, toQRect(pictureRect_), paintBox_->rect(), toQRect(destRect_));
    }
    UpdatePanWindow();
    // The takeoff goes on top of the picture, so it is drawn last. During a pan it is left out
    // unless showTakeoffWhilePanning_ asks for it.
    if (OnDraw && (!panInProgress_ || showTakeoffWhilePanning_))
        OnDraw(this);
    if (popupMenu_)
        paintBox_->setContextMenuPolicy(Qt::DefaultContextMenu);
}

// ----- cursor and mouse ----------------------------------------------------------------------

TTool TKroLEADViewer::toolForSlot(Qt::KeyboardModifiers Shift) const
{
    const bool shift = Shift.testFlag(Qt::ShiftModifier);
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    // The pair of keys is tested first; otherwise Shift alone would claim it and the combined slot
    // would never be used.
    if (shift && ctrl)
        return toolControlShift_;
    if (shift)
        return toolShift_;
    if (ctrl)
        return toolControl_;
    return tool_;
}

void TKroLEADViewer::showCursorNumber(int number)
{
    cursorNumber_ = number;
    paintBox_->setCursor(number == 0 ? takeoffCursor_ : kroCursor(number));
}

void TKroLEADViewer::UpdateCursor(Qt::KeyboardModifiers Shift)
{
    UpdateToolCursor(Shift);
}

// Brings cursor, cursorNumber_ and mouseRect_ in line with the tool for the given keys. It runs on
// every mouse event, so it stops early when the number is unchanged, and OnUpdateCursor hears of
// changes only. cursorShown_ lets the first call through even for number 0. The handler gets true
// when the takeoff cursor is on.
void TKroLEADViewer::UpdateToolCursor(Qt::KeyboardModifiers Shift)
{
    const TTool code = toolForSlot(Shift);
    const int number = cursorForTool(code);
    if (cursorShown_ && number == cursorNumber_)
        return;
    cursorShown_ = true;
    showCursorNumber(number);
    mouseRect_ = code == 2;
    if (OnUpdateCursor)
        OnUpdateCursor(number == 0, this);
}

// Starts a pan or a band, or passes the press to the owner. A zoom click does nothing yet, because
// it acts on release. Buttons the hand and band tools do not use go to OnMouseDown.
void TKroLEADViewer::paintBoxMouseDown(QMouseEvent* event)
{
    if (mousing_ || rectZooming_)
        return;
    const QPoint p = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    if (button == Qt::MiddleButton) {
        // The middle button acts as if Ctrl were held, so it pans when the Ctrl slot holds a hand
        // tool.
        UpdateToolCursor(Qt::ControlModifier);
        middleDown_ = true;
    } else {
        UpdateToolCursor(event->modifiers());
    }
    if (cursorNumber_ == crKroHand && (button == Qt::LeftButton || middleDown_)) {
        panX_ = p.x();
        panY_ = p.y();
        panning_ = true;
    } else if (mouseRect_ && button == Qt::LeftButton) {
        rectZooming_ = true;
        rectDrawn_ = false;
        // Both corners start at the press, and rectDrawn_ stays false until the mouse moves, so a
        // plain click shows no band.
        zoomX0_ = zoomX1_ = p.x();
        zoomY0_ = zoomY1_ = p.y();
    } else if (cursorNumber_ != crKroZoomIn) {
        if (OnMouseDown)
            OnMouseDown(button, event->modifiers(), p.x(), p.y(), paintBox_);
    }
}

void TKroLEADViewer::paintBoxMouseMove(QMouseEvent* event)
{
    if (mousing_)
        return;
    const QPoint p = event->position().toPoint();
    // While the middle button is down its borrowed tool must stay; the real modifier keys would
    // switch it away in the middle of a pan.
    if (!middleDown_)
        UpdateToolCursor(event->modifiers());
    // Qt can repeat a position. The cursor has been updated by now, so a changed modifier key is
    // not lost.
    if (p.x() == lastX_ && p.y() == lastY_)
        return;
    if (rectZooming_) {
        zoomX1_ = p.x();
        zoomY1_ = p.y();
        rectDrawn_ = true;
        paintBox_->update();
    } else if (cursorNumber_ == crKroHand) {
        if (panning_)
            DragPan(p.x(), p.y(), panX_, panY_);
    } else if (cursorNumber_ != crKroZoomIn) {
        if (OnMouseMove)
            OnMouseMove(event->modifiers(), p.x(), p.y(), paintBox_);
    }
    lastX_ = p.x();
    lastY_ = p.y();
}

void TKroLEADViewer::paintBoxMouseUp(QMouseEvent* event)
{
    if (mousing_)
        return;
    // Zooming and the owner's handlers may let further events in. Presses, moves and releases that
    // arrive before this one is finished are ignored, and Clear lifts the guard even after an
    // exception.
    mousing_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear { mousing_ };
    const QPoint p = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    if (button == Qt::MiddleButton) {
        middleDown_ = false;
        // Gives back the tool for no keys before the switch below. Its zoom, hand and band cases
        // test for other buttons, so a middle release does at most reach OnMouseUp.
        UpdateToolCursor(Qt::NoModifier);
        panning_ = false;
    } else {
        UpdateToolCursor(event->modifiers());
    }
    switch (cursorNumber_) {
    case crKroZoomIn:
        if (button == Qt::LeftButton)
            ZoomCenterScreen(p.x(), p.y(), Scale() * kZoomInFactor);
        else if (button == Qt::RightButton)
            ZoomCenterScreen(p.x(), p.y(), Scale() * kZoomOutFactor);
        break;
    case crKroHand:
        if (button == Qt::LeftButton) {
            DragPan(p.x(), p.y(), panX_, panY_);
            panning_ = false;
            if (OnDraw)
                OnDraw(this);
        }
        break;
    case crKroZoomSelect:
        // A release counts only if the press began a band here; one begun elsewhere or already
        // ended does not zoom.
        if (button == Qt::LeftButton && rectZooming_)
            ZoomToBand();
        break;
    default:
        if (OnMouseUp)
            OnMouseUp(button, event->modifiers(), p.x(), p.y(), paintBox_);
        break;
    }
}

// ----- layout and scroll bars ----------------------------------------------------------------

void TKroLEADViewer::layoutChildren()
{
    const int hExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBarH_);
    const int vExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBarV_);
    // isHidden tells whether the bar itself was hidden, so the layout is right even before the
    // viewer is shown, when isVisible would still be false.
    const bool showH = viewScrollBars_ && !scrollBarH_->isHidden();
    const bool showV = viewScrollBars_ && !scrollBarV_->isHidden();
    const int w = std::max(0, width() - (showV ? vExtent : 0));
    const int h = std::max(0, height() - (showH ? hExtent : 0));
    scrollBarH_->setGeometry(0, h, w, hExtent);
    scrollBarV_->setGeometry(w, 0, vExtent, h);
    paintBox_->setGeometry(0, 0, w, h);
}

void TKroLEADViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The children are placed first, so that an OnResize handler already finds the new paint box
    // size.
    layoutChildren();
    imagePanelResize();
}

// Reports a resize once: Resized blocks further reports until it is cleared elsewhere. Resizes
// while the viewer is not visible do not use up that one report.
void TKroLEADViewer::imagePanelResize()
{
    if (isVisible() && !Resized) {
        if (OnResize)
            OnResize(this);
        Resized = true;
    }
}

void TKroLEADViewer::ResetScrollBars()
{
    // Puts both bars into the empty state. For a picture that fits, updateBar leaves early and
    // this state remains.
    for (QScrollBar* bar : { scrollBarH_, scrollBarV_ }) {
        const QSignalBlocker block(bar);
        bar->setEnabled(false);
        bar->setMinimum(0);
        bar->setMaximum(0);
        bar->setValue(0);
        bar->setSingleStep(1);
        bar->setPageStep(2);
    }
    // -1 means that no slider drag is under way; a track position kept from before would make the
    // next release scroll by a false distance.
    hTrackPos_ = -1;
    vTrackPos_ = -1;
    UpdateScrollBars();
}

void TKroLEADViewer::UpdateScrollBars()
{
    updateBar(scrollBarH_, true);
    updateBar(scrollBarV_, false);
}

// Derives one bar's range and position from destRect_. With a box of 500 and a picture from -200
// to 799, the size is 999, max 998 and the page 500, so the bar runs from 0 to 498 and stands at
// 200, the part hidden on the left. Signals are blocked so the change does not look like a user's.
void TKroLEADViewer::updateBar(QScrollBar* bar, bool horizontal)
{
    const int w = horizontal ? PaintBoxWidth() : PaintBoxHeight();
    const int lo = horizontal ? destRect_.Left : destRect_.Top;
    const int hi = horizontal ? destRect_.Right : destRect_.Bottom;
    const int size = hi - lo;
    // A picture smaller than the box still gets a working bar when it sticks out at one edge, so
    // that it can be brought back.
    const bool enabled = size > w || lo < 0 || hi > w;
    const QSignalBlocker block(bar);
    bar->setEnabled(enabled);
    if (!enabled)
        return;
    // The gap between the picture and the box edge: positive at the left or top, negative at the
    // right or bottom. It widens the range, and the position goes to the end where the gap is. A
    // picture from -599 to 400 in a box of 500 has offset -100, max 1098 and position 598, the end
    // of the range.
    int offset = 0;
    if (lo > 0)
        offset = lo;
    else if (hi < w)
        offset = hi - w;
    (horizontal ? hTag_ : vTag_) = offset;
    const int max = size - 1 + std::abs(offset);
    const int pageSize = std::max(1, w);
    // A picture offset yet narrower than the box leaves no room: steps stay at least one pixel.
    const int largeChange = std::max(1, std::min(max - pageSize, 50));
    const int smallChange = std::max(1, largeChange / 10);
    int position;
    if (offset > 0)
        position = 0;
    else if (offset < 0)
        position = max - pageSize;
    else if (max / 2 + (lo + hi) / 2 - pageSize < 0)
        position = 0;
    else
        position = std::max(0, w / 2 - lo - pageSize / 2);
    bar->setMinimum(0);
    bar->setMaximum(std::max(0, max - pageSize));
    bar->setPageStep(pageSize);
    bar->setSingleStep(smallChange);
    // Qt's page step sets the length of the slider and so holds the box size. The smaller distance
    // for a page click is kept as a property for scrollBarAction.
    bar->setProperty("largeChange", largeChange);
    bar->setValue(std::clamp(position, 0, std::max(0, max - pageSize)));
}

// Scrolls by at most n pixels and not past the picture's edge: with Left at -30, a step back of 50
// moves 30. An edge already inside the box gives no movement.
void TKroLEADViewer::scrollStep(bool horizontal, int n, bool back)
{
    if (n <= 0)
        return;
    if (horizontal) {
        const int w = PaintBoxWidth();
        if (back && destRect_.Left < 0)
            ScrollBy(std::min(n, -destRect_.Left), 0, false);
        else if (!back && destRect_.Right > w - 1)
            ScrollBy(-std::min(n, destRect_.Right - (w - 1)), 0, false);
    } else {
        const int h = PaintBoxHeight();
        if (back && destRect_.Top < 0)
            ScrollBy(0, std::min(n, -destRect_.Top), false);
        else if (!back && destRect_.Bottom > h - 1)
            ScrollBy(0, -std::min(n, destRect_.Bottom - (h - 1)), false);
    }
}

void TKroLEADViewer::scrollMove(bool horizontal, int from, int to)
{
    if (to < from)
        scrollStep(horizontal, from - to, true);
    else if (to > from)
        scrollStep(horizontal, to - from, false);
}

// Handles the user's action itself instead of waiting for the value. Qt sends this signal before
// the value changes, so value() is still the old position, while sliderPosition() is the new one.
void TKroLEADViewer::scrollBarAction(QScrollBar* bar, bool horizontal, int action)
{
    panInProgress_ = true;
    const int large = bar->property("largeChange").isValid() ? bar->property("largeChange").toInt() : 2;
    const int pos = bar->value();
    // The end of the range with the page included, so pos + pageStep below max means that there is
    // still room to scroll.
    const int max = bar->maximum() + bar->pageStep();
    int& track = horizontal ? hTrackPos_ : vTrackPos_;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        if (pos > bar->minimum())
            scrollStep(horizontal, bar->singleStep(), true);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        if (pos + bar->pageStep() < max)
            scrollStep(horizontal, bar->singleStep(), false);
        break;
    case QAbstractSlider::SliderPageStepSub:
        if (pos > bar->minimum())
            scrollStep(horizontal, large, true);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        if (pos + bar->pageStep() < max)
            scrollStep(horizontal, large, false);
        break;
    case QAbstractSlider::SliderMove:
        scrollBarTrack(bar, horizontal, bar->sliderPosition());
        // Leaves panInProgress_ set, because a drag goes on over many such events;
        // scrollBarRelease clears it.
        return;
    default:
        break;
    }
    (void)track;
    panInProgress_ = false;
}

// With continuous display each event after the first scrolls by the distance from the bar's value
// to the new position. Without it, the first event notes where the drag began and the picture
// waits for the release.
void TKroLEADViewer::scrollBarTrack(QScrollBar* bar, bool horizontal, int value)
{
    int& track = horizontal ? hTrackPos_ : vTrackPos_;
    if (PanContDisplay()) {
        if (track != -1)
            scrollMove(horizontal, bar->value(), value);
        track = value;
    } else if (track == -1) {
        track = bar->value();
    }
}

void TKroLEADViewer::scrollBarRelease(QScrollBar* bar, bool horizontal)
{
    int& track = horizontal ? hTrackPos_ : vTrackPos_;
    const int value = bar->sliderPosition();
    // With continuous display only the remainder since the bar's last value is left to scroll;
    // otherwise the whole way from the noted start is done at once. Without a tracked move there
    // is nothing to do.
    if (track != -1)
        scrollMove(horizontal, PanContDisplay() ? bar->value() : track, value);
    track = -1;
    panInProgress_ = false;
}

} // namespace zorvex
