#pragma once

#include "platform/cad/cad_document.h"
#include "platform/cad/cad_renderer.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

// DXF texts built from pairs and what the CAD tests look for in rendered images.
namespace zorvex::test {

using K = cad::CadEntityKind;

// A DXF text built from pairs, the way a drawing program writes it.
class Dxf {
public:
    Dxf& operator()(int code, const QString& value) { return raw(code, value.toUtf8()); }
    Dxf& operator()(int code, double value) { return (*this)(code, QString::number(value, 'g', 17)); }
    // A value written as these bytes, whatever their encoding.
    Dxf& raw(int code, const QByteArray& value)
    {
        bytes_ += QByteArray::number(code) + '\n' + value + '\n';
        return *this;
    }
    Dxf& line(double x1, double y1, double x2, double y2, const QString& layer = QStringLiteral("0"))
    {
        return (*this)(0, QStringLiteral("LINE"))(8, layer)(10, x1)(20, y1)(30, 0.0)(11, x2)(21, y2)(31, 0.0);
    }
    // A header section stating the release and, when given, the code page.
    Dxf& header(const QString& version, const QString& codePage = QString())
    {
        (*this)(0, QStringLiteral("SECTION"))(2, QStringLiteral("HEADER"))(9, QStringLiteral("$ACADVER"))(1, version);
        if (!codePage.isEmpty())
            (*this)(9, QStringLiteral("$DWGCODEPAGE"))(3, codePage);
        return (*this)(0, QStringLiteral("ENDSEC"));
    }
    QByteArray bytes() const { return bytes_ + "0\nEOF\n"; }
    // The pairs alone, to be put into another drawing.
    const QByteArray& pairs() const { return bytes_; }

private:
    QByteArray bytes_;
};

inline Dxf layerTable(const std::vector<std::tuple<QString, int, int>>& layers)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("TABLES"))(0, QStringLiteral("TABLE"))(
        2, QStringLiteral("LAYER"));
    for (const auto& [name, color, flags] : layers)
        d(0, QStringLiteral("LAYER"))(2, name)(70, QString::number(flags))(62, QString::number(color))(
            6, QStringLiteral("CONTINUOUS"));
    d(0, QStringLiteral("ENDTAB"))(0, QStringLiteral("ENDSEC"));
    return d;
}

// A drawing's text with pairs added at the end of its ENTITIES section.
inline QByteArray withEntities(const QByteArray& drawing, const QByteArray& pairs)
{
    const qsizetype section = drawing.indexOf("\nENTITIES");
    const qsizetype end = drawing.indexOf("\nENDSEC", section);
    const qsizetype codeLine = drawing.lastIndexOf('\n', end - 1) + 1; // the "0" before ENDSEC
    return drawing.left(codeLine) + pairs + drawing.mid(codeLine);
}

// The corpus bath plan (the drawing's text) with two texts far longer than any drawing's: a TEXT
// of `length` characters on one line above the plan, and right of it an MTEXT of `paragraphs`
// short paragraphs, stored in pieces of 250 bytes as drawing programs store long texts.
inline QByteArray bathPlanWithLongTexts(const QByteArray& plan, qsizetype length, int paragraphs)
{
    const QByteArray piece = QByteArrayLiteral("Tile wall 1200x600 ");
    const QByteArray words = piece.repeated(length / piece.size() + 1).left(length);
    Dxf d;
    d(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 1000.0)(20, 300.0)(40, 20.0).raw(1, words);
    d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, 3000.0)(20, 0.0)(40, 20.0)(71, QStringLiteral("1"));
    const QByteArray lines = QByteArrayLiteral("Tile\\P").repeated(paragraphs - 1) + "Tile";
    qsizetype at = 0;
    for (; lines.size() - at > 250; at += 250)
        d.raw(3, lines.mid(at, 250));
    d.raw(1, lines.mid(at));
    return withEntities(plan, d.pairs());
}

inline int countOf(const cad::CadDocument& doc, int layout, cad::CadEntityKind kind)
{
    return doc.countByKind(layout)[size_t(kind)];
}

// Pixels that differ from white.
inline int inkInside(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

inline QImage renderDoc(
    const cad::CadDocument& doc, const QTransform& t, QSize size = QSize(200, 200), cad::CadRenderOptions options = {})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    cad::CadRenderer(doc).render(p, t, options, doc.currentLayout);
    return img;
}

// Drawing units map 1:1 to pixels with y up, origin at the image's bottom-left.
inline QTransform unitView(int height = 200)
{
    return QTransform(1, 0, 0, -1, 0, height);
}


inline bool near(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6;
}


} // namespace zorvex::test
