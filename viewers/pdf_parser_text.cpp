// Text showing, fonts and colours of the content interpreter.
#include "viewers/pdf_parser.h"

#include "platform/core/number_text.h"
#include "platform/pdf/pdf_text_string.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zorvex {

namespace {

// Maps a colour part in the range 0 to 1 onto 0 to 255, so 0.5 gives 127.5 and then 128. Values
// outside the range are clamped first, which keeps the result within a byte.
int channel(double v)
{
    // std::clamp hands NaN back unchanged, and turning that into an integer has no defined result,
    // so non-finite values become 0 here.
    if (!std::isfinite(v))
        return 0;
    return roundHalfEvenInt(std::clamp(v, 0.0, 1.0) * 255);
}

TColor rgbColor(double r, double g, double b)
{
    return RGB(static_cast<std::uint8_t>(channel(r)), static_cast<std::uint8_t>(channel(g)),
        static_cast<std::uint8_t>(channel(b)));
}

// Space names can carry a handle or a pattern name after the family, as in "Pattern:/P1", so
// setColor tests only how they begin.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Writes at most three decimals and drops the zeros at the end: 0.5 goes from "0.500" to "0.5",
// and 1 from "1.000" through "1." to "1". Non-finite values are written as 0.
std::string epsNumber(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", std::isfinite(v) ? v : 0.0);
    std::string s(buffer);
    // The decimal point stops this loop, so the zeros of a whole number such as 100 are kept.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A small negative value such as -0.0001 prints as "-0.000" and is cut down to "-0" by the
    // steps above.
    if (s == "-0")
        s = "0";
    return s;
}

} // namespace

std::string TPDFParser::ColorCommandText(const TKroColorCommand& command) const
{
    // A named colorant has no numbers and no operator; its name is the whole text.
    if (command.kind == TKroColorCommand::Name)
        return names_[command.name];
    std::string text;
    for (std::size_t i = 0; i < command.count; ++i)
        text += epsNumber(command.values[i]) + " ";
    switch (command.kind) {
    case TKroColorCommand::Gray:
        text += "setgray";
        break;
    case TKroColorCommand::Rgb:
        text += "setrgbcolor";
        break;
    case TKroColorCommand::Cmyk:
        text += "setcmykcolor";
        break;
    case TKroColorCommand::Name:
        break;
    }
    return text;
}

// The shift is multiplied in on the left, so it is measured in the units of the line matrix: with
// TLM scaled by 2 and a leading of 12, the line moves by 24. TM restarts from TLM, which drops the
// advance that showText added on the current line.
void TPDFParser::nextLine()
{
    gs_.TLM = TPDFXForm { 1, 0, 0, 1, 0, -gs_.TextLeading } * gs_.TLM;
    gs_.TM = gs_.TLM;
}

// Looks up the font named by the graphics state, either an indirect reference ending in " R" or a
// resource name starting with a slash. The result is cached even when it is not valid, so a
// missing font is looked up once per name. currentFont_ may point into the map because inserting
// into an unordered_map does not move its elements.
void TPDFParser::loadFont()
{
    const std::string& name = names_[gs_.TextFont];
    auto it = fonts_.find(name);
    if (it == fonts_.end()) {
        FontData data;
        if (doc_) {
            PdfObject font;
            if (name.size() > 2 && name.compare(name.size() - 2, 2, " R") == 0)
                font = doc_->parseReference(name);
            else if (!pageDict_.resources().isNull() && !name.empty() && name.front() == '/')
                font = resource("/Font", name);
            data.info = doc_->fontInfo(font);
        }
        it = fonts_.emplace(name, data).first;
    }
    // A font that cannot be found leaves the current one in place.
    if (it->second.info.valid)
        currentFont_ = &it->second;
}

// Shows the operands from index first onwards: strings become text entities, numbers become shifts
// of the text position. Without a font or with size 0 nothing is emitted and TM stays put.
void TPDFParser::showText(std::size_t first)
{
    if (!currentFont_ || gs_.TextSize == 0)
        return;
    const PdfFontInfo& font = currentFont_->info;
    Picasso.NullPath();
    const double e = font.type3 ? 1 : 1000;
    const bool vertical = font.vertical();
    const double s = 1; // glyph scaling: we measure no glyphs, so text space is taken as is
    // The stroke width has to be set before CanvasMat_ is replaced below, since strokeSetup
    // measures it through that matrix.
    setFillMode(0);
    strokeSetup();

    const TPDFXForm saved = CanvasMat_;
    // The matrices are put on from the outside in. A glyph point passes through the size and
    // scaling first, then the Type 3 font matrix if there is one, then TM and last the canvas
    // matrix.
    CanvasMat_ = gs_.TM * CanvasMat_;
    if (font.type3) {
        const auto& m = font.fontMatrix;
        CanvasMat_ = TPDFXForm { m[0], m[1], m[2], m[3], m[4], m[5] } * CanvasMat_;
    }
    // Glyph units are thousandths unless the font is Type 3, whose own matrix does the scaling.
    // Size 12 at scaling 100 gives a factor of 0.012.
    CanvasMat_ = TPDFXForm { gs_.TextSize / e * gs_.TextScaling / 100, 0, 0, gs_.TextSize / e, 0, 0 } * CanvasMat_;
    const TPDFXForm& m = CanvasMat_;
    const double degrees = std::atan2(-m.eM12, m.eM11) * 57.29577951308232;
    const int rotation = std::isfinite(degrees) ? roundHalfEvenInt(degrees) : 0;

    double ox = 0;
    double oy = 0;
    for (std::size_t i = first; i < operands_.size(); ++i) {
        const std::string_view operand = operands_[i].text;
        const bool literal = !operand.empty() && operand.front() == '(';
        // A doubled angle bracket opens a dictionary, not a hex string.
        const bool hex = operand.size() >= 1 && operand.front() == '<' && (operand.size() < 2 || operand[1] != '<');
        if (literal || hex) {
            TKroPDFEntityArray::TextFields text;
            const std::string bytes = literal ? DecodeLiteralString(operand) : DecodeHexString(operand);
            // Codes for the font, one character each; a string behind a byte-order mark is text.
            text.Text = pdfTextHasByteOrderMark(bytes)
                ? pdfTextString(bytes)
                : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
            text.Mode = gs_.TextRenderingMode;
            text.Font = QString::fromLatin1(names_[gs_.TextFont].data(), static_cast<int>(names_[gs_.TextFont].size()));
            text.Size = gs_.TextSize;
            text.Scaling = gs_.TextScaling;
            text.Rotation = rotation;
            Picasso.NullPath();
            // m refers to CanvasMat_, which does not change inside the loop, so every string of
            // one call starts at the same point. The shifts in ox and oy reach TM only after the
            // loop.
            Picasso.MoveTo(m.eDx, m.eDy);
            emitEntity(pde_Text, &text);
            Picasso.NullPath();
            continue;
        }
        const double n = operands_[i].number;
        if (s == 0)
            continue;
        // The sign is turned because a positive number moves the text back. With a font that is
        // not Type 3, size 12 and scaling 100, -120 gives a term of 120 and later a tx of 1.44.
        double term = -n * e / 1000 / s * std::fabs(gs_.TextScaling) / 100;
        if (font.type3)
            term = font.fontMatrix[0] != 0 ? -n * e / 1000 / s * gs_.TextScaling / 100 / font.fontMatrix[0] : 0;
        (vertical ? oy : ox) += term;
    }
    CanvasMat_ = saved;

    const double tx = s * ox * gs_.TextSize / e * gs_.TextScaling / 100;
    const double ty = s * oy * gs_.TextSize / e * gs_.TextScaling / 100;
    // Only TM advances; TLM keeps the start of the line for nextLine.
    gs_.TM = TPDFXForm { 1, 0, 0, 1, tx, ty } * gs_.TM;
    arrayCount_ = 0;

    const int mode = gs_.TextRenderingMode;
    // Modes 1, 2, 5 and 6 stroke, 0, 2, 4 and 6 fill, and those above 3 also clip. CanvasMat_ is
    // restored by now, so the width is again measured outside text space.
    if (mode == 1 || mode == 2 || mode == 5 || mode == 6)
        strokeSetup();
    if (mode == 0 || mode == 2 || mode == 4 || mode == 6)
        setFillMode(1);
    if (mode > 3)
        Picasso.SetClippingPath(1);
    if (mode == 3 || mode == 7)
        Picasso.NullPath();
}

// Turns a colour-space operand into the id of a name that setColor can branch on. Device names and
// Pattern need no lookup; other results are cached by operand, including the DeviceRGB fallback
// for spaces that are not found or not handled.
std::uint32_t TPDFParser::resolveColorSpace(std::string_view operand)
{
    if (operand == "/DeviceRGB" || operand == "/DeviceGray" || operand == "/DeviceCMYK" || operand == "/Pattern")
        return intern(operand.substr(1));
    std::string key(operand);
    const auto cached = colorSpaceNames_.find(key);
    if (cached != colorSpaceNames_.end())
        return cached->second;

    std::string result = "DeviceRGB";
    const PdfObject space = resource("/ColorSpace", operand);
    if (space.isName()) {
        const std::string name = space.name();
        if (name == "/DeviceGray" || name == "/DeviceCMYK")
            result = name.substr(1);
    } else if (space.isArray()) {
        const std::string family = space.at(0).name();
        if (family == "/ICCBased") {
            const PdfObject stream = space.at(1);
            // A named alternate wins over the component count; without one, 1 means gray, 4 means
            // CMYK and any other count RGB.
            const std::string alternate = stream.get("/Alternate").name();
            if (!alternate.empty()) {
                result = alternate.substr(1);
            } else {
                const long long n = stream.get("/N").integer();
                result = n == 1 ? "DeviceGray" : n == 4 ? "DeviceCMYK" : "DeviceRGB";
            }
        } else if (family == "/CalGray") {
            result = "DeviceGray";
        } else if (family == "/Pattern") {
            result = "Pattern";
            const std::string base = space.at(1).name();
            if (!base.empty())
                result += "[" + base.substr(1) + "]";
        } else if (family == "/Separation" || family == "/Lab" || family == "/DeviceN" || family == "/Indexed") {
            // One object per resource name for the whole page, whatever the kind: a page that
            // switches colour space at every path must not pile up copies.
            if (auto object = PdfColorSpace::load(space)) {
                intCasts_.push_back(std::move(object));
                // The number encodes the position in intCasts_: the first object gets 1476395008,
                // the second 1476395009. setColor subtracts the base again, so entries must not be
                // moved or removed while such names are in use.
                result = family.substr(1) + std::to_string(kColorSpaceHandleBase + (intCasts_.size() - 1));
            }
        }
    }
    const std::uint32_t id = intern(result);
    colorSpaceNames_.emplace(std::move(key), id);
    return id;
}

// Appends the pattern to the current space name after a colon. An earlier pattern is cut off
// first, so "Pattern:/P1" followed by /P2 becomes "Pattern:/P2" and does not grow.
void TPDFParser::setPatternName(bool fill, std::string_view pattern)
{
    std::uint32_t& space = fill ? gs_.FillColorSpace : gs_.StrokeColorSpace;
    std::string name = names_[space];
    const auto colon = name.find(':');
    if (colon != std::string::npos)
        name.resize(colon);
    name += ':';
    name += pattern;
    space = intern(name);
}

// Takes the operands of a colour operator according to the current space and stores both the
// colour and its PostScript command. Once colours are locked it returns without touching operands
// or state.
void TPDFParser::setColor(bool fill)
{
    if (colorsLocked_)
        return;
    if (fill) {
        Picasso.SetBlendMode(gs_.BlendMode);
        gs_.FillPattern = false;
        gs_.AlternateFillCS = 0;
    } else {
        gs_.StrokePattern = false;
    }
    const std::string space = names_[fill ? gs_.FillColorSpace : gs_.StrokeColorSpace]; // intern() may move names_
    TColor color = 0;
    TKroColorCommand command;
    if (space == "DeviceRGB") {
        // Operands come off the stack last first, so the order of these declarations matters: "1 0
        // 0" yields b = 0, g = 0, r = 1. Missing operands read as 0.
        const double b = popNumber(), g = popNumber(), r = popNumber();
        color = rgbColor(r, g, b);
        command = { TKroColorCommand::Rgb, 3, { r, g, b, 0 }, 0 };
    } else if (space == "DeviceCMYK") {
        const double k = popNumber(), y = popNumber(), m = popNumber(), c = popNumber();
        double r, g, b;
        cmykToRgb(c, m, y, k, r, g, b);
        color = rgbColor(r, g, b);
        command = { TKroColorCommand::Cmyk, 4, { c, m, y, k }, 0 };
        if (fill)
            gs_.FillColorCMYK = { c, m, y, k };
    } else if (space == "DeviceGray") {
        const double g = popNumber();
        // Only the displayed colour is clamped; the command below keeps g as it was given.
        const double v = std::isfinite(g) ? std::clamp(255 * g, 0.0, 255.0) : 0.0;
        const auto c = static_cast<std::uint8_t>(roundHalfEvenInt(v));
        color = RGB(c, c, c);
        command = { TKroColorCommand::Gray, 1, { g, 0, 0, 0 }, 0 };
    } else if (startsWith(space, "Separation") || startsWith(space, "DeviceN") || startsWith(space, "Indexed")
        || startsWith(space, "Lab")) {
        const std::size_t digits = space.find_first_of("0123456789");
        const long long handle = digits == std::string::npos ? -1 : std::atoll(space.c_str() + digits);
        const long long index = handle - static_cast<long long>(kColorSpaceHandleBase);
        // A name without digits gives handle -1 and thus a negative index. The colour then stays
        // as it was, with the operands still on the stack.
        if (index < 0 || index >= static_cast<long long>(intCasts_.size()))
            return;
        const PdfColorSpace& cs = *intCasts_[static_cast<std::size_t>(index)];
        std::vector<double> components(static_cast<std::size_t>(cs.componentCount()));
        for (std::size_t i = components.size(); i-- > 0;)
            components[i] = popNumber();
        // An index has to be whole, so 2.7 selects entry 2.
        if (cs.kind() == PdfColorSpace::Kind::Indexed)
            components[0] = std::trunc(components[0]);
        const PdfColorValue value = cs.evaluate(components.data());
        color = rgbColor(value.r, value.g, value.b);
        command = { TKroColorCommand::Rgb, 3, { value.r, value.g, value.b, 0 }, 0 };
        if (cs.kind() == PdfColorSpace::Kind::Separation) {
            // A separation keeps its evaluated RGB colour for display, while its command carries
            // the colorant name.
            command = { TKroColorCommand::Name, 0, { 0, 0, 0, 0 }, intern(cs.colorantName()) };
            if (fill) {
                gs_.AlternateFillCS = intern(cs.alternateName());
                // Without CMYK values from the evaluation, FillColorCMYK keeps what an earlier
                // colour stored.
                if (value.hasCmyk)
                    gs_.FillColorCMYK = { value.c, value.m, value.y, value.k };
            }
        }
    } else if (startsWith(space, "Pattern")) {
        // Patterns are not resolved, so white stands in for them in both the colour and the
        // command.
        color = clWhite;
        command = { TKroColorCommand::Rgb, 3, { 1, 1, 1, 0 }, 0 };
    } else {
        // Any other space name leaves the previous colour and command in force.
        return;
    }
    if (fill) {
        gs_.FillColor = color;
        gs_.FillColorEPS = command;
    } else {
        gs_.StrokeColor = color;
        gs_.StrokeColorEPS = command;
    }
}

} // namespace zorvex
