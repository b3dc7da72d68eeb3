#include "viewers/vector_viewer_base.h"

#include "foundation/form_styler.h"
#include "platform/core/number_text.h"
#include "platform/pdf/pdf_document.h"
#include "takeoff_model/kro_screen_const.h"
#include "viewers/vector_viewer_links.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace zorvex {

namespace {
constexpr int kWheelInterval = 200;
constexpr int kSnapGridInterval = 250;
constexpr double kWheelFactor = 1.2;
} // namespace

bool SnapEntitySet(int SelectEntity, TViewerTakeoffMode TakeoffMode, TKroPDFEntitySet& Set)
{
    const TKroPDFEntitySet drawn
        = entitySetOf(pde_Point) | entitySetOf(pde_Line) | entitySetOf(pde_PolyLine) | entitySetOf(pde_Polygon);
    switch (SelectEntity) {
    case 0:
    case 1:
        Set = drawn;
        return true;
    case 2:
        switch (TakeoffMode) {
        case tm_None:
            Set = drawn | entitySetOf(pde_Text);
            return true;
        case tm_Line:
            Set = entitySetOf(pde_Line) | entitySetOf(pde_PolyLine) | entitySetOf(pde_Polygon);
            return true;
        case tm_Point:
            Set = entitySetOf(pde_Point);
            return true;
        case tm_Area:
            Set = entitySetOf(pde_PolyLine) | entitySetOf(pde_Polygon);
            return true;
        case tm_SelectLayer:
            Set = drawn;
            return true;
        }
        return false;
    case 3:
        Set = drawn | entitySetOf(pde_Text);
        return true;
    default:
        return false;
    }
}

TKroVectorViewer_Base::TKroVectorViewer_Base(QWidget* parent)
    : TKroLEADViewer(parent)
    , cacheLink_(std::make_unique<TKroVectorCacheLink>(*this))
    , layerLink_(std::make_unique<TKroVectorLayerLink>(*this))
{
    closestPt_.Entity.FEntityNumber = -1;
    lastEntity_.FEntityNumber = -1;
    workingEntity_.FEntityNumber = -1;
    timPanZoom_ = new QTimer(this);
    timPanZoom_->setObjectName(QStringLiteral("timPanZoom"));
    connect(timPanZoom_, &QTimer::timeout, this, [this] { panZoomTimerTick(); });
    wheelTimer_ = new QTimer(this);
    wheelTimer_->setObjectName(QStringLiteral("WheelTimer"));
    wheelTimer_->setInterval(kWheelInterval);
    connect(wheelTimer_, &QTimer::timeout, this, [this] { wheelTimerTick(); });
}

TKroVectorViewer_Base::~TKroVectorViewer_Base() = default;

TKroVectorImage* TKroVectorViewer_Base::VectorImage() const
{
    return dynamic_cast<TKroVectorImage*>(LEADImage());
}

double TKroVectorViewer_Base::clampToMax(double z) const
{
    const TKroVectorImage* image = VectorImage();
    const double maxZoom = image ? image->MaxZoom() : 0;
    return std::min(z, maxZoom);
}

// ----- primitives ----------------------------------------------------------------------------

void TKroVectorViewer_Base::DragPan(int X, int Y, int FromX, int FromY)
{
    if (panInProgress_)
        return;
    panInProgress_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear { panInProgress_ };
    auto axis = [](int d, int lo, int hi, int size) {
        if (lo >= 0 && hi <= size - 1)
            return 0;
        if (d > 0 && lo <= 0 && lo + d > 0)
            d = -lo;
        if (d < 0 && hi >= size - 1 && hi + d < size - 1)
            d = (size - 1) - hi;
        return d;
    };
    const int dx = axis(X - FromX, destRect_.Left, destRect_.Right, PaintBoxWidth());
    const int dy = axis(Y - FromY, destRect_.Top, destRect_.Bottom, PaintBoxHeight());
    if (dx != 0 || dy != 0)
        ScrollBy(dx, dy, true);
    panX_ = X;
    panY_ = Y;
}

void TKroVectorViewer_Base::PaintView(QPainter& painter)
{
    if (!LEADImage() || PaintInhibit())
        return;
    if (OnPaint)
        OnPaint(this);
    TKroLEADViewer::PaintView(painter);
    timPanZoom_->stop();
    timPanZoom_->setInterval(kSnapGridInterval);
    if (enableResizeTimer_)
        timPanZoom_->start();
}

void TKroVectorViewer_Base::ScrollBy(int DX, int DY, bool ResetBars)
{
    destRect_.Left += DX;
    destRect_.Right += DX;
    destRect_.Top += DY;
    destRect_.Bottom += DY;
    if (!PaintInhibit())
        RepaintView();
    if (ResetBars)
        ResetScrollBars();
    UpdatePanWindow();
    StatusChange();
    Resized = true;
}

void TKroVectorViewer_Base::AspectFix(TRect& R, const TRect& PictureRect)
{
    if (PictureRect.height() == 0)
        return;
    const double ratio = double(PictureRect.width()) / PictureRect.height();
    double e = R.height() * ratio - R.width();
    if (std::abs(e) <= 1)
        return;
    R.Left -= roundHalfEvenInt(e / 2);
    e = R.height() * ratio - R.width();
    R.Right += static_cast<int>(std::trunc(e / 2));
}

void TKroVectorViewer_Base::bandZoomFinish(double f, const TKroRealPoint& D)
{
    TRect R = destRect_;
    const int h = roundHalfEvenInt(pictureRect_.height() * f);
    R.Top -= (h - R.height()) / 2;
    R.Bottom = R.Top + h;
    const int w = roundHalfEvenInt(f * pictureRect_.width());
    R.Left -= (w - R.width()) / 2;
    R.Right = R.Left + w;
    AspectFix(R, pictureRect_);
    destRect_ = R;
    if (pictureRect_.width() > 0)
        zoom_ = double(R.width()) / pictureRect_.width();
    SetSnapMatrixValid(false);
    const QPoint P = PointDrawingToScreen(D);
    ScrollBy(PaintBoxWidth() / 2 - P.x(), PaintBoxHeight() / 2 - P.y(), true);
}

void TKroVectorViewer_Base::ZoomToBand()
{
    const QRect band = Band();
    if (rectDrawn_)
        RepaintView();
    rectDrawn_ = false;
    const TRect R0 { band.left(), band.top(), band.right(), band.bottom() };
    // A band without area keeps the band zoom armed: the next release completes it.
    if (R0.width() == 0 || R0.height() == 0)
        return;
    const TKroRealPoint D = PointScreenToDrawing(QPoint((R0.Left + R0.Right) / 2, (R0.Top + R0.Bottom) / 2));
    const double f = zoom_ * std::min(double(PaintBoxWidth()) / R0.width(), double(PaintBoxHeight()) / R0.height());
    bandZoomFinish(f, D);
    rectZooming_ = false;
}

void TKroVectorViewer_Base::ZoomProjectRect(const TFRect& AProjRect)
{
    double w0 = PaintBoxWidth();
    double h0 = PaintBoxHeight();
    if (ViewScrollBars()) {
        if (ScrollBarH()->isHidden())
            h0 -= ScrollBarH()->sizeHint().height();
        if (ScrollBarV()->isHidden())
            w0 -= ScrollBarV()->sizeHint().width();
    }
    const double pw = AProjRect.Right - AProjRect.Left;
    const double ph = AProjRect.Bottom - AProjRect.Top;
    // An empty rectangle asks for no zoom at all.
    if (pw == 0 || ph == 0 || !std::isfinite(pw) || !std::isfinite(ph))
        return;
    const QPoint a = PointDrawingToScreen(TKroRealPoint { AProjRect.Left, AProjRect.Top });
    const QPoint b = PointDrawingToScreen(TKroRealPoint { AProjRect.Right, AProjRect.Bottom });
    const TKroRealPoint D = PointScreenToDrawing(QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
    const double f = std::min(h0 / ph, w0 / pw);
    bandZoomFinish(f, D);
}

// ----- zoom ----------------------------------------------------------------------------------

void TKroVectorViewer_Base::ZoomFinish(
    const TKroRealPoint& ANewCenter, double AZoom, bool AIsPan, bool AScrollBars, bool ANoCursor)
{
    const TKroVectorImage* image = VectorImage();
    const double maxZoom = image ? image->MaxZoom() : 0;
    double z = AZoom;
    if (MinZoom() >= z)
        z = MinZoom();
    if (maxZoom <= z)
        z = maxZoom;
    const bool changed = std::abs(zoom_ * 100 - z) > 0.01;
    TRect R = destRect_;
    if (AIsPan || !changed) {
        const QPoint P = PointDrawingToScreen(ANewCenter);
        const int dx = PaintBoxWidth() / 2 - P.x();
        const int dy = PaintBoxHeight() / 2 - P.y();
        R.Left += dx;
        R.Right += dx;
        R.Top += dy;
        R.Bottom += dy;
    } else if (AZoom == -1 || AZoom == 0) {
        RestoreToFullSize();
        return;
    } else {
        // Before any fit there is no zoom to scale from.
        if (zoom_ == 0 || pictureRect_.width() == 0 || pictureRect_.height() == 0)
            return;
        const double x = double(roundHalfEven(z / 100 * 10000)) / 10000;
        const double g = x / zoom_ - 1;
        const int a = roundHalfEvenInt(destRect_.width() * g);
        const int b = roundHalfEvenInt(destRect_.height() * g);
        const int c = roundHalfEvenInt(a * (ANewCenter.X - pictureRect_.Left) / pictureRect_.width());
        const int d = roundHalfEvenInt(b * (ANewCenter.Y - pictureRect_.Top) / pictureRect_.height());
        R = TRect { destRect_.Left - c, destRect_.Top - d, destRect_.Right + a - c, destRect_.Bottom + b - d };
        AspectFix(R, pictureRect_);
        zoom_ = double(R.width()) / pictureRect_.width();
    }
    SetSnapMatrixValid(false);
    if (PaintBox())
        PaintBox()->setContextMenuPolicy(Qt::NoContextMenu);
    destRect_ = R;
    if (!PaintInhibit())
        RepaintView();
    if (changed && !AIsPan && !ANoCursor) {
        const QPoint mouse = Pointer().position(*this);
        if (mouse.x() > 0 && mouse.x() < width() && mouse.y() > 0 && mouse.y() < height())
            Pointer().moveTo(*this, PointDrawingToScreen(ANewCenter));
    }
    UpdatePanWindow();
    StatusChange();
    if (!AScrollBars) {
        ResetScrollBars();
        Resized = true;
    }
}

void TKroVectorViewer_Base::ZoomAt(double OrgX, double OrgY, double newZoom, bool ANoCursor)
{
    ZoomingScope scope(zooming_);
    const double z = clampToMax(newZoom);
    if (z == -1 || z == 0) {
        RestoreToFullSize();
        return;
    }
    if (Scale() != z) {
        const TKroRealPoint D = PointScreenToDrawing(QPoint(roundHalfEvenInt(OrgX), roundHalfEvenInt(OrgY)));
        ZoomFinish(D, z, false, false, ANoCursor);
    }
}

void TKroVectorViewer_Base::ZoomAtScreen(int OrgX, int OrgY, double newZoom)
{
    ZoomingScope scope(zooming_);
    const double z = clampToMax(newZoom);
    const TKroRealPoint D
        = PointScreenToDrawing(QPoint((destRect_.Left + destRect_.Right) / 2, (destRect_.Top + destRect_.Bottom) / 2));
    if (Scale() == z)
        return;
    ZoomFinish(D, z, false, false, false);
    // A zoom of 0 or -1 is the full view; it stays where the fit put it.
    if (z == -1 || z == 0)
        return;
    ScrollBy(OrgX - PaintBoxWidth() / 2, OrgY - PaintBoxHeight() / 2, true);
}

void TKroVectorViewer_Base::ZoomCenter(double CtrX, double CtrY, double Zoom)
{
    ZoomingScope scope(zooming_);
    const double z = clampToMax(Zoom);
    if (Scale() != z)
        ZoomFinish(TKroRealPoint { CtrX, CtrY }, z, false, false, false);
}

void TKroVectorViewer_Base::ZoomCenterScreen(int CtrX, int CtrY, double Zoom)
{
    ZoomingScope scope(zooming_);
    const double z = clampToMax(Zoom);
    if (Scale() != z)
        ZoomFinish(PointScreenToDrawing(QPoint(CtrX, CtrY)), z, false, false, false);
}

void TKroVectorViewer_Base::Zoom100(double AZoom)
{
    ZoomingScope scope(zooming_);
    ZoomFinish(TKroRealPoint { (pictureRect_.Left + pictureRect_.Right) / 2.0,
                   (pictureRect_.Top + pictureRect_.Bottom) / 2.0 },
        AZoom * 100, false, false, false);
}

void TKroVectorViewer_Base::PanTo(const TKroRealPoint& ANewCenter)
{
    const QPoint P = PointDrawingToScreen(ANewCenter);
    ScrollBy(PaintBoxWidth() / 2 - P.x(), PaintBoxHeight() / 2 - P.y(), true);
}

void TKroVectorViewer_Base::DoAutoScroll(TKroScrollMode AScrollMode)
{
    const int w = PaintBoxWidth();
    const int h = PaintBoxHeight();
    int dx = 0;
    if (hasScrollDir(AScrollMode, sm_Right) && destRect_.Right > w - 1)
        dx = -std::min(w / 20, destRect_.Right - (w - 1));
    if (hasScrollDir(AScrollMode, sm_Left) && destRect_.Left < 0)
        dx = std::min(w / 20, -destRect_.Left);
    int dy = 0;
    if (hasScrollDir(AScrollMode, sm_Down) && destRect_.Bottom > h - 1)
        dy = -std::min(h / 20, destRect_.Bottom - (h - 1));
    if (hasScrollDir(AScrollMode, sm_Up) && destRect_.Top < 0)
        dy = std::min(h / 20, -destRect_.Top);
    destRect_.Left += dx;
    destRect_.Right += dx;
    destRect_.Top += dy;
    destRect_.Bottom += dy;
    if (!PaintInhibit())
        RepaintView();
    UpdatePanWindow();
    StatusChange();
    Resized = true;
}

// ----- wheel ---------------------------------------------------------------------------------

void TKroVectorViewer_Base::WheelUp(QPoint MousePos)
{
    const QRect box = PaintBox()->geometry();
    if (MousePos.x() >= box.left() && MousePos.x() <= box.left() + box.width() && MousePos.y() >= box.top()
        && MousePos.y() <= box.top() + box.height()) {
        wheelTimer_->stop();
        if (wheelMousePos_ == QPoint(-1, -1))
            wheelMousePos_ = MousePos - box.topLeft();
        ++wheelCount_;
        wheelTimer_->start(kWheelInterval);
        return;
    }
    for (QScrollBar* bar : { ScrollBarH(), ScrollBarV() }) {
        if (!bar->isVisible() || !bar->geometry().contains(MousePos))
            continue;
        const int from = bar->value();
        const int to = std::min(bar->maximum(), from + bar->singleStep());
        if (to != from) {
            // The picture moves with the bar.
            scrollMove(bar == ScrollBarH(), from, to);
            const QSignalBlocker block(bar);
            bar->setValue(to);
        }
        return;
    }
}

void TKroVectorViewer_Base::WheelDown(QPoint MousePos)
{
    const QRect box = PaintBox()->geometry();
    if (MousePos.x() >= box.left() && MousePos.x() <= box.left() + box.width() && MousePos.y() >= box.top()
        && MousePos.y() <= box.top() + box.height()) {
        wheelTimer_->stop();
        if (wheelMousePos_ == QPoint(-1, -1))
            wheelMousePos_ = MousePos - box.topLeft();
        --wheelCount_;
        wheelTimer_->start(kWheelInterval);
        return;
    }
    for (QScrollBar* bar : { ScrollBarH(), ScrollBarV() }) {
        if (!bar->isVisible() || !bar->geometry().contains(MousePos))
            continue;
        const int from = bar->value();
        const int to = std::max(bar->minimum(), from - bar->singleStep());
        if (to != from) {
            scrollMove(bar == ScrollBarH(), from, to);
            const QSignalBlocker block(bar);
            bar->setValue(to);
        }
        return;
    }
}

void TKroVectorViewer_Base::wheelTimerTick()
{
    wheelTimer_->stop();
    if (zooming_) {
        wheelTimer_->start(kWheelInterval);
        return;
    }
    if (DrawingLoaded() && wheelCount_ != 0) {
        double newZoom = Scale();
        for (int i = 0; i < std::abs(wheelCount_); ++i)
            newZoom = wheelCount_ > 0 ? newZoom * kWheelFactor : newZoom / kWheelFactor;
        const QPoint at = wheelMousePos_;
        wheelMousePos_ = QPoint(-1, -1);
        wheelCount_ = 0;
        ZoomAt(at.x(), at.y(), newZoom, true);
        return;
    }
    // A burst without a drawing to zoom is dropped, not added to the next one.
    wheelMousePos_ = QPoint(-1, -1);
    wheelCount_ = 0;
}

void TKroVectorViewer_Base::panZoomTimerTick()
{
    timPanZoom_->stop();
    if (IsVector() && !snapMatrix_.Valid() && !getting_)
        RebuildSnapMatrix();
}

// ----- viewer slots --------------------------------------------------------------------------

bool TKroVectorViewer_Base::SupportsEntitySnap() const
{
    TKroVectorImage* image = VectorImage();
    return image && ViewerType() == tv_Vector && image->PDFDocument() > 0 && image->IsVector();
}

bool TKroVectorViewer_Base::EntitySnap() const
{
    return TKroLEADViewer::EntitySnap() && LEADImage() && LayerCount() > 0;
}

void TKroVectorViewer_Base::SetTakeoffMode(TViewerTakeoffMode value)
{
    TKroLEADViewer::SetTakeoffMode(value);
    forgetHighlight();
}

QString TKroVectorViewer_Base::DrawingInfo()
{
    TKroVectorImage* image = VectorImage();
    const QChar lf = QLatin1Char('\n');
    const int page = PageNo();
    const int layers = image ? image->GetPageLayerCount(page - 1) : 0;
    const bool vector = image && image->IsVector() && layers > 0;
    QString s;
    if (AddFileInfo)
        s += QStringLiteral("File: ") + FileName() + QStringLiteral(", Page: ") + QString::number(page) + lf + lf;
    s += ViewerTypeCaption(ViewerType(), vector) + lf + lf;
    s += TKroLEADViewer::DrawingInfo();
    if (vector) {
        s += lf + QStringLiteral("Layers:   ") + QString::number(layers) + lf;
        s += QStringLiteral("Entities: ") + QString::number(image->GetPageEntityCount(page - 1)) + lf;
    }
    if (image && image->GetPageStatesTooDeep(page - 1))
        s += lf
            + QStringLiteral("Not drawn: the rest of the page, from where its graphics states nest more than %1 deep.")
                  .arg(QLocale(QLocale::English).toString(qulonglong(MaxGraphicsStateDepth)))
            + lf;
    return s;
}

QString TKroVectorViewer_Base::EntityType() const
{
    if (closestPt_.Entity.FEntityNumber < 0)
        return QStringLiteral("No Entity Selected");
    switch (closestPt_.Entity.FEntityType) {
    case pde_Point:
        return QStringLiteral("Point Entity");
    case pde_Line:
        return QStringLiteral("Line Entity");
    case pde_PolyLine:
        return QStringLiteral("Polyline Entity");
    case pde_Polygon:
        return QStringLiteral("Polygon Entity");
    case pde_Text:
        return QStringLiteral("Text Entity");
    default:
        return QStringLiteral("Unknown Entity");
    }
}

int TKroVectorViewer_Base::EntityCount() const
{
    switch (closestPt_.Entity.FEntityType) {
    case pde_Point:
        return 1;
    case pde_Line:
        return 2;
    case pde_PolyLine:
    case pde_Polygon:
        return static_cast<int>(closestPt_.Entity.fPath.size());
    default:
        return 0;
    }
}

double TKroVectorViewer_Base::FitScale() const
{
    if (!LEADImage())
        return 100;
    const int w = SizeX();
    const int h = SizeY();
    if (w <= 0 || h <= 0)
        return 100;
    const int sw = roundHalfEvenInt(pictureRect_.width() * zoom_) - 1;
    const int sh = roundHalfEvenInt(pictureRect_.height() * zoom_) - 1;
    return 100 * std::min(double(sh) / h, double(sw) / w);
}

void TKroVectorViewer_Base::SetPageNo(int value)
{
    if (LEADImage())
        LEADImage()->SetPage(value);
}

void TKroVectorViewer_Base::InvalidateControl()
{
    forgetHighlight();
    TKroLEADViewer::InvalidateControl();
}

QPoint TKroVectorViewer_Base::ZoomOrigin() const
{
    return QPoint((destRect_.Left + destRect_.Right) / 2, (destRect_.Top + destRect_.Bottom) / 2);
}

int TKroVectorViewer_Base::LayerCount() const
{
    const TKroVectorImage* image = VectorImage();
    return image ? image->LayerCount() : 0;
}

QString TKroVectorViewer_Base::getLayerName(int Index) const
{
    const TKroVectorImage* image = VectorImage();
    return image ? image->getLayerName(Index) : QString();
}

bool TKroVectorViewer_Base::getLayerVisible(int Layer) const
{
    const TKroVectorImage* image = VectorImage();
    return image && image->getLayerVisible(Layer);
}

void TKroVectorViewer_Base::setLayerVisible(int Layer, bool value)
{
    TKroVectorImage* image = VectorImage();
    if (!image || value == image->getLayerVisible(Layer))
        return;
    SetSnapMatrixValid(false);
    image->setLayerVisible(Layer, value);
}

bool TKroVectorViewer_Base::getHasEntities(int ALayer) const
{
    TKroVectorImage* image = VectorImage();
    if (!image || !image->QuickPDF())
        return false;
    return image->QuickPDF()->HasEntities(ALayer, image->Page(), image->DocumentIndex());
}

TColor TKroVectorViewer_Base::getLayerColor(int Layer) const
{
    const TKroVectorImage* image = VectorImage();
    return image && image->QuickPDF() ? image->QuickPDF()->getLayerColor(Layer) : 0;
}

void TKroVectorViewer_Base::RestoreToFullSize()
{
    SetSnapMatrixValid(false);
    TKroLEADViewer::RestoreToFullSize();
}

void TKroVectorViewer_Base::StatusChange()
{
    TKroLEADViewer::StatusChange();
    SetSnapMatrixValid(false);
}

void TKroVectorViewer_Base::UpdateLayersVisible(QString& AVisibility)
{
    const int count = LayerCount();
    while (AVisibility.size() < count + 1)
        AVisibility += QLatin1Char('1');
    for (int i = 1; i <= count; ++i)
        setLayerVisible(GetPDFOCGItemID(i), AVisibility.at(i - 1) == QLatin1Char('1'));
}

void TKroVectorViewer_Base::DeleteDrawing(const QString& AFileName, int APage)
{
    if (QFileInfo(AFileName).suffix().toLower() != QStringLiteral("pdf"))
        return;
    if (TKroVectorImage* image = VectorImage())
        image->DeleteDrawing(AFileName, APage);
}

int TKroVectorViewer_Base::GetPageLayerCount(int APage) const
{
    const TKroVectorImage* image = VectorImage();
    return image && image->QuickPDF() ? image->QuickPDF()->GetPageLayerCount(APage) : 0;
}

int TKroVectorViewer_Base::GetPageLayerLayer(int APage, int ALayer) const
{
    const TKroVectorImage* image = VectorImage();
    return image && image->QuickPDF() ? image->QuickPDF()->GetPageLayerLayer(APage, ALayer) : 0;
}

QString TKroVectorViewer_Base::GetPageLayerName(int APage, int ALayer) const
{
    const TKroVectorImage* image = VectorImage();
    return image && image->QuickPDF() ? image->QuickPDF()->GetPageLayerName(APage, ALayer) : QString();
}

int TKroVectorViewer_Base::GetPageLayerOCG(int APage, int ALayer) const
{
    const TKroVectorImage* image = VectorImage();
    return image && image->QuickPDF() ? image->QuickPDF()->GetPageLayerOCG(APage, ALayer) : 0;
}

int TKroVectorViewer_Base::GetPDFOCGItemID(int Layer) const
{
    const TKroVectorImage* image = VectorImage();
    return image ? image->GetPDFOCGItemID(Layer) : 0;
}

bool TKroVectorViewer_Base::HasLayers() const
{
    const TKroVectorImage* image = VectorImage();
    return image && image->LayerCount() > 1;
}

bool TKroVectorViewer_Base::IsVector() const
{
    TKroVectorImage* image = VectorImage();
    return image && image->IsVector();
}

int TKroVectorViewer_Base::PDFDocument() const
{
    const TKroVectorImage* image = VectorImage();
    return image ? image->PDFDocument() : -1;
}

void TKroVectorViewer_Base::SetPDFDocument(int value)
{
    if (TKroVectorImage* image = VectorImage())
        image->SetPDFDocument(value);
}

bool TKroVectorViewer_Base::PDFPaintInhibit() const
{
    const TKroVectorImage* image = VectorImage();
    return image && image->PDFPaintInhibit();
}

void TKroVectorViewer_Base::SetPDFPaintInhibit(bool value)
{
    if (TKroVectorImage* image = VectorImage())
        image->SetPDFPaintInhibit(value);
}

} // namespace zorvex
