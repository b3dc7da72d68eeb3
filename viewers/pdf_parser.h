#pragma once

#include "platform/pdf/pdf_color_space.h"
#include "platform/pdf/pdf_document.h"
#include "viewers/pdf_entity.h"
#include "viewers/pdf_parse_picasso.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorvex {

// A PDF matrix applied to row vectors: x' = eM11·x + eM21·y + eDx, y' = eM12·x + eM22·y + eDy.
struct TPDFXForm {
    double eM11 = 1;
    double eM12 = 0;
    double eM21 = 0;
    double eM22 = 1;
    double eDx = 0;
    double eDy = 0;

    friend bool operator==(const TPDFXForm&, const TPDFXForm&) = default;
};

// A × B: the transform that applies A first, then B.
TPDFXForm operator*(const TPDFXForm& A, const TPDFXForm& B);
inline TKroRealPoint transformPoint(const TPDFXForm& m, double x, double y)
{
    return { m.eM11 * x + m.eM21 * y + m.eDx, m.eM12 * x + m.eM22 * y + m.eDy };
}

// A colour as the PostScript command that sets it ("0.5 setgray", "1 0 0 setrgbcolor"), kept as
// its parts so that saving the graphics state copies no text.
struct TKroColorCommand {
    enum Kind : std::uint8_t { Gray, Rgb, Cmyk, Name } kind = Gray;
    std::uint8_t count = 1;
    std::array<double, 4> values { 0, 0, 0, 0 };
    std::uint32_t name = 0; // Name: the colorant, as a parser name id
};

// One graphics-state level. Texts (colour spaces, font name) are name ids of the parser.
struct TKroPDFGraphicsState {
    double XPos = 110;
    double YPos = 700;
    TColor FillColor = 0;
    TKroColorCommand FillColorEPS;
    std::array<double, 4> FillColorCMYK { 0, 0, 0, 0 };
    bool FillPattern = false; // patterns are not resolved
    TColor StrokeColor = 0;
    TKroColorCommand StrokeColorEPS;
    std::uint32_t FillColorSpace = 0;
    std::uint32_t StrokeColorSpace = 0;
    bool StrokePattern = false;
    std::uint32_t AlternateFillCS = 0;
    double LineWidth = 1.0;
    int LineCap = 0;
    int LineJoin = 0;
    double MiterLimit = 10.0;
    TPDFXForm CTM;
    TPDFXForm TM;
    TPDFXForm TLM;
    double TextScaling = 100.0;
    double TextSize = 12.0;
    std::uint32_t TextFont = 0;
    double TextLeading = 0;
    double TextRotation = 0; // radians
    double CharSpacing = 0;
    double WordSpacing = 0;
    double TextRise = 0;
    int TextRenderingMode = 0;
    double StrokeAlpha = 1.0;
    double FillAlpha = 1.0;
    std::uint8_t FillMode = 0; // 0 none, 1 nonzero winding, 2 even-odd
    std::uint8_t BlendMode = 0; // Normal 0 ... Exclusion 11
    int ClipRegion = 0;
    double DashPhase = 0;
    std::vector<double> DashArray;
    bool Knockout = false;
    bool Softmask = false;
};

struct TKroMCStackEntry {
    bool Visible = true;
    int Layer = 1;
};

// The content interpreter for one page: reads the decoded content token by token, keeps the
// graphics state and emits one entity per painted path, shown string and inline image into the
// entity arrays of the layer its optional-content section names. Text and colour operators are
// in pdf_parser_text.cpp.
class TPDFParser {
public:
    TPDFParser();
    ~TPDFParser();
    TPDFParser(const TPDFParser&) = delete;
    TPDFParser& operator=(const TPDFParser&) = delete;

    // Inputs. Without a document the page has no resources; without a page dictionary the page
    // is 612 × 792 points.
    void SetPdfDocument(const PdfDocument* value) { doc_ = value; }
    void SetPageDict(PdfPage value) { pageDict_ = std::move(value); }
    void SetPageString(std::string_view value) { pageString_ = value; }
    void SetOCGStateList(const std::vector<PdfOcgState>* value) { ocgStateList_ = value; }
    void SetDPI(double value) { dpi_ = value; }
    double DPI() const { return dpi_; }
    void SetCropType(int value) { cropType_ = value; }
    int CropType() const { return cropType_; }
    void SetDocument(int value) { document_ = value; }
    int Document() const { return document_; }
    // The layer count is the size of the entity arrays, fixed by the caller.
    void SetEntities(TKroPDFEntityArrayByLayer* value) { entities_ = value; }
    void SetLayerTable(const TLayerOCGArray* value) { layerTable_ = value; }

    // Parses the page. Reading the page's boxes may throw PdfError; a failure while the content
    // is interpreted ends the interpretation, keeps the entities emitted so far, fills ErrorDesc
    // and answers false.
    bool Parse();

    const std::string& ErrorDesc() const { return errorDesc_; }
    // The content nested graphics states deeper than MaxGraphicsStateDepth: it was interpreted
    // up to the `q` that went deeper, and the rest was left out.
    bool StatesTooDeep() const { return statesTooDeep_; }
    const std::string& LayerString() const { return layerString_; }
    int EntityNo() const { return entityNo_; }
    // The layers named by the content (the numbers of LayerString), ascending.
    std::vector<int> UsedLayers() const;
    int MaxX() const { return maxX_; }
    int MaxY() const { return maxY_; }
    const TPDFXForm& StartMatrix() const { return StartMatrix_; }
    const TPDFXForm& CanvasMat() const { return CanvasMat_; }
    const TKroPDFGraphicsState& GraphicsState() const { return gs_; }
    std::size_t OperandCount() const { return operands_.size(); }

    // Texts behind name ids, and the colour commands as text.
    const std::string& NameText(std::uint32_t id) const { return names_[id]; }
    std::string ColorCommandText(const TKroColorCommand& command) const;

    // Lexical helpers, exposed for their own tests.
    static double ReadNumber(std::string_view token);
    static std::string DecodeLiteralString(std::string_view token);
    static std::string DecodeHexString(std::string_view token);

private:
    struct FontData {
        PdfFontInfo info;
    };
    struct PropertyData {
        enum Kind { None, Ocg, Ocmd } kind = None;
        int objectNumber = -1; // OCG found in the view state
        bool visible = true;
    };

    // Set-up and tokens
    void setupPage();
    // A token, with the number it reads as (ReadNumber of its text), taken while it was scanned;
    // no text at the end of the content.
    struct Token {
        std::string_view text;
        double number = 0;
        bool isNumber = false;
    };
    Token nextToken();
    // Where a string, dictionary or array bracket starting at At ends.
    std::size_t specialTokenEnd(std::size_t At) const;
    void skipInlineImage();
    void interpret();
    void execute(std::string_view op);

    // Operands: each token with the number it reads as.
    struct Operand {
        std::string_view text;
        double number = 0;
    };
    std::string_view popText();
    double popNumber()
    {
        if (operands_.empty())
            return 0;
        const double n = operands_.back().number;
        operands_.pop_back();
        return n;
    }
    void readArray();

    // Paths and entities
    TKroRealPoint toDevice(double x, double y) const { return transformPoint(CanvasMat_, x, y); }
    void beginPathIfClosed();
    // In the class: run for every stroke and fill, and a member defined in the source is not
    // inlined in a position-independent library.
    void strokeSetup()
    {
        Picasso.SetStrokeColor(gs_.StrokeColor);
        // Most strokes of a page share their matrix and width: the device width is worked out
        // again only when either changed.
        if (!(CanvasMat_ == widthMatrix_) || gs_.LineWidth != widthOf_ || !widthKnown_) {
            const TKroRealPoint a = toDevice(0, 0);
            const TKroRealPoint b = toDevice(0, gs_.LineWidth);
            deviceWidth_ = std::hypot(b.X - a.X, b.Y - a.Y);
            widthMatrix_ = CanvasMat_;
            widthOf_ = gs_.LineWidth;
            widthKnown_ = true;
        }
        Picasso.SetLineWidth(deviceWidth_);
    }
    void setFillMode(std::uint8_t mode)
    {
        gs_.FillMode = mode;
        Picasso.SetFillMode(mode);
    }
    void emitEntity(TKroPDFEntityType kind, const TKroPDFEntityArray::TextFields* text = nullptr);
    void emitPath(TKroPDFEntityType kind);
    // The id of name Id in the names of layer Layer's entity array, given it there the first time.
    std::uint32_t newLocalName(std::size_t Layer, std::uint32_t Id);

    // Graphics state
    void saveState();
    void restoreState();
    void applyExtGState(std::string_view name);
    void setDash(double phase, std::size_t first, std::size_t count);

    // Marked content
    void beginMarkedContent(bool withProperties);
    void endMarkedContent();
    const PropertyData& propertyData(std::string_view name);

    // Text, fonts and colours (pdf_parser_text.cpp)
    void showText(std::size_t first);
    void loadFont();
    std::uint32_t resolveColorSpace(std::string_view operand);
    void setColor(bool fill);
    void setPatternName(bool fill, std::string_view pattern);
    void nextLine();

    std::uint32_t intern(std::string_view text);
    PdfObject resource(std::string_view category, std::string_view name) const;

    // Inputs
    const PdfDocument* doc_ = nullptr;
    PdfPage pageDict_;
    std::string_view pageString_;
    const std::vector<PdfOcgState>* ocgStateList_ = nullptr;
    double dpi_ = 72;
    int cropType_ = 2;
    int document_ = 0;
    TKroPDFEntityArrayByLayer* entities_ = nullptr;
    const TLayerOCGArray* layerTable_ = nullptr;

    // Results
    std::string errorDesc_;
    bool statesTooDeep_ = false;
    std::string layerString_;
    int entityNo_ = 0;
    std::vector<bool> usedLayers_;
    int maxX_ = 0;
    int maxY_ = 0;
    TPDFXForm StartMatrix_;
    TPDFXForm CanvasMat_;

    // Interpretation state
    const char* text_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::vector<Operand> operands_;
    std::size_t arrayCount_ = 0;
    TKroPDFGraphicsState gs_;
    std::vector<TKroPDFGraphicsState> stateStack_;
    std::vector<TKroMCStackEntry> mcStack_;
    bool visible_ = true;
    int layer_ = 1;
    bool pathOpen_ = false;
    // The stroke width in device units, for the matrix and width it was worked out for.
    TPDFXForm widthMatrix_;
    double widthOf_ = 0;
    double deviceWidth_ = 0;
    bool widthKnown_ = false;
    bool colorsLocked_ = false; // set by d1 for the rest of the content
    TPDFParsePicasso Picasso;

    // Name ids: index 0 is the empty text
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::uint32_t> nameIds_;
    std::vector<std::vector<std::uint32_t>> layerNameIds_; // per layer: name id -> array id + 1

    // Per-parse caches of resolved resources
    std::unordered_map<std::string, FontData> fonts_;
    const FontData* currentFont_ = nullptr;
    std::unordered_map<std::string, std::uint32_t> colorSpaceNames_;
    std::vector<std::unique_ptr<PdfColorSpace>> intCasts_; // handle = base + position
    std::unordered_map<std::string, PropertyData> properties_;
    std::unordered_map<int, int> layerOfObject_; // OCG object number -> first layer 1..N
    std::unordered_map<long long, bool> ocgShown_; // object number and generation -> Show
};

// Handles of cached colour-space objects start here; names like "Separation1476395008" carry them.
constexpr std::uint32_t kColorSpaceHandleBase = 1476395008u;

} // namespace zorvex
