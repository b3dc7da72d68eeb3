#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_label.h"
#include "platform/core/win_color.h"

#include <QWidget>

namespace zorvex {

// The 8 × 7 grid of fill patterns: cell 0 is no fill (1), cell 53 solid (0), any other cell c the
// pattern c + 1; cells 54 and 55 are empty.
class TKroFillPatternGrid : public QWidget {
    Q_OBJECT
public:
    explicit TKroFillPatternGrid(QWidget* parent = nullptr);

    // The pattern number of a cell; -1 for the empty cells.
    static int CellPattern(int Cell);
    // The cell under P (clamped to the grid), or -1.
    int CellAt(QPoint P) const;
    QRect CellRect(int Cell) const;

    std::function<void(int Pattern)> OnSelect;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The chosen pattern in the line colour.
class TKroFillPreview : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    int Pattern = 1;
    TColor Color = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "Select Fill Pattern".
class TdlgAdvFillStyle : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvFillStyle(QWidget* parent = nullptr);

    TKroFillPatternGrid* grdPatterns = nullptr;
    TKroAdvLabel* lblSelected = nullptr;
    TKroFillPreview* pnlPreview = nullptr;

    int FillPattern() const { return pnlPreview->Pattern; }
    void SetFillPattern(int value);
    TColor LineColor() const { return pnlPreview->Color; }
    void SetLineColor(TColor value);

protected:
    void LayoutPanels() override;
    void pnlButtonsResize(TSender Sender) override;
};

} // namespace zorvex
