#include "platform/cad/cad_text_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace zorvex::cad {

namespace {

// Glyphs are laid out at a fixed size and scaled, so that small and large texts keep their shape.
constexpr double FontPixels = 100;
// Stacked parts are drawn this much smaller than the text around them.
constexpr double StackScale = 0.7;

// SHX shape fonts are not available; a narrow sans font has similar proportions. Characters it
// lacks come from the faces after it, glyph by glyph: symbols, then Chinese and Japanese or Korean.
QFont textFontWith(const QStringList& fallbacks, double pixels)
{
    QFont f(QStringList { QStringLiteral("Liberation Sans Narrow") } + fallbacks);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(int(pixels));
    return f;
}

const QStringList& latinFallbacks()
{
    static const QStringList f { QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("NanumGothic") };
    return f;
}

// Korean texts take their Hanja from the Korean face too, so that a title keeps one look.
const QStringList& koreanFallbacks()
{
    static const QStringList f { QStringLiteral("DejaVu Sans"), QStringLiteral("NanumGothic"),
        QStringLiteral("WenQuanYi Micro Hei") };
    return f;
}

bool hasHangul(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F))
            return true;
    }
    return false;
}

// Faces by number: the usual one, the Korean one, and each of them at the stacked parts' size.
constexpr int KoreanFace = 1;
constexpr int StackedFace = 2;

const QFont& face(int index)
{
    static const QFont faces[] = {
        cadTextFont(),
        textFontWith(koreanFallbacks(), FontPixels),
        textFontWith(latinFallbacks(), FontPixels * StackScale),
        textFontWith(koreanFallbacks(), FontPixels * StackScale),
    };
    return faces[std::clamp(index, 0, 3)];
}

double capHeight()
{
    static const double h = [] {
        const double c = QFontMetricsF(cadTextFont()).capHeight();
        return c > 1 ? c : FontPixels * 0.72;
    }();
    return h;
}

double descentOf(int index)
{
    static const double d[] = {
        QFontMetricsF(face(0)).descent(),
        QFontMetricsF(face(1)).descent(),
    };
    return d[index & 1];
}

double spaceAdvance()
{
    static const double w = QFontMetricsF(cadTextFont()).horizontalAdvance(QLatin1Char(' '));
    return w;
}

} // namespace

const QFont& cadTextFont()
{
    static const QFont font = textFontWith(latinFallbacks(), FontPixels);
    return font;
}

// One run of text shaped in one face, its start at the origin.
struct CadTextLayout::Shaped {
    QList<QGlyphRun> runs;
    double width = 0; // of the ink, trailing blanks left out
    double ascent = 0;
    double descent = 0;
};

// A piece of a line: a run of words, or stacked text.
struct CadTextLayout::Item {
    double x = 0;
    const Shaped* text = nullptr; // or the upper part of a stack
    const Shaped* lower = nullptr; // stacks only
    char16_t stack = 0; // the stack mark, 0 for words
    double width = 0;
};

struct CadTextLayout::Line {
    std::vector<Item> items;
    double width = 0;
    int column = 0; // where it stands in the text's width: 0 left, 1 centre, 2 right
};

CadTextLayout::CadTextLayout() = default;
CadTextLayout::~CadTextLayout() = default;

const CadTextLayout::Shaped& CadTextLayout::shaped(const QString& text, int faceIndex)
{
    const auto key = std::make_pair(text, faceIndex);
    if (Shaped* known = shaped_.value(key))
        return *known;
    auto s = std::make_unique<Shaped>();
    QTextLayout layout(text, face(faceIndex));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) {
        s->width = line.naturalTextWidth();
        s->ascent = line.ascent();
        s->descent = line.descent();
        s->runs = layout.glyphRuns();
    }
    Shaped* out = s.get();
    owned_.push_back(std::move(s));
    shaped_.insert(key, out);
    return *out;
}

void CadTextLayout::place(const Shaped& s, QPointF at, CadTextGlyphs& out)
{
    if (s.runs.isEmpty())
        return;
    for (const QGlyphRun& run : s.runs)
        out.runs.push_back(CadTextGlyphs::Run { QPointF(at.x(), at.y() - s.ascent), run });
    const double margin = FontPixels * 0.2;
    const QRectF ink(at.x() - margin, at.y() - s.ascent - margin, s.width + 2 * margin, s.ascent + s.descent + 2 * margin);
    out.box = out.box.isNull() ? ink : out.box.united(ink);
}

bool CadTextLayout::layOut(const CadEntity& e, CadTextGlyphs& out)
{
    out = CadTextGlyphs();
    const QStringView shown = laidOutText(e);
    const QString text = shown.size() == e.text.size() ? e.text : shown.toString();
    if (e.points.empty() || text.isEmpty() || !(e.height > 0) || !std::isfinite(e.height))
        return false;
    if (e.kind == CadEntityKind::MText)
        layOutMText(e, text, out);
    else
        layOutText(e, text, out);
    if (!out.bars.isEmpty()) {
        const QRectF bars = out.bars.boundingRect();
        out.box = out.box.isNull() ? bars : out.box.united(bars);
    }
    return !out.runs.empty() || !out.bars.isEmpty();
}

void CadTextLayout::layOutText(const CadEntity& e, const QString& text, CadTextGlyphs& out)
{
    const double cap = capHeight();
    const double k = e.height / cap;
    const bool aligned = (e.hAlign != 0 || e.vAlign != 0) && e.points.size() > 1 && e.hAlign != 3 && e.hAlign != 5;
    const CadVertex& anchor = aligned ? e.points[1] : e.points[0];
    out.toEntity.translate(anchor.x, anchor.y);
    out.toEntity.rotateRadians(e.rotation);
    out.toEntity.scale(k * e.widthFactor, -k);
    const int faceIndex = hasHangul(text) ? KoreanFace : 0;
    const Shaped& s = shaped(text, faceIndex);
    double x = 0;
    if (e.hAlign == 1 || e.hAlign == 4)
        x = -s.width / 2;
    else if (e.hAlign == 2)
        x = -s.width;
    double y = 0;
    if (e.vAlign == 1)
        y = -descentOf(faceIndex);
    else if (e.vAlign == 2 || e.hAlign == 4)
        y = cap / 2;
    else if (e.vAlign == 3)
        y = cap;
    place(s, QPointF(x, y), out);
}

void CadTextLayout::layOutMText(const CadEntity& e, const QString& text, CadTextGlyphs& out)
{
    const double cap = capHeight();
    const double k = e.height / cap;
    out.toEntity.translate(e.points[0].x, e.points[0].y);
    out.toEntity.rotateRadians(e.rotation);
    out.toEntity.scale(k, -k);
    // The reference width in glyph space; none wraps nothing.
    const double wrap = e.width > 0 && std::isfinite(e.width / k) ? e.width / k : std::numeric_limits<double>::infinity();
    const int faceIndex = hasHangul(text) ? KoreanFace : 0;
    const double gap = 0.12 * cap; // between a bar and the parts over and under it
    const double slash = 0.4 * cap; // room for the slash of a diagonal stack

    std::vector<Line> lines;
    double x = 0;
    auto add = [&](Item item) {
        if (x > 0 && x + item.width > wrap) {
            lines.emplace_back();
            x = 0;
        }
        item.x = x;
        lines.back().width = std::max(lines.back().width, x + item.width);
        lines.back().items.push_back(item);
    };
    auto addWords = [&](const QString& words) {
        qsizetype trailing = 0;
        while (trailing < words.size() && words[words.size() - 1 - trailing] == QLatin1Char(' '))
            ++trailing;
        const Shaped& whole = shaped(words.left(words.size() - trailing), faceIndex);
        if (x + whole.width <= wrap) {
            if (trailing < words.size())
                add(Item { 0, &whole, nullptr, 0, whole.width });
            x += whole.width + spaceAdvance() * double(trailing);
            return;
        }
        // Too long for what is left of the line: broken where a line may break, word by word.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, words);
        qsizetype from = 0;
        while (from < words.size()) {
            qsizetype to = breaks.toNextBoundary();
            if (to < 0 || to <= from)
                to = words.size();
            const QString chunk = words.mid(from, to - from);
            qsizetype ink = chunk.size();
            while (ink > 0 && chunk[ink - 1] == QLatin1Char(' '))
                --ink;
            if (ink > 0) {
                const Shaped& word = shaped(chunk.left(ink), faceIndex);
                add(Item { 0, &word, nullptr, 0, word.width });
                x += word.width;
            }
            x += spaceAdvance() * double(chunk.size() - ink);
            from = to;
        }
    };

    // Attachment: rows top, middle, bottom; columns left, centre, right.
    const int ap = std::clamp(e.vAlign, 1, 9);
    const int attachedColumn = (ap - 1) % 3;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        qsizetype i = 0;
        int column = attachedColumn;
        if (!paragraph.isEmpty() && paragraph[0].unicode() >= ParagraphLeft
            && paragraph[0].unicode() <= ParagraphRight) {
            column = paragraph[0].unicode() - ParagraphLeft;
            i = 1;
        }
        const size_t first = lines.size();
        lines.emplace_back();
        x = 0;
        while (i < paragraph.size()) {
            const qsizetype open = paragraph.indexOf(QChar(StackOpen), i);
            const qsizetype close = open < 0 ? -1 : paragraph.indexOf(QChar(StackClose), open);
            if (open < 0 || close < 0) {
                addWords(paragraph.mid(i));
                break;
            }
            if (open > i)
                addWords(paragraph.mid(i, open - i));
            const QString stack = paragraph.mid(open + 1, close - open - 1);
            qsizetype mark = 0;
            while (mark < stack.size() && stack[mark] != QChar(StackOver) && stack[mark] != QChar(StackDiagonal)
                && stack[mark] != QChar(StackTolerance))
                ++mark;
            Item item;
            item.text = &shaped(stack.left(mark), faceIndex + StackedFace);
            item.lower = &shaped(mark < stack.size() ? stack.mid(mark + 1) : QString(), faceIndex + StackedFace);
            item.stack = mark < stack.size() ? stack[mark].unicode() : StackTolerance;
            item.width = item.stack == StackDiagonal ? item.text->width + slash + item.lower->width
                                                     : std::max(item.text->width, item.lower->width);
            add(item);
            x += item.width + 0.1 * cap;
            i = close + 1;
        }
        for (size_t n = first; n < lines.size(); ++n)
            lines[n].column = column;
    }

    // The lines stand in the text's width (its widest line when it has none), which hangs on its
    // attachment point.
    double width = wrap;
    if (!std::isfinite(width)) {
        width = 0;
        for (const Line& line : lines)
            width = std::max(width, line.width);
    }
    const double step = 5.0 / 3.0 * cap * (e.lineSpacing > 0 ? e.lineSpacing : 1);
    const double total = cap + step * double(lines.size() - 1);
    const double top = (ap - 1) / 3 == 0 ? 0 : ((ap - 1) / 3 == 1 ? -total / 2 : -total);
    const double thickness = 0.06 * cap;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        const double baseline = top + cap + step * double(n);
        const double left = -width * attachedColumn / 2 + (width - line.width) * line.column / 2;
        for (const Item& item : line.items) {
            const double at = left + item.x;
            if (!item.stack) {
                place(*item.text, QPointF(at, baseline), out);
                continue;
            }
            const double middle = baseline - cap / 2;
            if (item.stack == StackDiagonal) {
                // Upper part raised, then a slash, then the lower part on the baseline.
                place(*item.text, QPointF(at, middle + 0.05 * cap), out);
                const double s0 = at + item.text->width + 0.05 * cap;
                QPolygonF slashOutline;
                slashOutline << QPointF(s0, baseline + 0.1 * cap) << QPointF(s0 + thickness * 1.5, baseline + 0.1 * cap)
                             << QPointF(s0 + slash - 0.1 * cap + thickness * 1.5, baseline - cap)
                             << QPointF(s0 + slash - 0.1 * cap, baseline - cap);
                out.bars.addPolygon(slashOutline);
                out.bars.closeSubpath();
                place(*item.lower, QPointF(at + item.text->width + slash, baseline), out);
                continue;
            }
            // Upper over lower: centred over a bar, or flush left without one.
            const bool bar = item.stack == StackOver;
            const double upperX = bar ? at + (item.width - item.text->width) / 2 : at;
            const double lowerX = bar ? at + (item.width - item.lower->width) / 2 : at;
            place(*item.text, QPointF(upperX, middle - gap), out);
            place(*item.lower, QPointF(lowerX, middle + gap + cap * StackScale), out);
            if (bar)
                out.bars.addRect(QRectF(at, middle - thickness / 2, item.width, thickness));
        }
    }
}

} // namespace zorvex::cad
