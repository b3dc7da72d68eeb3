/*
 * Answers questions about a drawing's layouts and rewrites its proxies and image references
 * through the virtual calls of the model interface. The document-backed model shares ownership of
 * its document and treats a null one as having no layouts. Proxy conversion has two stages:
 * ConvertProxyParts works out the pieces, then ConvertCADProxies adds them and removes the
 * original. ResolveCADImages tries FindDrawingReference first and asks the caller only when that
 * fails, adding to the search folders as it goes. Folders are searched through a callback, for
 * which LookupInFolder is the disk version.
 */
#include "viewers/cad_preview_model.h"

#include "platform/core/file_paths.h"

#include <QDir>
#include <QFileInfo>

namespace zorvex {

TKroCADPreviewModel::~TKroCADPreviewModel() = default;

// ---- our CAD documents -------------------------------------------------------------------------

TKroCadDocumentPreviewModel::TKroCadDocumentPreviewModel(std::shared_ptr<cad::CadDocument> document)
    : document_(std::move(document))
{
    // Taken once here because SetCurrentLayout later overwrites currentLayout in the shared
    // document. A negative value, meaning no valid index, is stored as 0.
    if (document_)
        savedLayout_ = std::max(document_->currentLayout, 0);
}

int TKroCadDocumentPreviewModel::LayoutCount() const
{
    return document_ ? int(document_->layouts.size()) : 0;
}

QString TKroCadDocumentPreviewModel::LayoutName(int index) const
{
    const cad::CadLayout* layout = document_ ? document_->layout(index) : nullptr;
    return layout ? layout->name : QString();
}

bool TKroCadDocumentPreviewModel::LayoutEmpty(int index) const
{
    const cad::CadLayout* layout = document_ ? document_->layout(index) : nullptr;
    // The block index is checked before it is used on blocks. A layout pointing at no existing
    // block counts as empty, so SheetLayouts leaves it out.
    if (!layout || layout->block < 0 || layout->block >= int(document_->blocks.size()))
        return true;
    return document_->blocks[size_t(layout->block)].entities.empty();
}

int TKroCadDocumentPreviewModel::CurrentLayout() const
{
    return document_ ? document_->currentLayout : -1;
}

void TKroCadDocumentPreviewModel::SetCurrentLayout(int index)
{
    // An index for which the document has no layout is ignored and the current one stays.
    if (document_ && document_->layout(index))
        document_->currentLayout = index;
}

// ---- layouts -----------------------------------------------------------------------------------

int DefaultCADLayout(const TKroCADPreviewModel& model)
{
    int result = model.SavedLayout();
    // There is no break, so later matches win: with "A1", " Model " and "MODEL" the result goes
    // from the saved layout to 1 and then to 2.
    for (int i = 0; i < model.LayoutCount(); ++i)
        if (model.LayoutName(i).trimmed().toLower() == QLatin1String("model"))
            result = i;
    return result;
}

std::vector<int> SheetLayouts(const TKroCADPreviewModel& model)
{
    std::vector<int> layouts;
    // The values are layout indexes, not positions: if only layout 1 of three is empty, the list
    // is 0, 2.
    for (int i = 0; i < model.LayoutCount(); ++i)
        if (!model.LayoutEmpty(i))
            layouts.push_back(i);
    return layouts;
}

int SheetLayoutEntry(int entryCount, int page)
{
    if (entryCount <= 0)
        return -1;
    // With three entries, page 3 gives 2, while page 4 and page 0 both give 0.
    return page >= 1 && page <= entryCount ? page - 1 : 0;
}

// ---- proxies -----------------------------------------------------------------------------------

namespace {

bool samePoint(const TFPoint& a, const TFPoint& b)
{
    // The comparison is exact, with no tolerance: the smallest gap between two lines starts a new
    // polyline.
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

} // namespace

bool ConvertProxyParts(const std::vector<TKroCADProxyPart>& parts, std::vector<TKroCADProxyOutput>& output)
{
    output.clear();
    std::vector<TFPoint> chain;
    TFPoint last;
    // The chain holds only start points, with the latest end waiting in last, so closing must
    // append it: (0,0)-(1,0) and (1,0)-(1,1) give three vertices. With no open chain the append
    // leaves a single point, which the size test drops, so closing is harmless at any time. The
    // clear also makes the vector usable again after the move.
    auto closeChain = [&] {
        chain.push_back(last);
        if (chain.size() > 1) {
            TKroCADProxyOutput polyline;
            polyline.Points = std::move(chain);
            output.push_back(std::move(polyline));
        }
        chain.clear();
    };
    for (const TKroCADProxyPart& part : parts) {
        switch (part.Kind) {
        case TKroCADProxyPart::pkLine:
            if (!chain.empty() && !samePoint(part.Start, last))
                closeChain();
            chain.push_back(part.Start);
            last = part.End;
            break;
        case TKroCADProxyPart::pkText:
            // Closing first keeps the output in part order. A text that is empty still breaks the
            // chain, though it adds nothing itself.
            closeChain();
            if (!part.Text.isEmpty()) {
                TKroCADProxyOutput text;
                text.IsText = true;
                text.TextPart = part.Index;
                output.push_back(std::move(text));
            }
            break;
        case TKroCADProxyPart::pkOther:
            // Pieces already gathered are thrown away, so a refusal never leaves a partial result.
            output.clear();
            return false;
        }
    }
    closeChain();
    return true;
}

int ConvertCADProxies(TKroCADPreviewModel& model)
{
    model.SetAutoInsert(false);
    // The proxies are listed before any is removed, so removals cannot disturb the walk. One with
    // 10 parts is left alone, one with 11 is listed.
    std::vector<int> work;
    for (int proxy : model.LayoutProxies())
        if (model.ProxyPartCount(proxy) > ProxyConversionThreshold)
            work.push_back(proxy);
    int converted = 0;
    std::vector<TKroCADProxyOutput> output;
    for (int proxy : work) {
        // The list was made before the first conversion, so membership is tested again just before
        // use.
        if (!model.ProxyInLayout(proxy))
            continue;
        // Everything is worked out before anything is added, so that a proxy with a part that
        // cannot be converted is left whole and never drawn twice.
        if (!ConvertProxyParts(model.ProxyParts(proxy), output))
            continue;
        // The pieces go in before RemoveProxy, because the add calls still refer to the proxy and
        // its parts.
        for (const TKroCADProxyOutput& item : output) {
            if (item.IsText)
                model.AddProxyText(proxy, item.TextPart);
            else
                model.AddProxyPolyline(proxy, item.Points);
        }
        model.RemoveProxy(proxy);
        ++converted;
    }
    return converted;
}

// ---- references --------------------------------------------------------------------------------

namespace {

QString referenceName(const QString& storedName)
{
    const QString name = extractFileName(storedName.trimmed());
    // A name that is empty, stands for a folder or holds a null character is refused; callers read
    // the empty result as nothing to look for.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return {};
    return name;
}

QString drawingFolder(const QString& drawingPath)
{
    return QDir::cleanPath(QFileInfo(drawingPath).absolutePath());
}

// The search folder as a folder of this system; empty for one that names nothing here.
QString searchFolder(const QString& folder, const QString& fromFolder)
{
    QString path = folder.trimmed();
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    if (path.startsWith(QLatin1Char('.'))) {
        // With the drawing in /jobs/a, "..\refs" becomes /jobs/refs. Backslashes are turned only
        // in these relative folders.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir::cleanPath(fromFolder + QLatin1Char('/') + path);
    }
    // Neither "refs" nor a path with a drive letter starts with a slash, so both are skipped.
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    return QDir::cleanPath(path);
}

} // namespace

QString FindDrawingReference(const QString& storedName, const QString& drawingPath, const QStringList& searchFolders,
    const TKroFolderLookup& lookup)
{
    const QString name = referenceName(storedName);
    // Calling an empty std::function would throw, so a missing lookup counts as nothing found.
    if (name.isEmpty() || !lookup)
        return {};
    const QString own = drawingFolder(drawingPath);
    // The drawing's own folder comes first and so wins over a file of the same name in a search
    // folder.
    QStringList folders { own };
    for (const QString& folder : searchFolders)
        if (const QString path = searchFolder(folder, own); !path.isEmpty())
            folders << path;
    for (const QString& folder : folders) {
        const QString found = lookup(folder, name);
        if (found.isEmpty())
            continue;
        // Whatever the lookup answers, only a file of that name in that folder is taken.
        const QFileInfo info(found);
        // Both folders are in cleaned form, which lets them be compared as plain strings. An
        // answer that fails the test is passed over and the next folder is tried.
        if (QDir::cleanPath(info.absolutePath()) == folder && info.fileName().compare(name, Qt::CaseInsensitive) == 0
            && referenceName(info.fileName()) == info.fileName())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

QString LookupInFolder(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    // The exact spelling goes first, so where Logo.png and logo.png both exist the one asked for
    // is taken. A folder of that name does not count.
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

QString AbsoluteReferencePath(const QString& answer, const QString& drawingPath)
{
    // With the drawing at /jobs/a/plan.dxf, "./img/x.png" gives /jobs/a/img/x.png. Other relative
    // answers are resolved by Qt against the current directory.
    if (!answer.startsWith(QLatin1Char('.')))
        return QDir::cleanPath(QFileInfo(answer).absoluteFilePath());
    QString relative = answer;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(drawingFolder(drawingPath) + QLatin1Char('/') + relative);
}

void ResolveCADImages(TKroCADPreviewModel& model, const QString& drawingPath, QStringList& searchFolders,
    const bool& ignoreAll, const std::function<bool(QString& name)>& ask, const TKroFolderLookup& lookup)
{
    for (int i = 0; i < model.ImageCount(); ++i) {
        if (model.ImageLoaded(i))
            continue;
        const QString stored = model.ImageFileName(i);
        if (const QString found = FindDrawingReference(stored, drawingPath, searchFolders, lookup); !found.isEmpty()) {
            model.SetImageFileName(i, found);
            continue;
        }
        if (ignoreAll)
            break;
        QString name = extractFileName(stored.trimmed());
        // The order counts: ask may change the name, so whether it is empty is tested only
        // afterwards.
        if (!ask || !ask(name) || name.isEmpty())
            continue;
        const QString path = AbsoluteReferencePath(name, drawingPath);
        model.SetImageFileName(i, path);
        const QString folder = QFileInfo(path).absolutePath();
        // Later images in the same folder are then found without asking, and the test keeps the
        // list free of repeats.
        if (!searchFolders.contains(folder))
            searchFolders << folder;
    }
}

} // namespace zorvex
