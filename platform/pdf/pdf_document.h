#pragma once

#include "platform/pdf/pdf_object.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A loaded PDF document as the content parser sees it: pages with their inherited attributes and
// boxes, decoded content, resources, fonts and the optional-content configuration with its view
// state. Backed by qpdf, which only reads objects and decodes streams.
namespace zorvex {

// How deep `q` may nest graphics states in one page before the rest of its content is left out,
// by the content parser and the renderer alike. Writers are told to keep within 28; a writer that
// forgets its `Q`s nests one level per object and may reach thousands. Every level costs a saved
// state (some kilobytes in the renderer), and a megabyte of `q`s would nest half a million.
constexpr std::size_t MaxGraphicsStateDepth = 10000;

// A page box in default user space, corners ordered so that x1 <= x2 and y1 <= y2.
struct PdfRect {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// One optional-content group of the flattened Order list of a configuration.
struct PdfOrderItem {
    int type = 1; // 1: an optional-content group
    PdfObject ocg;
    std::string label; // the group's name, UTF-8
    int level = 0; // nesting depth of the Order array the item stands in
};

// Whether a group is shown, for the groups the document lists.
struct PdfOcgState {
    PdfObject ocg;
    int id = 0;
    bool show = true;
};

// What the parser needs of a font resource.
struct PdfFontInfo {
    bool valid = false; // the resource is a font dictionary
    bool type3 = false;
    std::array<double, 6> fontMatrix { 0.001, 0, 0, 0.001, 0, 0 };
    std::string cidEncoding; // Type 0 encoding name without "/", e.g. "Identity-V"
    bool vertical() const;
};

class PdfPage {
public:
    PdfPage() = default; // a page of no document: every look-up answers null
    PdfPage(PdfObject dictionary);

    bool isNull() const { return dict_.isNull(); }
    const PdfObject& dictionary() const { return dict_; }
    // The page's own entry, or the nearest one up its Parent chain.
    PdfObject attribute(std::string_view key) const;
    // A box attribute when it is an array of four numbers.
    std::optional<PdfRect> box(std::string_view key) const;
    // The box that bounds the page as shown, unrotated: boxType 1 MediaBox, 2 CropBox, 3 BleedBox,
    // 4 TrimBox, 5 ArtBox; a missing CropBox falls back to the MediaBox and the others to the
    // CropBox, then the MediaBox; both default to Letter. Clipped to the media box, so it may be
    // empty (x2 <= x1 or y2 <= y1). The bitmap a page renders to and the parsed entities both
    // take their size from this box.
    PdfRect visibleBox(int boxType) const;
    // /Rotate in quarter turns as 0, 90, 180 or 270 (clockwise).
    int rotation() const;
    // All content streams decoded and joined, as the page's content text.
    std::string contents() const;
    PdfObject resources() const { return attribute("/Resources"); }
    // An entry of a resource category ("Font", "ColorSpace", "ExtGState", "Properties").
    PdfObject resource(std::string_view category, std::string_view name) const;

private:
    PdfObject dict_;
};

class PdfDocument {
public:
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Throws PdfError when the file cannot be read as a PDF.
    static std::unique_ptr<PdfDocument> openFile(const std::string& fileName, const std::string& password = {});
    static std::unique_ptr<PdfDocument> openMemory(
        std::string bytes, const std::string& description = "memory", const std::string& password = {});
    // The same over bytes that others read too (the renderer opens the same buffer).
    static std::unique_ptr<PdfDocument> openShared(std::shared_ptr<const std::string> bytes,
        const std::string& description = "memory", const std::string& password = {});

    int pageCount() const;
    // Page 1..pageCount; throws PdfError outside.
    PdfPage page(int pageNumber) const;

    PdfObject objectById(int objectNumber, int generation) const;
    // An object reference written as text ("12 0 R"); null when the text is no reference.
    PdfObject parseReference(std::string_view text) const;

    PdfFontInfo fontInfo(const PdfObject& font) const;

    // The default optional-content configuration (/OCProperties /D); null without one.
    PdfObject optionalContentConfig() const;
    // The groups of a configuration's Order entry, see the .cpp for how they are counted.
    std::vector<PdfOrderItem> orderItems(const PdfObject& config) const;
    // Our identifier of a group: its position 1.. in /OCProperties /OCGs; 0 for anything else.
    int ocgId(const PdfObject& ocg) const;
    PdfObject ocgById(int id) const;
    // Every listed group with its visibility: the default configuration's state, then user changes.
    const std::vector<PdfOcgState>& ocgStates() const;
    bool ocgVisible(int id) const;
    void setOcgVisible(int id, bool visible);

    struct Impl;

private:
    explicit PdfDocument(std::unique_ptr<Impl> impl);
    void loadOptionalContent();
    std::unique_ptr<Impl> d_;
};

} // namespace zorvex
