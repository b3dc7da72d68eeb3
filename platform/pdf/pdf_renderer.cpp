#include "platform/pdf/pdf_renderer.h"

#include "platform/pdf/pdf_core_renderer.h"
#include "platform/pdf/pdf_page_palette.h"

#include <poppler-optcontent.h>
#include <poppler-qt6.h>

#include <QByteArray>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <mutex>

namespace zorvex {

namespace {

// Poppler reports every oddity of a damaged file on stderr; load failures reach callers as
// results, so the messages only add noise.
void ignorePopplerMessage(const QString&, const QVariant&) { }

void silencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(ignorePopplerMessage, QVariant()); });
}

// Whether a 32-bit pixel is grey: red, green and blue alike.
inline quint32 colourBits(quint32 p)
{
    return (p ^ (p >> 8)) & 0xFFFF;
}

// Stores a run of pixels as grey values when all of them are grey; stores nothing otherwise.
// Written as two plain loops so that the compiler vectorises them: most of a page is paper.
bool storeGreyRun(const quint32* src, uchar* dst, int n)
{
    quint32 colour = 0;
    for (int i = 0; i < n; ++i)
        colour |= colourBits(src[i]);
    if (colour)
        return false;
    for (int i = 0; i < n; ++i)
        dst[i] = static_cast<uchar>(src[i]);
    return true;
}

// Copies a tile of the Qt renderer into the 8-bit page at (x, y). The page starts as Grayscale8
// and turns into Indexed8 with the palette at the first pixel that is not grey.
void storeTile(const QImage& tile, QImage& page, PdfPagePalette& palette, int x, int y, int w, int h)
{
    constexpr int kRun = 64;
    bool indexed = page.format() == QImage::Format_Indexed8;
    for (int row = 0; row < h; ++row) {
        const auto* src = reinterpret_cast<const quint32*>(tile.constScanLine(row));
        uchar* dst = page.scanLine(y + row) + x;
        int col = 0;
        if (!indexed) {
            while (col < w && storeGreyRun(src + col, dst + col, std::min(kRun, w - col)))
                col += kRun;
            if (col >= w)
                continue;
            // Every pixel stored so far, this tile's too, is a grey value: give each its index.
            std::array<uchar, 256> greyIndex {};
            for (int v = 0; v < 256; ++v)
                greyIndex[static_cast<std::size_t>(v)] = palette.indexOf(qRgb(v, v, v));
            page.reinterpretAsFormat(QImage::Format_Indexed8);
            page.setColorTable(palette.colours());
            const qsizetype bytes = page.sizeInBytes();
            uchar* bits = page.bits();
            for (qsizetype i = 0; i < bytes; ++i)
                bits[i] = greyIndex[bits[i]];
            dst = page.scanLine(y + row) + x;
            indexed = true;
        }
        palette.mapRow(src + col, nullptr, dst + col, w - col);
    }
}

// Splits length into the fewest equal parts of at most limit.
int partLength(int length, qint64 limit)
{
    const qint64 parts = (length + limit - 1) / limit;
    return static_cast<int>((length + parts - 1) / parts);
}

void collectGroups(
    const QAbstractItemModel& model, const QModelIndex& parent, int depth, std::vector<QPersistentModelIndex>& out)
{
    // Poppler builds the tree from the document; a nesting this deep only comes from a hostile file.
    if (depth > 64)
        return;
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Labels of the Order array carry no check state; groups do.
        if (model.data(index, Qt::CheckStateRole).isValid())
            out.emplace_back(index);
        collectGroups(model, index, depth + 1, out);
    }
}

} // namespace

struct PdfRenderer::Impl {
    std::shared_ptr<const std::string> bytes;
    std::string password;
    std::unique_ptr<Poppler::Document> document;
    std::vector<QPersistentModelIndex> groups;
    // Poppler's core over the same bytes, opened when first asked; null when it cannot stand in
    // for the Qt renderer (it could not open the document, or its groups differ from the tree's).
    std::unique_ptr<PdfCoreRenderer> core;
    bool coreTried = false;
    // What each page was found to draw under the current layer states: not known yet, greys only,
    // or colour.
    enum class Kind : std::uint8_t { Unknown, Grey, Colour };
    std::vector<Kind> pageKinds;

    PdfCoreRenderer* coreRenderer();
    bool renderCore(int page, double dpi, const QSize& size, const QSize& tile, QImage& image);
};

PdfCoreRenderer* PdfRenderer::Impl::coreRenderer()
{
    if (!coreTried) {
        coreTried = true;
        auto renderer = std::make_unique<PdfCoreRenderer>(bytes, password);
        if (renderer->isOpen() && renderer->groupCount() == static_cast<int>(groups.size()))
            core = std::move(renderer);
    }
    return core.get();
}

bool PdfRenderer::Impl::renderCore(int page, double dpi, const QSize& size, const QSize& tile, QImage& image)
{
    PdfCoreRenderer* renderer = coreRenderer();
    if (!renderer)
        return false;
    for (std::size_t i = 0; i < groups.size(); ++i)
        renderer->setGroupVisible(static_cast<int>(i), groups[i].data(Qt::CheckStateRole).toInt() == Qt::Checked);
    const auto index = static_cast<std::size_t>(page - 1);
    if (pageKinds.size() <= index)
        pageKinds.resize(index + 1, Kind::Unknown);
    if (pageKinds[index] == Kind::Unknown) {
        // Found before rendering, so that a colour page makes no grey picture first.
        switch (renderer->findColour(page)) {
        case PdfCoreRenderer::Result::Rendered:
            pageKinds[index] = Kind::Grey;
            break;
        case PdfCoreRenderer::Result::Colour:
            pageKinds[index] = Kind::Colour;
            break;
        case PdfCoreRenderer::Result::Failed:
            return false;
        }
    }
    if (pageKinds[index] == Kind::Grey) {
        switch (renderer->renderGrey(page, dpi, size, image)) {
        case PdfCoreRenderer::Result::Rendered:
            return true;
        case PdfCoreRenderer::Result::Colour:
            pageKinds[index] = Kind::Colour;
            break;
        case PdfCoreRenderer::Result::Failed:
            return false;
        }
    }
    return renderer->renderColour(page, dpi, size, tile, image);
}

PdfRenderer::PdfRenderer(std::unique_ptr<Impl> impl)
    : d_(std::move(impl))
{
}

PdfRenderer::~PdfRenderer()
{
    // The group indexes belong to the document's model; poppler's shared settings live as long as
    // a Qt document does, so the core renderer goes first.
    d_->core.reset();
    d_->groups.clear();
    d_->document.reset();
}

std::unique_ptr<PdfRenderer> PdfRenderer::open(
    std::shared_ptr<const std::string> bytes, const std::string& password, PdfRenderOpen& status)
{
    silencePoppler();
    status = PdfRenderOpen::Damaged;
    if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    impl->password = password;
    // Poppler keeps the QByteArray; fromRawData shares our buffer instead of copying it.
    const QByteArray data = QByteArray::fromRawData(impl->bytes->data(), static_cast<qsizetype>(impl->bytes->size()));
    const QByteArray pass = QByteArray::fromStdString(password);
    impl->document = Poppler::Document::loadFromData(data, pass, pass);
    if (!impl->document)
        return nullptr;
    if (impl->document->isLocked()) {
        status = PdfRenderOpen::Locked;
        return nullptr;
    }
    impl->document->setRenderHint(Poppler::Document::Antialiasing);
    impl->document->setRenderHint(Poppler::Document::TextAntialiasing);
    impl->document->setRenderHint(Poppler::Document::ThinLineSolid);
    if (impl->document->hasOptionalContent()) {
        if (const QAbstractItemModel* model = impl->document->optionalContentModel())
            collectGroups(*model, QModelIndex(), 0, impl->groups);
    }
    status = PdfRenderOpen::Ok;
    return std::unique_ptr<PdfRenderer>(new PdfRenderer(std::move(impl)));
}

int PdfRenderer::pageCount() const
{
    return d_->document->numPages();
}

bool PdfRenderer::renderPage(
    int page, double dpi, const QSize& size, QImage& image, QString& error, qint64 tilePixels) const
{
    image = QImage();
    if (page < 1 || page > pageCount()) {
        error = QStringLiteral("Page %1 does not exist").arg(page);
        return false;
    }
    if (!(dpi > 0) || size.isEmpty()) {
        error = QStringLiteral("Nothing to render at %1 DPI into %2 x %3 pixels")
                    .arg(dpi)
                    .arg(size.width())
                    .arg(size.height());
        return false;
    }
    const qint64 budget = std::max<qint64>(tilePixels, 1);
    const int tileW = partLength(size.width(), budget);
    const int tileH = partLength(size.height(), std::max<qint64>(budget / tileW, 1));
    if (d_->renderCore(page, dpi, size, QSize(tileW, tileH), image)) {
        error.clear();
        return true;
    }

    const std::unique_ptr<Poppler::Page> source = d_->document->page(page - 1);
    if (!source) {
        error = QStringLiteral("Page %1 could not be read").arg(page);
        return false;
    }
    QImage target(size, QImage::Format_Grayscale8);
    if (target.isNull()) {
        error = QStringLiteral("Not enough memory for a %1 x %2 page").arg(size.width()).arg(size.height());
        return false;
    }
    target.fill(255);
    PdfPagePalette palette;
    for (int y = 0; y < size.height(); y += tileH) {
        const int h = std::min(tileH, size.height() - y);
        for (int x = 0; x < size.width(); x += tileW) {
            const int w = std::min(tileW, size.width() - x);
            QImage tile = source->renderToImage(dpi, dpi, x, y, w, h);
            if (tile.isNull() || tile.width() < w || tile.height() < h) {
                error = QStringLiteral("Page %1 could not be rendered").arg(page);
                return false;
            }
            if (tile.format() != QImage::Format_RGB32 && tile.format() != QImage::Format_ARGB32
                && tile.format() != QImage::Format_ARGB32_Premultiplied)
                tile = tile.convertToFormat(QImage::Format_RGB32);
            storeTile(tile, target, palette, x, y, w, h);
        }
    }
    image = std::move(target);
    error.clear();
    return true;
}

int PdfRenderer::groupCount() const
{
    return static_cast<int>(d_->groups.size());
}

QString PdfRenderer::groupName(int index) const
{
    if (index < 0 || index >= groupCount())
        return {};
    // Poppler decodes the name but keeps the NULs some writers leave at its end; the library's
    // names drop them (pdfTextString), and groups without object numbers are paired by name.
    QString name = d_->groups[static_cast<std::size_t>(index)].data(Qt::DisplayRole).toString();
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isNull())
        --end;
    name.truncate(end);
    return name;
}

int PdfRenderer::groupObjectNumber(int index) const
{
    if (index < 0 || index >= groupCount())
        return -1;
    const PdfCoreRenderer* core = d_->coreRenderer();
    return core ? core->groupObjectNumber(index) : -1;
}

bool PdfRenderer::groupVisible(int index) const
{
    if (index < 0 || index >= groupCount())
        return false;
    return d_->groups[static_cast<std::size_t>(index)].data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void PdfRenderer::setGroupVisible(int index, bool visible)
{
    // Set even when the tree reports the state asked for: a group nested under a hidden one
    // reports the state it will return to, not that it is hidden now.
    if (index < 0 || index >= groupCount())
        return;
    if (QAbstractItemModel* model = d_->document->optionalContentModel())
        model->setData(
            d_->groups[static_cast<std::size_t>(index)], visible ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    // What was colour may be grey now, and the other way round.
    d_->pageKinds.clear();
}

} // namespace zorvex
