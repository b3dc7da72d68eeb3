#pragma once

#include "tests/pdf_text_builder.h"
#include "tests/viewers/pdf_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zorvex::test {

// One page parsed through the driver, as the PDF library object runs it.
struct ParsedPage {
    std::unique_ptr<SingleDocumentLibrary> library;
    std::unique_ptr<TQuickPDFParser> parser = std::make_unique<TQuickPDFParser>();
    int result = 0;

    // Every entity of every layer, in content order.
    std::vector<TKroPDFEntity> entities() const
    {
        std::vector<TKroPDFEntity> all;
        for (const TKroPDFEntityArray& layer : parser->Entities()) {
            for (int i = 0; i < layer.size(); ++i)
                all.push_back(layer.at(i));
        }
        std::sort(all.begin(), all.end(),
            [](const TKroPDFEntity& a, const TKroPDFEntity& b) { return a.FEntityNumber < b.FEntityNumber; });
        return all;
    }
};

inline ParsedPage parsePdf(const OnePagePdf& pdf, double dpi = 72)
{
    ParsedPage page;
    page.library = std::make_unique<SingleDocumentLibrary>(PdfDocument::openMemory(pdf.build()));
    page.parser->SetDocument(1);
    page.result = page.library->parse(*page.parser, 1, dpi);
    return page;
}

// Content on a page whose document has one optional-content group, so that ungrouped content
// lands in layer 1.
inline ParsedPage parseContent(const std::string& content, const std::string& resources = {}, double dpi = 72)
{
    OnePagePdf pdf;
    pdf.content = content;
    pdf.resources = resources;
    pdf.layerNames = { "Walls" };
    return parsePdf(pdf, dpi);
}

inline std::vector<TKroEntityPoint> pts(std::initializer_list<std::tuple<double, double, TKroEntityPointType>> list)
{
    std::vector<TKroEntityPoint> out;
    for (const auto& [x, y, t] : list)
        out.push_back({ { x, y }, t });
    return out;
}

} // namespace zorvex::test
