#pragma once

#include "foundation/base_const.h"
#include "platform/cad/cad_document.h"
#include "takeoff_model/kro_screen_const.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zorvex {

class TKroDXFViewer_Base;
class TKroVectorImage;

// What the cache needs of the raster and PDF viewer: its image, the PDF document it shows, and
// the two switches held off while a cached page is put back. The viewer implements it (or an
// adapter does), so the cache does not depend on that viewer's class.
class TKroCacheVectorViewer {
public:
    virtual ~TKroCacheVectorViewer() = default;
    virtual TKroVectorImage* LEADImage() = 0;
    virtual int PDFDocument() const = 0;
    virtual void SetEnableResizeTimer(bool Value) = 0;
    virtual void SetSnapMatrixValid(bool Value) = 0;
};

// One cached drawing. A raster or PDF entry keeps its own image object sharing the viewer
// image's pixels (one raster, no screen bitmap); a CAD entry shares the loaded document.
class TDrawingCacheItem {
public:
    TDrawingCacheItem();
    ~TDrawingCacheItem();
    TDrawingCacheItem(TDrawingCacheItem&&) noexcept;
    TDrawingCacheItem& operator=(TDrawingCacheItem&&) noexcept;

    QString FileName;
    int Page = 0;
    int DrawingIndex = 0;
    TKroViewerType ViewerType = tv_Default;
    // Order of the last caching: later cachings have larger values.
    std::uint64_t LastAccess = 0;
    int PDFDocument = 0;

    TKroVectorImage* LEADImage() const { return leadImage_.get(); }
    // Copies the image into the entry's own (sharing its raster) and drops its screen bitmap.
    void SetLEADImage(TKroVectorImage& Value);
    const std::shared_ptr<cad::CadDocument>& CADGraphic() const { return cadGraphic_; }
    void SetCADGraphic(std::shared_ptr<cad::CadDocument> Value) { cadGraphic_ = std::move(Value); }
    void FreeObjects();

private:
    std::unique_ptr<TKroVectorImage> leadImage_;
    std::shared_ptr<cad::CadDocument> cadGraphic_;
};

// The entries in caching order, with their lookups.
class TDrawingCache {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises std::out_of_range outside 0..Count-1.
    TDrawingCacheItem& Items(int Index);
    const TDrawingCacheItem& Items(int Index) const;
    TDrawingCacheItem& Add();

    // Exact, case-sensitive file name and page; -1 when absent.
    int IsInCache(const QString& AFileName, int APage) const;
    int IsInCache(int ADrawingIndex) const;
    void DeleteEntry(const QString& AFileName, int APage);
    void RemoveEntry(const QString& AFileName, int APage);
    void UpdateDrawingInfo(const QString& AOldFilename, const QString& ANewFilename, int AOldPage, int ANewPage);
    void Clear();
    // The entry cached earliest (lowest index among equals); -1 when empty.
    int Oldest() const;
    void RemoveOldest();
    void Delete(int Index);

private:
    std::vector<TDrawingCacheItem> items_;
};

using TChangeViewerEvent = std::function<void(QObject* Sender, TKroViewerType AViewerType)>;
using THandleToolbarEvent = std::function<void(QObject* Sender, TKroViewerType AViewerType)>;
using TFinishLoadEvent = std::function<void(QObject* Sender, int ADrawingIndex)>;
using TCacheNotifyEvent = std::function<void(QObject* Sender)>;

// Keeps the drawings shown last so that switching back to one costs no reload.
class TKroDrawingCache : public QObject {
    Q_OBJECT
public:
    explicit TKroDrawingCache(QObject* AOwner = nullptr);
    ~TKroDrawingCache() override;

    TKroDXFViewer_Base* CADViewer() const { return cadViewer_; }
    void SetCADViewer(TKroDXFViewer_Base* Value);
    TKroCacheVectorViewer* VectorViewer() const { return vectorViewer_; }
    void SetVectorViewer(TKroCacheVectorViewer* Value) { vectorViewer_ = Value; }
    TDrawingCache& DrawingCache() { return drawingCache_; }
    const TDrawingCache& DrawingCache() const { return drawingCache_; }
    // 0: no limit.
    int MaxCacheCount = 0;

    void CacheDrawing(const QString& AFileName, TKroViewerType AViewerType, int AIndex, int APage);
    // -1 does nothing; another index outside the entries raises std::out_of_range.
    void DeCacheDrawing(int ACacheIndex);
    int IsInCache(const QString& AFileName, int APage) const { return drawingCache_.IsInCache(AFileName, APage); }
    void DeleteEntry(const QString& AFileName, int APage) { drawingCache_.DeleteEntry(AFileName, APage); }
    void RemoveEntry(const QString& AFileName, int APage) { drawingCache_.RemoveEntry(AFileName, APage); }
    void UpdateDrawingInfo(const QString& AOldFilename, const QString& ANewFilename, int AOldPage, int ANewPage)
    {
        drawingCache_.UpdateDrawingInfo(AOldFilename, ANewFilename, AOldPage, ANewPage);
    }
    void Clear() { drawingCache_.Clear(); }

    TChangeViewerEvent OnStartLoad;
    TChangeViewerEvent OnChangeViewer;
    THandleToolbarEvent OnHandleCADToolbar;
    THandleToolbarEvent OnHandlePDFToolbar;
    TCacheNotifyEvent OnUpdateLayout;
    TFinishLoadEvent OnFinishLoad;

private:
    void fillEntry(TDrawingCacheItem& Entry, TKroViewerType Kind);
    void putBackVector(const TDrawingCacheItem& Entry, bool SelectPage);

    QPointer<TKroDXFViewer_Base> cadViewer_;
    TKroCacheVectorViewer* vectorViewer_ = nullptr;
    TDrawingCache drawingCache_;
    std::uint64_t accessSequence_ = 0;
};

} // namespace zorvex
