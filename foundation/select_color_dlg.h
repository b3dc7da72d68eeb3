#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_label.h"
#include "platform/core/win_color.h"

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <vector>

class QScrollArea;
class QSlider;

namespace zorvex {

struct TStandardColor {
    const char* Name;
    TColor Color;
};
// The 40 standard colours in their stored order.
extern const std::array<TStandardColor, 40> StandardColors;
// The standard colour shown in grid cell (Col, Row), 8 columns by 5 rows; -1 outside.
int StandardColorIndexAt(int Col, int Row);
// The standard colour with exactly that value; -1 when none.
int FindStandardColor(TColor Color);

struct TAdditionalColor {
    TColor Color = 0;
    QString ColorName;
};
constexpr int MaxAdditionalColors = 128;

// One named colour near the selected one: Distance is |dR| + |dG| + |dB|.
struct TCloseColor {
    QString ColorName;
    TColor Color = 0;
    int Distance = 0;
};
// At most six named colours closer than 64, nearest first; equal distances keep table order.
std::vector<TCloseColor> FindCloseColors(TColor Color);

// A grid of colour cells 24 pixels square, 8 columns; the current cell is framed.
class TKroColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit TKroColorGrid(QWidget* parent = nullptr);

    static constexpr int Columns = 8;
    int Rows() const { return rows_; }
    void SetRows(int value);
    // The colour of a cell, or clNone for an empty one.
    std::function<TColor(int Col, int Row)> CellColor;
    int Col() const { return col_; }
    int Row() const { return row_; }
    void SetCurrent(int Col, int Row);
    QRect CellRect(int Col, int Row) const;

    // A click on a cell, after it became current.
    std::function<void(int Col, int Row)> OnCellClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int cellSize() const;
    int rows_ = 5;
    int col_ = 0;
    int row_ = 0;
};

// A colour swatch with a black outline.
class TKroColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit TKroColorSwatch(QWidget* parent = nullptr);
    TColor Color() const { return color_; }
    void SetColor(TColor value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor color_ = clNone;
};

// A picture the user clicks on (the wheel and the grey bar).
class TKroColorImage : public QWidget {
    Q_OBJECT
public:
    explicit TKroColorImage(QWidget* parent = nullptr);
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& value);
    std::function<void(QPoint At, Qt::MouseButton Button)> OnRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

// "Select Color": the standard and additional grids and, on demand, the wheel, the brightness
// slider, the grey bar and the number fields.
class Tdlg_SelectColor : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit Tdlg_SelectColor(QWidget* parent = nullptr);

    TKroAdvLabel* lblSelected = nullptr;
    TKroColorSwatch* shpSelected = nullptr;
    TKroAdvLabel* lblColorName = nullptr;
    TKroAdvGlowButton* btnMoreColors = nullptr;
    TKroAdvLabel* lblStandard = nullptr;
    TKroColorGrid* grdStandard = nullptr;
    TKroAdvLabel* lblAdditional = nullptr;
    QScrollArea* sbAdditional = nullptr;
    TKroColorGrid* grdAdditional = nullptr;
    TKroAdvGlowButton* btnAddAdditional = nullptr;
    TKroAdvGlowButton* btnDeleteAdditional = nullptr;
    QWidget* pnlWheel = nullptr;
    TKroColorImage* imgWheel = nullptr;
    QSlider* tbValue = nullptr;
    TKroColorImage* imgGrey = nullptr;
    TKroAdvSpinEdit* seRed = nullptr;
    TKroAdvSpinEdit* seGreen = nullptr;
    TKroAdvSpinEdit* seBlue = nullptr;
    TKroAdvGlowButton* btnShowClose = nullptr;

    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor value);
    QString SelectedColorName() const { return selectedColorName_; }
    void SetSelectedColorName(const QString& value);
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool value);
    // One line per colour: the colour in decimal, ", " and the name.
    QStringList AdditionalColors() const;
    void SetAdditionalColors(const QStringList& value);
    const std::vector<TAdditionalColor>& Additional() const { return additional_; }

    // Selects Colour unless it is a standard or an additional colour, which are announced and
    // selected as such (false).
    bool TrySelect(TColor Colour);
    void AddToAdditional();
    void DeleteAdditional();
    void ShowCloseColors();

    // The debounce of the number fields.
    QTimer* RGBTimer() { return &rgbTimer_; }

    void PosSaverRestoring(TKroSaver* Sender) override;
    void PosSaverSaving(TKroSaver* Sender) override;

protected:
    void LayoutPanels() override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectColor(TColor Colour, const QString& Name);
    void standardClick(int Col, int Row);
    void additionalClick(int Col, int Row);
    void wheelRelease(QPoint At, Qt::MouseButton Button);
    void greyRelease(QPoint At, Qt::MouseButton Button);
    void valueReleased();
    void rgbChanged();
    void rgbTimerFired();
    void showRGB();
    void drawWheel(int V, const QPoint* Marker);
    void drawGrey(const int* MarkerX);
    void updateAdditionalRows();
    void makeCurrentCell();
    void setPanelShown(bool shown);
    int panelHeight() const;

    TColor selectedColor_ = clBlack;
    QString selectedColorName_ = QStringLiteral("Black");
    std::vector<TAdditionalColor> additional_;
    bool expanded_ = false;
    bool wasExpanded_ = true;
    bool panelShown_ = false;
    bool inhibitRGB_ = false;
    bool placementStored_ = false;
    QImage wheel_;
    int wheelV_ = -1;
    QTimer rgbTimer_;
};

// Runs "Select Color" and keeps its results between runs.
class TSelectColorDlg : public TKroAdvBasePanelDlgNP {
public:
    explicit TSelectColorDlg(QWidget* owner = nullptr);
    ~TSelectColorDlg() override;

    TColor SelectedColor = clBlack;
    QString SelectedColorName = QStringLiteral("Black");
    QStringList AdditionalColors;
    bool Expanded = false;

    // The form while it runs.
    Tdlg_SelectColor* Dialog() const { return static_cast<Tdlg_SelectColor*>(Form()); }

    void InitDialog() override;
    bool Execute() override;

    // Lives as long as the component: users that borrow it watch this to forget it in time.
    QObject* Guard() { return &guard_; }

private:
    QObject guard_;
};

} // namespace zorvex
