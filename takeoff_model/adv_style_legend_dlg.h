#pragma once

#include "foundation/adv_base_dialog.h"
#include "takeoff_model/custom_style_set.h"

#include <QPointer>

#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace zorvex {

class TKroCustomCellList;

// "Style Legend": a tool window beside the drawing listing each style the drawing's cells use,
// with its sample and name. Refreshing only adds entries.
class TdlgAdvStyleLegend : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvStyleLegend(QWidget* parent = nullptr);

    QScrollArea* sbStyles = nullptr;
    TKroAdvGlowButton* btnClose = nullptr;
    // The style numbers in the legend, in the order their entries were added.
    std::vector<int> Shown;
    QPointer<TKroCustomStyleSet> Styleset;
    TNotifyEvent OnCloseDialog;

    // Adds an entry for every style of CellList's cells not yet shown, in cell order. The cell
    // list's current cell and the style set's selection are restored, also when a step throws.
    void RefreshStyles(TKroCustomCellList* CellList);
    void Clear();
    int EntryCount() const;
    // The name an entry shows.
    QString EntryName(int Entry) const;

protected:
    void pnlButtonsResize(TSender Sender) override;
    void LayoutPanels() override;
    void afsDialogChange(TAdvFormStyler* Sender) override;

private:
    void addEntry();

    QWidget* entries_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

// Owns the legend window: opens, refreshes, hides and closes it for the takeoff window.
class TAdvStyleLegendDlg : public TKroAdvBasePanelDlgNP {
public:
    explicit TAdvStyleLegendDlg(QWidget* owner = nullptr);
    ~TAdvStyleLegendDlg() override;

    // Not owned; forgotten when destroyed.
    TKroCustomStyleSet* Styleset() const { return styleset_; }
    void SetStyleset(TKroCustomStyleSet* value) { styleset_ = value; }
    TNotifyEvent OnDialogClose;

    void StyleLegendOpen(TKroCustomCellList* CellList, QWidget* AOwner = nullptr);
    void StyleLegendRefresh(TKroCustomCellList* CellList);
    void StyleLegendClear();
    // Closes and frees the window.
    void StyleLegendHide();
    // Closes the window and forgets it; the window is released.
    void StyleLegendClose();
    void StyleLegendRestore();
    bool LegendVisible() const { return !legend_.isNull(); }
    TdlgAdvStyleLegend* Legend() const { return legend_; }

private:
    QPointer<TKroCustomStyleSet> styleset_;
    QPointer<TdlgAdvStyleLegend> legend_;
};

} // namespace zorvex
