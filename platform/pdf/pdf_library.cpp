/*
 * Holds the loaded documents, each opened by qpdf and by poppler over one buffer, and answers most
 * calls from the selected one. Both load methods end in loadBytes, which adds and selects a
 * document only after both readers have opened it and agree on the page count; a failed load
 * leaves the list and the selection as they were. Visibility is asked of qpdf's side first, then
 * carried to the renderer and read back by syncVisibility.
 */
#include "platform/pdf/pdf_library.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <new>

namespace zorvex {

// One loaded file with both its readers and everything remembered about it. Held by pointer, so
// its address stays the same while the list grows.
struct PdfLibrary::Document {
    int id = 0;
    QString fileName;
    std::unique_ptr<PdfDocument> qpdf;
    std::unique_ptr<PdfRenderer> poppler;
    int selectedPage = 1;
    // Fixed at load; rendererGroup runs parallel to it, index by index.
    std::vector<PdfOrderItem> order;
    // For each order item, the renderer's group standing for it; -1 when it has none.
    std::vector<int> rendererGroup;
    // The decoded content of the page last asked for: the page image asks for it at every render.
    int contentPage = 0;
    // Belongs to contentPage, whose starting 0 matches no page, so the first request decodes.
    std::string content;
};

namespace {

// Pairs the Order items with the renderer's groups. Both lists walk the same Order array depth
// first, so they pair in sequence; a group that differs means one side skipped an item the other
// kept (a group missing from /OCGs, say), and the pairing looks ahead for it. Groups are known by
// their object numbers, or by their names where poppler's core cannot tell the numbers.
std::vector<int> pairGroups(const PdfDocument& doc, const std::vector<PdfOrderItem>& order, const PdfRenderer& renderer)
{
    // Labels and groups without a partner keep -1.
    std::vector<int> paired(order.size(), -1);
    const int count = renderer.groupCount();
    std::vector<int> numbers(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j)
        numbers[static_cast<std::size_t>(j)] = renderer.groupObjectNumber(j);
    // Moves only on a match, so pairs rise in both lists and no renderer group is used twice.
    // Items A, B, C against groups A, C give 0, -1, 1: B finds nothing and leaves next at 1 for C.
    int next = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (doc.ocgId(order[i].ocg) <= 0)
            continue;
        const QString name = QString::fromStdString(order[i].label);
        const int number = order[i].ocg.objectNumber();
        for (int j = next; j < count; ++j) {
            const int known = numbers[static_cast<std::size_t>(j)];
            // A known number decides alone, since two groups may share a name; the name counts
            // only when the number is negative.
            if (known >= 0 ? known == number : renderer.groupName(j) == name) {
                paired[i] = j;
                next = j + 1;
                break;
            }
        }
    }
    return paired;
}

} // namespace

PdfLibrary::PdfLibrary() = default;

PdfLibrary::~PdfLibrary() = default;

int PdfLibrary::LoadFromFile(const QString& FileName, const QString& Password)
{
    const QFileInfo info(FileName);
    if (FileName.isEmpty() || !info.exists()) {
        lastErrorCode_ = PdfLibraryError::FileNotFound;
        return 0;
    }
    QFile file(FileName);
    // A directory passes the exists() test above, so it is told apart here and reported as
    // CannotOpen, not FileNotFound.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        lastErrorCode_ = PdfLibraryError::CannotOpen;
        return 0;
    }
    std::shared_ptr<std::string> bytes;
    try {
        const qint64 size = file.size();
        // A negative size is raised to 0 before the cast, which would otherwise turn it into a
        // huge length. An empty file goes on with an empty buffer, and the renderer decides about
        // it.
        bytes = std::make_shared<std::string>(static_cast<std::size_t>(std::max<qint64>(size, 0)), '\0');
        // A short read fails the load; the rest of the buffer would still be zero bytes.
        if (size > 0 && file.read(bytes->data(), size) != size) {
            lastErrorCode_ = PdfLibraryError::CannotOpen;
            return 0;
        }
    } catch (const std::bad_alloc&) {
        lastErrorCode_ = PdfLibraryError::CannotOpen;
        return 0;
    }
    return loadBytes(std::move(bytes), FileName, Password);
}

int PdfLibrary::LoadFromStream(QIODevice& Stream, const QString& Password)
{
    // A closed stream is opened here and stays open afterwards; one already open is read from its
    // current position.
    if (!Stream.isOpen() && !Stream.open(QIODevice::ReadOnly)) {
        lastErrorCode_ = PdfLibraryError::CannotOpen;
        return 0;
    }
    const QByteArray data = Stream.readAll();
    return loadBytes(std::make_shared<std::string>(data.toStdString()), QString(), Password);
}

int PdfLibrary::loadBytes(std::shared_ptr<const std::string> Bytes, const QString& FileName, const QString& Password)
{
    const std::string password = Password.toStdString();
    auto doc = std::make_unique<Document>();
    // Starts as Damaged, so a null renderer means a wrong password only when open() reports
    // Locked.
    PdfRenderOpen status = PdfRenderOpen::Damaged;
    // The renderer goes first because its status tells a wrong password from a damaged file;
    // whatever qpdf then throws as PdfError counts as damage.
    doc->poppler = PdfRenderer::open(Bytes, password, status);
    if (!doc->poppler) {
        lastErrorCode_ = status == PdfRenderOpen::Locked ? PdfLibraryError::InvalidPassword : PdfLibraryError::Damaged;
        return 0;
    }
    try {
        doc->qpdf = PdfDocument::openShared(Bytes, FileName.toStdString(), password);
        // Pages that the two readers count differently could not be told apart: the bitmap and
        // the entities of a page would come from different pages.
        const int pages = doc->qpdf->pageCount();
        if (pages < 1 || pages != doc->poppler->pageCount()) {
            lastErrorCode_ = PdfLibraryError::Damaged;
            return 0;
        }
        doc->order = doc->qpdf->orderItems(doc->qpdf->optionalContentConfig());
    } catch (const PdfError&) {
        lastErrorCode_ = PdfLibraryError::Damaged;
        return 0;
    }
    // Pairing comes before syncVisibility, which reads rendererGroup. That first sync brings the
    // renderer to the states qpdf starts with.
    doc->rendererGroup = pairGroups(*doc->qpdf, doc->order, *doc->poppler);
    // Taken only once nothing can refuse the document, so a failed load uses up no identifier.
    // Identifiers start at 1 and are not given out again after a removal, which leaves 0 free to
    // mean none.
    doc->id = nextId_++;
    doc->fileName = FileName;
    syncVisibility(*doc);
    // Read before the move below, which leaves doc null.
    selected_ = doc->id;
    documents_.push_back(std::move(doc));
    lastErrorCode_ = 0;
    return 1;
}

int PdfLibrary::GetDocumentID(int Index) const
{
    if (Index < 1 || Index > DocumentCount())
        return 0;
    // Index is a position, not an identifier: with documents 1 and 2 loaded and 1 removed, Index 1
    // answers 2.
    return documents_[static_cast<std::size_t>(Index - 1)]->id;
}

QString PdfLibrary::GetDocumentFileName(int DocumentID) const
{
    const Document* doc = findById(DocumentID);
    return doc ? doc->fileName : QString();
}

// The pointer holds until RemoveDocument erases that document. Identifier 0 matches nothing, so
// selectedDocument() is null when none is selected.
PdfLibrary::Document* PdfLibrary::findById(int DocumentID) const
{
    for (const auto& doc : documents_) {
        if (doc->id == DocumentID)
            return doc.get();
    }
    return nullptr;
}

PdfLibrary::Document* PdfLibrary::selectedDocument() const
{
    return findById(selected_);
}

int PdfLibrary::SelectDocument(int DocumentID)
{
    if (!findById(DocumentID))
        return 0;
    selected_ = DocumentID;
    return 1;
}

int PdfLibrary::RemoveDocument(int DocumentID)
{
    const auto it
        = std::find_if(documents_.begin(), documents_.end(), [&](const auto& doc) { return doc->id == DocumentID; });
    if (it == documents_.end())
        return 0;
    // Destroys both readers, and with them any pointer SelectedPdfDocument() gave out for this
    // document.
    documents_.erase(it);
    // Documents are only ever appended, so back() is the latest loaded. With 1, 2, 3 loaded and 2
    // selected, removing 2 selects 3, while removing 1 keeps 2.
    if (selected_ == DocumentID)
        selected_ = documents_.empty() ? 0 : documents_.back()->id;
    return 1;
}

int PdfLibrary::SelectPage(int PageNumber)
{
    Document* doc = selectedDocument();
    if (!doc || PageNumber < 1 || PageNumber > doc->poppler->pageCount())
        return 0;
    // The cached content is left alone; GetPageContentToString notices that its page number
    // differs.
    doc->selectedPage = PageNumber;
    return 1;
}

int PdfLibrary::SelectedPage() const
{
    const Document* doc = selectedDocument();
    return doc ? doc->selectedPage : 0;
}

int PdfLibrary::PageCount() const
{
    const Document* doc = selectedDocument();
    return doc ? doc->poppler->pageCount() : 0;
}

double PdfLibrary::PageWidth() const
{
    const Document* doc = selectedDocument();
    if (!doc)
        return 0;
    try {
        // The box type belongs to the library, not to the document, so changing it affects the
        // sizes of all loaded documents. A page that cannot be read has width 0.
        const PdfRect box = doc->qpdf->page(doc->selectedPage).visibleBox(pageBoxType_);
        // A box with its corners reversed gives 0 instead of a negative width.
        return std::max(box.x2 - box.x1, 0.0);
    } catch (const PdfError&) {
        return 0;
    }
}

double PdfLibrary::PageHeight() const
{
    const Document* doc = selectedDocument();
    if (!doc)
        return 0;
    try {
        const PdfRect box = doc->qpdf->page(doc->selectedPage).visibleBox(pageBoxType_);
        return std::max(box.y2 - box.y1, 0.0);
    } catch (const PdfError&) {
        return 0;
    }
}

int PdfLibrary::PageRotation() const
{
    const Document* doc = selectedDocument();
    if (!doc)
        return 0;
    try {
        // A failure gives 0 as well, the same answer as an unrotated page.
        return doc->qpdf->page(doc->selectedPage).rotation();
    } catch (const PdfError&) {
        return 0;
    }
}

std::string PdfLibrary::GetPageContentToString() const
{
    Document* doc = selectedDocument();
    if (!doc)
        return {};
    // Only one page is kept: going from page 1 to 2 and back decodes page 1 again. The cache is
    // filled although the method is const, because the document is reached through a pointer.
    if (doc->contentPage != doc->selectedPage) {
        try {
            doc->content = doc->qpdf->page(doc->selectedPage).contents();
        } catch (const PdfError&) {
            return {};
        }
        // Set only after decoding succeeded. When contents() throws, the old text and its page
        // number still belong together and the next call tries again.
        doc->contentPage = doc->selectedPage;
    }
    return doc->content;
}

// Page is independent of the selected page, which stays as it is.
int PdfLibrary::RenderPageToImage(int Page, double DPI, const QSize& Size, QImage& Image)
{
    const Document* doc = selectedDocument();
    if (!doc) {
        lastRenderError_ = QStringLiteral("No document is selected");
        Image = QImage();
        return 0;
    }
    QString error;
    bool ok = false;
    try {
        ok = doc->poppler->renderPage(Page, DPI, Size, Image, error, renderTilePixels_);
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("Not enough memory to render page %1").arg(Page);
    }
    // Replaced at every render, so a message from an earlier one does not linger.
    lastRenderError_ = error;
    return ok ? 1 : 0;
}

int PdfLibrary::GetOptionalContentConfigOrderCount(int OptionalContentConfigID) const
{
    const Document* doc = selectedDocument();
    if (!doc || OptionalContentConfigID != 1)
        return 0;
    return static_cast<int>(doc->order.size());
}

int PdfLibrary::GetOptionalContentConfigOrderItemID(int OptionalContentConfigID, int ItemIndex) const
{
    const Document* doc = selectedDocument();
    // Items count from 1: with three items, 1 to 3 are accepted and read at 0 to 2.
    if (!doc || OptionalContentConfigID != 1 || ItemIndex < 1 || ItemIndex > static_cast<int>(doc->order.size()))
        return 0;
    return doc->qpdf->ocgId(doc->order[static_cast<std::size_t>(ItemIndex - 1)].ocg);
}

QString PdfLibrary::GetOptionalContentConfigOrderItemLabel(int OptionalContentConfigID, int ItemIndex) const
{
    const Document* doc = selectedDocument();
    if (!doc || OptionalContentConfigID != 1 || ItemIndex < 1 || ItemIndex > static_cast<int>(doc->order.size()))
        return {};
    return QString::fromStdString(doc->order[static_cast<std::size_t>(ItemIndex - 1)].label);
}

int PdfLibrary::GetOptionalContentGroupVisible(int OptionalContentGroupID) const
{
    const Document* doc = selectedDocument();
    // Asks qpdf's side only; syncVisibility has already written the renderer's outcome there.
    return doc && doc->qpdf->ocgVisible(OptionalContentGroupID) ? 1 : 0;
}

int PdfLibrary::SetOptionalContentGroupVisible(int OptionalContentGroupID, int Visible)
{
    Document* doc = selectedDocument();
    // An unknown identifier is refused before either side changes.
    if (!doc || !doc->qpdf->ocgById(OptionalContentGroupID).isDictionary())
        return 0;
    // Must come before the sync, which takes qpdf's states as the request. Afterwards the group
    // can differ from Visible if the renderer settled it otherwise.
    doc->qpdf->setOcgVisible(OptionalContentGroupID, Visible != 0);
    syncVisibility(*doc);
    return 1;
}

const PdfDocument* PdfLibrary::SelectedPdfDocument() const
{
    const Document* doc = selectedDocument();
    return doc ? doc->qpdf.get() : nullptr;
}

void PdfLibrary::syncVisibility(Document& doc)
{
    // qpdf's view state is what we were asked for. The renderer's tree carries a change down to
    // nested groups, so every paired group is set again in tree order, parents before children.
    std::vector<std::pair<int, int>> byTreeOrder; // renderer group, group id
    for (std::size_t i = 0; i < doc.order.size(); ++i) {
        // Groups without a partner are left out of the sync and keep their state in qpdf alone.
        if (doc.rendererGroup[i] >= 0)
            byTreeOrder.emplace_back(doc.rendererGroup[i], doc.qpdf->ocgId(doc.order[i].ocg));
    }
    // Pairs compare by renderer group first, which gives the tree order.
    std::sort(byTreeOrder.begin(), byTreeOrder.end());
    // All groups are set before any is read back, because setting a later group can still change
    // an earlier one; reading back inside this loop would record a state that does not last.
    for (const auto& [group, id] : byTreeOrder)
        doc.poppler->setGroupVisible(group, doc.qpdf->ocgVisible(id));
    // Radio-button groups may have switched others off: the parser sees what the renderer draws.
    for (const auto& [group, id] : byTreeOrder)
        doc.qpdf->setOcgVisible(id, doc.poppler->groupVisible(group));
}

} // namespace zorvex
