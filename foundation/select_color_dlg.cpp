/*
 * Lets the user pick a colour from a fixed grid, from a list of added colours, or freely on a
 * panel that folds out. Free picks pass through TrySelect, which points a colour already in a grid
 * to its entry there; selectColor then sets colour, swatch and name together. showRGB brings
 * fields and markers in line, with inhibitRGB_ set so that the fields start no new selection. The
 * position saver's events carry the added colours and the panel state between runs. The wrapper
 * class fills the form before it runs and reads it back after OK.
 */
#include "foundation/select_color_dlg.h"

#include "foundation/base_const.h"
#include "foundation/color_names.h"
#include "foundation/frm_close_colors.h"
#include "foundation/hsv_library.h"
#include "foundation/qt_color.h"
#include "platform/core/number_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace zorvex {

// GridNames refers to these entries by name, letter for letter. A name changed here has to change
// there too, or its cell turns empty. The order here has no effect on the place in the grid.
const std::array<TStandardColor, 40> StandardColors = { {
    { "Aqua", fromHtmlRgb(0x00FFFF) },
    { "Black", fromHtmlRgb(0x000000) },
    { "Auqamarine", fromHtmlRgb(0x7FFFD4) },
    { "Blue", fromHtmlRgb(0x0000FF) },
    { "Brown", fromHtmlRgb(0xA52A2A) },
    { "Chocolate", fromHtmlRgb(0xD2691E) },
    { "Cornflower Blue", fromHtmlRgb(0x6495ED) },
    { "Crimson", fromHtmlRgb(0xDC143C) },
    { "Dark Gray", fromHtmlRgb(0x606060) },
    { "Dark Green", fromHtmlRgb(0x006400) },
    { "Dark Olive Green", fromHtmlRgb(0x556B2F) },
    { "Dark Orange", fromHtmlRgb(0xFF8C00) },
    { "Dark Goldenrod", fromHtmlRgb(0xB8860B) },
    { "Deep Pink", fromHtmlRgb(0xFF1493) },
    { "Forest Green", fromHtmlRgb(0x228B22) },
    { "Fuschia", fromHtmlRgb(0xFF00FF) },
    { "Gold", fromHtmlRgb(0xFFD700) },
    { "Goldenrod", fromHtmlRgb(0xDAA520) },
    { "Gray", fromHtmlRgb(0x808080) },
    { "Green Yellow", fromHtmlRgb(0xADFF2F) },
    { "Green", fromHtmlRgb(0x008000) },
    { "Indigo", fromHtmlRgb(0x4B0082) },
    { "Khaki", fromHtmlRgb(0xF0E68C) },
    { "Lime", fromHtmlRgb(0x00FF00) },
    { "Maroon", fromHtmlRgb(0x800000) },
    { "Money Green", fromHtmlRgb(0xC0DCC0) },
    { "Navy", fromHtmlRgb(0x000080) },
    { "Olive", fromHtmlRgb(0x808000) },
    { "Pink", fromHtmlRgb(0xFFC0CB) },
    { "Plum", fromHtmlRgb(0xDDA0DD) },
    { "Purple", fromHtmlRgb(0x800080) },
    { "Red", fromHtmlRgb(0xFF0000) },
    { "Salmon", fromHtmlRgb(0xFA8072) },
    { "Sandy Brown", fromHtmlRgb(0xF4A460) },
    { "Silver", fromHtmlRgb(0xC0C0C0) },
    { "Sky Blue", fromHtmlRgb(0xA6CAF0) },
    { "Steel Blue", fromHtmlRgb(0x4682B4) },
    { "Teal", fromHtmlRgb(0x008080) },
    { "White", fromHtmlRgb(0xFFFFFF) },
    { "Yellow", fromHtmlRgb(0xFFFF00) },
} };

namespace {

// The grid, column by column, rows top to bottom.
constexpr const char* GridNames[8][5] = {
    { "Black", "Dark Gray", "Gray", "Silver", "White" },
    { "Dark Olive Green", "Dark Green", "Forest Green", "Green", "Money Green" },
    { "Aqua", "Auqamarine", "Teal", "Green Yellow", "Lime" },
    { "Navy", "Blue", "Steel Blue", "Cornflower Blue", "Sky Blue" },
    { "Dark Orange", "Sandy Brown", "Gold", "Yellow", "Khaki" },
    { "Maroon", "Crimson", "Red", "Salmon", "Pink" },
    { "Purple", "Indigo", "Plum", "Fuschia", "Deep Pink" },
    { "Brown", "Chocolate", "Dark Goldenrod", "Goldenrod", "Olive" },
};

// The disc is 129 pixels wide and starts at 8, so its centre is 8 + 64 = 72 and its last pixel is
// 136 in an image of 144.
constexpr int WheelImageSize = 144;
constexpr int WheelSize = 129;
constexpr int WheelOffset = 8;
constexpr int WheelCentre = 72;
constexpr int WheelRadius = 64;
constexpr int GreyWidth = 144;
constexpr int GreyHeight = 24;
// Height at 96 pixels per inch, scaled by panelHeight, while the image sizes above are used as
// they are.
constexpr int PanelHeight = 200;

QColor windowColor()
{
    return toQColor(clWindow);
}

} // namespace

// Goes from cell to name and from name to table index: column 1, row 0 is "Dark Olive Green",
// index 10. A cell outside the 8 by 5 grid gives -1.
int StandardColorIndexAt(int Col, int Row)
{
    if (Col < 0 || Col >= 8 || Row < 0 || Row >= 5)
        return -1;
    for (std::size_t i = 0; i < StandardColors.size(); ++i) {
        if (qstrcmp(StandardColors[i].Name, GridNames[Col][Row]) == 0)
            return int(i);
    }
    return -1;
}

// Finds exact matches alone; a colour one step off in a single channel gives -1.
int FindStandardColor(TColor Color)
{
    for (std::size_t i = 0; i < StandardColors.size(); ++i) {
        if (StandardColors[i].Color == Color)
            return int(i);
    }
    return -1;
}

// Returns up to six named colours in order of rising distance. A named colour equal to Color is
// included with distance 0.
std::vector<TCloseColor> FindCloseColors(TColor Color)
{
    std::vector<TCloseColor> kept;
    for (const TNamedColor& row : NamedColors) {
        // The distance is the sum of the channel differences: (10, 20, 30) and (20, 0, 30) are 10
        // + 20 + 0 = 30 apart.
        const int d = std::abs(int(GetRValue(row.Color)) - GetRValue(Color))
            + std::abs(int(GetGValue(row.Color)) - GetGValue(Color))
            + std::abs(int(GetBValue(row.Color)) - GetBValue(Color));
        if (d >= 64)
            continue;
        // upper_bound places a row behind those of equal distance, so ties keep the order of the
        // table.
        const auto at = std::upper_bound(
            kept.begin(), kept.end(), d, [](int distance, const TCloseColor& c) { return distance < c.Distance; });
        // The row would become the seventh and farthest, to be dropped again at once.
        if (at == kept.end() && kept.size() >= 6)
            continue;
        kept.insert(at, TCloseColor { QString::fromLatin1(row.Name), row.Color, d });
        // The insertion may have made seven; the last one is the farthest.
        if (kept.size() > 6)
            kept.pop_back();
    }
    return kept;
}

// ---------------------------------------------------------------------------------------------

TKroColorGrid::TKroColorGrid(QWidget* parent)
    : QWidget(parent)
{
    // Lets both a click and the Tab key give the focus that the arrow keys need.
    setFocusPolicy(Qt::StrongFocus);
}

int TKroColorGrid::cellSize() const
{
    return ScaleToScreen(24);
}

void TKroColorGrid::SetRows(int value)
{
    // At least one row, so that the bounds used in SetCurrent stay valid.
    rows_ = qMax(1, value);
    setFixedSize(sizeHint());
    update();
}

QSize TKroColorGrid::sizeHint() const
{
    // Neighbouring cells share their lines, and the extra pixel holds the outline at the right and
    // bottom edge.
    return QSize(Columns * cellSize() + 1, rows_ * cellSize() + 1);
}

QRect TKroColorGrid::CellRect(int Col, int Row) const
{
    return QRect(Col * cellSize(), Row * cellSize(), cellSize(), cellSize());
}

// Does not call OnCellClick, so the dialog can place the mark without starting a selection.
void TKroColorGrid::SetCurrent(int Col, int Row)
{
    col_ = qBound(0, Col, Columns - 1);
    row_ = qBound(0, Row, rows_ - 1);
    update();
}

void TKroColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const int inset = 3;
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const QRect cell = CellRect(c, r);
            p.setPen(palette().color(QPalette::Mid));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell);
            // Without a callback, or for clNone, the cell keeps its outline and shows no colour.
            const TColor color = CellColor ? CellColor(c, r) : clNone;
            if (color == clNone)
                continue;
            p.setPen(Qt::black);
            p.setBrush(toQColor(color));
            p.drawRect(cell.adjusted(inset, inset, -inset - 1, -inset - 1));
        }
    }
    // Drawn after the cells, or the outlines of later neighbours would cover the frame.
    const QRect current = CellRect(col_, row_);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(Qt::black), 2));
    p.drawRect(current.adjusted(1, 1, -1, -1));
}

void TKroColorGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int c = int(event->position().x()) / cellSize();
    const int r = int(event->position().y()) / cellSize();
    // A click on the extra edge pixel divides to one past the last column or row and is dropped
    // here.
    if (c < 0 || c >= Columns || r < 0 || r >= rows_)
        return;
    SetCurrent(c, r);
    if (OnCellClick)
        OnCellClick(c, r);
}

// An arrow key acts like a click on the neighbouring cell and Space like one on the current cell.
// At an edge the mark stays and nothing is called; there is no wrapping.
void TKroColorGrid::keyPressEvent(QKeyEvent* event)
{
    int c = col_;
    int r = row_;
    switch (event->key()) {
    case Qt::Key_Left:
        --c;
        break;
    case Qt::Key_Right:
        ++c;
        break;
    case Qt::Key_Up:
        --r;
        break;
    case Qt::Key_Down:
        ++r;
        break;
    case Qt::Key_Space:
        if (OnCellClick)
            OnCellClick(col_, row_);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (c < 0 || c >= Columns || r < 0 || r >= rows_)
        return;
    SetCurrent(c, r);
    if (OnCellClick)
        OnCellClick(c, r);
}

// ---------------------------------------------------------------------------------------------

TKroColorSwatch::TKroColorSwatch(QWidget* parent)
    : QWidget(parent)
{
}

void TKroColorSwatch::SetColor(TColor value)
{
    color_ = value;
    update();
}

void TKroColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::black);
    // clNone leaves the swatch hollow, with the background showing inside the frame.
    p.setBrush(color_ == clNone ? QBrush(Qt::NoBrush) : QBrush(toQColor(color_)));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TKroColorImage::TKroColorImage(QWidget* parent)
    : QWidget(parent)
{
}

void TKroColorImage::SetImage(const QImage& value)
{
    image_ = value;
    // The widget takes the pixel size of the image, so mouse positions can serve directly as image
    // coordinates.
    setFixedSize(image_.size());
    update();
}

void TKroColorImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

// Passes on the release of any button, at any position; the handlers sort out what they accept.
void TKroColorImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnRelease)
        OnRelease(event->position().toPoint(), event->button());
}

// ---------------------------------------------------------------------------------------------

Tdlg_SelectColor::Tdlg_SelectColor(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlg_SelectColor"));
    setWindowTitle(QStringLiteral("Select Color"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetBorderStyle(bsSizeable);
    PosSaver->DefaultWidth = 556;
    PosSaver->DefaultHeight = 342;

    lblSelected = new TKroAdvLabel(QStringLiteral("Selected Color:"), pnlDlgMain);
    shpSelected = new TKroColorSwatch(pnlDlgMain);
    lblColorName = new TKroAdvLabel(pnlDlgMain);
    btnMoreColors = new TKroAdvGlowButton(QStringLiteral("More Colors"), pnlDlgMain);
    btnMoreColors->setCheckable(true);
    // Without auto-default the Enter key does not press this button in place of the dialog's
    // default one.
    btnMoreColors->setAutoDefault(false);
    lblStandard = new TKroAdvLabel(QStringLiteral("Standard:"), pnlDlgMain);
    grdStandard = new TKroColorGrid(pnlDlgMain);
    grdStandard->SetRows(5);
    grdStandard->CellColor = [](int c, int r) {
        const int i = StandardColorIndexAt(c, r);
        return i < 0 ? clNone : StandardColors[std::size_t(i)].Color;
    };
    grdStandard->OnCellClick = [this](int c, int r) { standardClick(c, r); };
    lblAdditional = new TKroAdvLabel(QStringLiteral("Additional:"), pnlDlgMain);
    sbAdditional = new QScrollArea(pnlDlgMain);
    sbAdditional->setFrameShape(QFrame::NoFrame);
    sbAdditional->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbAdditional->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made without a parent, because setWidget below hands it to the scroll area, which then owns
    // it.
    grdAdditional = new TKroColorGrid;
    grdAdditional->SetRows(2);
    // Looks into additional_ at paint time, so a changed list needs no more than a repaint.
    // Positions past its end are empty cells.
    grdAdditional->CellColor = [this](int c, int r) {
        const std::size_t i = std::size_t(r * TKroColorGrid::Columns + c);
        return i < additional_.size() ? additional_[i].Color : clNone;
    };
    grdAdditional->OnCellClick = [this](int c, int r) { additionalClick(c, r); };
    sbAdditional->setWidget(grdAdditional);
    btnAddAdditional = new TKroAdvGlowButton(QStringLiteral("Add to Additional"), pnlDlgMain);
    btnDeleteAdditional = new TKroAdvGlowButton(QStringLiteral("Delete Additional"), pnlDlgMain);
    // Stays off until TrySelect meets a colour that is in neither grid.
    btnAddAdditional->setEnabled(false);
    for (TKroAdvGlowButton* b : { btnAddAdditional, btnDeleteAdditional })
        b->setAutoDefault(false);

    pnlWheel = new QWidget(pnlDlgMain);
    pnlWheel->setObjectName(QStringLiteral("pnlWheel"));
    imgWheel = new TKroColorImage(pnlWheel);
    imgWheel->OnRelease = [this](QPoint at, Qt::MouseButton button) { wheelRelease(at, button); };
    tbValue = new QSlider(Qt::Vertical, pnlWheel);
    tbValue->setRange(0, 255);
    tbValue->setValue(255);
    // Reacts to the user letting go of the slider, not to a changed value, because showRGB moves
    // the slider too and must not start a selection.
    connect(tbValue, &QSlider::sliderReleased, this, [this] { valueReleased(); });
    auto* lblV = new TKroAdvLabel(QStringLiteral("V"), pnlWheel);
    // LayoutPanels finds this label and the others without a member by their object names and uses
    // the result without a null test, so the names must agree.
    lblV->setObjectName(QStringLiteral("lblV"));
    auto* lblTop = new TKroAdvLabel(QStringLiteral("1.0"), pnlWheel);
    lblTop->setObjectName(QStringLiteral("lblTop"));
    auto* lblBottom = new TKroAdvLabel(QStringLiteral("0.0"), pnlWheel);
    lblBottom->setObjectName(QStringLiteral("lblBottom"));
    imgGrey = new TKroColorImage(pnlWheel);
    imgGrey->OnRelease = [this](QPoint at, Qt::MouseButton button) { greyRelease(at, button); };
    const char* names[] = { "Red:", "Green:", "Blue:" };
    TKroAdvSpinEdit** edits[] = { &seRed, &seGreen, &seBlue };
    for (int i = 0; i < 3; ++i) {
        auto* label = new TKroAdvLabel(QString::fromLatin1(names[i]), pnlWheel);
        label->setObjectName(QStringLiteral("lblRGB%1").arg(i));
        *edits[i] = new TKroAdvSpinEdit(pnlWheel);
        (*edits[i])->setRange(0, 255);
        connect(*edits[i], &QSpinBox::valueChanged, this, [this] { rgbChanged(); });
    }
    btnShowClose = new TKroAdvGlowButton(QStringLiteral("Show Close Colors"), pnlWheel);
    btnShowClose->setAutoDefault(false);
    btnShowClose->setEnabled(false);
    pnlWheel->hide();

    // A change in a field restarts the timer, so changes less than 5 ms apart lead to one
    // selection.
    rgbTimer_.setSingleShot(true);
    rgbTimer_.setInterval(5);
    connect(&rgbTimer_, &QTimer::timeout, this, [this] { rgbTimerFired(); });

    // A toggle before the dialog is visible has no effect here; showEvent applies expanded_
    // instead.
    connect(btnMoreColors, &QPushButton::toggled, this, [this](bool on) {
        if (isVisible())
            SetExpanded(on);
    });
    connect(btnAddAdditional, &QPushButton::clicked, this, [this] { AddToAdditional(); });
    connect(btnDeleteAdditional, &QPushButton::clicked, this, [this] { DeleteAdditional(); });
    connect(btnShowClose, &QPushButton::clicked, this, [this] { ShowCloseColors(); });
    lblAdditional->installEventFilter(this);

    additional_.clear();
    wasExpanded_ = true;
    // Both images have to exist before LayoutPanels runs, since it places the slider and the grey
    // bar by the size of imgWheel.
    drawWheel(255, nullptr);
    drawGrey(nullptr);
    selectColor(clBlack, QStringLiteral("Black"));
    setMinimumHeight(ScaleToScreen(316));
    resize(ScaleToScreen(556), ScaleToScreen(342));
    LayoutPanels();
}

int Tdlg_SelectColor::panelHeight() const
{
    return ScaleToScreen(PanelHeight);
}

void Tdlg_SelectColor::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // A layout can be asked for before the panel is built; then the base class part has to do.
    if (!pnlWheel)
        return;
    const int m = ScaleToScreen(8);
    const int line = ScaleToScreen(22);
    const int buttonHeight = ScaleToScreen(28);
    const QRect main = pnlDlgMain->contentsRect();
    const int gridWidth = grdStandard->width();

    lblSelected->setGeometry(m, m, ScaleToScreen(84), line);
    shpSelected->setGeometry(m + ScaleToScreen(86), m + ScaleToScreen(1), ScaleToScreen(40), line - ScaleToScreen(2));
    lblColorName->setGeometry(m + ScaleToScreen(134), m, ScaleToScreen(180), line);
    btnMoreColors->setGeometry(
        main.width() - m - ScaleToScreen(110), m - ScaleToScreen(3), ScaleToScreen(110), buttonHeight);

    const int labelTop = m + line + m;
    const int gridTop = labelTop + line;
    const int secondLeft = m + gridWidth + 2 * m;
    lblStandard->setGeometry(m, labelTop, gridWidth, line);
    grdStandard->move(m, gridTop);
    lblAdditional->setGeometry(secondLeft, labelTop, gridWidth, line);
    // Room for the scroll bar is kept even while it is hidden, so it does not cover a column when
    // it appears.
    const int scrollWidth = gridWidth + sbAdditional->verticalScrollBar()->sizeHint().width();
    sbAdditional->setGeometry(secondLeft, gridTop, scrollWidth, grdStandard->height());
    const int buttonsTop = gridTop + grdStandard->height() + m;
    btnAddAdditional->setGeometry(secondLeft, buttonsTop, scrollWidth, buttonHeight);
    btnDeleteAdditional->setGeometry(secondLeft, buttonsTop + buttonHeight + m / 2, scrollWidth, buttonHeight);

    // The panel has its place below the buttons also while hidden, so unfolding just makes it
    // visible and enlarges the window.
    const int panelTop = buttonsTop + 2 * buttonHeight + m;
    pnlWheel->setGeometry(0, panelTop, main.width(), panelHeight());
    imgWheel->move(m, 0);
    const int sliderLeft = m + imgWheel->width() + m;
    auto* lblTop = pnlWheel->findChild<QWidget*>(QStringLiteral("lblTop"));
    auto* lblBottom = pnlWheel->findChild<QWidget*>(QStringLiteral("lblBottom"));
    auto* lblV = pnlWheel->findChild<QWidget*>(QStringLiteral("lblV"));
    tbValue->setGeometry(sliderLeft, 0, ScaleToScreen(24), imgWheel->height());
    lblTop->setGeometry(sliderLeft + ScaleToScreen(26), 0, ScaleToScreen(30), line);
    lblV->setGeometry(sliderLeft + ScaleToScreen(26), (imgWheel->height() - line) / 2, ScaleToScreen(30), line);
    lblBottom->setGeometry(sliderLeft + ScaleToScreen(26), imgWheel->height() - line, ScaleToScreen(30), line);
    imgGrey->move(m, imgWheel->height() + m);
    const int fieldsLeft = secondLeft;
    for (int i = 0; i < 3; ++i) {
        auto* label = pnlWheel->findChild<QWidget*>(QStringLiteral("lblRGB%1").arg(i));
        TKroAdvSpinEdit* edit = i == 0 ? seRed : i == 1 ? seGreen : seBlue;
        label->setGeometry(fieldsLeft, i * (line + m), ScaleToScreen(50), line);
        edit->setGeometry(fieldsLeft + ScaleToScreen(54), i * (line + m), ScaleToScreen(64), line);
    }
    btnShowClose->setGeometry(fieldsLeft, 3 * (line + m) + m, ScaleToScreen(140), buttonHeight);
}

// Replaces the name by the one looked up for the colour; a caller with a name of its own sets it
// afterwards.
void Tdlg_SelectColor::SetSelectedColor(TColor value)
{
    selectColor(value, ColorToName(value));
}

void Tdlg_SelectColor::SetSelectedColorName(const QString& value)
{
    selectedColorName_ = value;
    lblColorName->setText(value);
}

// Leaves the number fields and the markers alone, so callers follow it with showRGB where these
// have to agree.
void Tdlg_SelectColor::selectColor(TColor Colour, const QString& Name)
{
    selectedColor_ = Colour;
    shpSelected->SetColor(Colour);
    SetSelectedColorName(Name);
}

// Writes a line such as "255, Red": the colour value in decimal, a comma, a blank and the name.
// SetAdditionalColors reads the same form.
QStringList Tdlg_SelectColor::AdditionalColors() const
{
    QStringList lines;
    for (const TAdditionalColor& c : additional_)
        lines << QStringLiteral("%1, %2").arg(c.Color).arg(c.ColorName);
    return lines;
}

void Tdlg_SelectColor::SetAdditionalColors(const QStringList& value)
{
    additional_.clear();
    for (const QString& line : value) {
        if (int(additional_.size()) >= MaxAdditionalColors)
            break;
        // The value ends at the first comma and the name starts after the first comma with a
        // blank, so commas inside a name survive: "255, Red, light" gives 255 and "Red, light".
        const qsizetype comma = line.indexOf(u',');
        TAdditionalColor c;
        c.Color = TColor(parseIntDef(comma < 0 ? line : line.left(comma), 0));
        const qsizetype separator = line.indexOf(QLatin1String(", "));
        c.ColorName = separator < 0 ? QString() : line.mid(separator + 2);
        additional_.push_back(c);
    }
    updateAdditionalRows();
}

void Tdlg_SelectColor::updateAdditionalRows()
{
    // Rounds up to whole rows: with 8 columns, 17 colours need (17 + 7) / 8 = 3.
    const int filled = (int(additional_.size()) + TKroColorGrid::Columns - 1) / TKroColorGrid::Columns;
    // Two rows remain even for an empty list.
    grdAdditional->SetRows(qMax(2, filled));
    grdAdditional->update();
}

// On a hidden dialog this records the wish and sets the button; showEvent does the rest.
void Tdlg_SelectColor::SetExpanded(bool value)
{
    expanded_ = value;
    {
        // setChecked would emit toggled, whose handler calls this method again.
        const QSignalBlocker block(btnMoreColors);
        btnMoreColors->setChecked(value);
    }
    if (!isVisible())
        return;
    setPanelShown(value);
    if (value) {
        // While the panel was folded showRGB skipped the drawing, so the markers are brought up to
        // date now.
        showRGB();
    } else {
        btnAddAdditional->setEnabled(false);
        btnShowClose->setEnabled(false);
    }
}

void Tdlg_SelectColor::setPanelShown(bool shown)
{
    // The height changes by a fixed amount below, so a repeated call must not get that far.
    if (shown == panelShown_)
        return;
    panelShown_ = shown;
    pnlWheel->setVisible(shown);
    // Computed before the minimum changes, because raising the minimum can already enlarge the
    // window and the panel would be added twice.
    const int newHeight = height() + (shown ? panelHeight() : -panelHeight());
    // Comes before resize, since the old minimum would keep a folding window at its height.
    setMinimumHeight(ScaleToScreen(316) + (shown ? panelHeight() : 0));
    resize(width(), newHeight);
}

// True means that the colour is in neither grid, and the callers then draw their marker. A known
// colour is selected all the same, after a message, under its name in the grid, but it cannot be
// added again.
bool Tdlg_SelectColor::TrySelect(TColor Colour)
{
    const int standard = FindStandardColor(Colour);
    if (standard >= 0) {
        ShowDialogMessage(QStringLiteral("Select Color"), QStringLiteral("This color is in the standard color array."),
            mtInformation, mbOKOnly, 0, mbOK);
        selectColor(Colour, QString::fromLatin1(StandardColors[std::size_t(standard)].Name));
        // The table has another order than the grid, so the cell is found by trying the positions.
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 5; ++r)
                if (StandardColorIndexAt(c, r) == standard)
                    grdStandard->SetCurrent(c, r);
        return false;
    }
    for (std::size_t i = 0; i < additional_.size(); ++i) {
        if (additional_[i].Color != Colour)
            continue;
        ShowDialogMessage(QStringLiteral("Select Color"),
            QStringLiteral("This color is in the additional color array."), mtInformation, mbOKOnly, 0, mbOK);
        selectColor(Colour, additional_[i].ColorName);
        // With 8 columns, index 10 is column 2, row 1.
        grdAdditional->SetCurrent(int(i) % TKroColorGrid::Columns, int(i) / TKroColorGrid::Columns);
        return false;
    }
    selectColor(Colour, ColorToName(Colour));
    // Adding is offered while the list has room; a search for close colours does not depend on
    // that.
    btnAddAdditional->setEnabled(int(additional_.size()) < MaxAdditionalColors);
    btnShowClose->setEnabled(true);
    return true;
}

void Tdlg_SelectColor::standardClick(int Col, int Row)
{
    // A colour from a grid cannot be added, so both buttons go off before the new selection is
    // made.
    btnAddAdditional->setEnabled(false);
    btnShowClose->setEnabled(false);
    const int i = StandardColorIndexAt(Col, Row);
    if (i < 0)
        return;
    selectColor(StandardColors[std::size_t(i)].Color, QString::fromLatin1(StandardColors[std::size_t(i)].Name));
    showRGB();
}

void Tdlg_SelectColor::additionalClick(int Col, int Row)
{
    btnAddAdditional->setEnabled(false);
    btnShowClose->setEnabled(false);
    const std::size_t i = std::size_t(Row * TKroColorGrid::Columns + Col);
    // A click on an empty cell keeps the selected colour, though both buttons are already off by
    // now.
    if (i >= additional_.size())
        return;
    selectColor(additional_[i].Color, additional_[i].ColorName);
    showRGB();
}

// V is the brightness from 0 to 255. The bare disc is kept in wheel_ and built again when V
// differs from the last call, so moving the marker reuses it.
void Tdlg_SelectColor::drawWheel(int V, const QPoint* Marker)
{
    if (wheelV_ != V) {
        wheel_ = HSVLibrary::CreateHueSatWheel(WheelSize, V, RGB(255, 255, 255));
        wheelV_ = V;
    }
    const int size = WheelImageSize;
    QImage image(size, size, QImage::Format_RGB888);
    image.fill(windowColor());
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, size - 1, size - 1);
    // Only the disc: the corners keep the window colour.
    QImage disc = wheel_.convertToFormat(QImage::Format_ARGB32);
    // c is 64, so pixels with a squared distance above 4096 become fully transparent.
    const int c = WheelSize / 2;
    for (int y = 0; y < WheelSize; ++y) {
        auto* row = reinterpret_cast<QRgb*>(disc.scanLine(y));
        for (int x = 0; x < WheelSize; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) > c * c)
                row[x] = 0;
    }
    p.drawImage(WheelOffset, WheelOffset, disc);
    if (Marker) {
        // A dark wheel gets a white cross and a bright one a black cross.
        p.setPen(V < 128 ? Qt::white : Qt::black);
        p.drawLine(Marker->x() - 4, Marker->y(), Marker->x() + 4, Marker->y());
        p.drawLine(Marker->x(), Marker->y() - 4, Marker->x(), Marker->y() + 4);
    }
    // Painting has to end before the image goes to the widget.
    p.end();
    imgWheel->SetImage(image);
}

void Tdlg_SelectColor::drawGrey(const int* MarkerX)
{
    QImage image(GreyWidth, GreyHeight, QImage::Format_RGB888);
    image.fill(windowColor());
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, GreyWidth - 1, GreyHeight - 1);
    // The strip left of the gradient is solid black, matching greyRelease, which takes a click
    // there as black.
    p.fillRect(QRect(1, 1, WheelOffset - 1, GreyHeight - 2), Qt::black);
    const QImage gradient = HSVLibrary::CreateValueGradient(128, 1);
    // The gradient is stretched over 144 - 15 - 8 = 121 pixels, from 8 to 128.
    p.drawImage(QRect(WheelOffset, 1, GreyWidth - 15 - WheelOffset, GreyHeight - 2), gradient);
    if (MarkerX) {
        // The left half is the dark one, so the line is white there and black on the right.
        p.setPen(*MarkerX < GreyWidth / 2 ? Qt::white : Qt::black);
        p.drawLine(*MarkerX, 1, *MarkerX, GreyHeight - 2);
    }
    p.end();
    imgGrey->SetImage(image);
}

void Tdlg_SelectColor::wheelRelease(QPoint At, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    const int dx = At.x() - WheelCentre;
    const int dy = At.y() - WheelCentre;
    // A release outside the disc, beyond 64 * 64 = 4096, changes nothing.
    if (dx * dx + dy * dy > WheelRadius * WheelRadius)
        return;
    // Removes the cross first, or the pixel read next could belong to its black or white line
    // instead of the wheel.
    drawWheel(tbValue->value(), nullptr);
    const QColor pixel = imgWheel->Image().pixelColor(At);
    if (TrySelect(fromQColor(pixel))) {
        drawWheel(tbValue->value(), &At);
        drawGrey(nullptr);
    }
    // Runs after a refused pick as well, because TrySelect has then selected the entry from the
    // grid.
    showRGB();
}

void Tdlg_SelectColor::greyRelease(QPoint At, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    // Removes the marker line before a pixel is read, as wheelRelease does.
    drawGrey(nullptr);
    // Left of 8 counts as black and right of 136 as white, even outside the image, so x needs no
    // clamping. After a drag y can lie above or below the bar and is clamped before the pixel is
    // read.
    TColor colour;
    if (At.x() < WheelOffset)
        colour = clBlack;
    else if (At.x() > 136)
        colour = clWhite;
    else
        colour = fromQColor(imgGrey->Image().pixelColor(At.x(), qBound(0, At.y(), GreyHeight - 1)));
    if (TrySelect(colour)) {
        const int x = At.x();
        drawGrey(&x);
        drawWheel(tbValue->value(), nullptr);
    }
    showRGB();
}

// Keeps hue and saturation of the selected colour and takes the brightness from the slider; the
// old v is not used.
void Tdlg_SelectColor::valueReleased()
{
    int h = 0, s = 0, v = 0;
    HSVLibrary::ColorToHSV(selectedColor_, h, s, v);
    TrySelect(HSVLibrary::RGBTripleToColor(HSVLibrary::HSVToRGBTriple(h, s, tbValue->value())));
    showRGB();
}

void Tdlg_SelectColor::rgbChanged()
{
    // Changes that showRGB makes itself are told apart from the user's by this flag.
    if (!inhibitRGB_)
        rgbTimer_.start();
}

void Tdlg_SelectColor::rgbTimerFired()
{
    // ShowCloseColors calls this directly, and a timer still running would repeat the selection.
    rgbTimer_.stop();
    TrySelect(RGB(std::uint8_t(seRed->value()), std::uint8_t(seGreen->value()), std::uint8_t(seBlue->value())));
    const bool keep = inhibitRGB_;
    inhibitRGB_ = true;
    showRGB();
    inhibitRGB_ = keep;
}

void Tdlg_SelectColor::showRGB()
{
    // The old value is put back at the end, so a call made while the flag is set does not clear it
    // for the caller.
    const bool keep = inhibitRGB_;
    inhibitRGB_ = true;
    // Without the flag these calls would start the timer, and TrySelect would run again for a
    // colour just chosen, with its message if the colour is in a grid.
    seRed->setValue(GetRValue(selectedColor_));
    seGreen->setValue(GetGValue(selectedColor_));
    seBlue->setValue(GetBValue(selectedColor_));
    inhibitRGB_ = keep;
    // The fields are kept right in a folded dialog too; just the drawing is left out.
    if (!isVisible() || !expanded_)
        return;
    const int r = GetRValue(selectedColor_);
    // Equal channels make a grey, which is marked on the bar. The slider stays where it is and the
    // wheel loses its cross.
    if (r == GetGValue(selectedColor_) && r == GetBValue(selectedColor_)) {
        // Channel value 128 gives 128 / 255 * 144 = 72.3, so x is 72.
        const int x = roundHalfEvenInt(r / 255.0 * GreyWidth);
        drawGrey(&x);
        drawWheel(tbValue->value(), nullptr);
        return;
    }
    int h = 0, s = 0, v = 0;
    HSVLibrary::ColorToHSV(selectedColor_, h, s, v);
    tbValue->setValue(v);
    // Image rows count downward, so the angle is mirrored: hue 90 becomes 270 degrees, the sine is
    // -1 and the cross lies above the centre.
    const double angle = (360 - h) * std::numbers::pi / 180;
    // Full saturation of 255 gives (144 - 17) / 2 = 63.5, just inside the radius of 64.
    const double distance = s * ((WheelImageSize - 17) / 2.0) / 255;
    const double centre = (WheelImageSize - 1) / 2.0;
    const QPoint marker(
        roundHalfEvenInt(centre + distance * std::cos(angle)), roundHalfEvenInt(centre + distance * std::sin(angle)));
    drawWheel(v, &marker);
    drawGrey(nullptr);
}

void Tdlg_SelectColor::AddToAdditional()
{
    if (int(additional_.size()) >= MaxAdditionalColors)
        return;
    additional_.push_back({ selectedColor_, selectedColorName_ });
    // The rows have to grow first, because SetCurrent clamps to the rows there are.
    updateAdditionalRows();
    const int i = int(additional_.size()) - 1;
    grdAdditional->SetCurrent(i % TKroColorGrid::Columns, i / TKroColorGrid::Columns);
    // Scrolls the row of the new colour into view.
    sbAdditional->ensureVisible(0, grdAdditional->CellRect(0, i / TKroColorGrid::Columns).bottom());
    // The colour is now in a grid, so it must not be offered for adding again.
    btnAddAdditional->setEnabled(false);
    btnShowClose->setEnabled(false);
    grdAdditional->setFocus();
}

void Tdlg_SelectColor::DeleteAdditional()
{
    btnAddAdditional->setEnabled(false);
    // The marked cell may be an empty one, and then nothing is erased.
    const std::size_t i = std::size_t(grdAdditional->Row() * TKroColorGrid::Columns + grdAdditional->Col());
    if (i < additional_.size())
        additional_.erase(additional_.begin() + qsizetype(i));
    // After an erase i is the next colour, which has moved up into the marked cell. If there is
    // none, the mark goes to the first cell, before the rows can shrink. The selected colour
    // itself stays.
    if (i >= additional_.size())
        grdAdditional->SetCurrent(0, 0);
    updateAdditionalRows();
}

void Tdlg_SelectColor::ShowCloseColors()
{
    const std::vector<TCloseColor> candidates = FindCloseColors(selectedColor_);
    if (candidates.empty()) {
        ShowDialogMessage(
            QStringLiteral("Select Color"), QStringLiteral("No close colors found."), mtInformation, mbOKOnly, 0, mbOK);
        return;
    }
    Tfrm_CloseColors form(this);
    form.setFont(font());
    form.SetHelpFile(HelpFile());
    form.SetTheme(Theme());
    form.SetINIFile(INIFile());
    form.SetUseINI(UseINI());
    // A section of its own keeps the values of this form apart from those of the calling dialog.
    form.SetINISection(QStringLiteral("Alternate Color Dialog"));
    form.SetSelectedColor(selectedColor_);
    form.SetSelectedColorName(selectedColorName_);
    form.SetCandidates(candidates);
    if (form.exec() != mrOk)
        return;
    selectColor(form.AlternateColor(), form.AlternateColorName());
    // The fields have to be filled first, because rgbTimerFired reads the colour back from them.
    // It then checks the chosen colour against both grids.
    showRGB();
    rgbTimerFired();
}

// Marks the cell of the selected colour without a message or a callback. A colour in neither grid
// leaves both marks as they are.
void Tdlg_SelectColor::makeCurrentCell()
{
    const int standard = FindStandardColor(selectedColor_);
    if (standard >= 0) {
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 5; ++r)
                if (StandardColorIndexAt(c, r) == standard)
                    grdStandard->SetCurrent(c, r);
        return;
    }
    for (std::size_t i = 0; i < additional_.size(); ++i) {
        if (additional_[i].Color == selectedColor_) {
            grdAdditional->SetCurrent(int(i) % TKroColorGrid::Columns, int(i) / TKroColorGrid::Columns);
            return;
        }
    }
}

void Tdlg_SelectColor::PosSaverRestoring(TKroSaver* Sender)
{
    TdlgAdvBasePanelNP::PosSaverRestoring(Sender);
    placementStored_ = PosSaver->WindowPlacement.rcNormalPosition.height() > 0;
    wasExpanded_ = Sender->restoreBool(QStringLiteral("Was Expanded"), true);
    // Clamped, so a negative or huge stored count cannot drive the loop past the limit.
    const int count = qBound(0, Sender->restoreInteger(QStringLiteral("Alternate Colors"), 0), MaxAdditionalColors);
    QStringList lines;
    for (int n = 0; n < count; ++n) {
        // The colour was stored as an int, and the cast to TColor below turns it back.
        const int colour = Sender->restoreInteger(QStringLiteral("Alternate Color %1").arg(n), 0);
        const QString name = Sender->restoreString(QStringLiteral("Alternate Color Name %1").arg(n), QString());
        lines << QStringLiteral("%1, %2").arg(TColor(colour)).arg(name);
    }
    // Goes through the text form so that the list is filled and the grid resized in one place.
    SetAdditionalColors(lines);
}

void Tdlg_SelectColor::PosSaverSaving(TKroSaver* Sender)
{
    TdlgAdvBasePanelNP::PosSaverSaving(Sender);
    // The open state is stored as it is, and the stored height includes the panel when it is open.
    Sender->saveBool(QStringLiteral("Was Expanded"), panelShown_);
    Sender->saveBool(QStringLiteral("Height Adjusted"), false);
    // After Cancel the stored colours remain as they were, while the panel state above is written
    // either way.
    if (result() != mrOk)
        return;
    // Entries from a longer earlier list can remain behind the new ones; reading stops at this
    // count.
    Sender->saveInteger(QStringLiteral("Alternate Colors"), int(additional_.size()));
    for (std::size_t n = 0; n < additional_.size(); ++n) {
        Sender->saveInteger(QStringLiteral("Alternate Color %1").arg(n), int(additional_[n].Color));
        Sender->saveString(QStringLiteral("Alternate Color Name %1").arg(n), additional_[n].ColorName);
    }
}

void Tdlg_SelectColor::showEvent(QShowEvent* event)
{
    TdlgAdvBasePanelNP::showEvent(event);
    // The width may vary between these two limits, and the height has just a lower limit.
    setMinimumWidth(ScaleToScreen(556));
    setMaximumWidth(ScaleToScreen(577));
    // The restored height holds the panel when it was stored open; it then follows Expanded.
    panelShown_ = placementStored_ && wasExpanded_;
    // With the panel open the window needs at least 316 + 200 = 516 at 96 pixels per inch. A lower
    // one is treated as folded, so unfolding adds the height it lacks.
    if (panelShown_ && height() < ScaleToScreen(316) + panelHeight())
        panelShown_ = false;
    pnlWheel->setVisible(panelShown_);
    // Changes the height just when the restored state differs from the wanted one.
    setPanelShown(expanded_);
    // The panel is already right at this point, so this call brings the button and the fields in
    // line without resizing again.
    SetExpanded(expanded_);
    makeCurrentCell();
    selectColor(selectedColor_, selectedColorName_);
    showRGB();
}

bool Tdlg_SelectColor::eventFilter(QObject* watched, QEvent* event)
{
    // The "Additional:" caption answers like the standard grid's current cell.
    if (watched == lblAdditional && event->type() == QEvent::MouseButtonRelease)
        standardClick(grdStandard->Col(), grdStandard->Row());
    // The click goes on to the base class and is not swallowed.
    return TdlgAdvBasePanelNP::eventFilter(watched, event);
}

void Tdlg_SelectColor::mouseDoubleClickEvent(QMouseEvent* event)
{
    ShowDialogMessage(QStringLiteral("Window Size"), QStringLiteral("Width: %1\nHeight: %2").arg(width()).arg(height()),
        mtInformation, mbOKOnly, 0, mbOK);
    TdlgAdvBasePanelNP::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------------------------

TSelectColorDlg::TSelectColorDlg(QWidget* owner)
    : TKroAdvBasePanelDlgNP(owner)
{
}

TSelectColorDlg::~TSelectColorDlg() = default;

void TSelectColorDlg::InitDialog()
{
    TKroAdvBasePanelDlgNP::InitDialog();
    Tdlg_SelectColor* form = Dialog();
    if (!form)
        return;
    form->SetExpanded(Expanded);
    form->SetAdditionalColors(AdditionalColors);
    form->SetSelectedColor(SelectedColor);
    // Has to follow SetSelectedColor, which overwrites the name with the one looked up.
    form->SetSelectedColorName(SelectedColorName.isEmpty() ? ColorToName(SelectedColor) : SelectedColorName);
}

bool TSelectColorDlg::Execute()
{
    SetForm(std::make_unique<Tdlg_SelectColor>(Owner()));
    // Releases the form on every way out of the method, also by an exception. The results below
    // are copied before that happens.
    struct Free {
        TSelectColorDlg* dlg;
        ~Free() { dlg->ReleaseForm(); }
    } free { this };
    if (Caption.isEmpty())
        Caption = QStringLiteral("Select Color");
    // Without OK the properties keep the values they had before the call.
    if (Execute_Int() != mrOk)
        return false;
    Expanded = Dialog()->Expanded();
    AdditionalColors = Dialog()->AdditionalColors();
    SelectedColor = Dialog()->SelectedColor();
    SelectedColorName = Dialog()->SelectedColorName();
    return true;
}

} // namespace zorvex
