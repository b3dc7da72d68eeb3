/*
 * Turns the pen moves of a plot into drawing entities. One pass over the bytes finds two-letter
 * instructions, reads the numbers after each and updates the shared plotter state: position, pen,
 * line type and mode. Moves with the pen down gather points in a pending stroke, which becomes one
 * polyline once something ends it. Colour and line type are read only at that moment, so the
 * stroke has to be ended before either changes.
 */
#include "platform/cad/hpgl_reader.h"

#include "platform/cad/cad_loader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace zorvex::cad {

namespace {

class HpglParser {
public:
    HpglParser(const QByteArray& bytes, CadDocument& doc)
        : p_(bytes.constData())
        , end_(p_ + bytes.size())
        , doc_(doc)
    {
        // Entities go to the block that is last at this moment, so the document must already hold
        // one. An index stays valid if the block list grows.
        block_ = int(doc_.blocks.size()) - 1;
    }

    int run()
    {
        int instructions = 0;
        while (p_ < end_) {
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == 0x1B) { // escape sequences of the printer language around the plot
                skipEscape();
                continue;
            }
            // An instruction is two adjacent letters in either case; a lone letter or stray byte
            // is stepped over. Unknown pairs count as instructions too.
            if (!std::isalpha(c) || p_ + 1 >= end_ || !std::isalpha(static_cast<unsigned char>(p_[1]))) {
                ++p_;
                continue;
            }
            char a = char(std::toupper(c));
            char b = char(std::toupper(static_cast<unsigned char>(p_[1])));
            p_ += 2;
            ++instructions;
            instruction(a, b);
        }
        // A plot may end with the pen still down, and no later instruction would store that last
        // stroke.
        endStroke();
        return instructions;
    }

private:
    void skipEscape()
    {
        ++p_;
        // The sequence runs through its first letter or semicolon. ESC %0B is dropped up to and
        // including the B, which would otherwise pair with the next letter as an instruction.
        while (p_ < end_ && !std::isalpha(static_cast<unsigned char>(*p_)) && *p_ != ';')
            ++p_;
        if (p_ < end_)
            ++p_;
    }

    // Numbers up to the next instruction.
    std::vector<double> params()
    {
        std::vector<double> out;
        while (p_ < end_) {
            char c = *p_;
            if (c == ';' || std::isalpha(static_cast<unsigned char>(c)) || c == 0x1B)
                break;
            if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
                // from_chars accepts a minus sign but no plus sign, so the plus is stepped over
                // first.
                const char* s = p_ + (c == '+' ? 1 : 0);
                double v = 0;
                auto r = std::from_chars(s, end_, v);
                if (r.ec != std::errc() || r.ptr == s) {
                    ++p_;
                    continue;
                }
                p_ = r.ptr;
                out.push_back(std::isfinite(v) ? v : 0);
                continue;
            }
            ++p_;
        }
        if (p_ < end_ && *p_ == ';')
            ++p_;
        return out;
    }

    void moveTo(double x, double y)
    {
        // Positions stay in plotter units and are scaled only when stored. In relative mode each
        // pair adds to the point before it, not to the start of the instruction.
        if (relative_) {
            x += x_;
            y += y_;
        }
        if (penDown_ && pen_ > 0) {
            // The first lowered move also stores where the pen stood. From 0,0, PD100,0,100,200
            // gives the points 0,0 then 2.5,0 then 2.5,5 in millimetres.
            if (stroke_.empty())
                stroke_.push_back({ x_ * HpglUnitMm, y_ * HpglUnitMm, 0 });
            stroke_.push_back({ x * HpglUnitMm, y * HpglUnitMm, 0 });
        } else {
            endStroke();
        }
        x_ = x;
        y_ = y;
    }

    void endStroke()
    {
        if (stroke_.size() >= 2) {
            CadEntity e;
            e.kind = CadEntityKind::Polyline;
            e.color = std::clamp(pen_, 1, 255);
            e.lineType = lineType_;
            e.points = std::move(stroke_);
            doc_.blocks[block_].entities.push_back(std::move(e));
        }
        stroke_.clear();
    }

    void pen(bool down, const std::vector<double>& xy)
    {
        if (!down)
            endStroke();
        penDown_ = down;
        // Coordinates are taken in pairs; an odd last number is ignored.
        for (size_t i = 0; i + 1 < xy.size(); i += 2)
            moveTo(xy[i], xy[i + 1]);
    }

    void instruction(char a, char b)
    {
        // A label must be caught before params(), which would take digits out of its text and stop
        // at its letters.
        if (a == 'L' && b == 'B') {
            label();
            return;
        }
        std::vector<double> v = params();
        if (a == 'I' && b == 'N') {
            endStroke();
            penDown_ = false;
            relative_ = false;
            x_ = y_ = 0;
            lineType_ = -1;
        } else if (a == 'P' && b == 'U') {
            pen(false, v);
        } else if (a == 'P' && b == 'D') {
            pen(true, v);
        } else if (a == 'P' && b == 'A') {
            relative_ = false;
            for (size_t i = 0; i + 1 < v.size(); i += 2)
                moveTo(v[i], v[i + 1]);
        } else if (a == 'P' && b == 'R') {
            relative_ = true;
            for (size_t i = 0; i + 1 < v.size(); i += 2)
                moveTo(v[i], v[i + 1]);
        } else if (a == 'S' && b == 'P') {
            // The pending stroke still belongs to the old pen. SP without a number selects pen 0,
            // which moves but draws nothing.
            endStroke();
            pen_ = v.empty() ? 0 : int(std::clamp(v[0], 0.0, 255.0));
        } else if (a == 'L' && b == 'T') {
            endStroke();
            lineType_ = v.empty() ? -1 : lineTypeFor(int(std::clamp(v[0], -8.0, 8.0)));
        } else if (a == 'C' && b == 'I' && !v.empty() && pen_ > 0) {
            endStroke();
            CadEntity e;
            e.kind = CadEntityKind::Circle;
            e.color = std::clamp(pen_, 1, 255);
            e.radius = std::fabs(v[0]) * HpglUnitMm;
            e.points = { { x_ * HpglUnitMm, y_ * HpglUnitMm, 0 } };
            doc_.blocks[block_].entities.push_back(std::move(e));
        }
    }

    int lineTypeFor(int number)
    {
        // Pattern 0 shares -1 with the state after IN, so neither adds an entry to the document.
        if (number == 0)
            return -1;
        QString name = QStringLiteral("HPGL%1").arg(number);
        int index = doc_.lineTypeIndex(name);
        if (index >= 0)
            return index;
        CadLineType t;
        t.name = name;
        // A positive length is a dash and a negative one a gap: pattern 2 gives 4 and -2. Pattern
        // -2 has the same lengths but its own name.
        double dash = 2.0 + std::abs(number);
        t.dashes = { dash, -dash / 2 };
        doc_.lineTypes.push_back(t);
        return int(doc_.lineTypes.size()) - 1;
    }

    void label()
    {
        endStroke();
        const char* start = p_;
        // The text runs to the ETX byte or the end of the data, semicolons included. It is
        // consumed even when pen 0 keeps it from being stored.
        while (p_ < end_ && *p_ != '\x03')
            ++p_;
        QString text = QString::fromLatin1(start, qsizetype(p_ - start));
        if (p_ < end_)
            ++p_;
        if (pen_ <= 0 || text.isEmpty())
            return;
        CadEntity e;
        e.kind = CadEntityKind::Text;
        e.color = std::clamp(pen_, 1, 255);
        e.height = 3.75; // the plotter's default character size in millimetres
        e.text = text;
        e.points = { { x_ * HpglUnitMm, y_ * HpglUnitMm, 0 }, { x_ * HpglUnitMm, y_ * HpglUnitMm, 0 } };
        doc_.blocks[block_].entities.push_back(std::move(e));
    }

    const char* p_;
    const char* end_;
    CadDocument& doc_;
    int block_ = 0;
    double x_ = 0;
    double y_ = 0;
    bool penDown_ = false;
    bool relative_ = false;
    int pen_ = 1;
    int lineType_ = -1;
    std::vector<CadVertex> stroke_;
};

} // namespace

CadDocument readHpgl(const QByteArray& bytes)
{
    CadDocument doc;
    doc.ensureLayer(QStringLiteral("0"));
    CadBlock model;
    model.name = QStringLiteral("*Model_Space");
    doc.blocks.push_back(model);
    CadLayout layout;
    layout.name = QStringLiteral("Model");
    layout.block = 0;
    doc.layouts.push_back(layout);
    doc.currentLayout = 0;
    // The parser picks its block on construction, so the model block has to be in the document by
    // now.
    HpglParser parser(bytes, doc);
    if (parser.run() == 0)
        throw CadLoadError(QStringLiteral("The file is not an HPGL plot file."));
    return doc;
}

} // namespace zorvex::cad
