/*
 * Opens a PDF through qpdf, from disk or from memory, and answers questions about its pages,
 * objects, fonts and optional-content groups. Both ways of opening end in loadOptionalContent,
 * which has to run after qpdf has processed the input, since it fills the group list, the id map
 * and the visibility states that the later group calls index. The page list is instead fetched on
 * first use by pageCount, which page also goes through. A page holds its dictionary and looks up
 * attributes along the Parent chain on demand.
 */
#include "platform/pdf/pdf_document.h"

#include "platform/pdf/pdf_object_impl.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace zorvex {

struct PdfDocument::Impl {
    std::shared_ptr<QPDF> qpdf;
    std::shared_ptr<const std::string> bytes; // keeps a memory document's data alive for qpdf
    // Mutable so that the const pageCount can fill the list. The flag, not an empty list, marks it
    // as fetched, so a document without pages is not asked again.
    mutable bool pagesLoaded = false;
    mutable std::vector<QPDFObjectHandle> pages;
    std::vector<PdfObject> ocgs; // /OCProperties /OCGs, in order: identifier = index + 1
    // Keyed by object and generation number, so a group reached through Order, ON or OFF is
    // recognised as the one listed in OCGs.
    std::map<QPDFObjGen, int> ocgIds;
    // Runs parallel to ocgs: states[i] belongs to identifier i + 1. Adding to one without the
    // other would break the indexing by identifier.
    std::vector<PdfOcgState> states;
};

namespace {

// Nesting deeper than this in page trees or Order arrays only comes from broken or hostile files.
constexpr int kMaxDepth = 64;

std::shared_ptr<QPDF> newQpdf()
{
    auto qpdf = QPDF::create();
    // qpdf would otherwise print its warnings about damaged files to standard error.
    qpdf->setSuppressWarnings(true);
    return qpdf;
}

} // namespace

bool PdfFontInfo::vertical() const
{
    // The size is tested first because size() - 2 is unsigned and would wrap around on a shorter
    // string.
    return cidEncoding.size() >= 2 && cidEncoding.compare(cidEncoding.size() - 2, 2, "-V") == 0;
}

PdfPage::PdfPage(PdfObject dictionary)
    : dict_(std::move(dictionary))
{
}

// Returns the first value that is not null on the way up, so a page's own entry wins over an
// inherited one.
PdfObject PdfPage::attribute(std::string_view key) const
{
    // qpdf inherits only some keys; every page attribute we read (the five boxes too) is looked up
    // the same way, guarding against Parent loops.
    PdfObject node = dict_;
    std::set<std::pair<int, int>> seen;
    for (int depth = 0; depth < kMaxDepth && node.isDictionary(); ++depth) {
        PdfObject value = node.get(key);
        if (!value.isNull())
            return value;
        // Only indirect nodes have a number to recognise them by; meeting one twice means the
        // chain loops. Direct nodes are bounded by the depth limit alone.
        if (node.isIndirect() && !seen.insert({ node.objectNumber(), node.generation() }).second)
            break;
        node = node.get("/Parent");
    }
    return {};
}

std::optional<PdfRect> PdfPage::box(std::string_view key) const
{
    const PdfObject array = attribute(key);
    if (array.size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const PdfObject item = array.at(i);
        if (!item.isNumber())
            return std::nullopt;
        v[i] = item.number();
    }
    // A box may name any two opposite corners: [612 792 0 0] comes out as 0, 0, 612, 792, so x1 <=
    // x2 and y1 <= y2 hold for the callers.
    return PdfRect { std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3]) };
}

// Types 1 to 5 choose a box by its place in kBoxNames. If that box is absent, or the type is out
// of range, the crop box is tried and then the media box; type 1 passes over the crop box.
PdfRect PdfPage::visibleBox(int boxType) const
{
    const PdfRect defaultBox { 0, 0, 612, 792 };
    const PdfRect media = box("/MediaBox").value_or(defaultBox);
    static const char* const kBoxNames[] = { "/MediaBox", "/CropBox", "/BleedBox", "/TrimBox", "/ArtBox" };
    std::optional<PdfRect> chosen;
    if (boxType >= 1 && boxType <= 5)
        chosen = box(kBoxNames[boxType - 1]);
    if (!chosen && boxType != 1)
        chosen = box("/CropBox");
    // The result is cut to the media box: a crop box of 0 0 700 800 on a 612 by 792 page gives 0 0
    // 612 792.
    PdfRect visible = chosen.value_or(media);
    visible.x1 = std::max(visible.x1, media.x1);
    visible.y1 = std::max(visible.y1, media.y1);
    visible.x2 = std::min(visible.x2, media.x2);
    visible.y2 = std::min(visible.y2, media.y2);
    return visible;
}

int PdfPage::rotation() const
{
    const PdfObject value = attribute("/Rotate");
    double r = value.isNumber() ? value.number() : 0;
    // Limited before the cast below, as converting a double beyond the range of int is undefined.
    r = std::isfinite(r) ? std::clamp(r, -1e9, 1e9) : 0;
    // Rounds toward zero to whole quarter turns: 450 gives 5, 5 % 4 = 1, so 90; 100 also gives 90.
    // -90 gives -90 here, and adding 360 makes it 270.
    int rotate = (static_cast<int>(std::trunc(r / 90)) % 4) * 90;
    if (rotate < 0)
        rotate += 360;
    return rotate;
}

std::string PdfPage::contents() const
{
    if (dict_.isNull())
        return {};
    return guardQpdf([&] {
        std::string text;
        // The sink writes into text by reference, so text is declared first and outlives it. The
        // page's content arrives as one run of bytes, whether it is one stream or an array of
        // them.
        Pl_String sink("page contents", nullptr, text);
        QPDFPageObjectHelper(handleOf(dict_)).pipeContents(&sink);
        return text;
    });
}

PdfObject PdfPage::resource(std::string_view category, std::string_view name) const
{
    return resources().get(category).get(name);
}

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl)
    : d_(std::move(impl))
{
}

PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::openFile(const std::string& fileName, const std::string& password)
{
    auto impl = std::make_unique<Impl>();
    impl->qpdf = newQpdf();
    guardQpdf([&] { impl->qpdf->processFile(fileName.c_str(), password.empty() ? nullptr : password.c_str()); });
    std::unique_ptr<PdfDocument> doc(new PdfDocument(std::move(impl)));
    doc->loadOptionalContent();
    return doc;
}

std::unique_ptr<PdfDocument> PdfDocument::openMemory(
    std::string bytes, const std::string& description, const std::string& password)
{
    return openShared(std::make_shared<const std::string>(std::move(bytes)), description, password);
}

std::unique_ptr<PdfDocument> PdfDocument::openShared(
    std::shared_ptr<const std::string> bytes, const std::string& description, const std::string& password)
{
    auto impl = std::make_unique<Impl>();
    impl->qpdf = newQpdf();
    // A null pointer becomes an empty string, so that data() and size() below can be called.
    impl->bytes = bytes ? std::move(bytes) : std::make_shared<const std::string>();
    guardQpdf([&] {
        impl->qpdf->processMemoryFile(description.c_str(), impl->bytes->data(), impl->bytes->size(),
            password.empty() ? nullptr : password.c_str());
    });
    std::unique_ptr<PdfDocument> doc(new PdfDocument(std::move(impl)));
    doc->loadOptionalContent();
    return doc;
}

int PdfDocument::pageCount() const
{
    if (!d_->pagesLoaded) {
        d_->pages = guardQpdf([&] { return d_->qpdf->getAllPages(); });
        // Set after the fetch: if that throws, the flag stays false and the next call tries again.
        d_->pagesLoaded = true;
    }
    return static_cast<int>(d_->pages.size());
}

PdfPage PdfDocument::page(int pageNumber) const
{
    // Calling pageCount here also loads the page list that is indexed below.
    if (pageNumber < 1 || pageNumber > pageCount())
        throw PdfError("Page " + std::to_string(pageNumber) + " does not exist");
    return PdfPage(wrapObject(d_->pages[static_cast<size_t>(pageNumber - 1)]));
}

PdfObject PdfDocument::objectById(int objectNumber, int generation) const
{
    if (objectNumber < 1 || generation < 0)
        return {};
    return guardQpdf([&] { return wrapObject(d_->qpdf->getObjectByID(objectNumber, generation)); });
}

PdfObject PdfDocument::parseReference(std::string_view text) const
{
    // "<number> <generation> R", blanks between the parts.
    auto skipBlanks = [&](size_t i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        return i;
    };
    // Moves i only on success. A number too large for int is reported by from_chars as an error,
    // so it fails here instead of wrapping.
    auto readInt = [&](size_t& i, int& value) {
        const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (r.ec != std::errc() || r.ptr == text.data() + i)
            return false;
        i = static_cast<size_t>(r.ptr - text.data());
        return true;
    };
    size_t i = skipBlanks(0);
    int number = 0;
    int generation = 0;
    if (!readInt(i, number))
        return {};
    i = skipBlanks(i);
    if (!readInt(i, generation))
        return {};
    i = skipBlanks(i);
    // Only blanks may follow the R: "12 0 R " is accepted, "12 0 R x" is not. Negative numbers
    // pass readInt but are turned away by objectById.
    if (i >= text.size() || text[i] != 'R' || skipBlanks(i + 1) != text.size())
        return {};
    return objectById(number, generation);
}

PdfFontInfo PdfDocument::fontInfo(const PdfObject& font) const
{
    PdfFontInfo info;
    if (!font.isDictionary())
        return info;
    info.valid = true;
    const std::string subtype = font.get("/Subtype").name();
    info.type3 = subtype == "/Type3";
    if (info.type3) {
        const PdfObject matrix = font.get("/FontMatrix");
        if (matrix.size() == 6) {
            bool numeric = true;
            std::array<double, 6> m {};
            for (int i = 0; i < 6; ++i) {
                numeric = numeric && matrix.at(i).isNumber();
                m[static_cast<size_t>(i)] = matrix.at(i).number();
            }
            // The matrix is taken whole or not at all: one entry that is not a number leaves the
            // default in place.
            if (numeric)
                info.fontMatrix = m;
        }
    }
    if (subtype == "/Type0") {
        const std::string encoding = font.get("/Encoding").name();
        // Drops the leading slash: "/Identity-V" is kept as "Identity-V", whose ending vertical()
        // tests.
        if (!encoding.empty())
            info.cidEncoding = encoding.substr(1);
    }
    return info;
}

PdfObject PdfDocument::optionalContentConfig() const
{
    return guardQpdf([&] {
        PdfObject root = wrapObject(d_->qpdf->getRoot());
        return root.get("/OCProperties").get("/D");
    });
}

namespace {

// Appends groups in document order with their nesting level: [A [B C] D] gives A at 0, B and C at
// 1, D at 0.
void flattenOrder(const PdfDocument& doc, const PdfObject& array, int level, std::set<std::pair<int, int>>& seen,
    std::vector<PdfOrderItem>& items)
{
    if (level >= kMaxDepth)
        return;
    // The set spans the whole walk, so an indirect array used twice is listed only where it first
    // stands, and a loop ends.
    if (array.isIndirect() && !seen.insert({ array.objectNumber(), array.generation() }).second)
        return;
    const int count = array.size();
    for (int i = 0; i < count; ++i) {
        const PdfObject item = array.at(i);
        if (item.isArray()) {
            flattenOrder(doc, item, level + 1, seen, items);
        } else if (item.isDictionary() && (item.typeName() == "/OCG" || doc.ocgId(item) > 0)) {
            // A group counts by its type or by being known from OCGs, and once for each place it
            // stands in, so one listed twice gives two items.
            items.push_back(PdfOrderItem { 1, item, item.get("/Name").textUtf8(), level });
        }
    }
}

} // namespace

std::vector<PdfOrderItem> PdfDocument::orderItems(const PdfObject& config) const
{
    // Layer numbers come from this list, and stored layer-visibility strings hold one character
    // per layer number, so the counting must never change: walk Order depth-first in document
    // order and count each optional-content group where it stands; labels (strings) and the
    // nested arrays themselves are not counted, an array's groups are counted in its place.
    std::vector<PdfOrderItem> items;
    std::set<std::pair<int, int>> seen;
    flattenOrder(*this, config.get("/Order"), 0, seen, items);
    return items;
}

void PdfDocument::loadOptionalContent()
{
    guardQpdf([&] {
        PdfObject props = wrapObject(d_->qpdf->getRoot()).get("/OCProperties");
        const PdfObject list = props.get("/OCGs");
        const int count = list.size();
        for (int i = 0; i < count; ++i) {
            PdfObject ocg = list.at(i);
            // A direct dictionary has no object number to be found by again. Skipped and repeated
            // entries use up no identifier: for A, a direct one, B, A, the result is A = 1 and B =
            // 2.
            if (!ocg.isIndirect() || !ocg.isDictionary())
                continue;
            const QPDFObjGen og = handleOf(ocg).getObjGen();
            if (d_->ocgIds.count(og))
                continue;
            d_->ocgs.push_back(ocg);
            d_->ocgIds[og] = static_cast<int>(d_->ocgs.size());
        }
        const PdfObject config = props.get("/D");
        // Only OFF starts the groups hidden; a missing or different BaseState starts them shown.
        const bool baseOn = config.get("/BaseState").name() != "/OFF";
        for (size_t i = 0; i < d_->ocgs.size(); ++i)
            d_->states.push_back(PdfOcgState { d_->ocgs[i], static_cast<int>(i + 1), baseOn });
        auto apply = [&](const char* key, bool show) {
            const PdfObject groups = config.get(key);
            const int n = groups.size();
            for (int i = 0; i < n; ++i) {
                // Needs the id map finished above. A group not in OCGs gives 0 and is passed over.
                const int id = ocgId(groups.at(i));
                if (id > 0)
                    d_->states[static_cast<size_t>(id - 1)].show = show;
            }
        };
        apply("/ON", true);
        // Applied last, so a group named in both lists ends up hidden.
        apply("/OFF", false);
    });
}

int PdfDocument::ocgId(const PdfObject& ocg) const
{
    if (!ocg.isIndirect())
        return 0;
    const auto it = d_->ocgIds.find(handleOf(ocg).getObjGen());
    return it == d_->ocgIds.end() ? 0 : it->second;
}

PdfObject PdfDocument::ocgById(int id) const
{
    if (id < 1 || id > static_cast<int>(d_->ocgs.size()))
        return {};
    return d_->ocgs[static_cast<size_t>(id - 1)];
}

// The reference stays valid as long as the document, and shows later changes made by
// setOcgVisible.
const std::vector<PdfOcgState>& PdfDocument::ocgStates() const
{
    return d_->states;
}

// An unknown identifier answers false, the same as a hidden group.
bool PdfDocument::ocgVisible(int id) const
{
    if (id < 1 || id > static_cast<int>(d_->states.size()))
        return false;
    return d_->states[static_cast<size_t>(id - 1)].show;
}

// Changes the state held in memory, not the PDF's own configuration; unknown identifiers are
// ignored.
void PdfDocument::setOcgVisible(int id, bool visible)
{
    if (id >= 1 && id <= static_cast<int>(d_->states.size()))
        d_->states[static_cast<size_t>(id - 1)].show = visible;
}

} // namespace zorvex
