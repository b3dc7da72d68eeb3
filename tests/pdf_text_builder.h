#pragma once

#include <map>
#include <string>
#include <vector>

// Small PDF files written as text, with a correct cross-reference table, for tests, benchmarks
// and fuzz targets that need a document around a content stream.
namespace zorvex::test {

class PdfTextBuilder {
public:
    // Reserves an object number to fill later with set().
    int reserve() { return ++last_; }
    void set(int number, std::string body) { objects_[number] = std::move(body); }
    int add(std::string body)
    {
        const int n = reserve();
        set(n, std::move(body));
        return n;
    }
    // A stream object; dict holds the entries besides /Length.
    int addStream(const std::string& data, const std::string& dict = {})
    {
        return add("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    }
    static std::string ref(int number) { return std::to_string(number) + " 0 R"; }

    std::string build(int root) const
    {
        std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        std::vector<size_t> offsets(static_cast<size_t>(last_) + 1, 0);
        for (const auto& [number, body] : objects_) {
            offsets[static_cast<size_t>(number)] = out.size();
            out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
        }
        const size_t xref = out.size();
        out += "xref\n0 " + std::to_string(last_ + 1) + "\n0000000000 65535 f \n";
        for (int n = 1; n <= last_; ++n) {
            char line[32];
            const bool used = objects_.count(n) != 0;
            std::snprintf(line, sizeof line, "%010zu 00000 %c \n", used ? offsets[static_cast<size_t>(n)] : size_t(0),
                used ? 'n' : 'f');
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(last_ + 1) + " /Root " + ref(root) + " >>\nstartxref\n"
            + std::to_string(xref) + "\n%%EOF\n";
        return out;
    }

private:
    int last_ = 0;
    std::map<int, std::string> objects_;
};

struct PdfPageSpec {
    std::string content;
    std::string entries = "/MediaBox [0 0 612 792]"; // more page dictionary entries
};

// A document of several pages without optional content.
inline std::string pagesPdf(const std::vector<PdfPageSpec>& pages)
{
    PdfTextBuilder b;
    const int catalog = b.reserve();
    const int tree = b.reserve();
    std::string kids;
    for (const PdfPageSpec& page : pages) {
        const int contents = b.addStream(page.content);
        const int dict = b.add("<< /Type /Page /Parent " + PdfTextBuilder::ref(tree) + " /Contents "
            + PdfTextBuilder::ref(contents) + " /Resources << >> " + page.entries + " >>");
        kids += PdfTextBuilder::ref(dict) + " ";
    }
    b.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    b.set(catalog, "<< /Type /Catalog /Pages " + PdfTextBuilder::ref(tree) + " >>");
    return b.build(catalog);
}

// A document of one page around the given content. Resources, page entries and catalog entries
// are written as they stand; layerNames gives optional-content groups listed in /OCGs and, in
// order, in /Order (orderText replaces that Order when given, naming groups as @1, @2, ...).
struct OnePagePdf {
    std::string content;
    std::string resources;
    std::string pageEntries;
    std::vector<std::string> layerNames;
    std::string orderText;
    std::string propertiesExtra; // more entries of the Properties resource dictionary
    std::string configExtra; // more entries of /OCProperties /D
    // Extra objects the text refers to as @@1, @@2, ... (object bodies).
    std::vector<std::string> extraObjects;

    std::string build() const
    {
        PdfTextBuilder b;
        const int catalog = b.reserve();
        const int pages = b.reserve();
        const int page = b.reserve();
        std::vector<int> ocgs;
        for (const std::string& name : layerNames)
            ocgs.push_back(b.add("<< /Type /OCG /Name (" + name + ") >>"));
        std::vector<int> extras;
        for (size_t i = 0; i < extraObjects.size(); ++i)
            extras.push_back(b.reserve());
        auto expand = [&](std::string text) {
            for (size_t i = extras.size(); i-- > 0;)
                replaceAll(text, std::string("@@").append(std::to_string(i + 1)), PdfTextBuilder::ref(extras[i]));
            for (size_t i = ocgs.size(); i-- > 0;)
                replaceAll(text, std::string("@").append(std::to_string(i + 1)), PdfTextBuilder::ref(ocgs[i]));
            return text;
        };
        for (size_t i = 0; i < extraObjects.size(); ++i)
            b.set(extras[i], expand(extraObjects[i]));
        const int contents = b.addStream(expand(content));
        std::string props;
        for (size_t i = 0; i < ocgs.size(); ++i)
            props += " /L" + std::to_string(i + 1) + " " + PdfTextBuilder::ref(ocgs[i]);
        props += " " + expand(propertiesExtra);
        b.set(page,
            "<< /Type /Page /Parent " + PdfTextBuilder::ref(pages) + " /Contents " + PdfTextBuilder::ref(contents)
                + " /Resources << " + expand(resources) + " /Properties <<" + props + " >> >> " + expand(pageEntries)
                + " >>");
        b.set(pages, "<< /Type /Pages /Kids [" + PdfTextBuilder::ref(page) + "] /Count 1 >>");
        std::string catalogText = "<< /Type /Catalog /Pages " + PdfTextBuilder::ref(pages);
        if (!ocgs.empty() || !orderText.empty()) {
            std::string list;
            for (int n : ocgs)
                list += PdfTextBuilder::ref(n) + " ";
            const std::string order = orderText.empty() ? "[" + list + "]" : expand(orderText);
            catalogText += " /OCProperties << /OCGs [" + list + "] /D << /Order " + order + " " + expand(configExtra)
                + " >> >>";
        }
        b.set(catalog, catalogText + " >>");
        return b.build(catalog);
    }

    static void replaceAll(std::string& text, const std::string& from, const std::string& to)
    {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
};

} // namespace zorvex::test
