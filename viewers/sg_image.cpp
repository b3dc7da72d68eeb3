/*
 * Shows a CAD drawing through a navigator widget and keeps two scroll bars in step with where the
 * picture lies in it. The navigator's callbacks lead to SetScrollsRange, which decides the bars
 * and their ranges, and to SetScrollsPosition, which only moves the thumbs. User input runs the
 * other way: bar events go through barAction or a release to scroll, mouse drags go to DoMousePan,
 * and both move the picture by MovePictureRect. State flags on the navigator and pushing_ keep the
 * two directions from feeding each other. No range is worked out before a first view is taken.
 */
#include "viewers/sg_image.h"

#include "platform/cad/cad_loader.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace zorvex {

namespace {

// The busy cursor for the length of a load, put back also when loading throws.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Pairs BeginUpdate with EndUpdate for a scope, so that an early return or a throw cannot leave
// the navigator inside an open update. The navigator is not owned and must outlive the bracket.
class UpdateBracket {
public:
    explicit UpdateBracket(TKroCustomNav* nav)
        : nav_(nav)
    {
        nav_->BeginUpdate();
    }
    ~UpdateBracket() { nav_->EndUpdate(); }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    TKroCustomNav* nav_;
};

// Keeps a scroll step from becoming 0 when little is hidden: with 50 hidden pixels 50 / 100 gives
// 0, and the step is 1.
int atLeastOne(int v)
{
    return v < 2 ? 1 : v;
}

} // namespace

// The navigator's events are passed on with the panel as the sender. The panel's own handlers are
// tested when an event arrives, so they can be set or replaced after construction.
TKrosgImage::TKrosgImage(QWidget* parent)
    : QWidget(parent)
{
    ShowTakeoffWhilePanning = true;
    Panning = false;
    // -1 stands for no drag under way; scroll tests for it.
    HTrackPos = VTrackPos = -1;
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    hBar_->hide();
    vBar_ = new QScrollBar(Qt::Vertical, this);
    vBar_->hide();
    navigator_ = new TKroCustomNav(this);
    navigator_->RenderOptions().blackBackground = false;
    navigator_->OnMouseEnter = [this](TSender) {
        if (OnMouseEnter)
            OnMouseEnter(this);
    };
    navigator_->OnMouseExit = [this](TSender) {
        if (OnMouseExit)
            OnMouseExit(this);
    };
    navigator_->OnPaint = [this](QPainter& canvas, TSender) {
        if (!OnPaint || (Panning && !ShowTakeoffWhilePanning))
            return;
        OnPaint(this, canvas, navigator_->rect());
    };
    navigator_->OnSetScrollsRange = [this](TSender) { SetScrollsRange(); };
    navigator_->OnSetScrollsPosition = [this](TSender) { SetScrollsPosition(); };
    connect(hBar_, &QScrollBar::actionTriggered, this, [this](int action) { barAction(true, action); });
    connect(vBar_, &QScrollBar::actionTriggered, this, [this](int action) { barAction(false, action); });
    // Releasing the thumb ends a drag: scEndScroll makes the outstanding move and resets the track
    // position. The local is needed because HScroll takes the position by reference.
    connect(hBar_, &QScrollBar::sliderReleased, this, [this] {
        int pos = hBar_->sliderPosition();
        HScroll(scEndScroll, pos);
    });
    connect(vBar_, &QScrollBar::sliderReleased, this, [this] {
        int pos = vBar_->sliderPosition();
        VScroll(scEndScroll, pos);
    });
    layoutChildren();
}

TKrosgImage::~TKrosgImage() = default;

int TKrosgImage::thickness() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// The navigator gets what the shown bars leave, never less than 0 in a panel narrower than a bar.
// Each bar stops where the other begins, so the corner stays free when both are shown.
void TKrosgImage::layoutChildren()
{
    const int t = thickness();
    const int w = std::max(0, width() - (vShown_ ? t : 0));
    const int h = std::max(0, height() - (hShown_ ? t : 0));
    navigator_->setGeometry(0, 0, w, h);
    hBar_->setGeometry(0, h, w, t);
    vBar_->setGeometry(w, 0, t, h);
}

void TKrosgImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

// The flag changes before the layout, since layoutChildren reads it. SetScrollsRange relies on the
// navigator having its new size afterwards.
void TKrosgImage::setBarShown(bool horizontal, bool shown)
{
    bool& flag = horizontal ? hShown_ : vShown_;
    if (flag == shown)
        return;
    flag = shown;
    (horizontal ? hBar_ : vBar_)->setVisible(shown);
    layoutChildren();
}

// Before the first view the value is only stored; the next SetScrollsRange that finds a view
// applies it.
void TKrosgImage::SetShowScrollBars(bool value)
{
    showScrollBars_ = value;
    SetScrollsRange();
}

bool TKrosgImage::firstViewTaken() const
{
    return navigator_->VportOpened || navigator_->UsingFit;
}

// Signals are blocked so that the panel's own write is not taken for a scroll by the user. Max
// counts the page and Qt's maximum does not: Max 747 with PageSize 147 gives a Qt range of 0 to
// 600. LargeChange is not passed on, as scroll applies it itself.
void TKrosgImage::pushBar(bool horizontal)
{
    const TKroScrollBarState& s = horizontal ? hState_ : vState_;
    QScrollBar* bar = horizontal ? hBar_ : vBar_;
    pushing_ = true;
    bar->blockSignals(true);
    bar->setRange(s.Min, std::max(s.Min, s.Max - s.PageSize));
    bar->setPageStep(std::max(1, s.PageSize));
    bar->setSingleStep(s.SmallChange);
    // Comes after setRange, because Qt clamps a value to the range in force.
    bar->setValue(s.Position);
    bar->blockSignals(false);
    pushing_ = false;
}

void TKrosgImage::SetScrollsRange()
{
    if (!firstViewTaken())
        return;
    // Until this is lifted at the end, scroll turns away whatever the bars report while they are
    // shown, hidden and resized.
    navigator_->IncludeState(nsScrollChanging);
    TRect R = navigator_->GetKroPictureRect();
    // A negative product means that ptInversion no longer agrees with the rectangle. With Left
    // 500, Right 100 and an inversion of 1 it is -400: the inversion becomes -1 and Width 400.
    int Width = (R.Right - R.Left) * navigator_->ptInversion.x();
    if (Width < 0) {
        navigator_->ptInversion.setX(-navigator_->ptInversion.x());
        Width = -Width;
    }
    int Height = (R.Bottom - R.Top) * navigator_->ptInversion.y();
    if (Height < 0) {
        navigator_->ptInversion.setY(-navigator_->ptInversion.y());
        Height = -Height;
    }
    const int t = thickness();
    TRect C { 0, 0, navigator_->width(), navigator_->height() };
    // HScrollVisible records the need for scrolling even when the bars are switched off, and
    // DoMousePan goes by it. C is corrected by hand as a bar comes or goes, so that the next test
    // sees the room that is left.
    auto horizontalPass = [&] {
        HScrollVisible = C.width() < Width || C.Right < R.Right || R.Left < C.Left;
        bool shown = showScrollBars_ && HScrollVisible;
        if (shown != hShown_) {
            C.Bottom += shown ? -t : t;
            setBarShown(true, shown);
        }
    };
    horizontalPass();
    // In a client of 400 by 300 with bars of 16, a picture of 390 by 500 needs only the vertical
    // bar at first; that leaves 384 of width, and the second pass adds the horizontal one. The
    // vertical bar needs no second test, as less height cannot make it unnecessary.
    VScrollVisible = C.height() < Height || C.Bottom < R.Bottom || R.Top < C.Top;
    bool vShown = showScrollBars_ && VScrollVisible;
    if (vShown != vShown_) {
        C.Right += vShown ? -t : t;
        setBarShown(false, vShown);
    }
    // The vertical bar's width may have come or gone: the horizontal one is decided again.
    horizontalPass();

    if (hShown_) {
        HScrollOffset = 0;
        // The picture pixels that do not fit. A picture 200 wide at -50 in a client of 400 sticks
        // out, yet there is no range to scroll through, so the bar goes again.
        const int B = Width - navigator_->width();
        if (B <= 0) {
            setBarShown(true, false);
        } else {
            TKroScrollBarState& s = hState_;
            const double span = Width > 0 ? double(navigator_->width()) / Width : 0;
            // The thumb has the client's share of the picture, measured on the bar less t at
            // either end, and is at least t long. Client and bar 400, t 16 and Width 1000 give 0.4
            // * 368, cut to 147; B is 600, so Max is 747, LargeChange 60 and SmallChange 6.
            s.PageSize = std::max(int(std::trunc(span * (hBar_->width() - 2 * t))), t);
            s.Position = navigator_->ptInversion.x() == 1 ? HScrollOffset - R.Left : HScrollOffset - R.Right;
            s.Min = 0;
            s.Max = B + s.PageSize;
            s.LargeChange = atLeastOne(B / 10);
            s.SmallChange = atLeastOne(B / 100);
            pushBar(true);
        }
    }
    if (vShown_) {
        VScrollOffset = 0;
        const int B = Height - navigator_->height();
        if (B <= 0) {
            setBarShown(false, false);
        } else {
            TKroScrollBarState& s = vState_;
            const double span = Height > 0 ? double(navigator_->height()) / Height : 0;
            s.PageSize = std::max(int(std::trunc(span * (vBar_->height() - 2 * t))), t);
            s.Position = navigator_->ptInversion.y() == 1 ? VScrollOffset - R.Top : B + R.Bottom + VScrollOffset;
            s.Min = 0;
            s.Max = B + s.PageSize;
            s.LargeChange = atLeastOne(B / 10);
            s.SmallChange = atLeastOne(B / 100);
            pushBar(false);
        }
    }
    navigator_->ExcludeState(nsScrollChanging);
}

// Leaves the ranges as the last SetScrollsRange made them. For an uninverted picture a Left of
// -150 gives the horizontal Position 150, one unit for each hidden pixel.
void TKrosgImage::SetScrollsPosition()
{
    if (!navigator_->Picture() || !firstViewTaken())
        return;
    TRect R = navigator_->GetKroPictureRect();
    hState_.Position = navigator_->ptInversion.x() == 1 ? HScrollOffset - R.Left : HScrollOffset - R.Right;
    vState_.Position
        = navigator_->ptInversion.y() == 1 ? -R.Top + VScrollOffset : vState_.Max + R.Bottom + VScrollOffset;
    pushBar(true);
    pushBar(false);
}

void TKrosgImage::moveBack(bool horizontal, int distance)
{
    moveWithin(horizontal, distance, true);
}

void TKrosgImage::moveForward(bool horizontal, int distance)
{
    moveWithin(horizontal, distance, false);
}

void TKrosgImage::moveWithin(bool horizontal, int distance, bool back)
{
    // Moves the picture by at most the gap between its edge and the client's edge on the side it
    // moves towards, so it never leaves the panning area.
    const TRect R = navigator_->GetKroPictureRect();
    const TRect C { 0, 0, navigator_->width(), navigator_->height() };
    const bool straight = (horizontal ? navigator_->ptInversion.x() : navigator_->ptInversion.y()) == 1;
    // For an uninverted picture, back measures the left or top edge and forward the right or
    // bottom one. Back by 100 with Left at -40 finds a gap of 40 and moves by 40; a forward move
    // is negative.
    const bool startSide = back == straight;
    const int E = horizontal ? (startSide ? R.Left : R.Right) : (startSide ? R.Top : R.Bottom);
    const int F = horizontal ? (startSide ? C.Left : C.Right) : (startSide ? C.Top : C.Bottom);
    const int gap = back ? F - E : E - F;
    if (gap <= 0)
        return;
    const int d = std::min(distance, gap) * (back ? 1 : -1);
    navigator_->MovePictureRect(horizontal ? d : 0, horizontal ? 0 : d);
}

// Turns an event of either bar into a picture move. Thumb units are picture pixels, so differences
// between positions serve directly as distances.
void TKrosgImage::scroll(bool horizontal, TScrollCode code, int& pos)
{
    // Set before the state test, so that a release clears it even when the event is turned away.
    Panning = code != scEndScroll;
    if (navigator_->HasState(nsScrollChanging) || navigator_->HasState(nsPictureMoving))
        return;
    TKroScrollBarState& s = horizontal ? hState_ : vState_;
    int& track = horizontal ? HTrackPos : VTrackPos;
    const int offset = horizontal ? HScrollOffset : VScrollOffset;
    // A thumb at P against a reference Q moves back or forward by their difference.
    auto moveBetween = [&](int P, int Q) {
        if (P < Q)
            moveBack(horizontal, Q - P);
        else if (P > Q)
            moveForward(horizontal, P - Q);
    };
    switch (code) {
    case scPosition:
    case scTrack:
        // The first event of a drag only notes where the thumb began. After that continuous
        // panning moves the picture with each event and keeps s.Position at the last place
        // handled; without it nothing moves until the release.
        navigator_->IncludeState(nsZooming);
        if (navigator_->ContinuousPanning && track != -1) {
            moveBetween(pos, s.Position);
            s.Position = pos;
            track = pos;
        } else if (track == -1) {
            track = s.Position;
        }
        break;
    case scEndScroll:
        // Continuous panning has only the way since the last track event left to go. Otherwise the
        // whole drag, say from 100 to 250, is made here as one forward move of 150.
        if (track != -1) {
            if (navigator_->ContinuousPanning)
                moveBetween(pos, s.Position);
            else
                moveBetween(pos, track);
        }
        track = -1;
        navigator_->ExcludeState(nsZooming);
        Panning = false;
        SetScrollsPosition();
        break;
    case scLineUp:
    case scLineDown:
    case scPageUp:
    case scPageDown: {
        UpdateBracket bracket(navigator_);
        navigator_->IncludeState(nsScrollChanging);
        // With an offset of 0, Position + PageSize below Max is the same as Position below the
        // hidden length B.
        if (code == scLineUp && s.Min < s.Position - offset)
            moveBack(horizontal, s.SmallChange);
        else if (code == scLineDown && s.Position + s.PageSize - offset < s.Max)
            moveForward(horizontal, s.SmallChange);
        else if (code == scPageUp && s.Min < s.Position - offset)
            moveBack(horizontal, s.LargeChange);
        else if (code == scPageDown && s.Position + s.PageSize - offset < s.Max)
            moveForward(horizontal, s.LargeChange);
        navigator_->ExcludeState(nsScrollChanging);
        SetScrollsPosition();
        // Read back from the picture's real place, so a step cut short at the edge is reported as
        // it came out.
        pos = s.Position;
        break;
    }
    case scTop:
    case scBottom:
        break;
    }
}

void TKrosgImage::HScroll(TScrollCode ScrollCode, int& ScrollPos)
{
    scroll(true, ScrollCode, ScrollPos);
}

void TKrosgImage::VScroll(TScrollCode ScrollCode, int& ScrollPos)
{
    scroll(false, ScrollCode, ScrollPos);
}

// Qt emits actionTriggered after changing the slider position and before changing the value, so
// the position set here decides the value that follows.
void TKrosgImage::barAction(bool horizontal, int action)
{
    if (pushing_)
        return;
    QScrollBar* bar = horizontal ? hBar_ : vBar_;
    int pos = bar->sliderPosition();
    TScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = scLineDown;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = scLineUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = scPageDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = scPageUp;
        break;
    case QAbstractSlider::SliderMove:
        code = scTrack;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = scTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = scBottom;
        break;
    default:
        return;
    }
    scroll(horizontal, code, pos);
    if (code != scTrack) {
        // The panel has placed the bar itself; the bar's own step is not applied on top.
        const TKroScrollBarState& s = horizontal ? hState_ : vState_;
        bar->setSliderPosition(s.Position);
    }
}

// Goes by the need for scrolling, not by the bars shown, so panning also works with the bars
// switched off. Each distance is cut at the picture's edge: uninverted, a DX of 50 with Left at
// -30 becomes 30.
void TKrosgImage::DoMousePan(int X0, int Y0, int X1, int Y1)
{
    TRect R = navigator_->GetKroPictureRect();
    TRect C { 0, 0, navigator_->width(), navigator_->height() };
    int DX = HScrollVisible ? X0 - X1 : 0;
    if (navigator_->ptInversion.x() == 1) {
        if (DX > 0)
            DX = std::min(DX, C.Left - R.Left);
        else if (DX < 0)
            DX = std::max(DX, C.Right - R.Right);
    } else {
        if (DX > 0)
            DX = std::min(DX, C.Right - R.Right);
        else if (DX < 0)
            DX = std::max(DX, C.Left - R.Left);
    }
    int DY = VScrollVisible ? Y0 - Y1 : 0;
    if (navigator_->ptInversion.y() == 1) {
        if (DY > 0)
            DY = std::min(DY, C.Top - R.Top);
        else if (DY < 0)
            DY = std::max(DY, C.Bottom - R.Bottom);
    } else {
        if (DY > 0)
            DY = std::min(DY, C.Bottom - R.Bottom);
        else if (DY < 0)
            DY = std::max(DY, C.Top - R.Top);
    }
    if (DX == 0 && DY == 0)
        return;
    UpdateBracket bracket(navigator_);
    // Makes scroll turn away bar events for the length of the move.
    navigator_->IncludeState(nsPictureMoving);
    navigator_->MovePictureRect(DX, DY);
    navigator_->ExcludeState(nsPictureMoving);
    SetScrollsPosition();
}

void TKrosgImage::SetPicture(std::shared_ptr<cad::CadDocument> picture)
{
    navigator_->SetPicture(std::move(picture));
}

// The bracket is made before the cursor and so ends after it: the cursor is back when EndUpdate
// runs.
void TKrosgImage::LoadFromFile(const QString& AFileName, bool ADraw)
{
    UpdateBracket bracket(navigator_);
    BusyCursor busy;
    // Picture and name go before the load, and the name is set only after it, so a throw cannot
    // leave the old name beside an empty panel.
    navigator_->SetPicture(nullptr);
    FullFileName.clear();
    cad::CadLoadOptions options;
    if (XRefSearchPath)
        for (const QString& line : *XRefSearchPath)
            if (!line.trimmed().isEmpty())
                options.xrefSearchPaths << line.trimmed();
    options.resolveMissingXRef = OnResolveXRef;
    auto doc = std::make_shared<cad::CadDocument>(cad::loadCadFile(AFileName, options));
    navigator_->SetPicture(doc);
    FullFileName = AFileName;
    cad::CadRenderOptions& o = navigator_->RenderOptions();
    o.blackBackground = false;
    o.lineWeights = true;
    o.monochrome = false;
    if (ADraw) {
        navigator_->FitToSize();
        navigator_->OpenVPort();
    }
}

namespace {

// The extents the file states ($EXTMIN, $EXTMAX) hold what the navigator shows of it.
bool headerHoldsDrawing(const TKroCustomNav& Nav)
{
    const auto doc = Nav.Picture();
    if (!doc || !doc->headerExtents.valid)
        return false;
    // The header's box turned as the view is, so that it compares with the navigator's extents.
    QTransform turn;
    turn.rotate(Nav.GraphicRotation());
    const cad::CadBox header = doc->headerExtents.mapped(turn);
    const TFRect e = Nav.Extents();
    // Writers round the extents they store: a hundredth of the header's size is let pass.
    const double slack = 0.01 * std::max(header.width(), header.height());
    // The inner min and max accept extents with their edges in either order. A header box of 200
    // by 100 gives a slack of 2 units on each side.
    return std::min(e.Left, e.Right) >= header.minX - slack && std::max(e.Left, e.Right) <= header.maxX + slack
        && std::min(e.Top, e.Bottom) >= header.minY - slack && std::max(e.Top, e.Bottom) <= header.maxY + slack;
}

} // namespace

void TKrosgImage::OpenDrawing()
{
    const TFRect e = navigator_->Extents();
    const double H = std::fabs(e.Bottom - e.Top);
    const double W = std::fabs(e.Left - e.Right);
    const cad::CadActiveView* v = navigator_->VPort();
    // The active view is trusted only beside extents in the header that hold what is drawn: a file
    // without them, with them unset or stale keeps a view that may show nothing of the drawing.
    if (!v || !headerHoldsDrawing(*navigator_)) {
        navigator_->FitToSize();
        return;
    }
    // The view's width comes from its height: 120 high with an aspect of 1.5 is 180 wide, which
    // exceeds a drawing of 100 by 100 both ways.
    const double VH = v ? v->height : 0;
    const double VW = v ? VH * v->aspect : 0;
    if ((H < VH && W < VW) || VH < 0.05 * H || VW < 0.05 * W) {
        auto doc = navigator_->Picture();
        // The stored view is opened only for a model layout; a missing layout or one that is not
        // the model is fitted.
        const cad::CadLayout* layout = doc ? doc->layout(doc->currentLayout) : nullptr;
        if (layout && layout->isModel())
            navigator_->OpenVPort();
        else
            navigator_->FitToSize();
    } else {
        navigator_->FitToSize();
    }
}

// The units text always comes back empty, and the third coordinate is 0.
TFPoint TKrosgImage::GetDrawingCoords(int ACoordX, int ACoordY, QString& AUnits) const
{
    TKroRealPoint p = navigator_->PointScreenToDrawing(QPoint(ACoordX, ACoordY));
    AUnits.clear();
    return TFPoint { p.X, p.Y, 0 };
}

void TKrosgImage::Invalidate()
{
    navigator_->update();
    hBar_->update();
    vBar_->update();
    update();
}

} // namespace zorvex
