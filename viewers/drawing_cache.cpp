/*
 * Keeps drawings in memory by file name and page, so that a viewer can show one again from the
 * kept objects. CacheDrawing finds or adds an entry and fills it from what the CAD or vector
 * viewer holds at that moment, so it must be called while that drawing is loaded. DeCacheDrawing
 * puts the objects back and raises the events around the change of viewer. An index is a position
 * in the list and shifts when an earlier entry goes, so it should not be kept across changes. A
 * rising counter stamps entries in CacheDrawing and decides which one leaves first.
 */
#include "viewers/drawing_cache.h"

#include "viewers/dxf_viewer_base.h"
#include "viewers/vector_image.h"

#include <stdexcept>

namespace zorvex {

// These are defined here because destroying the image held by leadImage_ needs its complete type.
// Entries can be moved but not copied, as each owns its image alone.
TDrawingCacheItem::TDrawingCacheItem() = default;
TDrawingCacheItem::~TDrawingCacheItem() = default;
TDrawingCacheItem::TDrawingCacheItem(TDrawingCacheItem&&) noexcept = default;
TDrawingCacheItem& TDrawingCacheItem::operator=(TDrawingCacheItem&&) noexcept = default;

void TDrawingCacheItem::SetLEADImage(TKroVectorImage& Value)
{
    if (!leadImage_)
        leadImage_ = std::make_unique<TKroVectorImage>();
    leadImage_->Assign(Value);
    // The drawn bitmap is dropped to save memory; putBackVector has it drawn again when the entry
    // returns to the viewer.
    leadImage_->DrawingBitmap() = QImage();
}

void TDrawingCacheItem::FreeObjects()
{
    // This gives up the entry's share of the CAD document, which lives on while another holder has
    // it. The image is the entry's own and is destroyed.
    cadGraphic_.reset();
    leadImage_.reset();
}

TDrawingCacheItem& TDrawingCache::Items(int Index)
{
    // The -1 that a failed search returns is refused here too, so callers must test for it first.
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return items_[static_cast<std::size_t>(Index)];
}

const TDrawingCacheItem& TDrawingCache::Items(int Index) const
{
    return const_cast<TDrawingCache*>(this)->Items(Index);
}

TDrawingCacheItem& TDrawingCache::Add()
{
    // The entry starts empty and the caller fills it. The reference should not be used after
    // entries are added or removed.
    return items_.emplace_back();
}

int TDrawingCache::IsInCache(const QString& AFileName, int APage) const
{
    for (int i = 0; i < Count(); ++i) {
        const auto& item = items_[static_cast<std::size_t>(i)];
        // Name and page must both match, and letter case counts: "A.pdf" page 2 is neither "a.pdf"
        // page 2 nor "A.pdf" page 3.
        if (item.FileName == AFileName && item.Page == APage)
            return i;
    }
    return -1;
}

int TDrawingCache::IsInCache(int ADrawingIndex) const
{
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<std::size_t>(i)].DrawingIndex == ADrawingIndex)
            return i;
    }
    return -1;
}

void TDrawingCache::Delete(int Index)
{
    // Items() raises for a bad index before anything is erased.
    Items(Index).FreeObjects();
    items_.erase(items_.begin() + Index);
}

void TDrawingCache::DeleteEntry(const QString& AFileName, int APage)
{
    const int i = IsInCache(AFileName, APage);
    if (i >= 0)
        Delete(i);
}

void TDrawingCache::RemoveEntry(const QString& AFileName, int APage)
{
    // The objects are shared or the entry's own copy: dropping the entry leaves the viewers'
    // objects alone and leaks nothing.
    const int i = IsInCache(AFileName, APage);
    if (i >= 0)
        items_.erase(items_.begin() + i);
}

void TDrawingCache::UpdateDrawingInfo(
    const QString& AOldFilename, const QString& ANewFilename, int AOldPage, int ANewPage)
{
    const int i = IsInCache(AOldFilename, AOldPage);
    if (i < 0)
        return;
    // Only the key changes; the objects, the drawing index and the access stamp stay with the
    // entry.
    items_[static_cast<std::size_t>(i)].FileName = ANewFilename;
    items_[static_cast<std::size_t>(i)].Page = ANewPage;
}

void TDrawingCache::Clear()
{
    while (!items_.empty()) {
        items_.back().FreeObjects();
        items_.pop_back();
    }
}

int TDrawingCache::Oldest() const
{
    int result = -1;
    for (int i = 0; i < Count(); ++i) {
        // The smallest stamp is the oldest: stamps 5, 3, 9 give index 1. An empty cache gives -1,
        // which RemoveOldest takes as nothing to do.
        if (result < 0 || items_[static_cast<std::size_t>(i)].LastAccess < items_[static_cast<std::size_t>(result)].LastAccess)
            result = i;
    }
    return result;
}

void TDrawingCache::RemoveOldest()
{
    const int i = Oldest();
    if (i >= 0)
        Delete(i);
}

TKroDrawingCache::TKroDrawingCache(QObject* AOwner)
    : QObject(AOwner)
{
}

TKroDrawingCache::~TKroDrawingCache()
{
    drawingCache_.Clear();
}

void TKroDrawingCache::SetCADViewer(TKroDXFViewer_Base* Value)
{
    cadViewer_ = Value;
}

void TKroDrawingCache::fillEntry(TDrawingCacheItem& Entry, TKroViewerType Kind)
{
    if (Kind == tv_CAD) {
        // Without a CAD viewer the entry's graphic is set to null, whereas a missing vector viewer
        // below leaves the entry unchanged.
        Entry.SetCADGraphic(cadViewer_ ? cadViewer_->CADGraphic() : nullptr);
        return;
    }
    if (!vectorViewer_)
        return;
    if (TKroVectorImage* image = vectorViewer_->LEADImage())
        Entry.SetLEADImage(*image);
    // The document number is kept beside the image, so that putBackVector can select the same
    // document again.
    Entry.PDFDocument = vectorViewer_->PDFDocument();
}

void TKroDrawingCache::CacheDrawing(const QString& AFileName, TKroViewerType AViewerType, int AIndex, int APage)
{
    if (AIndex < 0)
        return;
    const int found = drawingCache_.IsInCache(AFileName, APage);
    if (found >= 0) {
        TDrawingCacheItem& entry = drawingCache_.Items(found);
        entry.LastAccess = ++accessSequence_;
        // A known drawing is refreshed by the viewer type stored with it; the type and index
        // passed in are not used.
        fillEntry(entry, entry.ViewerType);
        return;
    }
    // Never above a positive limit, however the entries came to be.
    while (MaxCacheCount > 0 && drawingCache_.Count() >= MaxCacheCount)
        drawingCache_.RemoveOldest();
    TDrawingCacheItem& entry = drawingCache_.Add();
    entry.LastAccess = ++accessSequence_;
    entry.DrawingIndex = AIndex;
    entry.ViewerType = AViewerType;
    entry.FileName = AFileName;
    entry.Page = APage;
    fillEntry(entry, AViewerType);
}

void TKroDrawingCache::putBackVector(const TDrawingCacheItem& Entry, bool SelectPage)
{
    if (!vectorViewer_ || !Entry.LEADImage())
        return;
    TKroVectorImage* image = vectorViewer_->LEADImage();
    if (!image)
        return;
    image->Assign(*Entry.LEADImage());
    // The document is selected before the page, since the page belongs to it, and the bitmap is
    // drawn last so that it shows both.
    if (SelectPage) {
        image->SelectDocument(Entry.PDFDocument);
        image->SetPage(Entry.Page);
    }
    image->UpdateDrawingBitmap();
}

void TKroDrawingCache::DeCacheDrawing(int ACacheIndex)
{
    // A search that found nothing can be passed straight in: no event is raised and the viewers
    // stay as they are.
    if (ACacheIndex == -1)
        return;
    // Raises for a bad index before any event.
    const TDrawingCacheItem& entry = drawingCache_.Items(ACacheIndex);
    const TKroViewerType kind = entry.ViewerType;
    const int drawingIndex = entry.DrawingIndex;
    // The event handlers may change the cache: what the CAD viewer gets is held here.
    const QString fileName = entry.FileName;
    const int page = entry.Page;
    const std::shared_ptr<cad::CadDocument> graphic = entry.CADGraphic();
    if (OnStartLoad)
        OnStartLoad(this, kind);
    switch (kind) {
    case tv_Raster:
    case tv_Acrobat:
    case tv_RasterPDF:
        // OnStartLoad may have removed entries, so the index is tested and the entry fetched anew
        // instead of using the earlier reference.
        if (ACacheIndex < drawingCache_.Count())
            putBackVector(drawingCache_.Items(ACacheIndex), false);
        if (OnChangeViewer)
            OnChangeViewer(this, kind);
        if (OnHandlePDFToolbar)
            OnHandlePDFToolbar(this, kind);
        break;
    case tv_CAD: {
        // Painting stays off until this case is left, also by an exception, so the handlers below
        // run before the viewer may paint. OnFinishLoad comes after that.
        struct Inhibit {
            TKroDXFViewer_Base* viewer;
            explicit Inhibit(TKroDXFViewer_Base* v)
                : viewer(v)
            {
                if (viewer)
                    viewer->SetPaintInhibit(true);
            }
            ~Inhibit()
            {
                if (viewer)
                    viewer->SetPaintInhibit(false);
            }
        } inhibit(cadViewer_);
        if (cadViewer_)
            cadViewer_->SetFileNamePaged(fileName, page, graphic);
        if (FileKindFromExtension(fileName) != zxft_CAD2 && OnUpdateLayout)
            OnUpdateLayout(this);
        if (OnHandleCADToolbar)
            OnHandleCADToolbar(this, kind);
        if (OnChangeViewer)
            OnChangeViewer(this, kind);
        break;
    }
    case tv_Vector:
        if (vectorViewer_) {
            // The resize timer stays off while the image is replaced and the handlers run, and is
            // switched on again at the end of the case.
            vectorViewer_->SetEnableResizeTimer(false);
            vectorViewer_->SetSnapMatrixValid(false);
        }
        if (ACacheIndex < drawingCache_.Count())
            putBackVector(drawingCache_.Items(ACacheIndex), true);
        if (OnChangeViewer)
            OnChangeViewer(this, kind);
        if (OnHandlePDFToolbar)
            OnHandlePDFToolbar(this, kind);
        if (vectorViewer_)
            vectorViewer_->SetEnableResizeTimer(true);
        break;
    default:
        break;
    }
    // Raised for all viewer types, with the drawing index read before any handler could change the
    // cache.
    if (OnFinishLoad)
        OnFinishLoad(this, drawingIndex);
}

} // namespace zorvex
