// Texts far longer than any drawing holds: what one of them may cost to read, lay out, draw and
// snap beside, and that nothing else of the drawing is lost for it.
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/cad/cad_snap.h"
#include "platform/cad/cad_text_layout.h"
#include "tests/platform/cad_fixtures.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

using namespace zorvex;
using namespace zorvex::cad;
using namespace zorvex::test;

namespace {

// Glyphs of the entity's text as it is laid out to be drawn.
qsizetype laidOutGlyphs(const CadEntity& e)
{
    CadTextLayout layout;
    CadTextGlyphs glyphs;
    layout.layOut(e, glyphs);
    qsizetype n = 0;
    for (const CadTextGlyphs::Run& run : glyphs.runs)
        n += run.glyphs.glyphIndexes().size();
    return n;
}

CadEntity textOf(CadEntityKind kind, const QString& text, double width = 0)
{
    CadEntity e;
    e.kind = kind;
    e.text = text;
    e.height = 2.5;
    e.width = width;
    e.vAlign = kind == CadEntityKind::MText ? 1 : 0;
    e.points = { { 10, 20, 0 }, { 10, 20, 0 } };
    return e;
}

QString repeatedTo(const QString& piece, qsizetype length)
{
    return piece.repeated(length / piece.size() + 1).left(length);
}

const CadEntity* firstOfKind(const CadDocument& doc, CadEntityKind kind)
{
    for (const CadEntity& e : doc.blocks[size_t(doc.layouts[size_t(doc.modelLayout())].block)].entities)
        if (e.kind == kind)
            return &e;
    return nullptr;
}

} // namespace

TEST(CadLongText, OnlyTheFirstCharactersAreLaidOutWhateverTheTextsShape)
{
    const QString stack = QString(QChar(StackOpen)) + QLatin1Char('1') + QChar(StackOver) + QLatin1Char('2')
        + QChar(StackClose) + QLatin1Char(' ');
    struct Case {
        const char* name;
        CadEntityKind kind;
        QString piece; // repeated to three times the limit
        double width;
    } cases[] = {
        { "a text on one line", CadEntityKind::Text, QStringLiteral("Tile wall 1200x600 "), 0 },
        { "an attribute", CadEntityKind::Attrib, QStringLiteral("Tile wall 1200x600 "), 0 },
        { "characters of two halves", CadEntityKind::Text, QStringLiteral("a\U0001F600"), 0 },
        { "an mtext of one unwrapped line", CadEntityKind::MText, QStringLiteral("Tile wall 1200x600 "), 0 },
        { "an mtext wrapped at its width", CadEntityKind::MText, QStringLiteral("Tile wall 1200x600 "), 40 },
        { "an mtext of one unbreakable word", CadEntityKind::MText, QStringLiteral("x"), 40 },
        { "an mtext of short lines", CadEntityKind::MText, QStringLiteral("Tile\n"), 0 },
        { "an mtext of mostly empty lines", CadEntityKind::MText, QStringLiteral("\n\n\n\nx"), 0 },
        { "an mtext of stacks", CadEntityKind::MText, stack, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CadEntity whole = textOf(c.kind, repeatedTo(c.piece, 3 * MaxLaidOutTextChars), c.width);
        CadEntity first = whole;
        first.text = laidOutText(whole).toString();
        ASSERT_LE(first.text.size(), MaxLaidOutTextChars);
        ASSERT_GT(first.text.size(), MaxLaidOutTextChars - c.piece.size());
        // Cut neither inside a character nor inside a stack.
        EXPECT_FALSE(first.text.back().isHighSurrogate());
        EXPECT_EQ(first.text.count(QChar(StackOpen)), first.text.count(QChar(StackClose)));

        const qsizetype glyphs = laidOutGlyphs(whole);
        EXPECT_GT(glyphs, 0);
        EXPECT_LE(glyphs, MaxLaidOutTextChars);
        // The long text draws what its first characters draw, and its box holds no more.
        EXPECT_EQ(glyphs, laidOutGlyphs(first));
        EXPECT_EQ(entityBox(whole), entityBox(first));
    }
    // A text up to the limit is laid out whole.
    const CadEntity full = textOf(CadEntityKind::MText, repeatedTo(stack, MaxLaidOutTextChars));
    EXPECT_EQ(laidOutText(full).toString(), full.text);
}

TEST(CadLongText, TheBathPlanWithATenMegabyteTextOpensWholeDrawsAndSnaps)
{
    const QString plainPath = corpusPath(QStringLiteral("dxf/qcad_bath-plan_ac2010.dxf"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bath.dxf"));
    constexpr qsizetype length = 10'000'000;
    constexpr int paragraphs = 200'000;
    writeFile(path, bathPlanWithLongTexts(readFile(plainPath), length, paragraphs));
    const CadDocument plain = loadCadFile(plainPath);

    QElapsedTimer clock;
    clock.start();
    CadDocument doc = loadCadFile(path);
    const int model = doc.modelLayout();
    ASSERT_GE(model, 0);
    // Every entity of the plan is there beside the two texts, which are kept whole.
    auto expected = plain.countByKind(plain.modelLayout());
    ++expected[size_t(CadEntityKind::Text)];
    ++expected[size_t(CadEntityKind::MText)];
    EXPECT_EQ(doc.countByKind(model), expected);
    const CadEntity* text = firstOfKind(doc, CadEntityKind::Text);
    const CadEntity* mtext = firstOfKind(doc, CadEntityKind::MText);
    ASSERT_TRUE(text && mtext);
    EXPECT_EQ(text->text.size(), length);
    EXPECT_TRUE(text->text.startsWith(QStringLiteral("Tile wall 1200x600 Tile")));
    EXPECT_EQ(mtext->text.count(QLatin1Char('\n')), paragraphs - 1);
    EXPECT_EQ(mtext->text.size(), qsizetype(paragraphs) * 5 - 1);
    EXPECT_LE(laidOutGlyphs(*text), MaxLaidOutTextChars);
    EXPECT_LE(laidOutGlyphs(*mtext), MaxLaidOutTextChars);

    // The extents hold the texts as far as they are drawn.
    CadDocument firstCharacters = doc;
    for (CadEntity& e : firstCharacters.blocks[size_t(doc.layouts[size_t(model)].block)].entities)
        e.text = laidOutText(e).toString();
    EXPECT_EQ(doc.extents(model), firstCharacters.extents(model));

    // The plan draws as it does alone, and the text's beginning where it stands.
    const CadBox plan = plain.extents(plain.modelLayout());
    const QTransform onPlan = CadRenderer::fitTransform(plan, QRectF(0, 0, 400, 200));
    EXPECT_EQ(renderDoc(doc, onPlan, QSize(400, 200)), renderDoc(plain, onPlan, QSize(400, 200)));
    CadBox start;
    start.add(1000, 280);
    start.add(1400, 340);
    EXPECT_GT(inkInside(renderDoc(doc, CadRenderer::fitTransform(start, QRectF(0, 0, 400, 60)), QSize(400, 60)),
                  QRect(0, 0, 400, 60)),
        100);

    // A line of the plan snaps at its end.
    CadSnapIndex index;
    index.build(doc, model);
    SnapQuery q;
    q.x = 1203.3;
    q.y = -392.4;
    q.aperture = 2;
    const SnapResult end = index.snap(q);
    ASSERT_TRUE(end.found);
    EXPECT_EQ(end.kind, SnapKind::End);
    EXPECT_NEAR(end.x, 1203.2687664032, 1e-9);
    EXPECT_NEAR(end.y, -392.5, 1e-9);
    // Seconds even with the sanitizers; laying out the whole text took minutes.
    EXPECT_LT(clock.elapsed(), 60'000);
}
