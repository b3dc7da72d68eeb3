#pragma once

#include "platform/cad/cad_document.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>
#include <utility>
#include <vector>

class QFont;

namespace zorvex::cad {

// The face CAD texts are laid out in, at the pixel size their glyphs are laid out at before they
// are scaled to their heights.
const QFont& cadTextFont();

// A text's glyphs in its glyph space: y down, in pixels of the face at its layout size.
struct CadTextGlyphs {
    struct Run {
        QPointF at; // where the run's own positions start
        QGlyphRun glyphs;
    };
    std::vector<Run> runs;
    QPainterPath bars; // the bars and slashes of stacked text, to be filled
    QRectF box; // around all ink, with room for the glyphs' overhang
    // Glyph space to the entity's own coordinates: placed, turned and scaled to its height.
    QTransform toEntity;
};

// Lays out texts, attributes and mtexts as they are drawn: a text on one line from its insertion
// or alignment point; an mtext's paragraphs wrapped at its reference width, spaced by its line
// spacing, its stacked parts over or beside each other, the whole hung on its attachment point.
// Keeps what it shaped for the words and lines it meets again.
class CadTextLayout {
public:
    CadTextLayout();
    ~CadTextLayout();
    CadTextLayout(const CadTextLayout&) = delete;
    CadTextLayout& operator=(const CadTextLayout&) = delete;

    // False when there is nothing to draw: no text, no height, or no glyphs. Lays out the text's
    // first characters only when it has more than MaxLaidOutTextChars.
    bool layOut(const CadEntity& e, CadTextGlyphs& out);

private:
    struct Shaped;
    struct Line;
    struct Item;
    const Shaped& shaped(const QString& text, int face);
    // `text`: the part of the entity's text that is laid out.
    void layOutText(const CadEntity& e, const QString& text, CadTextGlyphs& out);
    void layOutMText(const CadEntity& e, const QString& text, CadTextGlyphs& out);
    void place(const Shaped& s, QPointF at, CadTextGlyphs& out);

    QHash<std::pair<QString, int>, Shaped*> shaped_;
    std::vector<std::unique_ptr<Shaped>> owned_;
};

} // namespace zorvex::cad
