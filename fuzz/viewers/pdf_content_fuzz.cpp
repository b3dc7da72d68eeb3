// Arbitrary bytes as the content of a page whose document has layers, fonts, colour spaces of
// every kind and graphics-state resources: the parser never crashes or hangs, numbers its
// entities in order and keeps every entity in the layer it is stored under.
#include "tests/pdf_text_builder.h"
#include "viewers/pdf_parser.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using namespace zorvex;

// Keeps the document and the layer table made from it in one object, which owns both while a
// parser works with pointers to them.
struct Page {
    std::unique_ptr<PdfDocument> doc;
    TLayerOCGArray table;
};

// Builds the page on the first call and hands the same one to every later input, so that an input
// costs only its own parse and the table's address holds for the whole run.
const Page& page()
{
    static const Page p = [] {
        test::OnePagePdf pdf;
        pdf.layerNames = { "A", "B", "C" };
        pdf.orderText = "[@2 [(Label) @1] @3]";
        pdf.pageEntries = "/Rotate 90 /CropBox [10 10 500 700]";
        pdf.extraObjects = {
            "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length 15 >>\nstream\n{ pop dup dup }\n"
            "endstream",
            "<< /N 3 /Length 0 >>\nstream\n\nendstream",
            "<< /Type /OCMD /OCGs [@1 @2] /P /AllOn >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        };
        pdf.propertiesExtra = "/MD @@3";
        pdf.resources
            = "/Font << /F1 << /Type /Font /Subtype /Type1 >> /T3 << /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 "
              "0.01 0 0] >> /V << /Type /Font /Subtype /Type0 /Encoding /Identity-V >> >> "
              "/ColorSpace << /Sep [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
              "/C1 [0 1 0 0] /N 1 >>] /Idx [/Indexed /DeviceRGB 1 <FF000000FF00>] /DN [/DeviceN [/A /B] /DeviceRGB "
              "@@1] /L [/Lab << >>] /ICC [/ICCBased @@2] /P [/Pattern /DeviceRGB] >> "
              "/ExtGState << /G1 << /LW 3 /Font [@@4 8] /D [[1 2] 0] /BM /Screen >> >>";
        Page built;
        built.doc = PdfDocument::openMemory(pdf.build());
        const auto items = built.doc->orderItems(built.doc->optionalContentConfig());
        // One slot more than there are order items: item i goes to slot i + 1, and slot 0 keeps no
        // layer. The last check relies on this when it demands that no entity is stored under 0.
        built.table.resize(items.size() + 1);
        for (size_t i = 0; i < items.size(); ++i) {
            built.table[i + 1].OCG = built.doc->ocgId(items[i].ocg);
            built.table[i + 1].ObjectNumber = items[i].ocg.objectNumber();
        }
        return built;
    }();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Page& p = page();
    const std::string content(reinterpret_cast<const char*>(data), size);
    // One array for each table slot, so that an entity's layer number is also its index here.
    TKroPDFEntityArrayByLayer arrays(p.table.size());
    TPDFParser parser;
    parser.SetPdfDocument(p.doc.get());
    parser.SetPageDict(p.doc->page(1));
    parser.SetPageString(content);
    parser.SetOCGStateList(&p.doc->ocgStates());
    parser.SetEntities(&arrays);
    parser.SetLayerTable(&p.table);
    // The input's length picks the resolution: 7 bytes parse at 96, 8 bytes at 0.
    parser.SetDPI(size % 2 ? 96 : 0);
    parser.Parse();

    int count = 0;
    for (size_t layer = 0; layer < arrays.size(); ++layer) {
        const TKroPDFEntityArray& array = arrays[layer];
        // Starts below 0, so that an entity numbered 0 still passes the test for rising numbers.
        int previous = -1;
        for (int i = 0; i < array.size(); ++i) {
            const TKroPDFEntity e = array.at(i);
            if (e.FLayer != static_cast<int>(layer) || e.FEntityNumber <= previous
                || array.indexOfNumber(e.FEntityNumber) != i)
                std::abort();
            previous = e.FEntityNumber;
            ++count;
        }
    }
    // The sum over the layers must equal the parser's own count, which shows up an entity that was
    // dropped or stored twice.
    if (count != parser.EntityNo() || !arrays[0].empty())
        std::abort();
    return 0;
}
