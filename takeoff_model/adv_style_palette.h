#pragma once

#include "platform/core/win_color.h"
#include "takeoff_model/style_paint.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

class QTableWidget;

namespace zorvex {

// What the style set hands the palette for one style.
struct TKroStyleInfo {
    int StyleIndex = 0;
    TColor LineColor = 0;
    int PointStyle = 0;
    int LineStyle = 0;
    int LineWidth = 1;
    int FillStyle = 0;
    QString PointText;
};

using TKroStyleSelectEvent = std::function<void(int StyleIndex, const void* Sender)>;

// The panel beside the drawing from which a style is picked with one click: group header rows,
// and under the one open group a row per style with its name and a drawn sample.
class TKroADVStylePalette : public QWidget {
    Q_OBJECT
public:
    explicit TKroADVStylePalette(QWidget* parent = nullptr);
    ~TKroADVStylePalette() override;

    QTableWidget* sgStyles = nullptr;
    int ButtonHeight() const { return buttonHeight_; }
    int LastGroup() const { return lastGroup_; }
    int SelectedRow() const { return selectedRow_; }

    void Clear();
    void AddGroup(const QString& ButtonCaption, int ButtonIndex);
    void AddStyle(const QString& StyleCaption, const TKroStyleInfo& StyleInfo);
    void CompleteGroup() { }
    // Opens the first group.
    void CompleteGroups();
    int SelectedStyle() const { return selectedStyle_; }
    // Selects the style with that number and opens its group; fires nothing.
    void SetSelectedStyle(int value);
    void SetComponentStyle(int AStyle) { componentStyle_ = AStyle; }

    // Opens the group whose header is row R.
    void ShowGroup(int R);
    // What a click on row Rr does.
    void ClickRow(int Rr);
    // The sample picture of a style, as a style row shows it.
    QPixmap StylePicture(const TKroStyleInfo& StyleInfo) const;
    int RowCount() const;
    bool RowHidden(int Row) const;
    QString RowKind(int Row) const;
    QString RowCaption(int Row) const;

    TKroStyleSelectEvent OnStyleSelect;
    std::function<void(const void* Sender)> OnGroupSelect;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int newRow();
    void fitColumns();

    int buttonHeight_ = 36;
    int selectedStyle_ = 0;
    int lastGroup_ = -1;
    int selectedRow_ = 0;
    bool firstRowUsed_ = false;
    int componentStyle_ = 20;
    std::vector<int> cellList_;
};

} // namespace zorvex
