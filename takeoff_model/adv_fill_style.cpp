/*
 * Offers the fill patterns as a clickable grid inside a dialog that previews the choice. A left
 * click becomes a cell, the cell a pattern number, and a valid number goes through OnSelect to the
 * dialog, which stores it in the preview. The preview holds the dialog's only copy of pattern and
 * colour, so the dialog's getters read back what is painted. Grid drawing and hit testing divide
 * the widget by the same column and row counts, so they must change together.
 */
#include "takeoff_model/adv_fill_style.h"

#include "foundation/draw_primitives.h"
#include "foundation/qt_color.h"
#include "takeoff_model/style_paint.h"

#include <QMouseEvent>
#include <QPainter>

namespace zorvex {

namespace {

constexpr int Columns = 8;
constexpr int Rows = 7;

} // namespace

TKroFillPatternGrid::TKroFillPatternGrid(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

int TKroFillPatternGrid::CellPattern(int Cell)
{
    if (Cell == 0)
        return 1;
    // By the general rule below this cell would give 54, one past the highest number the preview
    // paints; cell 52 gives 53.
    if (Cell == 53)
        return 0;
    if (Cell < 0 || Cell > 53)
        return -1;
    return Cell + 1;
}

QRect TKroFillPatternGrid::CellRect(int Cell) const
{
    // Cells are whole pixels: a width of 405 gives columns of 50, and the 5 pixels left over lie
    // outside every cell rectangle.
    const int cw = width() / Columns;
    const int ch = height() / Rows;
    return QRect((Cell % Columns) * cw, (Cell / Columns) * ch, cw, ch);
}

int TKroFillPatternGrid::CellAt(QPoint P) const
{
    const int cw = width() / Columns;
    const int ch = height() / Rows;
    // A widget narrower than 8 or lower than 7 pixels has cells of size zero, so this also guards
    // the divisions below.
    if (cw <= 0 || ch <= 0 || P.x() < 0 || P.y() < 0)
        return -1;
    // The strips right of and below the last whole cells belong to those cells.
    const int col = qMin(P.x() / cw, Columns - 1);
    // At a height of 285 a cell is 40 high; y = 283 gives 7, which is taken as row 6.
    const int row = qMin(P.y() / ch, Rows - 1);
    return row * Columns + col;
}

void TKroFillPatternGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    const int cw = w / Columns;
    const int ch = h / Rows;
    p.fillRect(rect(), Qt::white);
    // Cell 0 stays white because its pattern is no fill. The one-pixel inset leaves room for the
    // grid lines.
    for (int c = 1; c <= 52; ++c) {
        const QRect cell = CellRect(c).adjusted(1, 1, -1, -1);
        p.fillRect(cell, CreateGPHatchBrush(clBlack, CellPattern(c), false));
    }
    p.fillRect(CellRect(53).adjusted(1, 1, -1, -1), Qt::black);
    const QRect empty = CellRect(54).united(CellRect(55)).adjusted(1, 1, 0, 0);
    p.fillRect(empty, palette().color(QPalette::Button));
    p.setPen(Qt::black);
    // The frame round the whole grid.
    p.drawLine(0, 0, Columns * cw, 0);
    p.drawLine(0, 0, 0, Rows * ch);
    // Testing ch ends the loop when cells have no height, where y would never grow.
    for (int y = ch; y < h && ch > 0; y += ch)
        p.drawLine(0, y, Columns * cw, y);
    for (int i = 1; i * cw < w && cw > 0 && i <= Columns; ++i) {
        const int x = i * cw;
        // The line between the two empty cells and the last pattern row stops above them.
        p.drawLine(x, 0, x, i == Columns - 1 ? 6 * ch - 1 : Rows * ch);
    }
}

void TKroFillPatternGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Clicks outside the grid and on the empty cells both end as -1, while 0 must pass because it
    // is the solid pattern.
    const int pattern = CellPattern(CellAt(event->position().toPoint()));
    if (pattern >= 0 && OnSelect)
        OnSelect(pattern);
}

void TKroFillPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // Any other number leaves just the background and the frame.
    if (Pattern >= 0 && Pattern <= 53)
        FillStyleRect(p, rect().adjusted(1, 1, -1, -1), Pattern, Color);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TdlgAdvFillStyle::TdlgAdvFillStyle(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvFillStyle"));
    setWindowTitle(QStringLiteral("Select Fill Pattern"));
    SetBorderStyle(bsSizeable);
    SetINISection(QStringLiteral("Fill Style Dialog"));
    SetUseINI(true);
    PosSaver->DefaultWidth = 428;
    PosSaver->DefaultHeight = 327;
    grdPatterns = new TKroFillPatternGrid(pnlDlgMain);
    grdPatterns->OnSelect = [this](int pattern) { SetFillPattern(pattern); };
    lblSelected = new TKroAdvLabel(QStringLiteral("Selected:"), pnlButtons);
    pnlPreview = new TKroFillPreview(pnlButtons);
    setTabOrder(btnOK, btnCancel);
    resize(ScaleToScreen(428), ScaleToScreen(327));
    LayoutPanels();
}

void TdlgAdvFillStyle::SetFillPattern(int value)
{
    pnlPreview->Pattern = value;
    pnlPreview->update();
}

void TdlgAdvFillStyle::SetLineColor(TColor value)
{
    pnlPreview->Color = value;
    pnlPreview->update();
}

void TdlgAdvFillStyle::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // A call arriving before the constructor has created the grid lays out the base panels only.
    if (!grdPatterns)
        return;
    const int m = ScaleToScreen(8);
    grdPatterns->setGeometry(pnlDlgMain->contentsRect().adjusted(m, m, -m / 2, -m));
}

void TdlgAdvFillStyle::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    if (!pnlPreview)
        return;
    // The base call comes first because everything here hangs below Cancel. Unscaled, with Cancel
    // ending at 70, the label starts at 86 and the preview at 106; a panel 300 high leaves the
    // preview 178.
    const int top = btnCancel->y() + btnCancel->height() + ScaleToScreen(16);
    lblSelected->setGeometry(btnCancel->x(), top, btnCancel->width(), ScaleToScreen(18));
    const int previewTop = top + ScaleToScreen(20);
    pnlPreview->setGeometry(btnCancel->x(), previewTop, btnCancel->width(),
        qMax(ScaleToScreen(16), pnlButtons->height() - previewTop - ScaleToScreen(16)));
}

} // namespace zorvex
