/*
 * Shows a CAD document in the viewer's image control and offers layers, layouts, display switches,
 * partial drawing and a text summary on top of it. SetFileNamePaged is the way in: it clears what
 * belonged to the previous drawing, hands the shared document to the image and then sets the
 * layout and the render options. The other methods reach the document through CADImage and fall
 * back to neutral answers while there is none. Layer and layout changes are written into the
 * document itself, so others sharing it see them too. Changes that need several steps are wrapped
 * in BeginUpdate and EndUpdate, which must stay paired.
 */
#include "viewers/dxf_viewer_base.h"

#include "platform/cad/cad_colors.h"
#include "platform/cad/cad_renderer.h"
#include "platform/core/number_text.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPainter>

#include <cmath>
#include <limits>

namespace zorvex {

namespace {

// Shows the wait cursor for as long as the object lives. Qt stacks override cursors, so a copy
// would restore one too many; copying is therefore disabled.
class ViewerBusyCursor {
public:
    ViewerBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ViewerBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    ViewerBusyCursor(const ViewerBusyCursor&) = delete;
    ViewerBusyCursor& operator=(const ViewerBusyCursor&) = delete;
};

// Holds the navigator's repaints, and on the way out ends the load also when it throws.
class LoadBracket {
public:
    // The navigator may be null when the viewer has no image; the loading flag is then still set
    // and cleared.
    LoadBracket(TKroCustomNav* nav, std::function<void(bool)> setLoading)
        : nav_(nav)
        , setLoading_(std::move(setLoading))
    {
        setLoading_(true);
        if (nav_)
            nav_->BeginUpdate();
    }
    ~LoadBracket()
    {
        // The undo runs in reverse order, so repaints are released while the loading flag is still
        // set.
        if (nav_)
            nav_->EndUpdate();
        setLoading_(false);
    }
    LoadBracket(const LoadBracket&) = delete;
    LoadBracket& operator=(const LoadBracket&) = delete;

private:
    TKroCustomNav* nav_;
    std::function<void(bool)> setLoading_;
};

TColor toTColor(const QColor& c)
{
    return RGB(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
}

} // namespace

TKroDXFViewer_Base::TKroDXFViewer_Base(QWidget* parent)
    : TKroCustomDXFViewer(parent)
{
    // Kept in the viewer and not just in the render options, so the choice survives from one
    // drawing to the next.
    displayWeighted_ = true;
    layerChangeInhibit_ = false;
    ShowElevation = true;
}

TKroDXFViewer_Base::~TKroDXFViewer_Base() = default;

// ----- helpers the entity source uses too ----------------------------------------------------

QString TKroDXFViewer_Base::fixedText(double value, int precision, int digits)
{
    // Formats a number with at most precision significant digits. With precision 8 and one
    // decimal, 1234.5678 gives 1234.6, while 123456789 is too large for eight digits and becomes
    // 1.2345679E+08.
    QString text;
    if (!std::isfinite(value)) {
        text = QString::number(value);
    } else if (std::fabs(value) >= std::pow(10.0, precision)) {
        text = QString::number(value, 'E', precision - 1);
    } else {
        // Rounded to the precision's significant digits first, then shown with the decimals.
        const double rounded = QString::number(value, 'g', precision).toDouble();
        text = formatFixed(rounded, digits);
    }
    // The number is built with a point first; the user's decimal sign is put in at the end, so the
    // conversion back to double above does not depend on the locale.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

// The turn of the view as a transform, or the identity without an image.
QTransform TKroDXFViewer_Base::viewTurn() const
{
    QTransform turn;
    if (KroImage())
        turn.rotate(KroImage()->Navigator()->GraphicRotation());
    return turn;
}

void TKroDXFViewer_Base::clearSelection()
{
    // A repaint is needed only if a selection is on screen; the remembered points are reset either
    // way.
    if (selectionDrawn_ && KroImage())
        KroImage()->Navigator()->update();
    selectionDrawn_ = false;
    lastEntity_ = TFClosestPoint();
    closestPoint_ = TFClosestPoint();
}

std::shared_ptr<cad::CadDocument> TKroDXFViewer_Base::CADGraphic() const
{
    // Returns shared ownership, so the caller can keep the document beyond the next load. CADImage
    // below gives a borrowed pointer that is good only while something still holds the document.
    return KroImage() ? KroImage()->Image() : nullptr;
}

cad::CadDocument* TKroDXFViewer_Base::CADImage() const
{
    return KroImage() ? KroImage()->Image().get() : nullptr;
}

// ----- loading -------------------------------------------------------------------------------

void TKroDXFViewer_Base::SetFileNamePaged(
    const QString& AFileName, int APage, std::shared_ptr<cad::CadDocument> ACADGraphic)
{
    TKrosgImage* image = KroImage();
    // The same drawing again: the graphic we were given and still show, at the same page.
    if (image && AFileName == recordedFileName_ && APage == PageNo() && ACADGraphic == sourceGraphic_
        && image->Image() == sourceGraphic_)
        return;
    // Whatever is shown after this, the sub-windows follow it.
    struct AfterLoad {
        // Declared before the cursor and the load bracket, so it is destroyed after them:
        // ChangeBuffer runs once loading has ended, on every way out from here on. The early
        // return above skips it.
        TKroDXFViewer_Base* viewer;
        ~AfterLoad() { viewer->ChangeBuffer(); }
    } afterLoad { this };
    // Cleared before anything can fail, so after an interrupted load the same file is not mistaken
    // for one already shown.
    recordedFileName_.clear();
    SetPageNo(-1);
    setLoaded(false);
    ViewerBusyCursor busy;
    LoadBracket bracket(image ? image->Navigator() : nullptr, [this](bool on) { setLoading(on); });

    clearSelection();
    snapIndex_.clear();
    entitiesByLayer_.clear();
    // The renderer was built on the old document, so it goes before that document is released.
    rectRenderer_.reset();
    rectRendererDoc_ = nullptr;
    hasReference_ = false;
    hasDirection_ = false;
    markerShown_ = false;
    // ACADGraphic is held by value, so the new document stays alive even if it is the very one
    // being released here.
    sourceGraphic_.reset();
    if (!image)
        return;
    image->setGeometry(rect());
    image->FullFileName.clear();
    image->SetPicture(nullptr);
    image->Navigator()->VportOpened = false;
    // Without a graphic the viewer ends up empty: no file name, page -1 and not loaded.
    if (!ACADGraphic)
        return;

    sourceGraphic_ = ACADGraphic;
    image->SetPicture(ACADGraphic);
    recordedFileName_ = AFileName;
    image->FullFileName = AFileName;
    SetPageNo(APage);
    image->PageNo = APage;
    cad::CadDocument* doc = CADImage();
    if (!doc)
        return;
    setLoaded(true);
    CountLayerEntities();
    LoadMatrix();
    // For this file kind the page number is a layout index. One outside the list leaves the
    // document's own current layout in place. RestoreScale follows because the extents depend on
    // the layout.
    if (FileKindFromExtension(AFileName) == zxft_CAD2 && APage >= 0 && APage < int(doc->layouts.size())) {
        doc->currentLayout = APage;
        image->RestoreScale();
    }
    // The options belong to the navigator and outlast a drawing, so they are set back on each
    // load. Line weights take the remembered choice instead of a fixed value.
    cad::CadRenderOptions& options = image->Navigator()->RenderOptions();
    options.hatches = true;
    options.lineWeights = displayWeighted_;
    options.monochrome = false;
    options.blackBackground = false;
    customDraw_ = false;
}

void TKroDXFViewer_Base::CountLayerEntities()
{
    const cad::CadDocument* doc = CADImage();
    // One counter for each layer, starting at zero; without a document the list is empty and
    // getHasEntities answers false.
    entitiesByLayer_.assign(doc ? doc->layers.size() : 0, 0);
    if (!doc)
        return;
    doc->forEachEntity(doc->currentBlock(), [&](const cad::CadDocument::Visit& v) {
        const cad::CadEntityKind kind = v.entity.kind;
        // Inserts and dimensions are not counted themselves. An entity whose layer index is
        // outside the list is passed over.
        if (kind != cad::CadEntityKind::Insert && kind != cad::CadEntityKind::Dimension && v.layer >= 0
            && v.layer < int(entitiesByLayer_.size()))
            ++entitiesByLayer_[size_t(v.layer)];
        return cad::CadDocument::VisitResult::Continue;
    });
}

int TKroDXFViewer_Base::EntitiesCount() const
{
    // The layout's own entities and, one level down, those of the blocks its inserts place.
    const cad::CadDocument* doc = CADImage();
    const cad::CadLayout* layout = doc ? doc->layout(doc->currentLayout) : nullptr;
    if (!layout || layout->block < 0 || layout->block >= int(doc->blocks.size()))
        return 0;
    const cad::CadBlock& block = doc->blocks[size_t(layout->block)];
    // Counted in 64 bits, since adding up the blocks of many inserts can exceed an int; the result
    // is capped at the end.
    long long count = static_cast<long long>(block.entities.size());
    for (const cad::CadEntity& e : block.entities) {
        // A block counts once for each insert that places it: 10 entities, two of them inserts of
        // a block with 5, give 10 + 5 + 5 = 20.
        if ((e.kind == cad::CadEntityKind::Insert || e.kind == cad::CadEntityKind::Dimension) && e.block >= 0
            && e.block < int(doc->blocks.size()))
            count += static_cast<long long>(doc->blocks[size_t(e.block)].entities.size());
    }
    return int(std::min<long long>(count, std::numeric_limits<int>::max()));
}

// ----- layers --------------------------------------------------------------------------------

int TKroDXFViewer_Base::LayerCount() const
{
    const cad::CadDocument* doc = CADImage();
    return doc ? int(doc->layers.size()) : 0;
}

// The pointer refers into the document's layer list, so it must not be kept beyond the document or
// a change to that list.
const cad::CadLayer* TKroDXFViewer_Base::getLayer(int Index) const
{
    const cad::CadDocument* doc = CADImage();
    return doc && Index >= 0 && Index < int(doc->layers.size()) ? &doc->layers[size_t(Index)] : nullptr;
}

int TKroDXFViewer_Base::getLayerIndex(const cad::CadLayer* ALayer) const
{
    const cad::CadDocument* doc = CADImage();
    if (!doc || !ALayer)
        return -1;
    // Compares addresses, not names, so a copy of a layer or one from another document gives -1.
    for (size_t i = 0; i < doc->layers.size(); ++i)
        if (&doc->layers[i] == ALayer)
            return int(i);
    return -1;
}

QString TKroDXFViewer_Base::getLayerName(int Index) const
{
    const cad::CadLayer* layer = getLayer(Index);
    return layer ? layer->name : QString();
}

bool TKroDXFViewer_Base::getLayerVisible(int Index) const
{
    const cad::CadLayer* layer = getLayer(Index);
    // An unknown layer counts as visible.
    return layer ? layer->on : true;
}

// Setting the value a layer already has does nothing, which spares a new layout. While changes are
// inhibited the flag is stored at once and the layout update waits for
// SetLayerChangeInhibit(false).
void TKroDXFViewer_Base::setLayerVisible(int Index, bool value)
{
    cad::CadDocument* doc = CADImage();
    if (!doc || Index < 0 || Index >= int(doc->layers.size()) || doc->layers[size_t(Index)].on == value)
        return;
    doc->layers[size_t(Index)].on = value;
    if (!layerChangeInhibit_)
        UpdateLayout();
}

TColor TKroDXFViewer_Base::getLayerColor(int Index) const
{
    const cad::CadLayer* layer = getLayer(Index);
    if (!layer)
        return clWhite;
    // A value of zero or more is a full RGB colour and wins over the colour index; the added top
    // byte makes it opaque.
    if (layer->trueColor >= 0)
        return toTColor(QColor(QRgb(0xFF000000u | std::uint32_t(layer->trueColor))));
    // DXF marks a layer that is off with a negative colour number, so the sign is dropped: -3 and
    // 3 give the same colour.
    return toTColor(cad::aciColor(std::abs(layer->color)));
}

bool TKroDXFViewer_Base::getHasEntities(int ALayer) const
{
    return ALayer >= 0 && ALayer < int(entitiesByLayer_.size()) && entitiesByLayer_[size_t(ALayer)] > 0;
}

// Sets each layer from one character, where '1' shows it and any other hides it. A string shorter
// than the layer list is filled up with '1', and the caller sees that as it is passed by
// reference. Each real change updates the layout, so for many layers hold that back with
// SetLayerChangeInhibit.
void TKroDXFViewer_Base::UpdateLayersVisible(QString& AVisibility)
{
    const int count = LayerCount();
    if (AVisibility.size() < count)
        AVisibility += QString(count + 1 - AVisibility.size(), QLatin1Char('1'));
    for (int n = 0; n < count; ++n)
        setLayerVisible(n, AVisibility.at(n) == QLatin1Char('1'));
}

bool TKroDXFViewer_Base::getIsFrozen(int Index) const
{
    const cad::CadLayer* layer = getLayer(Index);
    return layer ? layer->frozen : false;
}

// Sets the flag alone. The extents are not measured again here; FreezeLayers does that once after
// all its changes.
void TKroDXFViewer_Base::FreezeLayer(int ALayer, bool AFreeze)
{
    cad::CadDocument* doc = CADImage();
    if (doc && ALayer >= 0 && ALayer < int(doc->layers.size()))
        doc->layers[size_t(ALayer)].frozen = AFreeze;
}

void TKroDXFViewer_Base::FreezeLayers(QString ALayersFrozen)
{
    const int count = LayerCount();
    // Missing characters mean not frozen: "1" with three layers becomes "100". The string is a
    // copy, so the caller's stays as it was.
    if (ALayersFrozen.size() < count)
        ALayersFrozen += QString(count - ALayersFrozen.size(), QLatin1Char('0'));
    // Looks for a difference first, because RestoreScale changes the view and should not run when
    // nothing changes.
    bool differs = false;
    for (int n = 0; n < count && !differs; ++n)
        differs = getIsFrozen(n) != (ALayersFrozen.at(n) == QLatin1Char('1'));
    if (!differs)
        return;
    BeginUpdate();
    for (int n = 0; n < count; ++n)
        FreezeLayer(n, ALayersFrozen.at(n) == QLatin1Char('1'));
    // Frozen layers leave the extents: the navigator measures them again.
    if (KroImage())
        KroImage()->RestoreScale();
    EndUpdate();
}

// Writes the format that FreezeLayers reads, one character per layer in list order, so the state
// can be saved and put back.
QString TKroDXFViewer_Base::CreateFrozenLayerString() const
{
    QString s;
    const int count = LayerCount();
    s.reserve(count);
    for (int n = 0; n < count; ++n)
        s += getIsFrozen(n) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

void TKroDXFViewer_Base::SetLayerChangeInhibit(bool value)
{
    if (value == layerChangeInhibit_)
        return;
    layerChangeInhibit_ = value;
    // Turning the inhibit off makes up for the held-back updates with a single one.
    if (!value)
        UpdateLayout();
}

void TKroDXFViewer_Base::UpdateLayout()
{
    if (KroImage())
        KroImage()->RestoreScale();
}

// ----- layouts -------------------------------------------------------------------------------

int TKroDXFViewer_Base::LayoutCount() const
{
    const cad::CadDocument* doc = CADImage();
    return doc ? int(doc->layouts.size()) : 0;
}

int TKroDXFViewer_Base::DefaultLayoutIndex() const
{
    const cad::CadDocument* doc = CADImage();
    if (!doc)
        return 0;
    // Falls back to 0 if the document reports no model layout.
    const int model = doc->modelLayout();
    return model >= 0 ? model : 0;
}

const cad::CadLayout* TKroDXFViewer_Base::getLayouts(int Index) const
{
    const cad::CadDocument* doc = CADImage();
    return doc ? doc->layout(Index) : nullptr;
}

const cad::CadLayout* TKroDXFViewer_Base::CurrentLayout() const
{
    const cad::CadDocument* doc = CADImage();
    return doc ? doc->layout(doc->currentLayout) : nullptr;
}

void TKroDXFViewer_Base::ChangeLayout(const cad::CadLayout* newLayout)
{
    cad::CadDocument* doc = CADImage();
    if (!doc || !newLayout)
        return;
    // Compared by name, so choosing the current layout again keeps the view, also when the pointer
    // comes from another copy of the document.
    const cad::CadLayout* current = CurrentLayout();
    if (current && current->name == newLayout->name)
        return;
    int index = -1;
    // The address is looked up first and the name serves as a fallback for a layout object that is
    // not in this document's list.
    for (size_t i = 0; i < doc->layouts.size(); ++i)
        if (&doc->layouts[i] == newLayout)
            index = int(i);
    if (index < 0)
        index = doc->layoutIndex(newLayout->name);
    if (index < 0)
        return;
    // The image cannot be null here, as the document was obtained through it.
    TKrosgImage* image = KroImage();
    image->Navigator()->BeginUpdate();
    clearSelection();
    // Must come before RestoreScale, which has to fit the new layout and not the old one.
    doc->currentLayout = index;
    image->Navigator()->VportOpened = false;
    image->RestoreScale();
    image->OpenDrawing();
    image->Navigator()->EndUpdate();
}

// ----- display -------------------------------------------------------------------------------

bool TKroDXFViewer_Base::DisplayColor() const
{
    return !CADImage() || !KroImage()->Navigator()->RenderOptions().monochrome;
}

void TKroDXFViewer_Base::SetDisplayColor(bool value)
{
    if (!CADImage())
        return;
    KroImage()->Navigator()->RenderOptions().monochrome = !value;
    KroImage()->Invalidate();
}

bool TKroDXFViewer_Base::DisplayWeighted() const
{
    return CADImage() ? KroImage()->Navigator()->RenderOptions().lineWeights : displayWeighted_;
}

void TKroDXFViewer_Base::SetDisplayWeighted(bool value)
{
    // Stored before the document is checked, so a choice made without a drawing applies to the
    // next load.
    displayWeighted_ = value;
    if (!CADImage())
        return;
    KroImage()->Navigator()->RenderOptions().lineWeights = value;
    KroImage()->Invalidate();
}

bool TKroDXFViewer_Base::DisplayWhiteBackground() const
{
    // The option is kept as black background, so both this and the setter invert it; without an
    // image the answer is white.
    return !KroImage() || !KroImage()->Navigator()->RenderOptions().blackBackground;
}

void TKroDXFViewer_Base::SetDisplayWhiteBackground(bool value)
{
    if (!KroImage())
        return;
    BeginUpdate();
    KroImage()->Navigator()->RenderOptions().blackBackground = !value;
    EndUpdate();
}

bool TKroDXFViewer_Base::EnableHatches() const
{
    return CADImage() ? KroImage()->Navigator()->RenderOptions().hatches : true;
}

void TKroDXFViewer_Base::SetEnableHatches(bool value)
{
    if (!CADImage() || EnableHatches() == value)
        return;
    BeginUpdate();
    KroImage()->Navigator()->RenderOptions().hatches = value;
    EndUpdate();
}

bool TKroDXFViewer_Base::CustomDraw() const
{
    return CADImage() ? customDraw_ : false;
}

void TKroDXFViewer_Base::SetCustomDraw(bool value)
{
    if (CADImage())
        customDraw_ = value;
}

TFRect TKroDXFViewer_Base::DrawingRectangle() const
{
    return CADImage() ? Extents() : TFRect();
}

TKroRealPoint TKroDXFViewer_Base::DrawingExtents() const
{
    const cad::CadDocument* doc = CADImage();
    if (!doc)
        return TKroRealPoint();
    const cad::CadBox box = doc->extents(doc->currentLayout);
    return TKroRealPoint { box.width(), box.height() };
}

TKroRealPoint TKroDXFViewer_Base::DrawingOrigin() const
{
    const cad::CadDocument* doc = CADImage();
    if (!doc)
        return TKroRealPoint();
    const cad::CadBox box = doc->extents(doc->currentLayout);
    // The lower left corner of the box; together with DrawingExtents it describes the whole box.
    return TKroRealPoint { box.minX, box.minY };
}

QPoint TKroDXFViewer_Base::ViewerSize() const
{
    return KroImage() ? QPoint(KroImage()->Navigator()->width(), KroImage()->Navigator()->height()) : QPoint();
}

void TKroDXFViewer_Base::SetPaintInhibit(bool value)
{
    if (value == PaintInhibit())
        return;
    // Handlers run while painting is still inhibited; the base class lifts that afterwards.
    if (!value && OnPaint)
        OnPaint(this);
    TKroCustomViewer::SetPaintInhibit(value);
}

void TKroDXFViewer_Base::InvalidateControl()
{
    // A repaint leaves no selection drawn: the next snap on the entity draws it again.
    selectionDrawn_ = false;
    lastEntity_ = TFClosestPoint();
    TKroCustomDXFViewer::InvalidateControl();
}

void TKroDXFViewer_Base::Invalidate()
{
    update();
    if (KroImage())
        KroImage()->Invalidate();
}

void TKroDXFViewer_Base::BeginUpdate()
{
    if (KroImage())
        KroImage()->Navigator()->BeginUpdate();
}

void TKroDXFViewer_Base::EndUpdate()
{
    if (KroImage())
        KroImage()->Navigator()->EndUpdate();
}

void TKroDXFViewer_Base::DrawRect(QPainter& theCanvas, const TFRect& SourceRect, const QRect& DestRect, bool)
{
    cad::CadDocument* doc = CADImage();
    // Drawing coordinates run upward, so the height is top minus bottom, and either size being
    // zero would divide by zero below. A region from 10 to 30 across and 0 to 20 up, drawn to 200
    // by 200 pixels at 0, 0, is scaled by 10: its corner (10, 20) lands on (0, 0) and (30, 0) on
    // (200, 200).
    const double w = SourceRect.Right - SourceRect.Left;
    const double h = SourceRect.Top - SourceRect.Bottom;
    if (!doc || !(w != 0) || !(h != 0) || DestRect.isEmpty())
        return;
    // The renderer is kept between calls and built anew when the document is another one.
    if (!rectRenderer_ || rectRendererDoc_ != doc) {
        rectRenderer_ = std::make_unique<cad::CadRenderer>(*doc);
        rectRendererDoc_ = doc;
    }
    // The region in the view's drawing coordinates onto the rectangle, y up.
    const QTransform toDest(DestRect.width() / w, 0, 0, -DestRect.height() / h,
        DestRect.left() - SourceRect.Left * DestRect.width() / w,
        DestRect.top() + SourceRect.Top * DestRect.height() / h);
    theCanvas.save();
    // Narrows the caller's clip instead of replacing it; save and restore bring the old one back.
    theCanvas.setClipRect(DestRect, Qt::IntersectClip);
    // QTransform products apply from left to right, so the drawing is turned first and then fitted
    // to the target.
    rectRenderer_->render(theCanvas, viewTurn() * toDest, KroImage()->Navigator()->RenderOptions(), doc->currentLayout);
    theCanvas.restore();
}

void TKroDXFViewer_Base::SetRotation(int value)
{
    // The base class must take the value first, because LoadMatrix reads it through Rotation.
    TKroCustomDXFViewer::SetRotation(value);
    LoadMatrix();
}

void TKroDXFViewer_Base::ResetDrawing()
{
    // Turns the image back by the rotation in force: at 9000 it is turned by -9000.
    if (KroImage())
        KroImage()->DoRotation(-Rotation());
    if (OnRotateImage)
        OnRotateImage(0, this);
    LoadMatrix();
    TKroCustomDXFViewer::ResetDrawing();
}

void TKroDXFViewer_Base::LoadMatrix()
{
    // Rotation is in hundredths of a degree. Quarter turns use exact whole numbers, free of sine
    // and cosine rounding; 9000 takes (1, 0) to (0, 1). Other angles leave the matrix as it was.
    double m11, m12, m21, m22;
    switch (Rotation()) {
    case 0:
        m11 = 1, m12 = 0, m21 = 0, m22 = 1;
        break;
    case 9000:
        m11 = 0, m12 = 1, m21 = -1, m22 = 0;
        break;
    case 18000:
    case -18000:
        m11 = -1, m12 = 0, m21 = 0, m22 = -1;
        break;
    case -9000:
        m11 = 0, m12 = -1, m21 = 1, m22 = 0;
        break;
    default:
        return;
    }
    // Replaces the turning part and keeps the shift already in the matrix.
    iterationMatrix_ = QTransform(m11, m12, m21, m22, iterationMatrix_.dx(), iterationMatrix_.dy());
}

void TKroDXFViewer_Base::DoAutoScroll(TKroScrollMode AScrollMode)
{
    // One step is a twentieth of the image size, 40 pixels for a width of 800. The drawing moves
    // against the scroll direction, so scrolling right pans by -40. Directions can be combined for
    // a diagonal step, and opposite ones cancel out.
    const int dx = ImageWidth() / 20;
    const int dy = ImageHeight() / 20;
    int mx = 0;
    int my = 0;
    if (hasScrollDir(AScrollMode, sm_Right))
        mx -= dx;
    if (hasScrollDir(AScrollMode, sm_Left))
        mx += dx;
    if (hasScrollDir(AScrollMode, sm_Down))
        my -= dy;
    if (hasScrollDir(AScrollMode, sm_Up))
        my += dy;
    DoMousePan(mx, my, 0, 0);
}

const TXRefCollection& TKroDXFViewer_Base::ExternalReferences()
{
    // Only DWG drawings list their references, and no DWG drawing can be shown here.
    xRefCollection_.clear();
    // Refers to the viewer's own list, which the next call clears again.
    return xRefCollection_;
}

QString TKroDXFViewer_Base::XRefSearchPaths() const
{
    if (!KroImage() || !KroImage()->XRefSearchPath)
        return QString();
    return KroImage()->XRefSearchPath->join(QLatin1Char('\n'));
}

QString TKroDXFViewer_Base::DrawingInfo()
{
    QString s;
    if (AddFileInfo)
        s += QStringLiteral("File: ") + FileName() + QStringLiteral("\n\n");
    s += ViewerTypeCaption(ViewerType(), false) + QStringLiteral("\n\n");
    const cad::CadDocument* doc = CADImage();
    if (!doc) {
        s += QStringLiteral("\nNot a DXF/DWG File\n");
        return s;
    }
    const cad::CadLayout* layout = doc->layout(doc->currentLayout);
    s += QStringLiteral("Layout: ") + (layout ? layout->name : QString()) + QLatin1Char('\n');
    // A missing layout is reported as not being the model.
    s += (layout && layout->isModel()) ? QStringLiteral("  Model: True\n") : QStringLiteral("  Model: False\n");
    const cad::CadBox box = doc->extents(doc->currentLayout);
    const double left = box.minX;
    // The y axis points up, so the top is the largest y.
    const double top = box.maxY;
    const double right = box.maxX;
    const double bottom = box.minY;
    auto n = [](double v) { return fixedText(v, 8, 1); };
    s += QStringLiteral("Extents (drawing units)\n");
    s += QStringLiteral("  ((") + n(left) + QStringLiteral(", ") + n(top) + QStringLiteral("), (") + n(right)
        + QStringLiteral(", ") + n(bottom) + QStringLiteral("))\n");
    s += QStringLiteral("  Width: ") + n(std::fabs(left - right)) + QLatin1Char('\n');
    s += QStringLiteral("  Height: ") + n(std::fabs(bottom - top)) + QLatin1Char('\n');
    s += QStringLiteral("Layers: ") + QString::number(LayerCount()) + QLatin1Char('\n');
    s += QStringLiteral("Entities: ") + QString::number(EntitiesCount()) + QStringLiteral("\n\n");
    // What the reader could not take as written (an unknown code page, entities it cannot draw).
    for (const QString& note : doc->loadNotes)
        s += note + QLatin1Char('\n');
    return s;
}

} // namespace zorvex
